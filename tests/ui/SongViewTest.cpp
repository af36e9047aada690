#include "engine/SyncMaster.h"
#include "foundation/System.h"
#include "model/Song.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/SongView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int TOP = 4;    // screen row of the first song row
const int ROWS = 22;  // song rows on the screen
const int LAST_TOP = 232;

// The installed system with a battery reading the test chooses (-1: none).
class BatterySystem : public System {
public:
  explicit BatterySystem(System *base) : base(base) {}
  uint32_t GetClock() override { return base->GetClock(); }
  int GetBatteryLevel() override { return level; }
  void *Malloc(size_t size) override { return base->Malloc(size); }
  void Free(void *block) override { base->Free(block); }
  void Memset(void *block, int value, size_t size) override { base->Memset(block, value, size); }
  void Memcpy(void *to, const void *from, size_t size) override { base->Memcpy(to, from, size); }
  void PostQuitMessage() override { base->PostQuitMessage(); }
  size_t GetMemoryUsage() override { return base->GetMemoryUsage(); }
  System *base;
  int level = -1;
};

class SongViewTest : public ::testing::Test {
protected:
  SongViewTest() : context(nullptr), battery(System::GetInstance()) {
    context.song = &song;
    view = new SongView(h.Window(), &context, "demo");
    System::Install(&battery);
    h.Show(*view, VT_SONG);
  }
  ~SongViewTest() override {
    System::Install(battery.base);
    delete view;
  }

  unsigned char &Grid(int channel, int row) { return song.data[row * SONG_CHANNEL_COUNT + channel]; }
  // The two characters of a cell as drawn, by screen row.
  std::string Cell(int channel, int screenRow) { return h.Cells(10 + 3 * channel, TOP + screenRow, 2); }
  int AbsoluteRow() { return context.GetSongAbsoluteRow(); }
  void Tap(int button, int times = 1) {
    for (int i = 0; i < times; ++i) h.Tap(button);
  }
  // Puts the cursor on song row `row` of channel `channel` with the
  // direction buttons.
  void GoTo(int channel, int row) {
    while (context.songColumn < channel) h.Tap(BUTTON_RIGHT);
    while (context.songColumn > channel) h.Tap(BUTTON_LEFT);
    while (AbsoluteRow() < row) h.Tap(BUTTON_DOWN);
    while (AbsoluteRow() > row) h.Tap(BUTTON_UP);
  }
  // B + L: the next press clones (A + L) or starts a selection.
  void StartSelection() { h.Chord(EPBM_B, BUTTON_L); }
  // B + L, then A with L still held.
  void Clone() {
    h.Press(BUTTON_B);
    h.Press(BUTTON_L);
    h.Release(BUTTON_B);
    h.Tap(BUTTON_A);
    h.Release(BUTTON_L);
  }
  int LowestFreeChain() {
    for (int c = 0; c < CHAIN_COUNT; ++c)
      if (!song.chains.isUsed[c]) return c;
    return NO_MORE_CHAIN;
  }
  void UseAllChains() {
    for (int c = 0; c < CHAIN_COUNT; ++c) song.chains.SetUsed(c);
  }

  WindowHarness h;
  Song song;
  ViewContext context;
  SongView *view;
  BatterySystem battery;
};

// ---- Drawing

TEST_F(SongViewTest, DrawsTitleRowNumbersCellsAndCursor) {
  Grid(1, 0) = 0x3A;
  Grid(0, 21) = 0x00;
  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Song - demo");
  EXPECT_EQ(h.Row(TOP), "P G    00 -- 3A -- -- -- -- -- --") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 21).substr(7), "15 00 -- -- -- -- -- -- --");
  EXPECT_EQ(h.Slot(7, TOP), CI_HILITE1);
  EXPECT_EQ(h.Slot(13, TOP), CI_HILITE2);
  EXPECT_TRUE(h.Inverted(13, TOP));
  EXPECT_EQ(h.Slot(10, TOP), CI_NORMAL);
  EXPECT_FALSE(h.Inverted(10, TOP));
  EXPECT_EQ(h.Row(TOP + 22), "");
}

TEST_F(SongViewTest, BAndLeftOrRightSwitchesSongAndLive) {
  h.Chord(EPBM_B, BUTTON_LEFT);
  EXPECT_EQ(h.Row(0), "Live - demo");
  EXPECT_EQ(h.Player().sequencerMode, SM_LIVE);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Song - demo");
}

