/*
 * Serves bounds-checked reads from a memory buffer that it neither copies nor frees.
 */
#include "samples/ByteReader.h"

#include <cstring>

MemoryByteReader::MemoryByteReader(const void *data, size_t size)
    : data_(static_cast<const unsigned char *>(data)), size_(data ? size : 0) {}

uint64_t MemoryByteReader::Length() { return size_; }

bool MemoryByteReader::ReadAt(uint64_t offset, void *dest, uint32_t n) {
  if (n == 0) return offset <= size_;
  // Written as a subtraction because offset + n could wrap: with size_ 10 and offset 8, n may be
  // at most 2.
  if (offset > size_ || n > size_ - offset) {
    memset(dest, 0, n);
    return false;
  }
  memcpy(dest, data_ + offset, n);
  return true;
}

void MemoryByteReader::Close() {
  data_ = nullptr;
  size_ = 0;
}
