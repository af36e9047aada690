/*
 * Feeds input from SDL's queue to the controller sources and the window. Init must come first: it
 * opens the joysticks, builds the sources and fills the key names that the later calls look up.
 * MainLoop then takes one event at a time and passes it to HandleEvent. WakeUp and PostQuitSignal
 * only push events, so that the polling and dispatching they ask for happen on the loop's thread.
 * Two atomic flags are shared between threads: one ends the loop, the other holds back further
 * MIDI wake events while one is pending.
 */
#include "platform/sdl/SDLEventManager.h"

#include "foundation/Config.h"
#include "foundation/System.h"
#include "foundation/Trace.h"
#include "input/ButtonControllerSource.h"
#include "input/HatControllerSource.h"
#include "input/JoystickControllerSource.h"
#include "input/KeyboardControllerSource.h"
#include "midi/MidiInDevice.h"
#include "midi/MidiService.h"
#include "platform/GUIWindow.h"
#include "platform/sdl/ScreenShot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// SDL's shutdown runs once at exit, however often start-up asks for it.
void RegisterSDLQuit() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    atexit(SDL_Quit);
  }
}

// Events are stamped 0 when no System is installed.
uint32_t Now() {
  System *system = System::GetInstance();
  return system ? system->GetClock() : 0;
}

}  // namespace

SDLEventManager::SDLEventManager()
    : initialised_(false), keyNames_(), joysticks_(), buttonSources_(), axisSources_(), hatSources_(),
      keyboardSource_(nullptr), joystickCount_(0), quitRequested_(false), midiWakePending_(false), dumpEvents_(false),
      windowImp_(nullptr) {}

SDLEventManager::~SDLEventManager() {
  for (int i = 0; i < MAX_JOYSTICKS; i++) {
    delete buttonSources_[i];
    delete axisSources_[i];
    delete hatSources_[i];
    // SDL_Quit is registered to run at exit and may have shut the joysticks down before this
    // object is destroyed, so a handle is closed only while the subsystem is still up.
    if (joysticks_[i] && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(joysticks_[i]);
  }
  delete keyboardSource_;
}

// When SDL fails to start, this returns before any source is made and leaves initialised_ false,
// so a later call tries again. After a success the early return keeps the sources from being
// allocated twice.
bool SDLEventManager::Init() {
  if (initialised_) return true;
  EventManager::Init();
  // Subsystems that GPSDLSystem::Boot has already started are left as they are by SDL.
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
    Trace::Error("[EVENT] Failed to initialise SDL: %s", SDL_GetError());
    return false;
  }
  SDL_EnableUNICODE(1);
  SDL_ShowCursor(SDL_DISABLE);
  RegisterSDLQuit();
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);

  joystickCount_ = CountJoysticks();
  // The count bounds every later index into the four-entry tables: with six joysticks connected,
  // only 0 to 3 are used.
  if (joystickCount_ > MAX_JOYSTICKS) joystickCount_ = MAX_JOYSTICKS;
  if (joystickCount_ < 0) joystickCount_ = 0;

  keyboardSource_ = new KeyboardControllerSource("keyboard");

  const char *dump = Config::GetInstance()->GetValue("DUMPEVENT");
  dumpEvents_ = dump && strcmp(dump, "YES") == 0;

  for (int i = 0; i < joystickCount_; i++) {
    joysticks_[i] = SDL_JoystickOpen(i);
    Trace::Log("EVENT", "joystick[%d]=%lx", i, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(joysticks_[i])));
    Trace::Log("EVENT", "Number of axis:%d", joysticks_[i] ? SDL_JoystickNumAxes(joysticks_[i]) : 0);
    Trace::Log("EVENT", "Number of buttons:%d", joysticks_[i] ? SDL_JoystickNumButtons(joysticks_[i]) : 0);
    Trace::Log("EVENT", "Number of hats:%d", joysticks_[i] ? SDL_JoystickNumHats(joysticks_[i]) : 0);
    char name[32];
    snprintf(name, sizeof(name), "buttonJoy%d", i);
    // The sources are made even when the joystick could not be opened, so each index below
    // joystickCount_ has all three. HandleEvent relies on this when it uses them without a null
    // check.
    buttonSources_[i] = new ButtonControllerSource(name);
    snprintf(name, sizeof(name), "axisJoy%d", i);
    axisSources_[i] = new JoystickControllerSource(name);
    snprintf(name, sizeof(name), "hatJoy%d", i);
    hatSources_[i] = new HatControllerSource(name);
  }

  // Only the pointers are kept: SDL owns the name strings, and they must not be freed here.
  for (int code = 0; code < KEY_NAME_COUNT; code++) keyNames_[code] = SDL_GetKeyName(static_cast<SDLKey>(code));
  MidiInDevice::SetWake(this);
  initialised_ = true;
  return true;
}

