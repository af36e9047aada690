#include "ui/PhraseView.h"

#include "audio/MixerLock.h"
#include "engine/CommandList.h"
#include "foundation/Config.h"
#include "model/InstrumentBank.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "session/ViewContext.h"
#include "ui/CommandCell.h"
#include "ui/KeyPage.h"
#include "ui/NoteKeys.h"
#include "ui/PlayerState.h"
#include "ui/UIBigHexVarField.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int STEP_NUMBER_COLUMN = 7;
const int MARKER_COLUMN = 9;
const int INSTRUMENT_NAME_COLUMN = 12;
// Where each of the six columns is drawn.
const int SCREEN_COLUMN[] = {10, 14, 18, 23, 28, 33};
const int LAST_STEP = STEPS_PER_PHRASE - 1;
const int LAST_CHAIN_STEP = STEPS_PER_CHAIN - 1;

// The editors keep notes in 0-0x77 and instruments in 0-0x8F, and wrap
// round within those ranges.
const int NOTE_RANGE = 0x78;
const int INSTRUMENT_RANGE = 0x90;
const int HIGHEST_NOTE = 0x7F;

// Where the entry octave shows: the first row below the steps, which the
// screen leaves blank.
const int OCTAVE_ROW_OFFSET = STEPS_PER_PHRASE + 1;
// More than a phrase's steps at once would only skip phrases.
const int MOST_EDIT_STEPS = STEPS_PER_PHRASE;

// "EDITSTEP": decimal 0 to 16; anything else gives 1.
int ReadEditStep() {
  const char *text = Config::GetInstance()->GetValue("EDITSTEP");
  if (!text || !text[0] || strlen(text) > 2) return 1;
  for (const char *c = text; *c; ++c)
    if (*c < '0' || *c > '9') return 1;
  const int steps = atoi(text);
  return steps <= MOST_EDIT_STEPS ? steps : 1;
}

const char *const NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

// value + delta brought back into 0..range-1. For a value the editors
// made this is the single add or subtract of the range; a value loaded from
// a file beyond the range lands inside it too.
int Wrap(int value, int delta, int range) {
  int result = (value + delta) % range;
  return result < 0 ? result + range : result;
}

// The one direction an edit or a move acts on, in the order the buttons
// are tested; 0 when none is held.
unsigned short Direction(unsigned short mask) {
  static const unsigned short ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_LEFT, EPBM_RIGHT};
  for (unsigned short direction : ORDER)
    if (mask & direction) return direction;
  return 0;
}

void FormatNote(unsigned char note, char (&text)[8]) {
  if (note == EMPTY_VALUE) {
    strcpy(text, "----");
  } else if (note > HIGHEST_NOTE) {
    snprintf(text, sizeof(text), "?%2.2X ", note);
  } else {
    int octave = note / 12 - 2;
    snprintf(text, sizeof(text), "%s%c%d", NOTE_NAMES[note % 12], octave < 0 ? '-' : ' ',
             octave < 0 ? -octave : octave);
  }
}

}  // namespace

PhraseView::PhraseView(AppWindow &window, ViewContext *viewContext)
    : GridView(window, viewContext), cursorRow_(0), cursorColumn_(NOTE_COLUMN), lastNote_(60), lastInstrument_(0),
      lastCommand_(CMD_NONE), lastParameter_(0), playMarkerRow_(-1), edit_("edit", FourCC("VOLM"), 0),
      parameterField_(nullptr), clipboardLeft_(0), clipboardTop_(0), clipboardWidth_(0), clipboardHeight_(0),
      savedRow_(0), savedColumn_(0), entryOctave_(NoteKeys::FIRST_OCTAVE), editStep_(ReadEditStep()),
      noteKeysUsed_(false) {
  parameterField_ = new UIBigHexVarField(CellPoint(SCREEN_COLUMN[PARAM1_COLUMN], GetAnchor().y), edit_, 4, "%4.4X", 0,
                                         0xFFFF, 16, true);
  parameterField_->SetFocus();
  memset(clipboardNotes_, EMPTY_VALUE, sizeof(clipboardNotes_));
  memset(clipboardInstruments_, EMPTY_VALUE, sizeof(clipboardInstruments_));
  for (int i = 0; i < STEPS_PER_PHRASE; ++i) {
    clipboardCommands1_[i] = clipboardCommands2_[i] = CMD_NONE;
    clipboardParams1_[i] = clipboardParams2_[i] = 0;
  }
  BuildKeyTables();
}

