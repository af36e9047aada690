#pragma once

#include <string>

// A fresh folder under $TMPDIR (or /tmp) for one test; removed with all it
// holds when the object goes out of scope.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &Path() const { return path_; }
  // Path of an entry inside the folder.
  std::string File(const std::string &name) const { return path_ + "/" + name; }

  // Small helpers for fixtures: whole-file write and read.
  bool Write(const std::string &name, const std::string &bytes) const;
  std::string Read(const std::string &name) const;
  bool Exists(const std::string &name) const;

private:
  std::string path_;
};