// ---- Entering chains

TEST_F(SongViewTest, AAndDirectionEntersChainNumbers) {
  struct Case {
    int before;
    int button;
    const char *shown;
  } cases[] = {
      {EMPTY_VALUE, BUTTON_RIGHT, "01"}, {EMPTY_VALUE, BUTTON_LEFT, "00"}, {EMPTY_VALUE, BUTTON_UP, "10"},
      {EMPTY_VALUE, BUTTON_DOWN, "00"},  {0xFE, BUTTON_UP, "FE"},          {0xFA, BUTTON_RIGHT, "FB"},
      {0x05, BUTTON_DOWN, "00"},         {0x00, BUTTON_LEFT, "00"},        {0xF5, BUTTON_UP, "FE"},
  };
  for (const Case &c : cases) {
    Grid(0, 0) = static_cast<unsigned char>(c.before);
    h.Chord(EPBM_A, c.button);
    EXPECT_EQ(Cell(0, 0), c.shown) << "from " << c.before << " button " << c.button;
  }
}

TEST_F(SongViewTest, AAlonePicksPlacesAndThenAllocates) {
  for (int i = 0; i < 5; ++i) h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(Cell(0, 0), "05");
  h.Tap(BUTTON_DOWN);  // the edit is over: 05 is taken
  EXPECT_TRUE(song.chains.isUsed[5]);

  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 1), "05");
  // The first press of A + RIGHT was A alone, which put chain 00 there.
  EXPECT_EQ(LowestFreeChain(), 1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 1), "01") << "lowest free chain";
  EXPECT_TRUE(song.chains.isUsed[1]);
  h.Tap(BUTTON_A);  // a third A picks again
  EXPECT_EQ(Cell(0, 1), "01");
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 1), "02");

  // A filled cell becomes the last chain, which A puts into an empty one.
  Grid(3, 0) = 0x42;
  GoTo(3, 0);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(3, 1), "42");
}

TEST_F(SongViewTest, NoFreeChainLeavesTheCellAlone) {
  Grid(0, 0) = 0x07;
  UseAllChains();
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 0), "07");
  Clone();
  EXPECT_EQ(Cell(0, 0), "07");
  EXPECT_EQ(view->GetMode(), 0);
}

TEST_F(SongViewTest, CloneCopiesPhrasesAndTransposesIntoAFreeChain) {
  Grid(0, 0) = 0x03;
  song.chains.SetUsed(0);
  song.chains.SetUsed(3);
  for (int s = 0; s < STEPS_PER_CHAIN; ++s) {
    song.chains.data[3 * 16 + s] = static_cast<unsigned char>(s == 5 ? EMPTY_VALUE : 0x20 + s);
    song.chains.transpose[3 * 16 + s] = static_cast<unsigned char>(0xF0 + s);
  }
  Clone();
  EXPECT_EQ(Cell(0, 0), "01");
  for (int s = 0; s < STEPS_PER_CHAIN; ++s) {
    EXPECT_EQ(song.chains.data[16 + s], song.chains.data[3 * 16 + s]) << s;
    EXPECT_EQ(song.chains.transpose[16 + s], song.chains.transpose[3 * 16 + s]) << s;
  }
  EXPECT_EQ(view->GetMode(), 0);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 1), "01") << "the clone is the last chain";

  // An empty cell has nothing to clone and takes no chain.
  GoTo(1, 0);
  Clone();
  EXPECT_EQ(Cell(1, 0), "--");
  EXPECT_FALSE(song.chains.isUsed[2]);
}

// An edit is marked used when it is over, where it was made, even when
// the screen scrolled in between; the marking waits while A is held.
TEST_F(SongViewTest, EnteredChainIsMarkedUsedAfterScrolling) {
  GoTo(0, 3);
  h.Press(BUTTON_A);
  for (int i = 0; i < 4; ++i) h.Tap(BUTTON_RIGHT);
  EXPECT_FALSE(song.chains.isUsed[3]) << "stepping through numbers with A held marks nothing";
  h.Release(BUTTON_A);
  EXPECT_EQ(Cell(0, 3), "04");
  h.Chord(EPBM_B, BUTTON_DOWN);  // a page down
  EXPECT_EQ(context.songTop, ROWS);
  h.Tap(BUTTON_DOWN);
  EXPECT_TRUE(song.chains.isUsed[4]);
  // Chain 00 is the one the first press of A put into the empty cell.
  for (int c = 1; c < CHAIN_COUNT; ++c)
    if (c != 4) {
      EXPECT_FALSE(song.chains.isUsed[c]) << c;
    }

  // The allocation now passes chain 04 by.
  for (int c = 0; c < 4; ++c) song.chains.SetUsed(c);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Grid(0, AbsoluteRow()), 0x05);
}

