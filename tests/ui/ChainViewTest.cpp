#include "model/Song.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/ChainView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int TOP = 4;  // screen row of step 0

class ChainViewTest : public ::testing::Test {
protected:
  ChainViewTest() : context(nullptr) {
    context.song = &song;
    context.currentChain = 0x0A;
    view = new ChainView(h.Window(), &context);
    h.Show(*view, VT_CHAIN);
  }
  ~ChainViewTest() override { delete view; }

  unsigned char &PhraseAt(int chain, int step) { return song.chains.data[chain * 16 + step]; }
  unsigned char &TransposeAt(int chain, int step) { return song.chains.transpose[chain * 16 + step]; }
  unsigned char &Grid(int channel, int row) { return song.data[row * SONG_CHANNEL_COUNT + channel]; }
  // The phrase and transpose columns as drawn.
  std::string Phrase(int step) { return h.Cells(10, TOP + step, 2); }
  std::string Transpose(int step) { return h.Cells(13, TOP + step, 2); }
  void Redraw() { h.Show(*view, VT_CHAIN); }
  void GoTo(int column, int step) {
    while (context.chainColumn < column) h.Tap(BUTTON_RIGHT);
    while (context.chainColumn > column) h.Tap(BUTTON_LEFT);
    while (context.chainRow < step) h.Tap(BUTTON_DOWN);
    while (context.chainRow > step) h.Tap(BUTTON_UP);
  }
  // B + L, then A with L still held.
  void Clone() {
    h.Press(BUTTON_B);
    h.Press(BUTTON_L);
    h.Release(BUTTON_B);
    h.Tap(BUTTON_A);
    h.Release(BUTTON_L);
  }
  // B + L, then a direction: a selection from the cursor.
  void Select(int button, int times) {
    h.Chord(EPBM_B, BUTTON_L);
    for (int i = 0; i < times; ++i) h.Tap(button);
  }
  int LowestFreePhrase() {
    for (int p = 0; p < PHRASE_COUNT; ++p)
      if (!song.phrases.isUsed[p]) return p;
    return NO_MORE_PHRASE;
  }

  WindowHarness h;
  Song song;
  ViewContext context;
  ChainView *view;
};

TEST_F(ChainViewTest, DrawsTitleStepsPhrasesAndTransposes) {
  PhraseAt(0x0A, 0) = 0x3C;
  TransposeAt(0x0A, 0) = 0xF4;
  PhraseAt(0x0A, 15) = 0x00;
  Redraw();
  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Chain 0a");
  EXPECT_EQ(h.Row(TOP), "P G    00 3C F4") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 1), "SCPI   01 -- 00");
  EXPECT_EQ(h.Row(TOP + 15), "       0F 00 00");
  EXPECT_EQ(h.Row(TOP + 16), "");
  EXPECT_EQ(h.Slot(1, TOP + 1), CI_HILITE2) << "the map marks the chain view";
  EXPECT_EQ(h.Slot(7, TOP), CI_HILITE1);
  EXPECT_EQ(h.Slot(13, TOP), CI_HILITE2);
  EXPECT_TRUE(h.Inverted(13, TOP));
  EXPECT_FALSE(h.Inverted(10, TOP));
}

TEST_F(ChainViewTest, AAndDirectionEntryRules) {
  struct Case {
    int column, before, button;
    const char *shown;
  } cases[] = {
      {0, EMPTY_VALUE, BUTTON_UP, "10"}, {0, EMPTY_VALUE, BUTTON_RIGHT, "01"}, {0, EMPTY_VALUE, BUTTON_LEFT, "00"},
      {0, 0xFA, BUTTON_UP, "FE"},        {0, 0x05, BUTTON_DOWN, "00"},         {0, 0x10, BUTTON_LEFT, "0F"},
      {1, 0x00, BUTTON_DOWN, "F4"},      {1, 0xFF, BUTTON_RIGHT, "00"},        {1, 0x05, BUTTON_UP, "11"},
      {1, 0x00, BUTTON_LEFT, "FF"},
  };
  // A fresh view each time: the press of A alone before the direction
  // puts the last phrase (00 in a new view) into an empty step.
  for (const Case &c : cases) {
    ChainView fresh(h.Window(), &context);
    h.Show(fresh, VT_CHAIN);
    GoTo(c.column, 2);
    if (c.column == 0)
      PhraseAt(0x0A, 2) = static_cast<unsigned char>(c.before);
    else
      TransposeAt(0x0A, 2) = static_cast<unsigned char>(c.before);
    h.Chord(EPBM_A, c.button);
    EXPECT_EQ(c.column == 0 ? Phrase(2) : Transpose(2), c.shown)
        << "column " << c.column << " from " << c.before << " button " << c.button;
    h.Show(*view, VT_CHAIN);
  }
}

