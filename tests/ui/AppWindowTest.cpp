/*
 * Exercises a window's 40 by 30 grid of cells, its colour slots, and the way it passes button and
 * player events to the current view. Drawing changes the cells, which Cells, Row and Screen read
 * back; a flush then sends the differences to the recording Imp, whose counters and rows show what
 * really went out. Tests that count such calls therefore bring the Imp up to date first, reset its
 * counters, act, and then check. The last tests read the text dump from a second thread and send
 * button events from two threads at once.
 */
#include "support/ConfigOverride.h"
#include "support/TempDir.h"
#include "support/ui/WindowHarness.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <string>
#include <vector>

namespace {

// A view that draws one line and remembers the masks it was handed.
class ProbeView : public View {
public:
  ProbeView(AppWindow &window, const char *text = "probe") : View(window, nullptr), text_(text) {}
  void DrawView() override {
    ClearTextBuffer();
    SetColorIndex(CI_NORMAL);
    DrawString(0, 0, text_.c_str());
    draws++;
  }
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int) override { playerKinds.push_back(kind); }
  void OnFocus() override { focusCalls++; }
  void ProcessButtonMask(unsigned short mask, bool pressed) override {
    masks.push_back(mask);
    presses.push_back(pressed);
    if (pressed) SetDirty(true);
  }
  // One entry per ProcessButtonMask call in both vectors, so masks[i] and presses[i] describe the
  // same event. None of these members is synchronised: the probe is for tests that send their
  // events from one thread.
  std::vector<unsigned short> masks;
  std::vector<bool> presses;
  std::vector<PlayerEventKind> playerKinds;
  int draws = 0;
  int focusCalls = 0;

private:
  std::string text_;
};

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST(AppWindowTextBuffer, DrawStringStoresOnlyCellsOnTheGrid) {
  WindowHarness h;
  AppWindow &w = h.Window();
  struct Case {
    int x, y;
    std::string expectedRow;  // row y after drawing 50 'x' (or the row checked)
  } cases[] = {
      {0, 3, Repeat('x', 40)},
      {35, 3, Repeat(' ', 35) + Repeat('x', 5)},
      {-3, 3, Repeat('x', 40)},
  };
  // Fifty characters overrun the 40 columns on purpose. From x = 35 only 5 fit; from x = -3 the
  // text spans columns -3 to 46, so the whole row is filled. Clearing before each case keeps an
  // earlier row of x's from passing for the new one.
  for (const Case &c : cases) {
    w.ClearTextBuffer();
    w.DrawString(Repeat('x', 50).c_str(), CellPoint(c.x, c.y), TextStyle());
    EXPECT_EQ(h.Cells(0, c.y, 40), c.expectedRow) << "x=" << c.x;
  }
  w.ClearTextBuffer();
  w.DrawString("ab", CellPoint(-1, 5), TextStyle());
  // Row drops trailing blanks, where Cells returns exactly the width asked for. The "a" falls at
  // column -1 and is lost, while "b" keeps its own place at column 0 and does not shift.
  EXPECT_EQ(h.Row(5), "b");
  // -1 and 30 lie just outside the grid, the others far outside. All 30 rows are checked, so text
  // that wrapped to another row or was clamped to the nearest one would be noticed.
  for (int y : {-1, 30, 1000, -1000}) {
    w.ClearTextBuffer();
    w.DrawString("row", CellPoint(0, y), TextStyle());
    for (int r = 0; r < 30; ++r) EXPECT_EQ(h.Row(r), "") << "drawn at row " << y;
  }
}

