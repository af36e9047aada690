/*
 * Fills whichever platform services and path aliases are still unset, keeping those the program
 * installed earlier.
 */
#include "platform/HeadlessPlatform.h"

#include "foundation/Path.h"
#include "platform/GP2XFileSystem.h"
#include "platform/GPSDLSystem.h"
#include "platform/UnixProcessFactory.h"

#include <mutex>

void InstallHeadlessPlatform() {
  static std::once_flag once;
  // A second thread calling at the same time waits here until the first has finished installing.
  std::call_once(once, [] {
    if (!System::GetInstance()) System::Install(new GPSDLSystem());
    if (!FileSystem::GetInstance()) FileSystem::Install(new GP2XFileSystem());
    if (!SysProcessFactory::GetInstance()) SysProcessFactory::Install(new UnixProcessFactory());
    // A path that comes back unchanged shows that its alias is not registered.
    if (Path("bin:").GetPath() == "bin:") Path::SetAlias("bin", ".");
    if (Path("root:").GetPath() == "root:") Path::SetAlias("root", ".");
  });
}