// ---- The cursor stays on the rows the view shows

TEST_F(SongViewTest, CursorNeverLeavesTheViewRows) {
  Tap(BUTTON_DOWN, 300);
  EXPECT_EQ(context.songTop, LAST_TOP);
  EXPECT_EQ(context.songRow, ROWS - 1);
  EXPECT_EQ(AbsoluteRow(), 0xFD);
  EXPECT_EQ(h.Cells(7, TOP + ROWS - 1, 2), "FD");
  for (int i = 0; i < 3; ++i) h.Chord(EPBM_B, BUTTON_DOWN);
  EXPECT_EQ(context.songTop, LAST_TOP);
  for (int i = 0; i < 20; ++i) h.Chord(EPBM_B, BUTTON_UP);
  EXPECT_EQ(context.songTop, 0);
  Tap(BUTTON_UP, 30);
  EXPECT_EQ(AbsoluteRow(), 0);
  Tap(BUTTON_LEFT, 3);
  EXPECT_EQ(context.songColumn, 0);
  Tap(BUTTON_RIGHT, 10);
  EXPECT_EQ(context.songColumn, 7);
}

TEST_F(SongViewTest, BlockJumpsWrapAndStayOnTheScreen) {
  // Channel 2: blocks at rows 02-04, 0A-0C and F0-F2; channel 3: one
  // block at FE-FF, which the view cannot show.
  for (int row : {2, 3, 4, 10, 11, 12, 0xF0, 0xF1, 0xF2}) Grid(2, row) = 0x01;
  for (int row : {0xFE, 0xFF}) Grid(3, row) = 0x01;
  struct Case {
    int channel, from;
    int button;
    int to;
  } cases[] = {
      {2, 3, BUTTON_DOWN, 10},   {2, 7, BUTTON_DOWN, 10},      {2, 11, BUTTON_DOWN, 0xF0},
      {2, 0xF1, BUTTON_DOWN, 2},  // from inside the last block to the first
      {2, 11, BUTTON_UP, 2},     {2, 7, BUTTON_UP, 2},         {2, 3, BUTTON_UP, 0xF0},
      {2, 0x80, BUTTON_UP, 10},  {3, 0x80, BUTTON_DOWN, 0xFD}, {3, 0x10, BUTTON_UP, 0xFD},
  };
  for (const Case &c : cases) {
    context.songTop = c.from > 200 ? LAST_TOP : 0;
    context.songRow = c.from - context.songTop;
    context.songColumn = c.channel;
    h.Chord(EPBM_L, c.button);
    EXPECT_EQ(AbsoluteRow(), c.to) << "channel " << c.channel << " from " << c.from;
    EXPECT_LE(context.songTop, LAST_TOP);
    EXPECT_GE(context.songRow, 0);
    EXPECT_LT(context.songRow, ROWS);
  }
  context.songColumn = 2;
  // A target off the screen scrolls so that it shows four rows down.
  context.songTop = 0;
  context.songRow = 12;
  Grid(2, 0x60) = 0x01;
  h.Chord(EPBM_L, BUTTON_DOWN);
  EXPECT_EQ(context.songTop, 0x5C);
  EXPECT_EQ(context.songRow, 4);
  // An empty column has no block to go to.
  context.songColumn = 5;
  h.Chord(EPBM_L, BUTTON_DOWN);
  EXPECT_EQ(AbsoluteRow(), 0x60);
}

