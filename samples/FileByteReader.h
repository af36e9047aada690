#pragma once

#include "samples/ByteReader.h"

class I_File;

// A bounded reader over an open file of the file system. It owns the file:
// Close (or destruction) closes and deletes it. The length is taken once,
// when the reader is made; reads past it fail.
class FileByteReader : public I_ByteReader {
public:
  explicit FileByteReader(I_File *file);
  ~FileByteReader() override;
  uint64_t Length() override;
  bool ReadAt(uint64_t offset, void *dest, uint32_t n) override;
  void Close() override;

private:
  FileByteReader(const FileByteReader &) = delete;
  FileByteReader &operator=(const FileByteReader &) = delete;

  I_File *file_;
  uint64_t length_;
};