PhraseView::~PhraseView() { delete parameterField_; }

int PhraseView::Phrase() {
  int phrase = viewContext_->currentPhrase;
  return phrase < 0 || phrase >= PHRASE_COUNT ? 0 : phrase;
}

PhraseBank &PhraseView::Phrases() { return viewContext_->song->phrases; }

InstrumentBank *PhraseView::Bank() {
  return viewContext_ && viewContext_->project ? viewContext_->project->GetInstrumentBank() : nullptr;
}

uint32_t &PhraseView::CommandAt(int column, int row) {
  PhraseBank &phrases = Phrases();
  return column <= PARAM1_COLUMN ? phrases.cmd1[Step(row)] : phrases.cmd2[Step(row)];
}

unsigned short &PhraseView::ParameterAt(int column, int row) {
  PhraseBank &phrases = Phrases();
  return column <= PARAM1_COLUMN ? phrases.param1[Step(row)] : phrases.param2[Step(row)];
}

int PhraseView::ParameterDigit() const { return parameterField_->GetCursor(); }

void PhraseView::GetCursor(int &column, int &row) {
  column = cursorColumn_;
  row = cursorRow_;
}

void PhraseView::GetEditCursor(int &first, int &second) { GetCursor(first, second); }

void PhraseView::SetEditCursor(int first, int second) {
  cursorColumn_ = first < NOTE_COLUMN ? NOTE_COLUMN : (first > PARAM2_COLUMN ? PARAM2_COLUMN : first);
  cursorRow_ = second < 0 ? 0 : (second > LAST_STEP ? LAST_STEP : second);
  ReadParameter();
  SetDirty(true);
}

void PhraseView::SaveCursor() {
  savedRow_ = cursorRow_;
  savedColumn_ = cursorColumn_;
}

void PhraseView::RestoreCursor() {
  cursorRow_ = savedRow_;
  cursorColumn_ = savedColumn_;
  ReadParameter();
}

void PhraseView::OnFocus() {
  mode_ = GM_IDLE;
  CancelSelection();
  ReadParameter();
}

void PhraseView::ReadParameter() {
  if (!viewContext_ || !viewContext_->song || !IsParameterColumn(cursorColumn_)) return;
  parameterField_->SetPosition(CellPoint(SCREEN_COLUMN[cursorColumn_], GetAnchor().y + cursorRow_));
  edit_.SetInt(ParameterAt(cursorColumn_, cursorRow_), false);
}

// ---- Drawing

void PhraseView::DrawView() {
  ClearTextBuffer();
  if (!viewContext_ || !viewContext_->song) return;
  CellPoint anchor = GetAnchor();
  CellPoint title = GetTitlePosition();
  char text[16];

  SetColorIndex(CI_NORMAL);
  snprintf(text, sizeof(text), "Phrase %2.2x", Phrase());
  DrawString(title.x, title.y, text);

  // The name goes with the title so that it stays in view whatever the
  // cursor's row.
  unsigned char instrument = Phrases().instr[Step(cursorRow_)];
  if (instrument != EMPTY_VALUE) {
    InstrumentBank *bank = Bank();
    I_Instrument *object = bank ? bank->GetInstrument(instrument) : nullptr;
    if (object) {
      snprintf(text, sizeof(text), "I%2.2x: ", instrument);
      std::string line = std::string(text) + object->GetName();
      DrawString(INSTRUMENT_NAME_COLUMN, title.y, line.c_str());
    }
  }

  DrawRowNumbers(STEP_NUMBER_COLUMN, 0, STEPS_PER_PHRASE);
  for (int row = 0; row < STEPS_PER_PHRASE; ++row) DrawStep(row, anchor.y);

  FinishDrawView();

  if (!IsSelecting() && IsParameterColumn(cursorColumn_)) {
    ReadParameter();
    parameterField_->Draw(w_);
  }
  if (noteKeysUsed_ && TakesNotes()) {
    snprintf(text, sizeof(text), "Octave %d", entryOctave_);
    SetColorIndex(CI_NORMAL);
    DrawString(SCREEN_COLUMN[NOTE_COLUMN], anchor.y + OCTAVE_ROW_OFFSET, text);
  }
}

