#include "foundation/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

std::string TooLarge() { return "is larger than " + std::to_string(SettingsFile::MAX_SIZE) + " bytes"; }

// Why the entry at `path` could not be opened; empty when there is none.
std::string OpenFailure(const std::string &path, int error) {
  struct stat st;
  if (error == ENOENT || error == ENOTDIR) {
    // A link that leads nowhere is not the same as no file at all.
    if (lstat(path.c_str(), &st) == 0) return "is a link that leads to no file";
    return std::string();
  }
  if (error == ELOOP) return "is a link that leads to no file";
  return std::string("cannot be opened (") + std::strerror(error) + ")";
}

}  // namespace

SettingsFile::Outcome SettingsFile::Read(const std::string &path, std::string *text, std::string *reason) {
  text->clear();
  reason->clear();
  // Opened without blocking and looked at before the first read: a FIFO
  // would otherwise wait for a writer for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *reason = OpenFailure(path, errno);
    return reason->empty() ? ABSENT : REFUSED;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *reason = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(st.st_mode)) {
    *reason = "is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    *reason = "is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > MAX_SIZE) {
    *reason = TooLarge();
  }
  if (reason->empty()) {
    // The size just measured may still change: read at most one byte past
    // the bound, which tells a file that grew meanwhile.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    char block[4096];
    for (;;) {
      const ssize_t n = read(fd, block, sizeof(block));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        break;
      }
      if (n == 0) break;
      text->append(block, static_cast<size_t>(n));
      if (text->size() > MAX_SIZE) {
        *reason = TooLarge();
        break;
      }
    }
  }
  close(fd);
  if (reason->empty()) return READ;
  text->clear();
  return REFUSED;
}
