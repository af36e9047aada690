#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"
#include "foundation/T_Factory.h"
#include "foundation/T_SimpleList.h"

#include <cstdint>
#include <string>

// One open file. The caller calls Close and then deletes the object
// (deleting does not close). Used by one thread at a time.
class I_File {
public:
  virtual ~I_File() {}
  // Elements read / written.
  virtual int Read(void *buffer, int elementSize, int count) = 0;
  virtual int Write(const void *buffer, int elementSize, int count) = 0;
  virtual int Printf(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      = 0;
  // origin: 0 start, 1 current position, 2 end. 0 on success.
  virtual int Seek(long offset, int origin) = 0;
  virtual long Tell() = 0;
  // Flushes, forces the data to the storage device, closes.
  virtual void Close() = 0;
  // Whether a write, the flush, the sync or the close has failed so far;
  // a writer that must not lose data asks after Close.
  virtual bool HasError() { return false; }
};

// The entries of one folder that match a pattern, as Paths (an owning
// list). The folder is not touched until GetContent. The caller deletes it.
class I_Dir : public T_SimpleList<Path> {
public:
  explicit I_Dir(const char *path) : T_SimpleList<Path>(true), path_(path ? path : "") {}
  ~I_Dir() override {}
  // Empties the list and fills it with the matching entries.
  virtual void GetContent(const char *pattern) = 0;
  const char *GetPath() const { return path_.c_str(); }

protected:
  std::string path_;
};

// All file access goes through the installed FileSystem. Path texts handed
// to it are already resolved (no aliases).
class FileSystem : public T_Factory<FileSystem> {
public:
  virtual ~FileSystem() {}
  // Mode 'r' reads ("rb"), 'w' creates or truncates ("wb"); any other
  // first character, or a file that cannot be opened, gives null. Only a
  // regular file (or a link to one) is opened for reading: a folder, a
  // device or a FIFO gives null at once, without blocking.
  virtual I_File *Open(const char *path, const char *mode) = 0;
  // A new, empty folder object.
  virtual I_Dir *OpenDir(const char *path) = 0;
  // Creates one folder (owner access only), not its parents. Failure:
  // "Could not create path <path> (errno:<n>)".
  virtual Result MakeDir(const char *path) = 0;
  // Removes a file, or an empty folder. 0 on success, -1 on failure.
  virtual int Delete(const char *path) = 0;
  // 0 not found (or neither a file nor a folder), 1 file, 2 folder.
  virtual int GetFileType(const char *path) = 0;
  // What stands at a path, links followed, for a reader that must say why
  // it will not read it: a link that leads nowhere (dangling or looping) is
  // told apart from no entry at all. Nothing is opened.
  enum Kind { NO_ENTRY = 0, REGULAR_FILE = 1, FOLDER = 2, SPECIAL_FILE = 3, BROKEN_LINK = 4 };
  virtual Kind GetKind(const char *path) = 0;
  // Replaces `to` by `from` in one step (both in the same folder). False,
  // with both left as they were, on failure. The rename is durable only
  // once SyncFolder has succeeded on the folder that holds it.
  virtual bool Rename(const char *from, const char *to) = 0;
  // Forces the entries of a folder (a rename in it) to the storage device.
  // False when that failed.
  virtual bool SyncFolder(const char *path) = 0;
  // The path a writer must replace to change what `path` shows: the path
  // itself when it is no link (or does not exist), else the file its links
  // lead to; empty when they lead nowhere.
  virtual std::string ResolveLinks(const char *path) = 0;
  // The permission bits of an entry (links followed), -1 when there is none.
  virtual int GetMode(const char *path) = 0;
  // Sets them; false on failure.
  virtual bool SetMode(const char *path, int mode) = 0;
  // When an entry (links followed) was last written, in nanoseconds since
  // the epoch; false when there is none. A file system that keeps no times
  // has none to give.
  virtual bool GetModifiedTime(const char *path, int64_t &nanoseconds) {
    (void)path;
    nanoseconds = 0;
    return false;
  }
};