void PhraseView::DrawStep(int row, int top) {
  PhraseBank &phrases = Phrases();
  int step = Step(row);
  for (int column = NOTE_COLUMN; column < COLUMN_COUNT; ++column) {
    char text[8];
    switch (column) {
      case NOTE_COLUMN:
        FormatNote(phrases.note[step], text);
        break;
      case INSTRUMENT_COLUMN:
        if (phrases.instr[step] == EMPTY_VALUE)
          strcpy(text, "I--");
        else
          snprintf(text, sizeof(text), "I%2.2X", phrases.instr[step]);
        break;
      case COMMAND1_COLUMN:
      case COMMAND2_COLUMN: {
        char code[5];
        CommandCell::Format(CommandAt(column, row), code);
        memcpy(text, code, sizeof(code));
        break;
      }
      default:
        snprintf(text, sizeof(text), "%4.4X", ParameterAt(column, row));
        break;
    }
    DrawCell(column, row, SCREEN_COLUMN[column], top + row, text);
  }
}

// The marker cell of row 0 is cleared with the old marker, before the new
// one is drawn: the live queue text shares that cell, and clearing it
// afterwards would hide a play marker on row 0.
void PhraseView::OnPlayerUpdate(PlayerEventKind kind, unsigned int) {
  if (!viewContext_ || !viewContext_->song) return;
  I_PlayerState &player = I_PlayerState::Current();
  CellPoint anchor = GetAnchor();
  DrawPlayerInfo();
  SetColorIndex(CI_NORMAL);
  if (playMarkerRow_ >= 0) DrawString(MARKER_COLUMN, anchor.y + playMarkerRow_, " ");
  DrawString(MARKER_COLUMN, anchor.y, " ");
  playMarkerRow_ = -1;
  if (kind == PET_STOP) return;

  int playing = PlayingChannel(viewContext_->playPhrase, Phrase());
  if (playing >= 0) {
    int row = viewContext_->phrasePlayRow[playing];
    if (row >= 0 && row <= LAST_STEP) {
      DrawString(MARKER_COLUMN, anchor.y + row, PlayMarker(playing));
      playMarkerRow_ = row;
    }
  }
  if (player.GetSequencerMode() != SM_LIVE) return;
  int queued = QueuedChannel(Chain());
  if (queued >= 0) DrawString(MARKER_COLUMN, anchor.y, player.GetLiveIndicator(queued));
}

// ---- Buttons

