/*
 * Serves bounds-checked reads from a file by seeking to the offset before each one, against a
 * length measured once at construction.
 */
#include "samples/FileByteReader.h"

#include "foundation/FileSystem.h"

#include <climits>
#include <cstring>

FileByteReader::FileByteReader(I_File *file) : file_(file), length_(0) {
  if (!file_) return;
  // When the seek or Tell fails, length_ stays 0 and a read of one or more bytes fails.
  if (file_->Seek(0, 2) == 0) {
    long end = file_->Tell();
    if (end > 0) length_ = static_cast<uint64_t>(end);
  }
  file_->Seek(0, 0);
}

FileByteReader::~FileByteReader() { Close(); }

uint64_t FileByteReader::Length() { return length_; }

bool FileByteReader::ReadAt(uint64_t offset, void *dest, uint32_t n) {
  if (n == 0) return file_ != nullptr && offset <= length_;
  // Seek takes a long and Read an int, so larger values are refused before the casts could change
  // them.
  bool inside = file_ != nullptr && offset <= length_ && n <= length_ - offset &&
                offset <= static_cast<uint64_t>(LONG_MAX) && n <= static_cast<uint32_t>(INT_MAX);
  if (inside && file_->Seek(static_cast<long>(offset), 0) == 0) {
    // The file may have shrunk since its length was taken: a short read
    // counts as a failure like any other.
    if (file_->Read(dest, 1, static_cast<int>(n)) == static_cast<int>(n)) return true;
  }
  memset(dest, 0, n);
  return false;
}

void FileByteReader::Close() {
  if (!file_) return;
  file_->Close();
  delete file_;
  // Makes a second call, such as the destructor's after an explicit Close, do nothing.
  file_ = nullptr;
}