TEST_F(SongViewTest, WideningSelectsTheChannelsThenTheScreenRows) {
  GoTo(3, 5);
  StartSelection();
  h.Tap(BUTTON_DOWN);  // the selection starts: rows 05-06 of channel 3
  // L first: B alone would copy the selection.
  h.Chord(EPBM_L, BUTTON_B);
  EXPECT_EQ(context.songColumn, 7);
  h.Chord(EPBM_L, BUTTON_B);
  EXPECT_EQ(context.songRow, ROWS - 1) << "the last row of the view, not beyond it";
  for (int c = 0; c < 8; ++c) {
    EXPECT_TRUE(h.Inverted(10 + 3 * c, TOP)) << c;
    EXPECT_TRUE(h.Inverted(10 + 3 * c, TOP + ROWS - 1)) << c;
  }
  EXPECT_EQ(h.Row(TOP + 23), "");
  // Copy: the cursor goes back to where the selection started.
  h.Tap(BUTTON_B);
  EXPECT_EQ(context.songColumn, 3);
  EXPECT_EQ(AbsoluteRow(), 5);
  EXPECT_FALSE(h.Inverted(10, TOP));
}

// ---- Clipboard

TEST_F(SongViewTest, CutMovesTheRowsBelowUp) {
  for (int row = 0; row < SONG_ROW_COUNT; ++row) Grid(0, row) = static_cast<unsigned char>(row & 0x7F);
  Grid(1, 12) = 0x33;
  GoTo(0, 0x10);
  StartSelection();
  h.Tap(BUTTON_DOWN);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Grid(0, 0x0F), 0x0F);
  EXPECT_EQ(Grid(0, 0x10), 0x12);
  EXPECT_EQ(Grid(0, 0xFD), 0x7F);
  EXPECT_EQ(Grid(0, 0xFE), EMPTY_VALUE);
  EXPECT_EQ(Grid(0, 0xFF), EMPTY_VALUE);
  EXPECT_EQ(Grid(1, 12), 0x33) << "other channels stay";
  EXPECT_EQ(AbsoluteRow(), 0x10);
  EXPECT_EQ(view->GetMode(), 0);

  // The cut rows paste back where they were.
  h.Chord(EPBM_A, BUTTON_L);
  for (int row = 0; row < 0xFE; ++row) EXPECT_EQ(Grid(0, row), row & 0x7F) << row;
  EXPECT_EQ(AbsoluteRow(), 0x12);

  // B + A cuts the one cell under the cursor.
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(Grid(0, 0x12), 0x13);
  EXPECT_EQ(Cell(0, 0x12), "13");
}

TEST_F(SongViewTest, PasteInsertsWithinTheGrid) {
  struct Case {
    const char *name;
    int width, height;         // block copied from channels 0.., rows 0..
    int column, row;           // where it is pasted
    std::vector<int> written;  // rows of `column` that then hold the block's first column
    int shiftedTo;             // where the row under the cursor went, -1 when overwritten
  } cases[] = {
      {"2x3 at channel 7", 2, 3, 7, 0x20, {0x20, 0x21, 0x22}, 0x23},
      {"1x3 at FD", 1, 3, 0, 0xFD, {0xFD, 0xFE, 0xFF}, -1},
      {"1x4 at FD", 1, 4, 0, 0xFD, {0xFD, 0xFE, 0xFF}, -1},
  };
  for (const Case &c : cases) {
    for (int i = 0; i < SONG_ROW_COUNT * SONG_CHANNEL_COUNT; ++i) song.data[i] = EMPTY_VALUE;
    for (int row = 0; row < c.height; ++row)
      for (int ch = 0; ch < c.width; ++ch) Grid(ch, row) = static_cast<unsigned char>(0xA0 + row * 8 + ch);
    Grid(c.column, c.row) = 0x99;
    Grid(c.column, c.row - 1) = 0x98;
    GoTo(0, 0);
    StartSelection();
    Tap(BUTTON_DOWN, c.height - 1);
    Tap(BUTTON_RIGHT, c.width - 1);
    h.Tap(BUTTON_B);
    GoTo(c.column, c.row);
    h.Chord(EPBM_A, BUTTON_L);
    for (size_t j = 0; j < c.written.size(); ++j)
      EXPECT_EQ(Grid(c.column, c.written[j]), 0xA0 + 8 * static_cast<int>(j)) << c.name << " row " << c.written[j];
    EXPECT_EQ(Grid(c.column, c.row - 1), 0x98) << c.name;
    if (c.shiftedTo >= 0) {
      EXPECT_EQ(Grid(c.column, c.shiftedTo), 0x99) << c.name;
    }
  }
}