namespace {

enum PhraseAction {
  PA_NEIGHBOUR_CHANNEL = GridView::GA_SCREEN,
  PA_NEIGHBOUR_STEP,
  PA_CHAIN_VIEW,
  PA_INSTRUMENT_VIEW,
  PA_TABLE_VIEW,
  PA_GROOVE_VIEW,
  PA_START
};

const KeyRow PHRASE_B_KEYS[] = {
    {EPBM_B | EPBM_LEFT, 0, 0, PA_NEIGHBOUR_CHANNEL, -1, "B + LEFT/RIGHT", "neighbouring channel"},
    {EPBM_B | EPBM_RIGHT, 0, 0, PA_NEIGHBOUR_CHANNEL, 1, nullptr, nullptr},
    {EPBM_B | EPBM_UP, 0, 0, PA_NEIGHBOUR_STEP, -1, "B + UP/DOWN", "neighbouring step"},
    {EPBM_B | EPBM_DOWN, 0, 0, PA_NEIGHBOUR_STEP, 1, nullptr, nullptr},
};

// The screens a phrase leads to; their words are on the page once.
const KeyRow PHRASE_R_KEYS[] = {
    {EPBM_R | EPBM_LEFT, 0, 0, PA_CHAIN_VIEW, 0, "R + LEFT", "chain screen"},
    {EPBM_R | EPBM_RIGHT, 0, 0, PA_INSTRUMENT_VIEW, 0, "R + RIGHT", "instrument screen"},
    {EPBM_R | EPBM_DOWN, 0, 0, PA_TABLE_VIEW, 0, "R + DOWN", "table screen"},
    {EPBM_R | EPBM_UP, 0, 0, PA_GROOVE_VIEW, 0, "R + UP", "groove screen"},
    {EPBM_R | EPBM_START, 0, 0, PA_START, 1, "R + START", "play the song"},
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, "R + L", "unmute all"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
};

// The keys taken by a press without A, B or R, in and out of a selection.
// (Notes typed from a keyboard would go in a table of their own, ahead of
// these rows.)
const KeyRow PHRASE_MOVE_KEYS[] = {
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, "arrows", "move"},
    {EPBM_START, 0, 0, PA_START, 0, "START", "play the phrase"},
};

// B + anything but L copies a selection here.
const KeyRow PHRASE_SELECTION_B_KEYS[] = {
    {EPBM_B | EPBM_L, 0, 0, GridView::GA_WIDEN, 0, "B + L", "widen"},
    {EPBM_B, 0, 0, GridView::GA_COPY, 0, "B", "copy, end selecting"},
};

const KeyRow PHRASE_SELECTION_A_KEYS[] = {
    {EPBM_A, ARROWS, 0, GridView::GA_EDIT_SELECTION, 0, "A + arrow", "notes, instruments"},
};

// The screens that leave the phrase wait until the selection is over.
const KeyRow PHRASE_SELECTION_R_KEYS[] = {
    {EPBM_R, EPBM_UP | EPBM_DOWN, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_R | EPBM_LEFT, 0, 0, PA_CHAIN_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_RIGHT, 0, 0, PA_INSTRUMENT_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, PA_START, 1, nullptr, nullptr},
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, nullptr, nullptr},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, nullptr, nullptr},
    {EPBM_START, 0, 0, PA_START, 0, nullptr, nullptr},
};

}  // namespace

void PhraseView::BuildKeyTables() {
  normalKeys_.Add(PHRASE_B_KEYS).Add(NORMAL_B_KEYS).Add(NORMAL_A_KEYS).Add(PHRASE_R_KEYS).Add(PHRASE_MOVE_KEYS);
  selectionKeys_.Add(PHRASE_SELECTION_B_KEYS)
      .Add(PHRASE_SELECTION_A_KEYS)
      .Add(SELECTION_A_KEYS)
      .Add(PHRASE_SELECTION_R_KEYS);
}

// The typed keys of note entry, from their table: the piano keys on one
// line, the others on the next.
void PhraseView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Phrase");
  GridView::DescribeKeys(page);
  static std::string notes, others;
  if (notes.empty()) {
    for (int i = 0; i < NoteKeys::Count(); ++i) {
      const NoteKeys::Key &key = NoteKeys::Table()[i];
      std::string &line = key.action == NoteKeys::ENTER_NOTE ? notes : others;
      if (!line.empty() && &line == &others) line += ' ';
      line += key.key;
    }
  }
  page.AddKeys(notes.c_str(), "type a note");
  page.AddKeys(others.c_str(), "octave -/+, clear");
}

