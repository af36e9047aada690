// The headless renderer's entry: everything else is in RunRenderTool.
#include "tools/RenderTool.h"

#include <unistd.h>
#include <climits>
#include <string>

namespace {

// The executable's own folder, where the program keeps "config.xml".
std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string text(path);
  size_t slash = text.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".") : text.substr(0, slash);
}

}  // namespace

int main(int argc, char **argv) {
  int status = RunRenderTool(argc, argv, stdout, stderr, ExecutableFolder());
  // Singletons live until the process ends (they are never destroyed one by
  // one); leave without running their destructors.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}
