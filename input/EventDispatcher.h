#pragma once

#include "foundation/Observable.h"
#include "foundation/T_Singleton.h"
#include "input/CommandExecuter.h"
#include "platform/SysMutex.h"

#include <atomic>
#include <cstdint>

class GUIWindow;
class I_Timer;

// Turns the button commands into button events for the application window
// (and the undo and redo commands into one event per press) and repeats
// the held arrows: after the key delay ("KEYDELAY", 500 ms),
// then every key repeat ("KEYREPEAT", 30 ms), the lowest button first.
//
// Presses and releases arrive on the main thread, repeats on the timer's
// thread. Both run under the dispatcher's own lock, which is taken before
// the window takes the MixerService lock and then its own: a repeat can
// therefore never slip in after the release of its button. The timer's
// Start and Stop are called with the lock held, so they must not wait for
// a tick in progress.
class EventDispatcher : public T_Singleton<EventDispatcher>, public CommandExecuter, public I_Observer {
public:
  static const int DEFAULT_KEY_DELAY = 500;
  static const int DEFAULT_KEY_REPEAT = 30;
  // The four arrows.
  static const unsigned REPEAT_MASK = 15;

  // Reads the key delay and repeat, and makes the repeat timer when a
  // timer service is installed (without one nothing repeats).
  EventDispatcher();
  ~EventDispatcher() override;

  // The window the events go to; none are sent before it is set.
  void SetWindow(GUIWindow *window);

  // A value above 0.5 presses the command's button, anything else
  // releases it. Only a change of the button's state is sent: a second
  // value above 0.5, or a release of a button not held, sends nothing.
  void Execute(uint32_t command, float value) override;

  // The repeat timer's tick.
  void Update(Observable &o, void *data) override;

  unsigned GetPressedMask() const { return pressedMask_.load(std::memory_order_relaxed); }
  int GetKeyDelay() const { return keyDelay_; }
  int GetKeyRepeat() const { return keyRepeat_; }

  // The button bit of a button command; any other command gives bit 0.
  static int ButtonBit(uint32_t command);

private:
  void Send(uint32_t type, uint32_t bit);

  GUIWindow *window_;
  // Written under the lock; atomic so that anyone may read it at any time.
  std::atomic<unsigned> pressedMask_;
  unsigned repeatMask_;
  // Undo (bit 0) and redo (bit 1) held.
  unsigned historyKeys_;
  I_Timer *timer_;
  int keyDelay_;
  int keyRepeat_;
  SysMutex lock_;
};