void PhraseView::PerformScreenAction(int action, int argument, unsigned short) {
  switch (action) {
    case PA_NEIGHBOUR_CHANNEL:
      MoveToNeighbourChannel(argument);
      break;
    case PA_NEIGHBOUR_STEP:
      MoveToNeighbourStep(argument);
      break;
    case PA_CHAIN_VIEW:
      SwitchView(VT_CHAIN);
      break;
    case PA_INSTRUMENT_VIEW:
      ShowInstrument();
      break;
    case PA_TABLE_VIEW:
      ShowTable();
      break;
    case PA_GROOVE_VIEW:
      SwitchView(VT_GROOVE);
      break;
    case PA_START:
      PressStart(PM_PHRASE, argument != 0);
      break;
    default:
      break;
  }
}

// A note goes with its instrument, a command with its parameter.
void PhraseView::CutCursorCell() {
  int right = cursorColumn_ % 2 == 0 ? cursorColumn_ + 1 : cursorColumn_;
  GridRect cell = {cursorColumn_, cursorRow_, right, cursorRow_};
  Cut(cell);
}

void PhraseView::EditAtCursor(unsigned short mask) { Edit(cursorColumn_, cursorRow_, Direction(mask), true); }

// Only notes and instruments change over a selection.
void PhraseView::EditSelection(unsigned short mask) {
  unsigned short direction = Direction(mask);
  GridRect selection = GetSelection();
  for (int row = selection.top; row <= selection.bottom; ++row)
    for (int column = selection.left; column <= selection.right && column <= INSTRUMENT_COLUMN; ++column)
      Edit(column, row, direction, false);
}

// The arrows one at a time, in the order the buttons are tested.
void PhraseView::MoveByArrows(unsigned short mask) {
  if (mask & EPBM_DOWN)
    MoveCursor(0, 1);
  else if (mask & EPBM_UP)
    MoveCursor(0, -1);
  else if (mask & EPBM_LEFT)
    MoveCursor(-1, 0);
  else if (mask & EPBM_RIGHT)
    MoveCursor(1, 0);
}

// An instrument number a file put beyond the bank names no instrument: the
// instrument screen is not opened on it.
void PhraseView::ShowInstrument() {
  unsigned char instrument = Phrases().instr[Step(cursorRow_)];
  int shown = instrument != EMPTY_VALUE ? instrument : lastInstrument_;
  if (shown < 0 || shown >= INSTRUMENT_COUNT) return;
  viewContext_->currentInstrument = shown;
  SwitchView(VT_INSTRUMENT);
}

void PhraseView::ShowTable() {
  PhraseBank &phrases = Phrases();
  int step = Step(cursorRow_);
  if (phrases.cmd1[step] == CMD_TABLE)
    viewContext_->currentTable = phrases.param1[step] & 0x7F;
  else if (phrases.cmd2[step] == CMD_TABLE)
    viewContext_->currentTable = phrases.param2[step] & 0x7F;
  SwitchView(VT_TABLE);
}

void PhraseView::MoveCursor(int dcol, int drow) {
  ViewContext &context = *viewContext_;
  cursorColumn_ += dcol;
  if (cursorColumn_ < NOTE_COLUMN) cursorColumn_ = NOTE_COLUMN;
  if (cursorColumn_ > PARAM2_COLUMN) cursorColumn_ = PARAM2_COLUMN;

  int row = cursorRow_ + drow;
  if (row < 0 || row > LAST_STEP) {
    bool up = row < 0;
    row = up ? 0 : LAST_STEP;
    int chainRow = context.chainRow + (up ? -1 : 1);
    if (!IsSelecting() && chainRow >= 0 && chainRow <= LAST_CHAIN_STEP) {
      unsigned char phrase = context.song->chains.data[Chain() * STEPS_PER_CHAIN + chainRow];
      if (phrase != EMPTY_VALUE) {
        context.chainRow = chainRow;
        context.currentPhrase = phrase;
        row = up ? LAST_STEP : 0;
      }
    }
  }
  cursorRow_ = row;
  ReadParameter();
  SetDirty(true);
}

