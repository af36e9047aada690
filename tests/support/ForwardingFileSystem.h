#pragma once

#include "foundation/FileSystem.h"

// Hands every call to the file system that was installed when it was made;
// a test overrides the one call it wants to fail and installs it for as
// long as the object lives.
class ForwardingFileSystem : public FileSystem {
public:
  ForwardingFileSystem() : real_(FileSystem::GetInstance()) { FileSystem::Install(this); }
  ~ForwardingFileSystem() override { FileSystem::Install(real_); }
  ForwardingFileSystem(const ForwardingFileSystem &) = delete;
  ForwardingFileSystem &operator=(const ForwardingFileSystem &) = delete;

  I_File *Open(const char *path, const char *mode) override { return real_->Open(path, mode); }
  I_Dir *OpenDir(const char *path) override { return real_->OpenDir(path); }
  Result MakeDir(const char *path) override { return real_->MakeDir(path); }
  int Delete(const char *path) override { return real_->Delete(path); }
  int GetFileType(const char *path) override { return real_->GetFileType(path); }
  Kind GetKind(const char *path) override { return real_->GetKind(path); }
  bool Rename(const char *from, const char *to) override { return real_->Rename(from, to); }
  bool SyncFolder(const char *path) override { return real_->SyncFolder(path); }
  std::string ResolveLinks(const char *path) override { return real_->ResolveLinks(path); }
  int GetMode(const char *path) override { return real_->GetMode(path); }
  bool SetMode(const char *path, int mode) override { return real_->SetMode(path, mode); }
  bool GetModifiedTime(const char *path, int64_t &nanoseconds) override {
    return real_->GetModifiedTime(path, nanoseconds);
  }

protected:
  FileSystem *real_;
};
