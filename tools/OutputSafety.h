#pragma once

#include <string>

// Keeps a render from writing over what makes a project: its save file,
// anything in its samples folder, the folder itself. Paths are compared
// with every link resolved, so another name for the same file is caught
// too.
class OutputSafety {
public:
  // Why `output` must not be written for the project in `projectFolder`
  // ("it is the project's save file"); empty when it is harmless. With
  // `folder`, `output` is the folder of the channel files, which may be the
  // project folder.
  static std::string Clash(const std::string &output, const std::string &projectFolder, bool folder);

  // The absolute form of `path` with every link of its folders resolved
  // (the last part too when it exists); empty when its folder does not
  // exist.
  static std::string Resolved(const std::string &path);
};
