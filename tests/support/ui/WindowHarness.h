#pragma once

#include "engine/player/PlayerEvent.h"
#include "foundation/Observable.h"
#include "support/ui/FakePlayerState.h"
#include "support/ui/RecordingWindowImp.h"
#include "ui/AppWindow.h"
#include "ui/ViewEvent.h"

#include <string>
#include <vector>

class View;

// An application window on a recording implementation, for view and window
// tests: feed it buttons the way the event loop does, read the text buffer
// back as the musician would see it.
//
//   WindowHarness h;
//   MyView view(h.Window(), &context);
//   h.Show(view);
//   h.Chord(EPBM_A, BUTTON_UP);
//   EXPECT_EQ(h.Row(4), "  tempo: 138 [8a]");
//
// The harness installs the headless platform and a FakePlayerState (h.Player())
// that the views' channel strip and play markers read; both stay installed
// while the harness lives. The window starts with the project selection open
// over the null view, as the program does.
class WindowHarness {
public:
  // A narrower rectangle than 320 pixels gives the views a small screen (the
  // first View constructed in the process decides, so one test program
  // keeps one screen size).
  explicit WindowHarness(const CellRect &rect = CellRect(0, 0, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT));
  ~WindowHarness();
  WindowHarness(const WindowHarness &) = delete;
  WindowHarness &operator=(const WindowHarness &) = delete;

  AppWindow &Window() { return *window_; }
  RecordingWindowImp &Imp() { return *imp_; }
  FakePlayerState &Player() { return player_; }

  // Makes `view` current as a switch to `type` does, and draws it.
  void Show(View &view, ViewType type = VT_SONG);

  // Button events as the event loop delivers them (button: BUTTON_A ...).
  void Press(int button);
  void Release(int button);
  // Press and release.
  void Tap(int button);
  // Presses the buttons of `held` (a mask of EPBM_ bits) one by one in bit
  // order, taps `button`, then releases `held`: A held and UP pressed is
  // Chord(EPBM_A, BUTTON_UP).
  void Chord(unsigned short held, int button);
  // The platform's quit request (window close, SIGTERM).
  void RequestQuit();
  // A key typed without a modifier, by its SDL key name, as the event loop
  // offers it before the keyboard source: true when the screen took it.
  bool Type(const char *keyName);

  // A player notification as the player sends it on every tick.
  void PlayerUpdate(PlayerEventKind kind = PET_UPDATE, unsigned int tickCount = 0);
  // The expose request the event loop would handle: flushes.
  void Expose();

  // The pending text buffer (what the next flush shows).
  // A row with its trailing spaces removed.
  std::string Row(int y) const;
  // `count` characters from (x, y), exactly.
  std::string Cells(int x, int y, int count) const;
  // All 30 rows, trailing spaces removed.
  std::vector<std::string> Screen() const;
  // The rows numbered, for a failure message: EXPECT_..(...) << h.Dump().
  std::string Dump() const;
  // A cell's colour slot and invert flag.
  int Slot(int x, int y) const;
  bool Inverted(int x, int y) const;
  // A row's attributes, one character per cell: the slot '0'-'5', or
  // 'a'-'f' when inverted (as in the text mirror).
  std::string Attributes(int y) const;

private:
  RecordingWindowImp *imp_;  // owned by the window
  AppWindow *window_;
  FakePlayerState player_;
};