TEST_F(ChainViewTest, AAlonePicksInsertsAndAllocates) {
  // A filled step becomes the last phrase, from either column.
  PhraseAt(0x0A, 0) = 0x21;
  Redraw();
  GoTo(1, 0);
  h.Tap(BUTTON_A);
  GoTo(1, 1);
  h.Tap(BUTTON_A);  // in the transpose column: the phrase column takes it
  EXPECT_EQ(Phrase(1), "21");
  EXPECT_EQ(Transpose(1), "00");
  h.Tap(BUTTON_A);  // no allocation from the transpose column
  EXPECT_EQ(Phrase(1), "21");

  // In the phrase column, a second A allocates the lowest free phrase.
  GoTo(0, 2);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Phrase(2), "21");
  int expected = LowestFreePhrase();
  h.Tap(BUTTON_A);
  EXPECT_EQ(Phrase(2), std::string(1, "0123456789ABCDEF"[expected >> 4]) + "0123456789ABCDEF"[expected & 15]);
  EXPECT_TRUE(song.phrases.isUsed[expected]);
}

// A phrase put into an empty step is taken, so that the allocation never
// hands it out as a fresh one.
TEST_F(ChainViewTest, InsertedPhraseIsMarkedUsed) {
  h.Tap(BUTTON_A);
  EXPECT_EQ(Phrase(0), "00");
  EXPECT_TRUE(song.phrases.isUsed[0]);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Phrase(0), "01");
}

TEST_F(ChainViewTest, CloneCopiesEveryColumnOfThePhrase) {
  PhraseAt(0x0A, 3) = 0x02;
  for (int p = 0; p <= 2; ++p) song.phrases.SetUsed(p);
  PhraseBank &ph = song.phrases;
  for (int s = 0; s < STEPS_PER_PHRASE; ++s) {
    int i = 2 * 16 + s;
    ph.note[i] = static_cast<unsigned char>(0x30 + s);
    ph.instr[i] = static_cast<unsigned char>(s);
    ph.cmd1[i] = s % 2 ? CMD_TABLE : CMD_NONE;
    ph.param1[i] = static_cast<unsigned short>(0x1000 + s);
    ph.cmd2[i] = FourCC("VOLM");
    ph.param2[i] = static_cast<unsigned short>(0x2000 + s);
  }
  GoTo(0, 3);
  Clone();
  EXPECT_EQ(Phrase(3), "03");
  for (int s = 0; s < STEPS_PER_PHRASE; ++s) {
    int from = 2 * 16 + s, to = 3 * 16 + s;
    EXPECT_EQ(ph.note[to], ph.note[from]) << s;
    EXPECT_EQ(ph.instr[to], ph.instr[from]) << s;
    EXPECT_EQ(ph.cmd1[to], ph.cmd1[from]) << s;
    EXPECT_EQ(ph.param1[to], ph.param1[from]) << s;
    EXPECT_EQ(ph.cmd2[to], ph.cmd2[from]) << s;
    EXPECT_EQ(ph.param2[to], ph.param2[from]) << s;
  }
  EXPECT_EQ(view->GetMode(), 0);
}

TEST_F(ChainViewTest, NoFreePhraseChangesNothing) {
  PhraseAt(0x0A, 0) = 0x04;
  for (int p = 0; p < PHRASE_COUNT; ++p) song.phrases.SetUsed(p);
  Redraw();
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Phrase(0), "04");
  Clone();
  EXPECT_EQ(Phrase(0), "04");
  EXPECT_EQ(song.phrases.note[4 * 16], EMPTY_VALUE);
}

TEST_F(ChainViewTest, BAndDirectionMovesToTheNeighbouringChain) {
  // Song cells around row 30 of channel 3; the cursor there, top 20.
  Grid(3, 30) = 0x0A;
  Grid(3, 31) = 0x0B;
  Grid(4, 30) = 0x0C;
  context.songColumn = 3;
  context.songTop = 20;
  context.songRow = 10;
  struct Case {
    int button;
    int chain, column, row, top;  // afterwards
  } cases[] = {
      {BUTTON_UP, 0x0A, 3, 10, 20},    // row 29 is empty: nothing moves
      {BUTTON_LEFT, 0x0A, 3, 10, 20},  // channel 2 is empty
      {BUTTON_DOWN, 0x0B, 3, 11, 20}, {BUTTON_UP, 0x0A, 3, 10, 20}, {BUTTON_RIGHT, 0x0C, 4, 10, 20},
  };
  for (const Case &c : cases) {
    h.Chord(EPBM_B, c.button);
    EXPECT_EQ(context.currentChain, c.chain) << c.button;
    EXPECT_EQ(context.songColumn, c.column) << c.button;
    EXPECT_EQ(context.songRow, c.row) << c.button;
    EXPECT_EQ(context.songTop, c.top) << c.button;
  }
  EXPECT_EQ(h.Row(0), "Chain 0c");

  // At the top of the screen the move scrolls, and an empty cell scrolls
  // back.
  context.songRow = 0;
  context.songTop = 30;
  context.songColumn = 3;
  h.Chord(EPBM_B, BUTTON_UP);
  EXPECT_EQ(context.songTop, 30);
  EXPECT_EQ(context.songRow, 0);
}

