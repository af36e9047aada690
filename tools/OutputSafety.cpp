/*
 * Checks whether a render's target would overwrite the project's own files, by comparing absolute
 * paths whose links have been resolved on both sides.
 */
#include "tools/OutputSafety.h"

#include "foundation/PersistencyService.h"

#include <climits>
#include <cstdlib>

std::string OutputSafety::Resolved(const std::string &path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  // A file still to be created has no real path, so its folder is resolved and the name appended:
  // "mix.wav" resolves "." first.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!realpath(folder.c_str(), resolved)) return std::string();
  std::string text(resolved);
  return text == "/" ? "/" + name : text + "/" + name;
}

namespace {

bool IsInside(const std::string &path, const std::string &folder) {
  // The slash test keeps "/p/samples2/a.wav" from counting as inside "/p/samples".
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::string OutputSafety::Clash(const std::string &output, const std::string &projectFolder, bool folder) {
  const std::string target = Resolved(output);
  const std::string project = Resolved(projectFolder);
  if (target.empty() || project.empty()) return std::string();
  const std::string samples = project + "/samples";
  if (target == project + "/" + PersistencyService::SAVE_FILE_NAME) return "it is the project's save file";
  if (target == samples || IsInside(target, samples)) return "it is in the project's samples folder";
  // Channel files go into the folder beside the save file, so only a single-file target is refused
  // here.
  if (!folder && target == project) return "it is the project folder";
  return std::string();
}