int SDLEventManager::MainLoop() {
  bool waitFailureLogged = false;
  for (;;) {
    // Checked between events, so a quit posted while an event is being handled ends the loop as
    // soon as HandleEvent returns, even with more events queued.
    if (quitRequested_.load()) return 0;
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) {
      // A dead queue fails at once: do not spin on it.
      if (!waitFailureLogged) {
        waitFailureLogged = true;
        Trace::Error("[EVENT] Waiting for an event failed: %s", SDL_GetError());
      }
      SDL_Delay(10);
      continue;
    }
    HandleEvent(event);
  }
}

void SDLEventManager::HandleEvent(const SDL_Event &event) {
  // Null until the factory has set a window; input still reaches the sources then, while window
  // events are dropped.
  GUIWindow *window = windowImp_ ? windowImp_->window : nullptr;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool pressed = event.type == SDL_KEYDOWN;
      if (dumpEvents_) Trace::Log("EVENT", "key(%s):%d", SDL_GetKeyName(event.key.keysym.sym), pressed ? 1 : 0);
      if (pressed && event.key.keysym.sym == SCREENSHOT_KEY) ScreenShot::Save(SDL_GetVideoSurface());
      // A plain key the screen takes as typed text (a note key) presses no
      // mapped button. Its release still goes to the source: the channel
      // it finds at rest does not change, so nothing hears it.
      const SDLMod mod = event.key.keysym.mod;
      // Num Lock and Caps Lock are not in the mask, so a key pressed with either of them on still
      // counts as plain.
      const bool plain = (mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_META)) == 0;
      // The order of the tests matters: ProcessKey acts on the key, so it must be reached only for
      // an unmodified press with a window present.
      const bool typed = pressed && plain && window && window->ProcessKey(SDL_GetKeyName(event.key.keysym.sym));
      if (keyboardSource_ && !typed) {
        // Ctrl+Shift+Z passes both bits. Alt and Meta have no bit here, so Alt+Z arrives as Z with
        // no modifier, although it was not offered as typed text.
        const int modifiers = ((mod & KMOD_CTRL) ? KeyboardControllerSource::MOD_CTRL : 0) |
                              ((mod & KMOD_SHIFT) ? KeyboardControllerSource::MOD_SHIFT : 0);
        keyboardSource_->SetKey(event.key.keysym.sym, pressed, modifiers);
      }
      break;
    }
    // Joystick events index the sources' tables: those of a joystick that
    // was not opened, or beyond a table, are ignored.
    case SDL_JOYAXISMOTION: {
      const SDL_JoyAxisEvent &e = event.jaxis;
      if (!IsOpenJoystick(e.which) || e.axis >= JoystickControllerSource::AXIS_COUNT) break;
      if (dumpEvents_) Trace::Log("EVENT", "joy(%d)::%d=%d", e.which, e.axis, e.value);
      // Scales the signed 16-bit position to about -1 to 1: 32767 gives 1.0 and 16384 about 0.5.
      axisSources_[e.which]->SetAxis(e.axis, static_cast<float>(e.value / 32767.0));
      break;
    }
    case SDL_JOYBALLMOTION: {
      const SDL_JoyBallEvent &e = event.jball;
      if (dumpEvents_) Trace::Log("EVENT", "ball(%d)::%d=(%d,%d)", e.which, e.ball, e.xrel, e.yrel);
      break;
    }
    case SDL_JOYHATMOTION: {
      const SDL_JoyHatEvent &e = event.jhat;
      if (!IsOpenJoystick(e.which) || e.hat >= HatControllerSource::HAT_COUNT) break;
      if (dumpEvents_) {
        for (int bit = 0; bit < HatControllerSource::DIRECTION_COUNT; bit++) {
          // The value is a bit mask, so a diagonal logs two lines: 3 has bits 0 and 1 set.
          if (e.value & (1 << bit)) Trace::Log("EVENT", "hat(%d)::%d::%d", e.which, e.hat, bit);
        }
      }
      hatSources_[e.which]->SetHat(e.hat, e.value);
      break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      const SDL_JoyButtonEvent &e = event.jbutton;
      if (!IsOpenJoystick(e.which) || e.button >= ButtonControllerSource::BUTTON_COUNT) break;
      bool pressed = event.type == SDL_JOYBUTTONDOWN;
      // Logging the release alone gives one line for each click.
      if (dumpEvents_ && !pressed) Trace::Log("EVENT", "but(%d):%d", e.which, e.button);
      buttonSources_[e.which]->SetButton(e.button, pressed);
      break;
    }
    case SDL_VIDEOEXPOSE:
      if (window) window->Update();
      break;
    case SDL_USEREVENT: {
      // The event owns the heap object that PushEvent attached. It is deleted even when there is
      // no window to receive it, and DispatchEvent must not keep a reference to it.
      WindowEvent *posted = static_cast<WindowEvent *>(event.user.data1);
      if (posted && window) window->DispatchEvent(*posted);
      delete posted;
      break;
    }
    case MIDI_INPUT_EVENT: {
      // Taken before polling, so that a message queued from here on posts
      // a new event. Acquire pairs with the release of the WakeUp that read
      // the flag set: whatever that driver queued before it, this poll sees.
      midiWakePending_.exchange(false, std::memory_order_acquire);
      MidiService *midi = MidiService::GetInstance();
      if (midi) midi->PollInputDevices();
      break;
    }
    case QUIT_SIGNAL_EVENT: {
      Trace::Log("EVENT", "Quit signal %d", event.user.code);
      // Lives on the stack, as it is dispatched at once; the signal's number travels as its value,
      // so SIGTERM arrives as 15.
      WindowEvent terminate(WINDOW_EVENT_TERMINATE, static_cast<uint32_t>(event.user.code), Now());
      if (window) window->DispatchEvent(terminate);
      break;
    }
    case SDL_QUIT: {
      WindowEvent quit(WINDOW_EVENT_QUIT, 0, Now());
      if (window) window->DispatchEvent(quit);
      break;
    }
    default:
      break;
  }
}

