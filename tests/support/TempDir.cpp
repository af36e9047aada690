/*
 * Makes a uniquely named folder, reads and writes whole files in it, and deletes the tree at the
 * end. The constructor sets the path that the other methods build on; it stays empty if the folder
 * could not be made, and the destructor then removes nothing.
 */
#include "support/TempDir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); }
}  // namespace

TempDir::TempDir() {
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zintor-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) {
    path_ = buffer.data();
  }
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    // FTW_DEPTH visits contents before their folder, since remove() fails on a folder that still
    // holds entries. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
}

bool TempDir::Write(const std::string &name, const std::string &bytes) const {
  FILE *f = fopen(File(name).c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports errors
  // from flushing buffered bytes.
  return fclose(f) == 0 && ok;
}

// A file that cannot be opened and an empty file both give an empty string; Exists tells them
// apart.
std::string TempDir::Read(const std::string &name) const {
  std::string out;
  FILE *f = fopen(File(name).c_str(), "rb");
  if (!f) return out;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  fclose(f);
  return out;
}

bool TempDir::Exists(const std::string &name) const {
  struct stat st;
  return stat(File(name).c_str(), &st) == 0;
}
