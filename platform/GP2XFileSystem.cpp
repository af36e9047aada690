/*
 * Implements files, folders and path queries on top of stdio and POSIX calls. GP2XFileSystem opens
 * a stream and hands it to a new GP2XFile, which carries out the reads and writes and remembers
 * write failures until HasError is asked. Close has to be called before a GP2XFile is deleted,
 * because the destructor leaves the stream alone. GP2XDir turns the matching entries of a folder
 * into Path objects.
 */
#include "platform/GP2XFileSystem.h"

#include "foundation/Trace.h"
#include "foundation/Wildcard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

I_File *GP2XFileSystem::Open(const char *path, const char *mode) {
  if (!path || !mode) return nullptr;
  // Only the first letter of the mode counts. Writing empties an existing file, and both
  // directions are binary.
  if (mode[0] == 'w') {
    FILE *file = fopen(path, "wb");
    return file ? new GP2XFile(file) : nullptr;
  }
  if (mode[0] != 'r') return nullptr;
  // Opened without blocking and checked before the first read: a FIFO
  // would otherwise wait for a writer for ever, and a folder or a device
  // has no size to read up to.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // Non-blocking mode was wanted for the open alone, so it is taken off again while the other
  // flags are kept.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE *file = fdopen(fd, "rb");
  if (!file) {
    // Until fdopen succeeds the descriptor has no other owner; afterwards closing the stream
    // closes it too.
    close(fd);
    return nullptr;
  }
  return new GP2XFile(file);
}

I_Dir *GP2XFileSystem::OpenDir(const char *path) { return new GP2XDir(path); }

Result GP2XFileSystem::MakeDir(const char *path) {
  if (!path) path = "";
  if (mkdir(path, 0700) == 0) return Result::NoError;
  // Saved at once, since building the message may allocate and change errno.
  int error = errno;
  std::string message = "Could not create path ";
  message += path;
  message += " (errno:";
  message += std::to_string(error);
  message += ")";
  return Result(message);
}

int GP2XFileSystem::Delete(const char *path) {
  if (!path) return -1;
  // rmdir removes empty folders only, so a folder with content yields -1.
  if (GetFileType(path) == 2) return rmdir(path) == 0 ? 0 : -1;
  return unlink(path) == 0 ? 0 : -1;
}

int GP2XFileSystem::GetFileType(const char *path) {
  switch (GetKind(path)) {
    case REGULAR_FILE:
      return 1;
    case FOLDER:
      return 2;
    default:
      return 0;
  }
}

FileSystem::Kind GP2XFileSystem::GetKind(const char *path) {
  if (!path) return NO_ENTRY;
  struct stat st;
  if (stat(path, &st) != 0) {
    // stat follows links; lstat tells whether there was a link to follow.
    struct stat link;
    // A link whose target cannot be reached is told apart from a name that does not exist.
    return lstat(path, &link) == 0 && S_ISLNK(link.st_mode) ? BROKEN_LINK : NO_ENTRY;
  }
  if (S_ISREG(st.st_mode)) return REGULAR_FILE;
  if (S_ISDIR(st.st_mode)) return FOLDER;
  return SPECIAL_FILE;
}

bool GP2XFileSystem::Rename(const char *from, const char *to) {
  if (!from || !to) return false;
  return rename(from, to) == 0;
}

bool GP2XFileSystem::SyncFolder(const char *path) {
  if (!path) return false;
  int fd = open(path[0] ? path : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that cannot sync a folder (EINVAL) keeps nothing to sync.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

std::string GP2XFileSystem::ResolveLinks(const char *path) {
  if (!path) return std::string();
  struct stat link;
  // Only the last component is examined: a plain or missing name comes back as given, and an empty
  // result means a link that could not be resolved.
  if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char *target = realpath(path, nullptr);
  if (!target) return std::string();
  std::string resolved(target);
  free(target);
  return resolved;
}

int GP2XFileSystem::GetMode(const char *path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  // Drops the file type bits and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  return static_cast<int>(st.st_mode & 07777);
}

bool GP2XFileSystem::GetModifiedTime(const char *path, int64_t &nanoseconds) {
  nanoseconds = 0;
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  // Widened before multiplying so that the product is computed in 64 bits; 2 s and 5 ns give
  // 2000000005.
  nanoseconds = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool GP2XFileSystem::SetMode(const char *path, int mode) {
  // Refusing negative modes keeps the -1 that GetMode returns on failure from being applied as
  // permissions.
  return path && mode >= 0 && chmod(path, static_cast<mode_t>(mode & 07777)) == 0;
}

GP2XFile::GP2XFile(FILE *file) : file_(file), error_(false) {}

GP2XFile::~GP2XFile() {}

int GP2XFile::Read(void *buffer, int elementSize, int count) {
  if (!file_ || !buffer || elementSize <= 0 || count <= 0) return 0;
  // Counts whole elements, not bytes: 10 bytes left and an element size of 4 give 2.
  return static_cast<int>(fread(buffer, elementSize, count, file_));
}

int GP2XFile::Write(const void *buffer, int elementSize, int count) {
  if (!file_ || !buffer || elementSize <= 0 || count <= 0) return 0;
  int n = static_cast<int>(fwrite(buffer, elementSize, count, file_));
  // The flag is never cleared again, so one check at the end covers all the writes.
  if (n != count) error_ = true;
  return n;
}

int GP2XFile::Printf(const char *format, ...) {
  if (!file_ || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = vfprintf(file_, format, args);
  va_end(args);
  if (n < 0) error_ = true;
  return n;
}

int GP2XFile::Seek(long offset, int origin) {
  if (!file_) return -1;
  int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
  if (origin < 0 || origin > 2) return -1;
  // Returns 0 on success, not the new position; Tell gives that.
  return fseek(file_, offset, whence);
}

long GP2XFile::Tell() { return file_ ? ftell(file_) : -1; }

// The order matters: fflush hands the buffered bytes to the system, fsync then pushes them to the
// device, and fclose releases the stream. A failure in any step sets error_, so HasError is
// complete only after Close.
void GP2XFile::Close() {
  if (!file_) return;
  if (fflush(file_) != 0) error_ = true;
  // EINVAL and EROFS mean that the target does not support syncing, which is not counted as a
  // failed write.
  if (fsync(fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) error_ = true;
  if (fclose(file_) != 0) error_ = true;
  // Makes a second Close do nothing and later reads and writes return 0.
  file_ = nullptr;
}

void GP2XDir::GetContent(const char *pattern) {
  Empty();
  DIR *dir = opendir(path_.c_str());
  if (!dir) {
    Trace::Error("Failed to open %s", path_.c_str());
    return;
  }
  const bool slashEnded = !path_.empty() && path_[path_.size() - 1] == '/';
  while (struct dirent *entry = readdir(dir)) {
    // Names of any length are handled whole (no fixed copy buffer).
    if (!WildcardMatchFolded(pattern ? pattern : "*", entry->d_name)) continue;
    std::string full = path_;
    // "/tmp" and "a" join to "/tmp/a", while "/" gives "/a" and not "//a".
    if (!slashEnded) full += '/';
    full += entry->d_name;
    Insert(new Path(full));
  }
  closedir(dir);
}
