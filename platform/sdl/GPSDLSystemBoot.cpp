// The program's start-up, loop and end: these parts of GPSDLSystem reach
// the audio, MIDI and input layers, so they live in the upper platform
// library.
#include "platform/GPSDLSystem.h"

#include "audio/Audio.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "foundation/FileLogger.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "input/ControlRoom.h"
#include "midi/GP2XMidiService.h"
#include "platform/EventManager.h"
#include "platform/GP2XFileSystem.h"
#include "platform/QuitSignals.h"
#include "platform/UnixProcessFactory.h"
#include "platform/sdl/GUIFactory.h"
#include "platform/sdl/SDLEventManager.h"
#include "platform/sdl/SDLTimerService.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned SequencerSteps() { return static_cast<unsigned>(SyncMaster::GetInstance()->GetTickGroupCount()); }

void QuitEventLoop() {
  EventManager *manager = EventManager::GetInstance();
  if (manager) manager->PostQuitMessage();
}

bool ConfigIs(const char *key, const char *value) {
  const char *text = Config::GetInstance()->GetValue(key);
  return text && strcmp(text, value) == 0;
}

// SDL left to itself tries its drivers in its own order, down to drawing
// the screen as text art in the terminal. Unless the user names a driver,
// only a real screen is taken: the X display when DISPLAY names one (a
// console frame buffer then would draw over the desktop), otherwise a
// console frame buffer. Without either the start fails with the reason.
bool InitSdl() {
  const Uint32 flags = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTTHREAD;
  if (getenv("SDL_VIDEODRIVER")) return SDL_Init(flags) == 0;
  static const char *const DESKTOP[] = {"x11", nullptr};
  static const char *const CONSOLE[] = {"fbcon", "directfb", nullptr};
  const char *display = getenv("DISPLAY");
  const bool desktop = display && *display;
  for (const char *const *driver = desktop ? DESKTOP : CONSOLE; *driver; driver++) {
    setenv("SDL_VIDEODRIVER", *driver, 1);
    if (SDL_Init(flags) == 0) return true;
    SDL_Quit();
  }
  unsetenv("SDL_VIDEODRIVER");
  if (desktop)
    SDL_SetError("no display: the X display %s cannot be opened", display);
  else
    SDL_SetError(
        "no display: DISPLAY is not set and no console frame buffer works (SDL_VIDEODRIVER=dummy runs without "
        "a screen)");
  return false;
}

}  // namespace

bool GPSDLSystem::Boot(int argc, char **argv) {
  System::Install(new GPSDLSystem());
  FileSystem::Install(new GP2XFileSystem());
  Path::SetAlias("bin", ".");
  Path::SetAlias("root", ".");

  Config::GetInstance()->ProcessArguments(argc, argv);

  // The logger lives for the whole process, as the other installed objects.
  FileLogger *logger = new FileLogger(Path("bin:zntr.log"));
  if (logger->Init().Succeeded()) {
    Trace::GetInstance()->SetLogger(logger);
  } else {
    delete logger;
  }
  // The configuration was read before the log opened: a refusal of it
  // must reach the log too.
  const std::string &refusal = Config::GetInstance()->GetRefusal();
  if (!refusal.empty()) Trace::Error("%s", refusal.c_str());

  I_GUIWindowFactory::Install(new GUIFactory());
  TimerService::Install(new SDLTimerService());

  AudioSettings audioSettings;  // no driver name, no device: the configuration decides
  Audio::Install(Audio::CreateForPlatform(audioSettings));

  MidiService::Install(new GP2XMidiService());
  SysProcessFactory::Install(new UnixProcessFactory());

  if (!InitSdl()) {
    Trace::Error("Failed to initialise SDL: %s", SDL_GetError());
    return false;
  }
  SDL_EnableUNICODE(1);
  atexit(SDL_Quit);

  EventManager *manager = I_GUIWindowFactory::GetInstance()->GetEventManager();
  EventManager::SetInstance(manager);
  GPSDLSystem::SetQuitHandler(&QuitEventLoop);
  manager->Init();
  // After SDL's start, which turns SIGINT and SIGTERM into the window's
  // close request: a signal quits at once instead of asking.
  QuitSignals::Install(SDLEventManager::PostQuitSignal);

  if (ConfigIs("INVERT", "YES")) {
    manager->SetKeyMapping(EventManager::MAP_A, "but:0:13");
    manager->SetKeyMapping(EventManager::MAP_B, "but:0:12");
  } else {
    manager->SetKeyMapping(EventManager::MAP_A, "but:0:12");
    manager->SetKeyMapping(EventManager::MAP_B, "but:0:13");
  }
  manager->SetKeyMapping(EventManager::MAP_START, "but:0:8");
  manager->SetKeyMapping(EventManager::MAP_L, "but:0:10");
  manager->SetKeyMapping(EventManager::MAP_R, "but:0:11");
  manager->SetKeyMapping(EventManager::MAP_RIGHT, "but:0:6");
  manager->SetKeyMapping(EventManager::MAP_LEFT, "but:0:2");
  manager->SetKeyMapping(EventManager::MAP_DOWN, "but:0:4");
  manager->SetKeyMapping(EventManager::MAP_UP, "but:0:0");

  SetStepCounter(&SequencerSteps);
  OpenBatteryDevice();
  return true;
}

void GPSDLSystem::MainLoop() {
  EventManager *manager = EventManager::GetInstance();
  if (!manager) return;
  manager->InstallMapping();
  ControlRoom *room = ControlRoom::GetInstance();
  room->Attach("/mixer/volume/increase", "but:0:16");
  room->Attach("/mixer/volume/decrease", "but:0:17");
  // The desktop's undo and redo keys, beside whatever the mapping file adds.
  room->Attach("/event/undo", "key:0:ctrl+z");
  room->Attach("/event/redo", "key:0:ctrl+y");
  room->Attach("/event/redo", "key:0:ctrl+shift+z");
  // The key page: F1 on a desktop keyboard; on the handheld, button 9,
  // which no screen takes (the chords free on every screen undo and redo).
  room->Attach("/event/help", "key:0:f1");
  room->Attach("/event/help", "but:0:9");
  manager->MainLoop();
}

void GPSDLSystem::Shutdown() {
  Audio *audio = Audio::GetInstance();
  if (audio) {
    Audio::Install(nullptr);
    delete audio;
  }
  CloseBatteryDevice();
}
