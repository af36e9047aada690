#pragma once

#include "foundation/Variable.h"
#include "model/PhraseBank.h"
#include "ui/GridView.h"

#include <cstdint>

class InstrumentBank;
class UIBigHexVarField;

// The phrase screen: the 16 steps of the current phrase — a note, an
// instrument and two effect commands with their parameters each — with the
// step the player plays. Notes and instruments are entered and picked here,
// fresh instruments and tables allocated and cloned, and the cursor runs
// on into the neighbouring steps of the chain. A parameter is edited one
// hexadecimal digit at a time through a field that follows the cursor.
//
// Threads: buttons under the mixer lock (main thread, or the key-repeat
// timer's); OnPlayerUpdate on the player's thread under the window lock.
class PhraseView : public GridView {
public:
  PhraseView(AppWindow &window, ViewContext *viewContext);
  ~PhraseView() override;

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override;
  void DescribeKeys(KeyPage &page) override;

  // The cursor cell: row 0-15, column 0 note, 1 instrument, 2 first
  // command, 3 its parameter, 4 second command, 5 its parameter.
  void GetEditCursor(int &first, int &second) override;
  void SetEditCursor(int first, int second) override;
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  int LastNote() const { return lastNote_; }
  int LastInstrument() const { return lastInstrument_; }
  uint32_t LastCommand() const { return lastCommand_; }
  int LastParameter() const { return lastParameter_; }
  // The field's digit under edit, 0 the least significant.
  int ParameterDigit() const;
  // The octave the note keys enter in (NoteKeys), and how many steps the
  // cursor moves down after an entered note ("EDITSTEP", default 1).
  int EntryOctave() const { return entryOctave_; }
  int EditStep() const { return editStep_; }

protected:
  void GetCursor(int &column, int &row) override;
  void SaveCursor() override;
  void RestoreCursor() override;
  void AllocateAtCursor() override;
  void CloneAtCursor() override;
  void CutCursorCell() override;
  void EditAtCursor(unsigned short mask) override;
  void EditSelection(unsigned short mask) override;
  void PasteAtCursor() override { Paste(); }
  void PickAtCursor() override { InsertOrPick(); }
  void CopySelection() override { Copy(GetSelection()); }
  void CutSelection() override { Cut(GetSelection()); }
  void Widen() override;
  void MoveByArrows(unsigned short mask) override;
  void PerformScreenAction(int action, int argument, unsigned short mask) override;
  // The note keys and notes from a MIDI keyboard, with the cursor on the
  // note column outside a selection.
  bool OnKey(const char *keyName) override;
  bool OnNote(int note) override;

private:
  enum Column {
    NOTE_COLUMN = 0,
    INSTRUMENT_COLUMN = 1,
    COMMAND1_COLUMN = 2,
    PARAM1_COLUMN = 3,
    COMMAND2_COLUMN = 4,
    PARAM2_COLUMN = 5,
    COLUMN_COUNT = 6
  };

  // The current phrase, kept within the bank.
  int Phrase();
  // Index of a step of the current phrase in the bank's arrays.
  int Step(int row) { return Phrase() * STEPS_PER_PHRASE + row; }
  PhraseBank &Phrases();
  // The project's instruments; null without a project (tests of the grid
  // alone).
  InstrumentBank *Bank();
  // The command and parameter cells of a command or parameter column.
  uint32_t &CommandAt(int column, int row);
  unsigned short &ParameterAt(int column, int row);
  static bool IsParameterColumn(int column) { return column == PARAM1_COLUMN || column == PARAM2_COLUMN; }

  void BuildKeyTables();
  // Steps the cursor; a row off either end runs into the neighbouring step
  // of the chain when it holds a phrase.
  void MoveCursor(int dcol, int drow);
  // B and a direction: the same chain row in the neighbouring channel's
  // chain, or the neighbouring step of this chain, when it holds a phrase.
  void MoveToNeighbourChannel(int dx);
  void MoveToNeighbourStep(int dy);
  // The edit variable takes the parameter under the cursor, and the field
  // moves onto its cell.
  void ReadParameter();

  // A + direction on one cell, by the rules of its column; `remember`
  // makes the result the value entered next (not over a selection).
  void Edit(int column, int row, unsigned short direction, bool remember);
  void EditParameter(unsigned short direction);
  // A alone: an empty cell takes the last value, a filled one gives it.
  void InsertOrPick();
  // A note typed or played: the step takes it (and, when it had no note,
  // the instrument A alone would put there), it becomes the last note and
  // the cursor moves down by the edit step.
  void EnterNote(int note);
  // Whether typed and played notes go into the phrase now.
  bool TakesNotes();
  // R + RIGHT: the instrument view on the step's instrument or the last.
  void ShowInstrument();
  // R + DOWN: the table view, on the table a "TABL" of the row names.
  void ShowTable();

  void Copy(const GridRect &rect);
  void Cut(const GridRect &rect);
  void Paste();

  void DrawStep(int row, int top);

  int cursorRow_, cursorColumn_;
  int lastNote_, lastInstrument_;
  uint32_t lastCommand_;
  int lastParameter_;
  // Screen row (from the anchor) of the play marker last drawn, -1 none.
  int playMarkerRow_;
  Variable edit_;
  UIBigHexVarField *parameterField_;
  // The last copy: rows top..bottom of every column, from index 0.
  unsigned char clipboardNotes_[STEPS_PER_PHRASE];
  unsigned char clipboardInstruments_[STEPS_PER_PHRASE];
  uint32_t clipboardCommands1_[STEPS_PER_PHRASE];
  unsigned short clipboardParams1_[STEPS_PER_PHRASE];
  uint32_t clipboardCommands2_[STEPS_PER_PHRASE];
  unsigned short clipboardParams2_[STEPS_PER_PHRASE];
  int clipboardLeft_, clipboardTop_, clipboardWidth_, clipboardHeight_;
  int savedRow_, savedColumn_;
  int entryOctave_;
  int editStep_;
  // A note key or note was used: the entry octave is shown from then on
  // while the cursor is on the note column.
  bool noteKeysUsed_;
};