void PhraseView::MoveToNeighbourChannel(int dx) {
  ViewContext &context = *viewContext_;
  int channel = context.songColumn + dx;
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT || context.chainRow < 0 || context.chainRow > LAST_CHAIN_STEP)
    return;
  unsigned char chain = context.song->data[context.GetSongAbsoluteRow() * SONG_CHANNEL_COUNT + channel];
  if (chain == EMPTY_VALUE) return;
  unsigned char phrase = context.song->chains.data[chain * STEPS_PER_CHAIN + context.chainRow];
  if (phrase == EMPTY_VALUE) return;
  context.songColumn = channel;
  context.currentChain = chain;
  context.currentPhrase = phrase;
  ReadParameter();
  SetDirty(true);
}

void PhraseView::MoveToNeighbourStep(int dy) {
  ViewContext &context = *viewContext_;
  int chainRow = context.chainRow + dy;
  if (chainRow < 0 || chainRow > LAST_CHAIN_STEP) return;
  unsigned char phrase = context.song->chains.data[Chain() * STEPS_PER_CHAIN + chainRow];
  if (phrase == EMPTY_VALUE) return;
  context.chainRow = chainRow;
  context.currentPhrase = phrase;
  ReadParameter();
  SetDirty(true);
}

// ---- Note keys

bool PhraseView::TakesNotes() {
  return viewContext_ && viewContext_->song && cursorColumn_ == NOTE_COLUMN && !IsSelecting();
}

// A note key whose note the column cannot hold is still taken: it must not
// press a button instead.
bool PhraseView::OnKey(const char *keyName) {
  const NoteKeys::Key *key = NoteKeys::Find(keyName);
  if (!key || !TakesNotes()) return false;
  noteKeysUsed_ = true;
  switch (key->action) {
    case NoteKeys::ENTER_NOTE: {
      const int note = NoteKeys::NoteAt(*key, entryOctave_);
      if (note >= 0) EnterNote(note);
      break;
    }
    case NoteKeys::OCTAVE_DOWN:
      if (entryOctave_ > NoteKeys::LOWEST_OCTAVE) entryOctave_--;
      break;
    case NoteKeys::OCTAVE_UP:
      if (entryOctave_ < NoteKeys::HIGHEST_OCTAVE) entryOctave_++;
      break;
    case NoteKeys::CLEAR_STEP: {
      mode_ = GM_IDLE;
      GridRect cell = {NOTE_COLUMN, cursorRow_, INSTRUMENT_COLUMN, cursorRow_};
      Cut(cell);
      break;
    }
  }
  SetDirty(true);
  return true;
}

bool PhraseView::OnNote(int note) {
  if (note < 0 || note >= NOTE_RANGE || !TakesNotes()) return false;
  noteKeysUsed_ = true;
  EnterNote(note);
  return true;
}

void PhraseView::EnterNote(int note) {
  // A note key is no half of a gesture: a pending A alone or B + L ends.
  mode_ = GM_IDLE;
  PhraseBank &phrases = Phrases();
  const int step = Step(cursorRow_);
  if (phrases.note[step] == EMPTY_VALUE) phrases.instr[step] = static_cast<unsigned char>(lastInstrument_);
  phrases.note[step] = static_cast<unsigned char>(note);
  lastNote_ = note;
  // One step at a time, so that every step past a phrase's end runs on
  // into the chain's next phrase as a cursor move does.
  for (int i = 0; i < editStep_; ++i) MoveCursor(0, 1);
  SetDirty(true);
}

// ---- Editing