TEST(AppWindowTextBuffer, ClearRectIsClippedToTheGrid) {
  WindowHarness h;
  AppWindow &w = h.Window();
  for (int y = 0; y < 30; ++y) w.DrawString(Repeat('#', 40).c_str(), CellPoint(0, y), TextStyle());
  // The last two numbers are the right and bottom edges, themselves excluded, not a width and
  // height: (-5, -5, 2, 2) clears columns 0-1 of rows 0-1. The second rectangle leaves only
  // columns 38-39 of rows 28-29 after clipping.
  w.ClearRect(CellRect(-5, -5, 2, 2));
  w.ClearRect(CellRect(38, 28, 100, 100));
  EXPECT_EQ(h.Cells(0, 0, 40), "  " + Repeat('#', 38));
  EXPECT_EQ(h.Cells(0, 1, 40), "  " + Repeat('#', 38));
  EXPECT_EQ(h.Cells(0, 2, 40), Repeat('#', 40));
  EXPECT_EQ(h.Cells(0, 29, 40), Repeat('#', 38) + "  ");
  // A cleared cell goes back to slot 0 as well as to a blank.
  EXPECT_EQ(h.Slot(0, 0), 0);
}

TEST(AppWindowFlush, SendsOnlyChangedCellsAndSetsColoursOnSlotChanges) {
  WindowHarness h;
  AppWindow &w = h.Window();
  RecordingWindowImp &imp = h.Imp();
  // This first flush makes the Imp agree with the blank grid, so the counts below come from the
  // four characters alone.
  w.ClearTextBuffer();
  w.Flush();
  imp.ResetCounts();

  w.SetColorIndex(CI_HILITE1);
  w.DrawString("ab", CellPoint(0, 0), TextStyle());
  w.SetColorIndex(CI_HILITE2);
  w.DrawString("c", CellPoint(2, 0), TextStyle());
  w.SetColorIndex(CI_HILITE1);
  w.DrawString("d", CellPoint(0, 1), TextStyle(true));
  w.Flush();
  EXPECT_EQ(imp.drawChars, 4);
  ASSERT_EQ(imp.setColors.size(), 3u);  // slot 2, slot 3, slot 2
  EXPECT_EQ(imp.setColors[0], RGBColor(0xA8, 0x16, 0x16));
  EXPECT_EQ(imp.setColors[1], RGBColor(0x8E, 0xA0, 0x4A));
  EXPECT_EQ(imp.setColors[2], RGBColor(0xA8, 0x16, 0x16));
  EXPECT_EQ(imp.Row(0).substr(0, 3), "abc");
  EXPECT_TRUE(imp.At(0, 1).invert);
  EXPECT_EQ(imp.flushes, 1);
  EXPECT_EQ(imp.locks, 1);
  EXPECT_EQ(imp.unlocks, 1);

  imp.ResetCounts();
  w.Flush();
  EXPECT_EQ(imp.drawChars, 0);
  EXPECT_TRUE(imp.setColors.empty());

  // The same character again with another slot, then with invert.
  w.SetColorIndex(CI_NORMAL);
  // The letter on screen stays "a" in both steps, so only the slot, then only the invert flag,
  // differs. The counter is not reset in between, hence 1 and then 2.
  w.DrawString("a", CellPoint(0, 0), TextStyle());
  w.Flush();
  EXPECT_EQ(imp.drawChars, 1);
  w.DrawString("a", CellPoint(0, 0), TextStyle(true));
  w.Flush();
  EXPECT_EQ(imp.drawChars, 2);
  EXPECT_TRUE(imp.At(0, 0).invert);
}

TEST(AppWindowFlush, UnknownSlotsDrawInTheForeground) {
  WindowHarness h;
  AppWindow &w = h.Window();
  EXPECT_EQ(w.GetColor(CI_RESERVED), RGBColor(0xFF, 0x00, 0xFF));
  // A slot without a colour of its own falls back to the foreground; the reserved slot does have
  // one.
  EXPECT_EQ(w.GetColor(9), w.GetColor(CI_NORMAL));
  EXPECT_EQ(w.GetColor(CI_CURSOR), w.GetColor(CI_NORMAL));
  w.SetColorIndex(static_cast<ColorIndex>(9));
  w.DrawString("z", CellPoint(5, 5), TextStyle());
  h.Imp().ResetCounts();
  w.Flush();
  ASSERT_FALSE(h.Imp().setColors.empty());
  EXPECT_EQ(h.Imp().At(5, 5).color, RGBColor(0x77, 0x6B, 0x56));
}

