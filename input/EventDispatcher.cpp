#include "input/EventDispatcher.h"

#include "foundation/Config.h"
#include "foundation/I_Timer.h"
#include "foundation/System.h"
#include "foundation/Trace.h"
#include "input/InputCommands.h"
#include "platform/GUIWindow.h"
#include "platform/ScopedLock.h"
#include "platform/TimerService.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A whole number of milliseconds from the configuration; a value that is
// not one, or not between 1 ms and a minute, keeps the default.
int ReadMilliseconds(const char *key, int fallback) {
  const char *text = Config::GetInstance()->GetValue(key);
  if (!text) return fallback;
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 1 || value > 60000) {
    Trace::Error("%s=%s is not a delay in milliseconds (1-60000), using %d", key, text, fallback);
    return fallback;
  }
  return static_cast<int>(value);
}

}  // namespace

EventDispatcher::EventDispatcher()
    : window_(nullptr), pressedMask_(0), repeatMask_(REPEAT_MASK), historyKeys_(0), timer_(nullptr),
      keyDelay_(ReadMilliseconds("KEYDELAY", DEFAULT_KEY_DELAY)),
      keyRepeat_(ReadMilliseconds("KEYREPEAT", DEFAULT_KEY_REPEAT)) {
  TimerService *service = TimerService::GetInstance();
  if (service) timer_ = service->CreateTimer();
  if (timer_) timer_->AddObserver(this);
}

EventDispatcher::~EventDispatcher() {
  if (!timer_) return;
  timer_->Stop();
  timer_->RemoveObserver(this);
  delete timer_;
}

void EventDispatcher::SetWindow(GUIWindow *window) {
  ScopedLock guard(lock_);
  window_ = window;
}

int EventDispatcher::ButtonBit(uint32_t command) {
  const struct {
    uint32_t command;
    int bit;
  } bits[] = {
      {CMD_EVENT_A, 6},         {CMD_EVENT_B, 5},         {CMD_EVENT_UP, 3},
      {CMD_EVENT_DOWN, 1},      {CMD_EVENT_LEFT, 0},      {CMD_EVENT_RIGHT, 2},
      {CMD_EVENT_LSHOULDER, 4}, {CMD_EVENT_RSHOULDER, 7}, {CMD_EVENT_START, 8},
  };
  for (const auto &b : bits)
    if (b.command == command) return b.bit;
  return 0;
}

void EventDispatcher::Execute(uint32_t command, float value) {
  ScopedLock guard(lock_);
  if (!window_) return;
  // The key page is no button: it opens on the press alone, and neither
  // the mask of held buttons nor the repeat know of it.
  if (command == CMD_EVENT_HELP) {
    if (value > 0.5f) Send(WINDOW_EVENT_KEY_PAGE, 0);
    return;
  }
  if (command == CMD_EVENT_UNDO || command == CMD_EVENT_REDO) {
    // One undo per press: no repeat, nothing on release.
    const unsigned flag = command == CMD_EVENT_UNDO ? 1u : 2u;
    const bool down = value > 0.5f;
    if (down == ((historyKeys_ & flag) != 0)) return;
    historyKeys_ = down ? historyKeys_ | flag : historyKeys_ & ~flag;
    if (down) Send(command == CMD_EVENT_UNDO ? WINDOW_EVENT_UNDO : WINDOW_EVENT_REDO, 0);
    return;
  }
  const int bit = ButtonBit(command);
  const unsigned flag = 1u << bit;
  const bool pressed = value > 0.5f;
  const unsigned before = pressedMask_.load(std::memory_order_relaxed);
  // Clear rather than toggle on release: a source whose value moves
  // without crossing 0.5 (a controller going 0.3 -> 0.1) must not set it.
  if (pressed == ((before & flag) != 0)) return;
  const unsigned after = pressed ? before | flag : before & ~flag;
  pressedMask_.store(after, std::memory_order_relaxed);
  Send(pressed ? WINDOW_EVENT_BUTTON_PRESSED : WINDOW_EVENT_BUTTON_RELEASED, bit);
  if (!timer_) return;
  if (after & repeatMask_) {
    timer_->SetPeriod(static_cast<float>(keyDelay_));
    timer_->Start();
  } else {
    timer_->Stop();
  }
}

void EventDispatcher::Update(Observable &, void *) {
  ScopedLock guard(lock_);
  // Read again under the lock: a release that came in while this tick
  // waited for it has cleared its bit.
  const unsigned held = pressedMask_.load(std::memory_order_relaxed) & repeatMask_;
  bool sent = false;
  if (window_) {
    for (int bit = 0; bit < 32; bit++) {
      if (!(held & (1u << bit))) continue;
      Send(WINDOW_EVENT_BUTTON_PRESSED, bit);
      sent = true;
    }
  }
  if (!timer_) return;
  if (sent)
    timer_->SetPeriod(static_cast<float>(keyRepeat_));
  else
    timer_->Stop();
}

void EventDispatcher::Send(uint32_t type, uint32_t bit) {
  System *system = System::GetInstance();
  WindowEvent event(type, bit, system ? system->GetClock() : 0);
  window_->DispatchEvent(event);
}