void PhraseView::Edit(int column, int row, unsigned short direction, bool remember) {
  PhraseBank &phrases = Phrases();
  int step = Step(row);
  bool horizontal = direction == EPBM_LEFT || direction == EPBM_RIGHT;
  int sign = direction == EPBM_LEFT || direction == EPBM_DOWN ? -1 : 1;
  switch (column) {
    case NOTE_COLUMN: {
      unsigned char &note = phrases.note[step];
      if (note == EMPTY_VALUE) return;
      note = static_cast<unsigned char>(Wrap(note, sign * (horizontal ? 1 : 12), NOTE_RANGE));
      if (remember) lastNote_ = note;
      break;
    }
    case INSTRUMENT_COLUMN: {
      unsigned char &instrument = phrases.instr[step];
      if (instrument == EMPTY_VALUE) return;
      instrument = static_cast<unsigned char>(Wrap(instrument, sign * (horizontal ? 1 : 16), INSTRUMENT_RANGE));
      if (remember) lastInstrument_ = instrument;
      break;
    }
    case COMMAND1_COLUMN:
    case COMMAND2_COLUMN: {
      uint32_t &command = CommandAt(column, row);
      command = CommandCell::Step(command, direction);
      // The second column's commands are the exception: they do not
      // become the command A enters next.
      if (remember && column == COMMAND1_COLUMN) lastCommand_ = command;
      break;
    }
    default:
      EditParameter(direction);
      break;
  }
  SetDirty(true);
}

// The field edits the variable; the phrase takes the result at once, so
// that the player hears every step of it.
void PhraseView::EditParameter(unsigned short direction) {
  ReadParameter();
  parameterField_->ProcessArrow(direction);
  unsigned short value = static_cast<unsigned short>(edit_.GetInt());
  ParameterAt(cursorColumn_, cursorRow_) = value;
  if (direction == EPBM_UP || direction == EPBM_DOWN) lastParameter_ = value;
}

void PhraseView::InsertOrPick() {
  PhraseBank &phrases = Phrases();
  int step = Step(cursorRow_);
  switch (cursorColumn_) {
    case NOTE_COLUMN:
      if (phrases.note[step] == EMPTY_VALUE) {
        phrases.note[step] = static_cast<unsigned char>(lastNote_);
        phrases.instr[step] = static_cast<unsigned char>(lastInstrument_);
      } else {
        lastNote_ = phrases.note[step];
        lastInstrument_ = phrases.instr[step];
      }
      break;
    case INSTRUMENT_COLUMN:
      if (phrases.instr[step] == EMPTY_VALUE)
        phrases.instr[step] = static_cast<unsigned char>(lastInstrument_);
      else
        lastInstrument_ = phrases.instr[step];
      break;
    case COMMAND1_COLUMN:
    case COMMAND2_COLUMN: {
      uint32_t &command = CommandAt(cursorColumn_, cursorRow_);
      if (command == CMD_NONE)
        command = lastCommand_;
      else
        lastCommand_ = command;
      break;
    }
    default:
      break;
  }
  if (cursorColumn_ % 2 == 1) mode_ = GM_PICKED;
  SetDirty(true);
}

void PhraseView::AllocateAtCursor() {
  int step = Step(cursorRow_);
  if (IsParameterColumn(cursorColumn_)) {
    if (CommandAt(cursorColumn_, cursorRow_) != CMD_TABLE) return;
    int table = TableHolder::GetInstance()->GetNext();
    if (table == NO_MORE_TABLE) return;
    ParameterAt(cursorColumn_, cursorRow_) = static_cast<unsigned short>(table);
    ReadParameter();
  } else if (cursorColumn_ <= INSTRUMENT_COLUMN) {
    InstrumentBank *bank = Bank();
    int instrument = bank ? bank->GetNextFreeSampleInstrument() : NO_MORE_INSTRUMENT;
    if (instrument == NO_MORE_INSTRUMENT) return;
    Phrases().instr[step] = static_cast<unsigned char>(instrument);
    lastInstrument_ = instrument;
  }
  SetDirty(true);
}

