#pragma once

#include <cstddef>
#include <cstdint>

// A bounded, random-access view of untrusted bytes (a WAV file on disk, or a
// buffer handed in by a test or a fuzzer). A read either fits wholly inside
// the source or fails; a failed read leaves the destination zeroed, so a
// caller that forgets to check still sees no stale or foreign bytes.
class I_ByteReader {
public:
  virtual ~I_ByteReader() {}
  // Number of bytes in the source.
  virtual uint64_t Length() = 0;
  // Copies n bytes starting at offset into dest. False, with dest zeroed,
  // when offset + n lies beyond Length() or the underlying read fails.
  virtual bool ReadAt(uint64_t offset, void *dest, uint32_t n) = 0;
  // Releases the underlying resource (file handle); later reads fail.
  virtual void Close() {}
};

// Reads from a caller-owned buffer that outlives the reader.
class MemoryByteReader : public I_ByteReader {
public:
  MemoryByteReader(const void *data, size_t size);
  uint64_t Length() override;
  bool ReadAt(uint64_t offset, void *dest, uint32_t n) override;
  void Close() override;

private:
  const unsigned char *data_;
  size_t size_;
};
