// The program: boot the platform, build the application, run the event loop
// until a quit, release the audio, and hand the console back to its menu
// where there is one.
#include "app/Application.h"
#include "platform/GPSDLSystem.h"

#include <SDL/SDL.h>

#include <unistd.h>
#include <cstdio>

extern char **environ;

namespace {

const char *const MENU_FOLDER = "/usr/gp2x";
const char *const MENU_PROGRAM = "/usr/gp2x/gp2xmenu";

// Replaces the process with the console's menu program; returns only when
// that fails or the menu is not there.
void HandOverToMenu() {
  if (access(MENU_PROGRAM, X_OK) != 0) return;
  if (chdir(MENU_FOLDER) != 0) return;
  char name[] = "gp2xmenu";
  char *argv[] = {name, nullptr};
  execve(name, argv, environ);
}

}  // namespace

int main(int argc, char **argv) {
  if (!GPSDLSystem::Boot(argc, argv)) {
    fprintf(stderr, "zintor: cannot initialise SDL: %s\n", SDL_GetError());
    return 1;
  }

  WindowCreateParams params;
  params.title = "zintor";
  params.cacheFonts = true;
#if defined(ZINTOR_HANDHELD)
  params.directScreen = true;
#else
  // A desktop window is scaled by SCREENMULT.
  params.directScreen = false;
#endif
  if (!Application::GetInstance()->Init(params)) {
    fprintf(stderr, "zintor: cannot open the window: %s\n", SDL_GetError());
    GPSDLSystem::Shutdown();
    return 1;
  }

  GPSDLSystem::MainLoop();
  GPSDLSystem::Shutdown();
  HandOverToMenu();
  // SDL's own threads (events, timers) end here, before the exit handlers
  // and static destructors run.
  SDL_Quit();
  return 0;
}
