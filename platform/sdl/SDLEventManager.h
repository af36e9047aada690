#pragma once

#include "foundation/T_Singleton.h"
#include "midi/I_MidiInputWake.h"
#include "platform/EventManager.h"

#include <SDL/SDL.h>

#include <atomic>

class ButtonControllerSource;
class HatControllerSource;
class I_GUIWindowImp;
class JoystickControllerSource;
class KeyboardControllerSource;

// The program's one event loop, on SDL's event queue: keys, joystick
// buttons, axes and hats go to the controller sources (which drive the
// control tree); expose requests redraw the window; posted WindowEvents and
// the quit request reach the window's DispatchEvent; MIDI input queued by
// a driver thread wakes the loop with an event of its own kind, on which
// the MIDI input devices are polled.
//
// Threads: Init, MainLoop and HandleEvent run on the main thread.
// PostQuitMessage may come from any thread; the loop checks the flag before
// each wait. WakeUp comes from the MIDI drivers' threads.
class SDLEventManager : public T_Singleton<SDLEventManager>, public EventManager, public I_MidiInputWake {
public:
  static const int MAX_JOYSTICKS = 4;
  static const int KEY_NAME_COUNT = 323;
  // The screenshot key; it still reaches the keyboard source.
  static const SDLKey SCREENSHOT_KEY = SDLK_F12;
  // The event that says MIDI input is waiting (SDL_USEREVENT itself
  // carries posted WindowEvents).
  static const Uint8 MIDI_INPUT_EVENT = SDL_USEREVENT + 1;
  // A quit signal arrived (user.code: its number).
  static const Uint8 QUIT_SIGNAL_EVENT = SDL_USEREVENT + 2;

  SDLEventManager();
  ~SDLEventManager() override;

  // The singleton (EventManager::GetInstance is the process-wide manager
  // that start-up stores, which is this one in the program).
  using T_Singleton<SDLEventManager>::GetInstance;

  // SDL's timer, video and joystick subsystems, the joysticks (at most
  // four) and their sources, the keyboard source and the key names. False
  // when SDL cannot be initialised. A second call changes nothing.
  bool Init() override;
  // Handles one event per turn until a quit has been posted; returns 0.
  int MainLoop() override;
  void PostQuitMessage() override;
  // The first key code whose SDL name equals the text exactly, or -1.
  int GetKeyCode(const char *keyName) override;
  // Posts one MIDI_INPUT_EVENT unless one is already waiting in the queue:
  // a flood of messages costs the queue one slot.
  void WakeUp() override;
  // Posts a QUIT_SIGNAL_EVENT; any thread (the quit signals' watcher).
  static void PostQuitSignal(int signal);

  // The window implementation whose window the loop serves (the window
  // factory sets it when it makes one).
  void SetWindowImp(I_GUIWindowImp *imp) { windowImp_ = imp; }
  // One turn of the loop for one event.
  void HandleEvent(const SDL_Event &event);
  bool IsQuitRequested() const { return quitRequested_.load(); }

  int GetJoystickCount() const { return joystickCount_; }
  KeyboardControllerSource *GetKeyboardSource() { return keyboardSource_; }
  ButtonControllerSource *GetButtonSource(int joystick);
  JoystickControllerSource *GetAxisSource(int joystick);
  HatControllerSource *GetHatSource(int joystick);

protected:
  // How many joysticks SDL has (a test stands in for absent hardware).
  virtual int CountJoysticks() { return SDL_NumJoysticks(); }

private:
  SDLEventManager(const SDLEventManager &) = delete;
  SDLEventManager &operator=(const SDLEventManager &) = delete;

  // The joystick of an event, when it is one of those opened.
  bool IsOpenJoystick(int which) const { return which >= 0 && which < joystickCount_; }

  bool initialised_;
  const char *keyNames_[KEY_NAME_COUNT];
  SDL_Joystick *joysticks_[MAX_JOYSTICKS];
  ButtonControllerSource *buttonSources_[MAX_JOYSTICKS];
  JoystickControllerSource *axisSources_[MAX_JOYSTICKS];
  HatControllerSource *hatSources_[MAX_JOYSTICKS];
  KeyboardControllerSource *keyboardSource_;
  int joystickCount_;
  std::atomic<bool> quitRequested_;
  std::atomic<bool> midiWakePending_;
  bool dumpEvents_;
  I_GUIWindowImp *windowImp_;
};