TEST(AppWindowPrint, CentresTheMessageAndTheBannerAndFlushes) {
  WindowHarness h;
  h.Window().Print("Loading");
  // The left margin is half the free space, rounded down: (40 - 7) / 2 = 16 for the message and
  // (40 - 21) / 2 = 9 for the banner.
  std::vector<std::string> expected(30, "");
  expected[12] = Repeat(' ', 16) + "Loading";
  expected[28] = Repeat(' ', 9) + "Nubble build 1.3l_050";
  EXPECT_EQ(h.Screen(), expected) << h.Dump();
  EXPECT_EQ(h.Imp().Row(12), Repeat(' ', 16) + "Loading" + Repeat(' ', 17));
  EXPECT_EQ(h.Window().GetStatusText(), "Loading");

  std::string full = Repeat('m', 40);
  // Status::Print names no window, yet its text must land on the same row. At 40 characters it has
  // no margin and must lose nothing at either end.
  Status::Print("%s", full.c_str());
  EXPECT_EQ(h.Row(12), full);
}

TEST(AppWindowColors, ReadOnceFromTheConfiguration) {
  struct Case {
    const char *foreground;
    const char *cursor;
    const char *background;
    RGBColor expectedForeground, expectedCursor, expectedBackground;
  } cases[] = {
      // The cursor follows a configured foreground.
      {"000000", "", "", RGBColor(0, 0, 0), RGBColor(0, 0, 0), RGBColor(0xF1, 0xF1, 0x96)},
      {"102030", "fFeE01", "abcdefXYZ", RGBColor(0x10, 0x20, 0x30), RGBColor(0xFF, 0xEE, 0x01),
       RGBColor(0xAB, 0xCD, 0xEF)},
      // Malformed values keep the defaults.
      {"12345", "zz0000", "", RGBColor(0x77, 0x6B, 0x56), RGBColor(0x77, 0x6B, 0x56), RGBColor(0xF1, 0xF1, 0x96)},
  };
  // The second case shows that hex digits of either case are read and that what follows the sixth
  // is ignored. In the third, five digits are too few and "zz" is no hex, so the cursor falls back
  // to the default foreground.
  for (const Case &c : cases) {
    // The settings must be in place before the harness creates its window, as colours are not read
    // again later.
    ConfigOverride config;
    config.Set("FOREGROUND", c.foreground);
    config.Set("CURSORCOLOR", c.cursor);
    config.Set("BACKGROUND", c.background);
    WindowHarness h;
    EXPECT_EQ(h.Window().GetColor(CI_NORMAL), c.expectedForeground) << c.foreground;
    EXPECT_EQ(h.Window().GetColor(CI_CURSOR), c.expectedCursor) << c.cursor;
    EXPECT_EQ(h.Window().GetColor(CI_BACKGROUND), c.expectedBackground) << c.background;
    EXPECT_EQ(h.Imp().clearColor, c.expectedBackground);
  }
}

