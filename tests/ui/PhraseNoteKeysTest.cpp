// The phrase screen's note keys: two keyboard rows as a piano, the entry
// octave, the edit step, delete, and the keys it leaves alone.
#include "model/Project.h"
#include "model/Song.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/ui/WindowHarness.h"
#include "ui/MessageBox.h"
#include "ui/NoteKeys.h"
#include "ui/PhraseView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const int TOP = 4;  // screen row of step 0
const int OCTAVE_ROW = TOP + 17;
const int CHAIN = 0x03;
const int PHRASE = 0x0A;
const int NEXT_PHRASE = 0x0B;

class PhraseNoteKeysTest : public ::testing::Test {
protected:
  PhraseNoteKeysTest() : context(new Project()), song(*context.song), phrases(song.phrases) {
    ProjectSession::ResetProcessState();
    context.currentChain = CHAIN;
    context.currentPhrase = PHRASE;
    context.chainRow = 0;
    ChainStep(0) = PHRASE;
    ChainStep(1) = NEXT_PHRASE;
    Open();
  }
  ~PhraseNoteKeysTest() override { ProjectSession::ResetProcessState(); }

  // A fresh screen, reading the configuration as it is now.
  void Open() {
    std::unique_ptr<PhraseView> fresh(new PhraseView(h.Window(), &context));
    h.Show(*fresh, VT_PHRASE);
    view.swap(fresh);  // the screen shown before goes only now
  }
  unsigned char &Note(int step, int phrase = PHRASE) { return phrases.note[phrase * STEPS_PER_PHRASE + step]; }
  unsigned char &Instrument(int step, int phrase = PHRASE) { return phrases.instr[phrase * STEPS_PER_PHRASE + step]; }
  unsigned char &ChainStep(int step) { return song.chains.data[CHAIN * STEPS_PER_CHAIN + step]; }
  void Down(int rows) {
    for (int i = 0; i < rows; ++i) h.Tap(BUTTON_DOWN);
  }

  WindowHarness h;
  ViewContext context;
  Song &song;
  PhraseBank &phrases;
  std::unique_ptr<PhraseView> view;
};

TEST_F(PhraseNoteKeysTest, EachKeyEntersItsNoteAtTheFirstOctaveAndStepsDown) {
  const struct {
    const char *key;
    int note;
    const char *shown;
  } keys[] = {
      {"q", 60, "C  3"}, {"2", 61, "C# 3"}, {"w", 62, "D  3"}, {"3", 63, "D# 3"}, {"e", 64, "E  3"}, {"r", 65, "F  3"},
      {"5", 66, "F# 3"}, {"t", 67, "G  3"}, {"6", 68, "G# 3"}, {"y", 69, "A  3"}, {"7", 70, "A# 3"}, {"u", 71, "B  3"},
      {"i", 72, "C  4"}, {"9", 73, "C# 4"}, {"o", 74, "D  4"}, {"0", 75, "D# 4"}, {"p", 76, "E  4"},
  };
  for (const auto &k : keys) {
    SCOPED_TRACE(k.key);
    context.currentPhrase = PHRASE;
    Open();
    EXPECT_TRUE(h.Type(k.key));
    EXPECT_EQ(Note(0), k.note);
    EXPECT_EQ(h.Cells(10, TOP, 4), k.shown);
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(view->LastNote(), k.note);
  }
  EXPECT_EQ(NoteKeys::Count(), 20) << "17 notes, two octave keys and delete";
}

// An empty step takes the instrument A alone would put there; a step with
// a note keeps its own. The entered note is the one A alone enters next.
TEST_F(PhraseNoteKeysTest, TheInstrumentGoesOnlyOnStepsWithoutANote) {
  Note(1) = 40;
  Instrument(1) = 0x05;
  Instrument(2) = 0x09;  // an instrument without a note: the step has no note
  Note(5) = 30;
  Instrument(5) = 0x12;
  Down(5);
  h.Tap(BUTTON_A);  // picks note 30 and instrument 12 from step 5
  h.Tap(BUTTON_UP);
  for (int i = 0; i < 4; ++i) h.Tap(BUTTON_UP);
  ASSERT_EQ(view->CursorRow(), 0);

  for (const char *key : {"q", "w", "e"}) EXPECT_TRUE(h.Type(key));
  EXPECT_EQ(Note(0), 60);
  EXPECT_EQ(Instrument(0), 0x12);
  EXPECT_EQ(Note(1), 62);
  EXPECT_EQ(Instrument(1), 0x05);
  EXPECT_EQ(Note(2), 64);
  EXPECT_EQ(Instrument(2), 0x12);
  EXPECT_EQ(h.Cells(10, TOP, 7), "C  3I12");

  Down(1);  // step 4, empty: A alone enters the last typed note
  h.Tap(BUTTON_A);
  EXPECT_EQ(Note(4), 64);
}

