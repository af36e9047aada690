// The program's own event loop under SDL's dummy video driver, with the
// bundled configuration and mapping: SDL key events pushed onto the queue
// reach a view as button masks, and a held arrow repeats on the timer's
// thread while the loop waits.
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
#include "platform/EventManager.h"
#include "platform/TimerService.h"
#include "platform/sdl/SDLEventManager.h"
#include "support/ui/WindowHarness.h"
#include "ui/View.h"

#include "InputFakes.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

class RecordingView : public View {
public:
  explicit RecordingView(AppWindow &window) : View(window, nullptr) {}
  void DrawView() override {}
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override { presses.push_back({mask, pressed}); }
  struct Press {
    unsigned short mask;
    bool pressed;
    bool operator==(const Press &o) const { return mask == o.mask && pressed == o.pressed; }
  };
  std::vector<Press> presses;
};

std::ostream &operator<<(std::ostream &out, const RecordingView::Press &p) {
  return out << "{0x" << std::hex << p.mask << std::dec << "," << p.pressed << "}";
}

void PushKey(SDLKey key, bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// Polls for a state another thread brings about, for at most ten seconds.
bool Eventually(const std::function<bool()> &condition) {
  for (int i = 0; i < 10000 && !condition(); i++) SDL_Delay(1);
  return condition();
}

TEST(EventLoopTest, BundledKeysReachTheViewAndAHeldArrowRepeats) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The program's folder is where the bundled files are.
  Path::SetAlias("bin", ZINTOR_SOURCE_DIR "/app");
  static FakeTimerService timers;
  TimerService::Install(&timers);

  SDLEventManager *manager = SDLEventManager::GetInstance();
  EventManager::SetInstance(manager);
  ASSERT_TRUE(manager->Init());
  // The handheld's buttons first, as the start-up stores them; the
  // configured keys then replace them.
  manager->SetKeyMapping(EventManager::MAP_A, "but:0:12");
  manager->SetKeyMapping(EventManager::MAP_UP, "but:0:0");

  WindowHarness harness;
  RecordingView view(harness.Window());
  harness.Show(view);
  manager->SetWindowImp(&harness.Imp());
  FakeTimer *timer = timers.last;
  ASSERT_NE(timer, nullptr);

  CommandDispatcher::GetInstance()->Init();
  ASSERT_TRUE(ControlRoom::GetInstance()->LoadMapping("bin:mapping.xml"));
  manager->InstallMapping();
  ControlRoom::GetInstance()->Attach("/mixer/volume/increase", "but:0:16");
  ControlRoom::GetInstance()->Attach("/mixer/volume/decrease", "but:0:17");

  const SDLKey taps[] = {SDLK_x, SDLK_z, SDLK_a, SDLK_s, SDLK_RETURN, SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN};
  for (SDLKey key : taps) {
    PushKey(key, true);
    PushKey(key, false);
  }
  PushKey(SDLK_q, true);  // no button
  PushKey(SDLK_UP, true);

  // The timer's thread: once UP is held, two ticks, then the release and
  // the end of the loop.
  float periods[2] = {0, 0};
  bool held = false;
  std::thread ticker([&] {
    EventDispatcher *dispatcher = EventDispatcher::GetInstance();
    held = Eventually([&] { return dispatcher->GetPressedMask() == EPBM_UP && timer->running; });
    if (held) {
      periods[0] = timer->period;
      timer->Tick();
      periods[1] = timer->period;
      timer->Tick();
    }
    PushKey(SDLK_UP, false);
    Eventually([&] { return dispatcher->GetPressedMask() == 0; });
    manager->PostQuitMessage();
    SDL_Event wake = {};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  });
  manager->MainLoop();
  ticker.join();

  ASSERT_TRUE(held);
  EXPECT_EQ(periods[0], 500.0f);
  EXPECT_EQ(periods[1], 30.0f);
  EXPECT_FALSE(timer->running);
  using P = RecordingView::Press;
  EXPECT_EQ(view.presses, (std::vector<P>{{EPBM_A, true},     {0, false},      {EPBM_B, true},    {0, false},
                                          {EPBM_L, true},     {0, false},      {EPBM_R, true},    {0, false},
                                          {EPBM_START, true}, {0, false},      {EPBM_LEFT, true}, {0, false},
                                          {EPBM_RIGHT, true}, {0, false},      {EPBM_DOWN, true}, {0, false},
                                          {EPBM_UP, true},    {EPBM_UP, true}, {EPBM_UP, true},   {0, false}}));
  EXPECT_EQ(harness.Window().GetButtonMask(), 0);
}

}  // namespace