// The bank copies into the instrument object already there when it is of
// the same kind, and otherwise tells the mixer's channels before deleting
// it; the lock keeps the audio thread out while either happens (the window
// holds it already; it is recursive).
void PhraseView::CloneAtCursor() {
  int step = Step(cursorRow_);
  if (IsParameterColumn(cursorColumn_)) {
    if (CommandAt(cursorColumn_, cursorRow_) != CMD_TABLE) return;
    unsigned short &parameter = ParameterAt(cursorColumn_, cursorRow_);
    int table = TableHolder::GetInstance()->Clone(parameter & 0x7F);
    if (table == NO_MORE_TABLE) return;
    parameter = static_cast<unsigned short>(table);
    ReadParameter();
  } else if (cursorColumn_ <= INSTRUMENT_COLUMN) {
    unsigned char &instrument = Phrases().instr[step];
    InstrumentBank *bank = Bank();
    if (instrument == EMPTY_VALUE || !bank) return;
    int clone;
    {
      MixerLock lock;
      clone = bank->Clone(instrument);
    }
    if (clone == NO_MORE_INSTRUMENT) return;
    instrument = static_cast<unsigned char>(clone);
    lastInstrument_ = clone;
  }
  SetDirty(true);
}

// The note column is the first.
void PhraseView::Widen() { WidenSelection(PARAM2_COLUMN, LAST_STEP, cursorColumn_, cursorRow_); }

// ---- Clipboard

void PhraseView::Copy(const GridRect &rect) {
  PhraseBank &phrases = Phrases();
  clipboardLeft_ = rect.left;
  clipboardTop_ = rect.top;
  clipboardWidth_ = rect.Width();
  clipboardHeight_ = rect.Height();
  for (int j = 0; j < clipboardHeight_; ++j) {
    int step = Step(rect.top + j);
    clipboardNotes_[j] = phrases.note[step];
    clipboardInstruments_[j] = phrases.instr[step];
    clipboardCommands1_[j] = phrases.cmd1[step];
    clipboardParams1_[j] = phrases.param1[step];
    clipboardCommands2_[j] = phrases.cmd2[step];
    clipboardParams2_[j] = phrases.param2[step];
  }
}

void PhraseView::Cut(const GridRect &rect) {
  ResolvePendingEdits();
  Copy(rect);
  PhraseBank &phrases = Phrases();
  for (int row = rect.top; row <= rect.bottom; ++row) {
    int step = Step(row);
    for (int column = rect.left; column <= rect.right; ++column) {
      switch (column) {
        case NOTE_COLUMN:
          phrases.note[step] = EMPTY_VALUE;
          break;
        case INSTRUMENT_COLUMN:
          phrases.instr[step] = EMPTY_VALUE;
          break;
        case COMMAND1_COLUMN:
          phrases.cmd1[step] = CMD_NONE;
          break;
        case PARAM1_COLUMN:
          phrases.param1[step] = 0;
          break;
        case COMMAND2_COLUMN:
          phrases.cmd2[step] = CMD_NONE;
          break;
        default:
          phrases.param2[step] = 0;
          break;
      }
    }
  }
  EndCut();
}

// The columns pasted are the columns copied, whatever the cursor's; rows
// past the last step go on from the first.
void PhraseView::Paste() {
  if (clipboardHeight_ == 0) return;
  ResolvePendingEdits();
  PhraseBank &phrases = Phrases();
  int right = clipboardLeft_ + clipboardWidth_ - 1;
  for (int j = 0; j < clipboardHeight_; ++j) {
    int step = Step((cursorRow_ + j) % STEPS_PER_PHRASE);
    for (int column = clipboardLeft_; column <= right; ++column) {
      switch (column) {
        case NOTE_COLUMN:
          phrases.note[step] = clipboardNotes_[j];
          break;
        case INSTRUMENT_COLUMN:
          phrases.instr[step] = clipboardInstruments_[j];
          break;
        case COMMAND1_COLUMN:
          phrases.cmd1[step] = clipboardCommands1_[j];
          break;
        case PARAM1_COLUMN:
          phrases.param1[step] = clipboardParams1_[j];
          break;
        case COMMAND2_COLUMN:
          phrases.cmd2[step] = clipboardCommands2_[j];
          break;
        default:
          phrases.param2[step] = clipboardParams2_[j];
          break;
      }
    }
  }
  cursorRow_ = (cursorRow_ + clipboardHeight_) % STEPS_PER_PHRASE;
  ReadParameter();
  SetDirty(true);
}