TEST_F(PhraseNoteKeysTest, OctaveKeysMoveWithinTheNoteColumnAndShowTheOctave) {
  EXPECT_EQ(h.Row(OCTAVE_ROW), "") << "nothing shows before a note key is used";
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(h.Type("-"));
  EXPECT_EQ(view->EntryOctave(), NoteKeys::LOWEST_OCTAVE);
  EXPECT_EQ(h.Row(OCTAVE_ROW), "          Octave -2");
  EXPECT_EQ(view->CursorRow(), 0) << "octave keys do not move the cursor";
  h.Type("q");
  EXPECT_EQ(Note(0), 0);
  EXPECT_EQ(h.Cells(10, TOP, 4), "C -2");

  for (int i = 0; i < 12; ++i) h.Type("=");
  EXPECT_EQ(view->EntryOctave(), NoteKeys::HIGHEST_OCTAVE);
  EXPECT_EQ(h.Row(OCTAVE_ROW), "          Octave 7");
  h.Type("u");
  EXPECT_EQ(Note(1), 0x77);
  // Beyond the column's highest note: taken, so that it presses nothing
  // else, but nothing is entered and the cursor stays.
  EXPECT_TRUE(h.Type("i"));
  EXPECT_EQ(Note(2), EMPTY_VALUE);
  EXPECT_EQ(view->CursorRow(), 2);

  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(h.Row(OCTAVE_ROW), "") << "shown only on the note column";
}

TEST_F(PhraseNoteKeysTest, EnteringOnTheLastStepRunsIntoTheChainsNextPhrase) {
  Down(15);
  ASSERT_EQ(view->CursorRow(), 15);
  h.Type("q");
  EXPECT_EQ(Note(15), 60);
  EXPECT_EQ(context.currentPhrase, NEXT_PHRASE);
  EXPECT_EQ(context.chainRow, 1);
  EXPECT_EQ(view->CursorRow(), 0);
  // The chain ends here: the cursor stays on the last step.
  Down(15);
  h.Type("w");
  EXPECT_EQ(Note(15, NEXT_PHRASE), 62);
  EXPECT_EQ(context.currentPhrase, NEXT_PHRASE);
  EXPECT_EQ(view->CursorRow(), 15);
}

TEST_F(PhraseNoteKeysTest, TheEditStepComesFromTheConfiguration) {
  const struct {
    const char *value;
    int step;
    int rowAfter;  // typed on step 14 of a phrase followed by another
    int phraseAfter;
  } cases[] = {
      {"0", 0, 14, PHRASE}, {"2", 2, 0, NEXT_PHRASE}, {"3", 3, 1, NEXT_PHRASE},
      {"x", 1, 15, PHRASE}, {"17", 1, 15, PHRASE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ConfigOverride config;
    config.Set("EDITSTEP", c.value);
    context.currentPhrase = PHRASE;
    context.chainRow = 0;
    Open();
    EXPECT_EQ(view->EditStep(), c.step);
    Down(14);
    h.Type("q");
    EXPECT_EQ(view->CursorRow(), c.rowAfter);
    EXPECT_EQ(context.currentPhrase, c.phraseAfter);
  }
}

TEST_F(PhraseNoteKeysTest, DeleteClearsNoteAndInstrumentOnly) {
  Note(3) = 50;
  Instrument(3) = 0x04;
  phrases.cmd1[PHRASE * STEPS_PER_PHRASE + 3] = FourCC("VOLM");
  phrases.param1[PHRASE * STEPS_PER_PHRASE + 3] = 0x20;
  Down(3);
  EXPECT_TRUE(h.Type("delete"));
  EXPECT_EQ(Note(3), EMPTY_VALUE);
  EXPECT_EQ(Instrument(3), EMPTY_VALUE);
  EXPECT_EQ(phrases.cmd1[PHRASE * STEPS_PER_PHRASE + 3], FourCC("VOLM"));
  EXPECT_EQ(phrases.param1[PHRASE * STEPS_PER_PHRASE + 3], 0x20);
  EXPECT_EQ(view->CursorRow(), 3);
  EXPECT_EQ(h.Cells(10, TOP + 3, 7), "----I--");
  // As a cut of the cell: A + L puts it back.
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(Note(3), 50);
  EXPECT_EQ(Instrument(3), 0x04);
}

// Keys the screen does not take go on to their mapping: any key off the
// table, and the note keys away from the note column, in a selection or
// under a dialog.
TEST_F(PhraseNoteKeysTest, KeysAreLeftAloneAwayFromTheNoteColumn) {
  EXPECT_FALSE(h.Type("x"));
  EXPECT_FALSE(h.Type("space"));
  h.Tap(BUTTON_RIGHT);
  EXPECT_FALSE(h.Type("q"));
  EXPECT_FALSE(h.Type("delete"));
  h.Tap(BUTTON_LEFT);
  h.Chord(EPBM_B, BUTTON_L);
  h.Tap(BUTTON_DOWN);  // selecting
  EXPECT_FALSE(h.Type("q"));
  h.Tap(BUTTON_B);  // copied, selection over
  view->DoModal(new MessageBox(*view, "Hello", MBBF_OK));
  EXPECT_FALSE(h.Type("q"));
  h.Tap(BUTTON_A);  // the box closes
  EXPECT_TRUE(h.Type("q"));
  for (int step = 1; step < STEPS_PER_PHRASE; ++step) EXPECT_EQ(Note(step), EMPTY_VALUE) << step;
  EXPECT_EQ(Note(0), 60);
}

}  // namespace