TEST_F(SongViewTest, PasteWithoutClipboardDoesNothing) {
  Grid(0, 0) = 0x01;
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Grid(0, 0), 0x01);
  EXPECT_EQ(Grid(0, 1), EMPTY_VALUE);
  EXPECT_EQ(AbsoluteRow(), 0);
}

// ---- Mute and solo

TEST_F(SongViewTest, MuteAndSoloFollowTheReleaseRules) {
  FakePlayerState &player = h.Player();
  struct Step {
    bool press;
    int button;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    bool mutedAfter[8];
  } cases[] = {
      {"B+R, release R, release B",
       {{true, BUTTON_B}, {true, BUTTON_R}, {false, BUTTON_R}, {false, BUTTON_B}},
       {false, false, true, false, false, false, false, false}},
      {"B+R, release B first",
       {{true, BUTTON_B}, {true, BUTTON_R}, {false, BUTTON_B}, {false, BUTTON_R}},
       {false, false, false, false, false, false, false, false}},
      {"A+R, release A first",
       {{true, BUTTON_A}, {true, BUTTON_R}, {false, BUTTON_A}, {false, BUTTON_R}},
       {false, true, false, false, false, false, false, true}},
      {"A+R, release R first",
       {{true, BUTTON_A}, {true, BUTTON_R}, {false, BUTTON_R}, {false, BUTTON_A}},
       {true, true, false, true, true, true, true, true}},
  };
  for (const Case &c : cases) {
    for (int ch = 0; ch < 8; ++ch) player.muted[ch] = false;
    player.muted[1] = player.muted[7] = (c.name[0] == 'A');
    context.songColumn = 2;
    for (const Step &s : c.steps) s.press ? h.Press(s.button) : h.Release(s.button);
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(player.muted[ch], c.mutedAfter[ch]) << c.name << " channel " << ch;
    h.Tap(BUTTON_DOWN);  // the next press ends the gesture for good
    h.Tap(BUTTON_UP);
  }
}

TEST_F(SongViewTest, MuteAndSoloOfASelectionActOnItsChannels) {
  FakePlayerState &player = h.Player();
  GoTo(2, 0);
  StartSelection();
  h.Tap(BUTTON_RIGHT);  // channels 2-3
  h.Press(BUTTON_R);
  h.Press(BUTTON_B);
  h.Release(BUTTON_R);
  h.Release(BUTTON_B);
  EXPECT_TRUE(player.muted[2] && player.muted[3]);
  EXPECT_FALSE(player.muted[1] || player.muted[4]);
  EXPECT_TRUE(h.Inverted(16, TOP) && h.Inverted(19, TOP)) << "the selection stays";
  // Unmute all; letting go of L with R still held must not bring the mute
  // of the earlier B + R back.
  h.Chord(EPBM_R, BUTTON_L);
  for (int ch = 0; ch < 8; ++ch) EXPECT_FALSE(player.muted[ch]) << ch;
  h.Press(BUTTON_A);
  h.Press(BUTTON_R);
  h.Release(BUTTON_R);
  h.Release(BUTTON_A);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(player.muted[ch], ch != 2 && ch != 3) << ch;
}

// ---- Playback

TEST_F(SongViewTest, StartButtonsAskThePlayer) {
  struct Case {
    unsigned short held;
    int button;
    const char *call;
  } cases[] = {
      {0, BUTTON_START, "OnSongStartButton(4,4,0,0)"},
      {EPBM_B, BUTTON_START, "OnSongStartButton(4,4,0,1)"},
      {EPBM_R, BUTTON_START, "OnSongStartButton(4,4,1,0)"},
  };
  context.songColumn = 4;
  for (const Case &c : cases) {
    h.Player().calls.clear();
    h.Chord(c.held, c.button);
    ASSERT_EQ(h.Player().calls.size(), 1u) << c.call;
    EXPECT_EQ(h.Player().calls[0], c.call);
  }
  h.Player().calls.clear();
  h.Chord(EPBM_L, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"SetSequencerMode(1)", "OnSongStartButton(0,7,0,0)"}));

  // Over a selection, START plays its channels.
  context.songColumn = 1;
  StartSelection();
  Tap(BUTTON_RIGHT, 2);
  h.Player().calls.clear();
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnSongStartButton(1,3,0,0)", "OnSongStartButton(1,3,1,0)"}));
}

