#pragma once

#include "foundation/FileSystem.h"

#include <cstdio>
#include <string>

// The Linux file system: stdio streams and POSIX folder calls. Names come
// from outside; they are passed to the C library as they are and never
// through a shell.
class GP2XFileSystem : public FileSystem {
public:
  I_File *Open(const char *path, const char *mode) override;
  I_Dir *OpenDir(const char *path) override;
  Result MakeDir(const char *path) override;
  int Delete(const char *path) override;
  int GetFileType(const char *path) override;
  Kind GetKind(const char *path) override;
  bool Rename(const char *from, const char *to) override;
  bool SyncFolder(const char *path) override;
  std::string ResolveLinks(const char *path) override;
  int GetMode(const char *path) override;
  bool SetMode(const char *path, int mode) override;
  bool GetModifiedTime(const char *path, int64_t &nanoseconds) override;
};

class GP2XFile : public I_File {
public:
  explicit GP2XFile(FILE *file);
  ~GP2XFile() override;
  int Read(void *buffer, int elementSize, int count) override;
  int Write(const void *buffer, int elementSize, int count) override;
  int Printf(const char *format, ...) override;
  int Seek(long offset, int origin) override;
  long Tell() override;
  void Close() override;
  bool HasError() override { return error_; }

private:
  GP2XFile(const GP2XFile &) = delete;
  GP2XFile &operator=(const GP2XFile &) = delete;

  FILE *file_;
  bool error_;
};

// Lists every kind of entry ("." and ".." too when the pattern matches),
// in the operating system's order; the name is folded to lower case for
// matching and kept as it is in the Path.
class GP2XDir : public I_Dir {
public:
  explicit GP2XDir(const char *path) : I_Dir(path) {}
  void GetContent(const char *pattern) override;
};