// Only the caller that turns the flag from false to true pushes an event: of ten calls made before
// the loop takes the flag, the first pushes and nine return at once.
void SDLEventManager::WakeUp() {
  // Release: the messages the caller queued are visible to the poll of
  // whichever event takes the flag, this one's or one already waiting.
  if (midiWakePending_.exchange(true, std::memory_order_release)) return;
  SDL_Event event;
  memset(&event, 0, sizeof(event));
  event.type = MIDI_INPUT_EVENT;
  // A full queue: the next message tries again.
  if (SDL_PushEvent(&event) != 0) midiWakePending_.store(false, std::memory_order_relaxed);
}

// Must be called from an ordinary thread and not inside a signal handler, because SDL_PushEvent
// takes the queue's lock. Being static, it needs no manager instance.
void SDLEventManager::PostQuitSignal(int signal) {
  SDL_Event event;
  memset(&event, 0, sizeof(event));
  event.type = QUIT_SIGNAL_EVENT;
  event.user.code = signal;
  if (SDL_PushEvent(&event) != 0) Trace::Error("[EVENT] Event queue full, signal %d dropped", signal);
}

// Sets the flag without pushing an event; MainLoop acts on it the next time it comes round to its
// check.
void SDLEventManager::PostQuitMessage() {
  Trace::Log("EVENT", "SDEM:PostQuitMessage()");
  quitRequested_.store(true);
}

// Before Init the name table is empty, so every lookup gives -1. The comparison is case-sensitive,
// and the lowest code wins when names repeat.
int SDLEventManager::GetKeyCode(const char *keyName) {
  if (!keyName || !initialised_) return -1;
  for (int code = 0; code < KEY_NAME_COUNT; code++) {
    if (keyNames_[code] && strcmp(keyNames_[code], keyName) == 0) return code;
  }
  return -1;
}

// This and the two getters below give null for an index outside the joysticks found by Init, so
// callers must check. The manager keeps ownership of the source.
ButtonControllerSource *SDLEventManager::GetButtonSource(int joystick) {
  return IsOpenJoystick(joystick) ? buttonSources_[joystick] : nullptr;
}
JoystickControllerSource *SDLEventManager::GetAxisSource(int joystick) {
  return IsOpenJoystick(joystick) ? axisSources_[joystick] : nullptr;
}
HatControllerSource *SDLEventManager::GetHatSource(int joystick) {
  return IsOpenJoystick(joystick) ? hatSources_[joystick] : nullptr;
}