TEST(AppWindowEvents, TheMaskKeepsTheButtonsStillHeld) {
  WindowHarness h;
  ProbeView view(h.Window());
  h.Show(view);
  h.Press(BUTTON_A);
  h.Press(BUTTON_UP);
  h.Release(BUTTON_A);
  ASSERT_EQ(view.masks.size(), 3u);
  EXPECT_EQ(view.masks[0], EPBM_A);
  EXPECT_EQ(view.masks[1], EPBM_A | EPBM_UP);
  EXPECT_EQ(view.masks[2], EPBM_UP);
  EXPECT_EQ(view.presses, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(h.Window().GetButtonMask(), EPBM_UP);

  // Other event types reach no view.
  h.Window().DispatchEvent(WindowEvent(3, BUTTON_B));
  EXPECT_EQ(view.masks.size(), 3u);
}

TEST(AppWindowEvents, ADirtyViewIsRedrawnAfterTheEvent) {
  WindowHarness h;
  ProbeView view(h.Window());
  h.Show(view);
  // Counted from here, so that what Show drew does not matter.
  int draws = view.draws;
  h.Press(BUTTON_B);  // the probe marks itself dirty on presses
  EXPECT_EQ(view.draws, draws + 1);
  h.Release(BUTTON_B);
  EXPECT_EQ(view.draws, draws + 1);
}

TEST(AppWindowSwitch, ClearsTheScreenAndFocusesTheNewView) {
  WindowHarness h;
  ProbeView first(h.Window(), "first");
  ProbeView second(h.Window(), "second");
  h.Show(first);
  EXPECT_TRUE(first.HasFocus());
  h.Imp().ResetCounts();
  h.Show(second, VT_CHAIN);
  EXPECT_FALSE(first.HasFocus());
  EXPECT_TRUE(second.HasFocus());
  EXPECT_EQ(second.focusCalls, 1);
  EXPECT_EQ(second.GetViewType(), VT_CHAIN);
  EXPECT_EQ(h.Imp().clears, 1);
  EXPECT_EQ(h.Row(0), "second");
  h.Expose();
  EXPECT_EQ(h.Imp().Row(0).substr(0, 6), "second");
}

TEST(AppWindowSwitch, ARequestForAScreenTheWindowDoesNotHoldKeepsTheView) {
  WindowHarness h;
  ProbeView view(h.Window(), "kept");
  h.Show(view);
  // The window hears the view's switch request as its observer; without this line SwitchView would
  // not reach it.
  view.AddObserver(h.Window());
  int draws = view.draws;
  h.Imp().ResetCounts();
  view.SwitchView(static_cast<ViewType>(9));
  EXPECT_EQ(h.Window().GetCurrentView(), &view);
  EXPECT_EQ(view.draws, draws + 1);
  EXPECT_EQ(h.Imp().clears, 1);
}

TEST(AppWindowPlayer, APlayerEventLetsTheViewFollowAndOnlyAsksForAFlush) {
  WindowHarness h;
  ProbeView view(h.Window());
  h.Show(view);
  // Settles any expose request left by Show, so that the count of invalidates starts with none
  // pending.
  h.Expose();
  h.Imp().ResetCounts();
  for (int tick = 0; tick < 50; ++tick) h.PlayerUpdate(PET_UPDATE, static_cast<unsigned>(tick));
  EXPECT_EQ(view.playerKinds.size(), 50u);
  // One expose request until the loop handles it, and no drawing here.
  EXPECT_EQ(h.Imp().invalidates, 1);
  EXPECT_EQ(h.Imp().flushes, 0);
  h.Expose();
  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(h.Imp().invalidates, 2);
  EXPECT_EQ(view.playerKinds.back(), PET_STOP);
}

TEST(AppWindowTextDump, MirrorsTheScreenAfterAFlush) {
  TempDir dir;
  ConfigOverride config;
  config.Set("TEXTDUMP", dir.File("screen.txt"));
  WindowHarness h;
  h.Window().Print("Hi");
  std::string dump = dir.Read("screen.txt");
  std::vector<std::string> lines;
  // Collects only lines ended by a newline: 30 of text, an empty one and 30 of attributes make 61.
  for (size_t at = 0, end; (end = dump.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(dump.substr(at, end - at));
  ASSERT_EQ(lines.size(), 61u);
  for (int y = 0; y < 30; ++y) EXPECT_EQ(lines[y], h.Cells(0, y, 40)) << y;
  EXPECT_EQ(lines[30], "");
  for (int y = 0; y < 30; ++y) EXPECT_EQ(lines[31 + y], h.Attributes(y)) << y;

  // The font's second digits and unprintable codes; inverted slots.
  h.Window().SetColorIndex(CI_HILITE2);
  // Codes 0x10 and 0x19 are dumped as "0" and "9", 0x01 as "?", and "~" as itself.
  h.Window().DrawString("\x10\x19\x01~", CellPoint(0, 0), TextStyle(true));
  h.Window().Flush();
  dump = dir.Read("screen.txt");
  EXPECT_EQ(dump.substr(0, 4), "09?~");
  // The attributes start after 30 lines of 41 bytes and the empty line's newline, at 30 * 41 + 1 =
  // 1231. Inverted slot 3 is written as "d".
  EXPECT_EQ(dump.substr(30 * 41 + 1, 4), "dddd");
  EXPECT_FALSE(dir.Exists("screen.txt.tmp"));
}

TEST(AppWindowTextDump, AReaderNeverSeesHalfAScreen) {
  TempDir dir;
  ConfigOverride config;
  config.Set("TEXTDUMP", dir.File("screen.txt"));
  WindowHarness h;
  const size_t fullSize = 61 * 41 - 40;  // 60 lines of 40 and the empty one, each with its newline
  std::atomic<bool> done(false);
  std::atomic<int> partial(0), complete(0);
  std::thread reader([&]() {
    // One read more after the last flush: a reader the machine never ran
    // while the screens were written still finds the final one whole.
    for (bool last = false; !last;) {
      // done must be sampled before the file is read: once it is seen true, the read that follows
      // comes after the last flush.
      last = done;
      std::string text = dir.Read("screen.txt");
      // An empty read, as before the first dump exists, counts as neither whole nor partial.
      if (text.empty()) continue;
      if (text.size() == fullSize)
        complete++;
      else
        partial++;
    }
  });
  for (int i = 0; i < 300; ++i) {
    // Alternating the word gives each flush changed cells to send.
    h.Window().DrawString(i % 2 ? "odd" : "even", CellPoint(0, 0), TextStyle());
    h.Window().Flush();
  }
  done = true;
  reader.join();
  EXPECT_EQ(partial, 0);
  EXPECT_GT(complete, 0);
}

// Button events come from the event loop and from the key-repeat timer at
// once; each one's redraw request must survive the other's.
TEST(AppWindowThreads, EachEventKeepsItsOwnRedrawRequest) {
  class CountingView : public View {
  public:
    explicit CountingView(AppWindow &window) : View(window, nullptr) {}
    void DrawView() override { draws++; }
    void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
    void OnFocus() override {}
    void ProcessButtonMask(unsigned short mask, bool pressed) override {
      // B asks for a redraw, the arrows do not.
      if (pressed && (mask & EPBM_B)) {
        SetDirty(true);
        asked++;
      }
    }
    // Atomic because both threads run the view's methods.
    std::atomic<int> draws{0};
    std::atomic<int> asked{0};
  };
  WindowHarness h;
  CountingView view(h.Window());
  h.Show(view);
  // Drops what Show drew, which no button asked for.
  view.draws = 0;
  const int events = 2000;
  std::thread repeat([&]() {
    for (int i = 0; i < events; ++i) h.Press(BUTTON_DOWN);
  });
  for (int i = 0; i < events / 2; ++i) {
    h.Press(BUTTON_B);
    h.Release(BUTTON_B);
  }
  repeat.join();
  // The number asked for is not fixed at 1000: a BUTTON_DOWN press that arrives while B is held
  // carries B's bit in its mask and asks too. Whatever the interleaving, each request must give
  // exactly one draw; a request cleared by the other thread's event would leave draws short.
  EXPECT_EQ(view.asked, view.draws);
  EXPECT_GT(view.asked, 0);
}

}  // namespace