TEST_F(ChainViewTest, CopyCutAndPaste) {
  for (int s = 0; s < 16; ++s) {
    PhraseAt(0x0A, s) = static_cast<unsigned char>(0x40 + s);
    TransposeAt(0x0A, s) = static_cast<unsigned char>(0x80 + s);
  }
  Redraw();
  // Both columns of steps 0-2, pasted at step 14: steps 14 and 15 only.
  Select(BUTTON_DOWN, 2);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_B);
  EXPECT_EQ(context.chainRow, 0) << "back where the selection started";
  EXPECT_EQ(context.chainColumn, 0);
  GoTo(0, 14);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Phrase(13), "4D");
  EXPECT_EQ(Phrase(14), "40");
  EXPECT_EQ(Transpose(14), "80");
  EXPECT_EQ(Phrase(15), "41");
  EXPECT_EQ(Transpose(15), "81");
  EXPECT_EQ(Phrase(0), "40") << "nothing wraps";
  EXPECT_EQ(context.chainRow, 15);

  // The transposes of steps 4-5 alone, pasted from the phrase column.
  GoTo(1, 4);
  Select(BUTTON_DOWN, 1);
  h.Tap(BUTTON_B);
  GoTo(0, 8);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Phrase(8), "48");
  EXPECT_EQ(Transpose(8), "84");
  EXPECT_EQ(Transpose(9), "85");
  EXPECT_EQ(context.chainRow, 10);

  // Cut: phrases become empty, transposes 00.
  GoTo(0, 6);
  Select(BUTTON_RIGHT, 1);
  h.Tap(BUTTON_DOWN);
  h.Chord(EPBM_A, BUTTON_L);
  for (int s : {6, 7}) {
    EXPECT_EQ(Phrase(s), "--") << s;
    EXPECT_EQ(Transpose(s), "00") << s;
  }
  EXPECT_EQ(context.chainRow, 6);
  // B + A cuts the one cell under the cursor, and A + L puts it back.
  GoTo(1, 3);
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(Transpose(3), "00");
  EXPECT_EQ(Phrase(3), "43");
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Transpose(3), "83");
}

TEST_F(ChainViewTest, WideningTwiceSelectsTheWholeChain) {
  GoTo(0, 5);
  Select(BUTTON_DOWN, 1);
  h.Chord(EPBM_L, BUTTON_B);  // L first: B alone would copy
  h.Chord(EPBM_L, BUTTON_B);
  for (int s = 0; s < 16; ++s) {
    EXPECT_TRUE(h.Inverted(10, TOP + s) && h.Inverted(13, TOP + s)) << s;
  }
  EXPECT_EQ(context.chainRow, 15);
  EXPECT_EQ(context.chainColumn, 1);
}

// Edits are marked used where they were made, once A is let go, even when
// the current chain changed in between.
TEST_F(ChainViewTest, EnteredPhrasesAreMarkedUsedInTheirChain) {
  Grid(0, 0) = 0x0A;
  Grid(0, 1) = 0x0B;
  for (int p = 0; p < 7; ++p) song.phrases.SetUsed(p);
  GoTo(0, 4);
  h.Press(BUTTON_A);
  for (int i = 0; i < 7; ++i) h.Tap(BUTTON_RIGHT);
  h.Release(BUTTON_A);
  EXPECT_EQ(Phrase(4), "07");
  EXPECT_FALSE(song.phrases.isUsed[7]) << "not while the edit goes on";
  h.Chord(EPBM_B, BUTTON_DOWN);
  EXPECT_EQ(context.currentChain, 0x0B);
  h.Tap(BUTTON_UP);
  EXPECT_TRUE(song.phrases.isUsed[7]);
  EXPECT_NE(song.phrases.GetNext(), 7);

  // Over a selection every phrase written is marked: 0x20, 0x21, 0x22.
  PhraseAt(0x0B, 0) = 0x10;
  PhraseAt(0x0B, 1) = 0x11;
  PhraseAt(0x0B, 2) = 0x12;
  GoTo(0, 0);
  Select(BUTTON_DOWN, 2);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Phrase(2), "22");
  h.Tap(BUTTON_B);
  for (int p : {0x20, 0x21, 0x22}) EXPECT_TRUE(song.phrases.isUsed[p]) << p;
}