TEST_F(SongViewTest, RSwitchesScreens) {
  std::vector<int> requests;
  struct Observer : I_Observer {
    std::vector<int> *requests;
    void Update(Observable &, void *data) override {
      ViewEvent *event = static_cast<ViewEvent *>(data);
      if (event->type == VET_SWITCH_VIEW) requests->push_back(*static_cast<ViewType *>(event->data));
    }
  } observer;
  observer.requests = &requests;
  view->AddObserver(observer);
  h.Chord(EPBM_R, BUTTON_RIGHT);  // an empty cell: no chain to show
  Grid(0, 0) = 0x2C;
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(context.currentChain, 0x2C);
  h.Chord(EPBM_R, BUTTON_UP);
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(requests, (std::vector<int>{VT_CHAIN, VT_PROJECT, VT_MIXER}));
  view->RemoveObserver(observer);
}

class SongViewPlaying : public SongViewTest {
protected:
  SongViewPlaying() {
    h.Player().running = true;
    SyncMaster::GetInstance()->Reset();
  }
  // A tick notification on the first tick of a step, or on a later one.
  void Tick(bool firstTick) {
    SyncMaster *sync = SyncMaster::GetInstance();
    sync->Reset();
    if (!firstTick) sync->NextTick();
    h.PlayerUpdate(PET_UPDATE);
  }
  void Plays(int channel, int row) {
    h.Player().playing[channel] = true;
    context.playChain[channel] = 0x01;
    context.songPlayRow[channel] = row;
  }
  // The status column from row 4 on, trailing spaces removed.
  std::string Status(int i) {
    std::string text = h.Cells(35, TOP + i, 5);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The marker column of a channel on a screen row.
  std::string Marker(int channel, int screenRow) { return h.Cells(9 + 3 * channel, TOP + screenRow, 1); }
};

TEST_F(SongViewPlaying, MarkersMoveOnTheFirstTickOfAStepOnly) {
  Plays(0, 2);
  Plays(3, 5);
  h.Player().muted[3] = true;
  Tick(true);
  EXPECT_EQ(Marker(0, 2), ">");
  EXPECT_EQ(Marker(3, 5), "-");
  EXPECT_EQ(h.Slot(9, TOP + 2), CI_CURSOR);

  context.songPlayRow[0] = 3;
  Tick(false);
  EXPECT_EQ(Marker(0, 2), ">") << "not on a later tick";
  Tick(true);
  EXPECT_EQ(Marker(0, 2), " ");
  EXPECT_EQ(Marker(0, 3), ">");

  // A channel that stops playing loses its marker; a stop erases them all.
  h.Player().playing[0] = false;
  Tick(true);
  EXPECT_EQ(Marker(0, 3), " ");
  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(Marker(3, 5), " ");

  // A row scrolled off the screen is not drawn.
  Plays(1, 40);
  Tick(true);
  for (int r = 0; r < ROWS; ++r) EXPECT_EQ(Marker(1, r), " ") << r;
  h.Chord(EPBM_B, BUTTON_DOWN);
  Tick(true);
  EXPECT_EQ(Marker(1, 40 - ROWS), ">");
}

TEST_F(SongViewPlaying, QueueMarkersInLiveMode) {
  FakePlayerState &player = h.Player();
  player.queueMode[4] = QM_CHAIN_START;
  player.queuedRow[4] = 7;
  player.live[4] = "_";
  Tick(true);
  EXPECT_EQ(Marker(4, 7), " ") << "song mode shows no queue";
  player.sequencerMode = SM_LIVE;
  Tick(true);
  EXPECT_EQ(Marker(4, 7), "_");
  player.queueMode[4] = QM_NONE;
  Tick(true);
  EXPECT_EQ(Marker(4, 7), " ");
}

TEST_F(SongViewPlaying, DroppedAudioBuffersShowBelowThePlayTime) {
  FakePlayerState &player = h.Player();
  player.playTime = 5;
  struct Case {
    int battery;
    unsigned dropped;
    int row;  // from the column's top
    const char *shown;
  } cases[] = {
      {-1, 0, 3, ""},
      {-1, 12, 3, "!012"},
      {100, 7, 4, "!007"},
      {-1, 4321, 3, "!999"},
  };
  for (const Case &c : cases) {
    battery.level = c.battery;
    player.droppedBuffers = c.dropped;
    h.Window().ClearTextBuffer();
    Tick(true);
    EXPECT_EQ(Status(c.row), c.shown) << c.dropped;
  }
}

TEST_F(SongViewPlaying, StatusColumn) {
  FakePlayerState &player = h.Player();
  player.bufferPercentage = 45;
  player.playTime = 125.7;
  struct Case {
    bool clipped;
    int battery;
    std::vector<std::string> rows;  // rows 4-7 at column 35
  } cases[] = {
      {false, -1, {"----", "045%", "02:05", ""}},
      {true, 100, {"clip", "045%", "100", "02:05"}},
      {false, 90, {"----", "045%", "090", "02:05"}},
  };
  for (const Case &c : cases) {
    player.clipped = c.clipped;
    battery.level = c.battery;
    h.Window().ClearTextBuffer();
    Tick(true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Status(i), c.rows[i]) << c.battery << " row " << i;
    if (c.battery > 89) {
      EXPECT_EQ(h.Slot(35, TOP + 2), CI_NORMAL);
    }
  }

  // Up to 89 the level blinks: slot 3, the invert flag flipping each time.
  battery.level = 89;
  Tick(true);
  EXPECT_EQ(h.Cells(35, TOP + 2, 3), "089");
  EXPECT_EQ(h.Slot(35, TOP + 2), CI_HILITE2);
  bool first = h.Inverted(35, TOP + 2);
  Tick(true);
  EXPECT_NE(h.Inverted(35, TOP + 2), first);
  Tick(true);
  EXPECT_EQ(h.Inverted(35, TOP + 2), first);

  // A stop draws no time.
  battery.level = -1;
  h.Window().ClearTextBuffer();
  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(Status(2), "");
}

// ---- What the screen says of itself

TEST_F(SongViewTest, AGestureWaitingForItsSecondHalfShowsItsWord) {
  Grid(0, 0) = 0x03;
  struct Step {
    bool press;
    int button;
    const char *word;  // on row 2 afterwards; "" none
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
  } cases[] = {
      {"A alone, then a move", {{true, BUTTON_A, "NEW?"}, {false, BUTTON_A, "NEW?"}, {true, BUTTON_DOWN, ""}}},
      {"B + L, a move, B copies",
       {{true, BUTTON_B, ""},
        {true, BUTTON_L, "CLONE?"},
        {false, BUTTON_L, "CLONE?"},
        {false, BUTTON_B, "CLONE?"},
        {true, BUTTON_DOWN, "SELECT"},
        {false, BUTTON_DOWN, "SELECT"},
        {true, BUTTON_B, ""}}},
      {"B + R, B let go first", {{true, BUTTON_R, ""}, {true, BUTTON_B, "MUTE"}, {false, BUTTON_B, ""}}},
      {"A + R, R let go first",
       {{true, BUTTON_A, "NEW?"}, {true, BUTTON_R, "SOLO"}, {false, BUTTON_R, "SOLO"}, {false, BUTTON_A, "SOLO"}}},
  };
  for (const Case &c : cases) {
    for (const Step &step : c.steps) {
      step.press ? h.Press(step.button) : h.Release(step.button);
      EXPECT_EQ(h.Cells(0, 2, 6), (std::string(step.word) + "      ").substr(0, 6)) << c.name << h.Dump();
    }
    for (int b = 0; b <= BUTTON_START; ++b)
      if (h.Window().GetButtonMask() & (1 << b)) h.Release(b);
    h.Tap(BUTTON_UP);  // ends whatever is left
    EXPECT_EQ(h.Row(2), "") << c.name;
  }
}

TEST_F(SongViewTest, AMutedChannelIsMarkedWhileStopped) {
  FakePlayerState &player = h.Player();
  context.songColumn = 2;
  h.Chord(EPBM_B, BUTTON_R);  // B + R, R let go first: the mute stays
  ASSERT_TRUE(player.muted[2]);
  // Note, octave, status rows of channel 2's strip: the mark of a muted
  // channel while playing, on the last two.
  EXPECT_EQ(h.Cells(16, 27, 2), "  ");
  EXPECT_EQ(h.Cells(16, 28, 2), "--");
  EXPECT_EQ(h.Cells(16, 29, 2), "--");
  EXPECT_EQ(h.Cells(13, 28, 2), "  ");
  h.Chord(EPBM_R, BUTTON_L);  // unmute all
  EXPECT_EQ(h.Cells(16, 28, 2), "  ");
}

}  // namespace