TEST_F(ChainViewTest, SelectionEditAppliesTheCursorColumnsStep) {
  for (int s = 0; s < 2; ++s) {
    PhraseAt(0x0A, s) = static_cast<unsigned char>(s == 0 ? EMPTY_VALUE : 0xF5);
    TransposeAt(0x0A, s) = 0xF8;
  }
  Redraw();
  Select(BUTTON_RIGHT, 1);
  h.Tap(BUTTON_DOWN);
  h.Chord(EPBM_A, BUTTON_UP);  // the cursor is in the transpose column: 12
  EXPECT_EQ(Phrase(0), "0C");
  EXPECT_EQ(Phrase(1), "FE");
  EXPECT_EQ(Transpose(0), "04");
  EXPECT_EQ(Transpose(1), "04");
}

TEST_F(ChainViewTest, MuteAndSoloFollowTheReleaseRules) {
  FakePlayerState &player = h.Player();
  context.songColumn = 6;
  h.Press(BUTTON_B);
  h.Press(BUTTON_R);
  h.Release(BUTTON_R);
  h.Release(BUTTON_B);
  EXPECT_TRUE(player.muted[6]);
  h.Press(BUTTON_B);
  h.Press(BUTTON_R);
  h.Release(BUTTON_B);
  h.Release(BUTTON_R);
  EXPECT_TRUE(player.muted[6]) << "flipped and flipped back";
  h.Chord(EPBM_R, BUTTON_L);
  EXPECT_FALSE(player.muted[6]);

  player.muted[1] = true;
  h.Press(BUTTON_A);
  h.Press(BUTTON_R);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(player.muted[c], c != 6) << c;
  h.Release(BUTTON_A);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(player.muted[c], c == 1) << c;
  h.Release(BUTTON_R);
}

TEST_F(ChainViewTest, RSwitchesScreensAndStartPlaysTheChain) {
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
  h.Chord(EPBM_R, BUTTON_RIGHT);  // an empty step: no phrase to show
  PhraseAt(0x0A, 0) = 0x33;
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(context.currentPhrase, 0x33);
  h.Chord(EPBM_R, BUTTON_LEFT);
  EXPECT_EQ(requests, (std::vector<int>{VT_PHRASE, VT_SONG}));
  view->RemoveObserver(observer);

  h.Player().calls.clear();
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(1,0)", "OnStartButton(1,1)"}));
}

TEST_F(ChainViewTest, PlayAndQueueMarkers) {
  FakePlayerState &player = h.Player();
  player.running = true;
  auto marker = [&](int step) { return h.Cells(9, TOP + step, 1); };
  // Channel 1 plays another chain; channels 2 and 5 play this one.
  for (int c : {1, 2, 5}) player.playing[c] = true;
  context.playChain[1] = 0x09;
  context.chainPlayRow[1] = 1;
  context.playChain[2] = 0x0A;
  context.chainPlayRow[2] = 6;
  context.playChain[5] = 0x0A;
  context.chainPlayRow[5] = 9;
  player.muted[2] = true;
  h.PlayerUpdate();
  EXPECT_EQ(marker(6), "-") << h.Dump();
  EXPECT_EQ(marker(9), " ") << "the first channel only";
  EXPECT_EQ(marker(1), " ");

  context.chainPlayRow[2] = 7;
  player.muted[2] = false;
  h.PlayerUpdate();
  EXPECT_EQ(marker(6), " ");
  EXPECT_EQ(marker(7), ">");

  // Live mode: channel 4 is queued at a song row that holds this chain.
  player.sequencerMode = SM_LIVE;
  Grid(3, 0x20) = 0x0B;
  Grid(4, 0x21) = 0x0A;
  player.queueMode[3] = QM_CHAIN_START;
  player.queuedRow[3] = 0x20;
  player.queueMode[4] = QM_CHAIN_START;
  player.queuedRow[4] = 0x21;
  player.queuedChainPos[4] = 12;
  player.live[4] = ">";
  h.PlayerUpdate();
  EXPECT_EQ(marker(12), ">");
  player.live[4] = " ";  // blinking
  h.PlayerUpdate();
  EXPECT_EQ(marker(12), " ");

  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(marker(7), " ");
}

}  // namespace
