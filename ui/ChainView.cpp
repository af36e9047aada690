/*
 * Shows and edits the current chain as a grid of two columns, phrase and transpose, directly on
 * the song's ChainBank. The key tables turn buttons into actions, of which the screen's own arrive
 * in PerformScreenAction. Edits address the bank through Step(row) and then mark the view dirty
 * for redrawing. The cursor and the current chain live in the ViewContext, while lastPhrase_
 * carries a phrase number from one edit to the next and the clipboard members carry cells from
 * Copy or Cut to Paste. OnPlayerUpdate draws the play and queue markers by itself and remembers
 * their rows so that it can erase them.
 */
#include "ui/ChainView.h"

#include "model/Song.h"
#include "session/ViewContext.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"

#include <cstdio>
#include <cstring>

namespace {

const int STEP_NUMBER_COLUMN = 7;
// The marker stands directly left of the phrase's two digits at 10 and 11; column 12 separates
// them from the transpose at 13.
const int MARKER_COLUMN = 9;
const int PHRASE_COLUMN = 10;
const int TRANSPOSE_COLUMN = 13;
const int LAST_STEP = STEPS_PER_CHAIN - 1;
// The highest number that an arrow edit can reach; Change clamps to it.
const int MAX_PHRASE = 0xFE;
// The field numbers are also the cursor columns and the left and right edges of a GridRect. Cut,
// Paste and the drawing loop rely on the phrase coming first and the transpose last.
const int PHRASE_FIELD = 0;
const int TRANSPOSE_FIELD = 1;

}  // namespace

ChainView::ChainView(AppWindow &window, ViewContext *viewContext)
    : GridView(window, viewContext), lastPhrase_(0), playMarkerRow_(-1), queueMarkerRow_(-1), clipboardLeft_(0),
      clipboardTop_(0), clipboardWidth_(0), clipboardHeight_(0), savedRow_(0), savedColumn_(0) {
  // memset fills byte by byte, which suits these arrays of one byte per step. That nothing has
  // been copied yet is told by clipboardHeight_ being 0, not by these values.
  memset(clipboardPhrases_, EMPTY_VALUE, sizeof(clipboardPhrases_));
  memset(clipboardTransposes_, 0, sizeof(clipboardTransposes_));
  BuildKeyTables();
}

ChainBank &ChainView::Chains() { return viewContext_->song->chains; }

void ChainView::GetCursor(int &column, int &row) {
  column = viewContext_->chainColumn;
  row = viewContext_->chainRow;
}

void ChainView::SaveCursor() {
  // There is room for one position only: a second save replaces the first.
  savedRow_ = viewContext_->chainRow;
  savedColumn_ = viewContext_->chainColumn;
}

void ChainView::RestoreCursor() {
  viewContext_->chainRow = savedRow_;
  viewContext_->chainColumn = savedColumn_;
}

void ChainView::MarkEditUsed(int cell) {
  // The cell is an index into the whole bank, like the one Change hands to RecordEdit, and not a
  // row on screen. The phrase is read at the time of the call, so numbers passed through on the
  // way are not marked here.
  unsigned char phrase = Chains().data[cell];
  if (phrase != EMPTY_VALUE) viewContext_->song->phrases.SetUsed(phrase);
}

// ---- Drawing

void ChainView::DrawView() {
  // Cleared before the test, so that without a song the screen is blank and shows no old text.
  ClearTextBuffer();
  if (!viewContext_ || !viewContext_->song) return;
  CellPoint anchor = GetAnchor();
  CellPoint title = GetTitlePosition();
  char text[16];

  SetColorIndex(CI_NORMAL);
  // The precision pads with a zero: chain 10 reads "Chain 0a". The cells below use capitals, so
  // phrase 26 reads "1A".
  snprintf(text, sizeof(text), "Chain %2.2x", Chain());
  DrawString(title.x, title.y, text);

  DrawRowNumbers(STEP_NUMBER_COLUMN, 0, STEPS_PER_CHAIN);

  ChainBank &chains = Chains();
  for (int row = 0; row < STEPS_PER_CHAIN; ++row) {
    unsigned char phrase = chains.data[Step(row)];
    for (int column = PHRASE_FIELD; column <= TRANSPOSE_FIELD; ++column) {
      // The transpose is shown even when the step has no phrase.
      if (column == TRANSPOSE_FIELD)
        snprintf(text, sizeof(text), "%2.2X", chains.transpose[Step(row)]);
      else if (phrase == EMPTY_VALUE)
        strcpy(text, "--");
      else
        snprintf(text, sizeof(text), "%2.2X", phrase);
      DrawCell(column, row, column == PHRASE_FIELD ? PHRASE_COLUMN : TRANSPOSE_COLUMN, anchor.y + row, text);
    }
  }

  FinishDrawView();
}

void ChainView::OnPlayerUpdate(PlayerEventKind kind, unsigned int) {
  if (!viewContext_ || !viewContext_->song) return;
  I_PlayerState &player = I_PlayerState::Current();
  CellPoint anchor = GetAnchor();
  DrawPlayerInfo();
  SetColorIndex(CI_NORMAL);
  // The old markers go first whatever the event, so a stop leaves none behind and a moving marker
  // leaves no trail.
  if (playMarkerRow_ >= 0) DrawString(MARKER_COLUMN, anchor.y + playMarkerRow_, " ");
  if (queueMarkerRow_ >= 0) DrawString(MARKER_COLUMN, anchor.y + queueMarkerRow_, " ");
  playMarkerRow_ = queueMarkerRow_ = -1;
  if (kind == PET_STOP) return;

  int chain = Chain();
  // A negative channel means that none is playing this chain; otherwise it selects the play row
  // below.
  int playing = PlayingChannel(viewContext_->playChain, chain);
  if (playing >= 0) {
    int row = viewContext_->chainPlayRow[playing];
    // Only a row on the screen is drawn and remembered, so the erasing above stays within the
    // grid.
    if (row >= 0 && row <= LAST_STEP) {
      DrawString(MARKER_COLUMN, anchor.y + row, PlayMarker(playing));
      playMarkerRow_ = row;
    }
  }
  // Queued positions are shown in live mode only.
  if (player.GetSequencerMode() != SM_LIVE) return;
  int queued = QueuedChannel(chain);
  if (queued < 0) return;
  int row = player.GetQueuedChainPos(queued);
  if (row < 0 || row > LAST_STEP) return;
  // Drawn after the play marker, so on a shared row the live indicator is the one seen. Both rows
  // are then remembered, and erasing the same place twice does no harm.
  DrawString(MARKER_COLUMN, anchor.y + row, player.GetLiveIndicator(queued));
  queueMarkerRow_ = row;
}

// ---- Buttons

namespace {

// Numbered from GA_SCREEN on, because the tables below mix these with GridView's own actions, such
// as GA_MOVE, in one field.
enum ChainAction { CA_NEIGHBOUR = GridView::GA_SCREEN, CA_SONG_VIEW, CA_PHRASE_VIEW, CA_START };

// The argument of a neighbour move: dx + 1 + 3 * (dy + 1).
const KeyRow CHAIN_B_KEYS[] = {
    {EPBM_B | EPBM_LEFT, 0, 0, CA_NEIGHBOUR, 3, "B + arrow", "neighbouring chain"},
    {EPBM_B | EPBM_RIGHT, 0, 0, CA_NEIGHBOUR, 5, nullptr, nullptr},
    {EPBM_B | EPBM_UP, 0, 0, CA_NEIGHBOUR, 1, nullptr, nullptr},
    {EPBM_B | EPBM_DOWN, 0, 0, CA_NEIGHBOUR, 7, nullptr, nullptr},
};

// The argument of CA_START ends up as the second parameter of PressStart: 1 with R held, 0 for
// START alone.
const KeyRow CHAIN_R_KEYS[] = {
    {EPBM_R | EPBM_LEFT, 0, 0, CA_SONG_VIEW, 0, "R + LEFT", "song screen"},
    {EPBM_R | EPBM_RIGHT, 0, 0, CA_PHRASE_VIEW, 0, "R + RIGHT", "phrase screen"},
    {EPBM_R | EPBM_START, 0, 0, CA_START, 1, "R + START", "play the song"},
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, "R + L", "unmute all"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, "arrows", "move"},
    {EPBM_START, 0, 0, CA_START, 0, "START", "play the chain"},
};

const KeyRow CHAIN_SELECTION_A_KEYS[] = {
    {EPBM_A, ARROWS, 0, GridView::GA_EDIT_SELECTION, 0, "A + arrow", "change every cell"},
};

// The rows outside a selection, without their words.
const KeyRow CHAIN_SELECTION_R_KEYS[] = {
    {EPBM_R | EPBM_LEFT, 0, 0, CA_SONG_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_RIGHT, 0, 0, CA_PHRASE_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, CA_START, 1, nullptr, nullptr},
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, nullptr, nullptr},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, "arrows", "move the corner"},
    {EPBM_START, 0, 0, CA_START, 0, nullptr, nullptr},
};

}  // namespace

void ChainView::BuildKeyTables() {
  normalKeys_.Add(CHAIN_B_KEYS).Add(NORMAL_B_KEYS).Add(NORMAL_A_KEYS).Add(CHAIN_R_KEYS);
  // CHAIN_B_KEYS is left out, so B and an arrow do not change the chain while cells are selected.
  selectionKeys_.Add(SELECTION_B_KEYS).Add(CHAIN_SELECTION_A_KEYS).Add(SELECTION_A_KEYS).Add(CHAIN_SELECTION_R_KEYS);
}

void ChainView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Chain");
  GridView::DescribeKeys(page);
}

void ChainView::PerformScreenAction(int action, int argument, unsigned short) {
  switch (action) {
    case CA_NEIGHBOUR:
      // Undoes the packing of the key table: 3 gives -1 and 0, a move to the left; 7 gives 0 and
      // 1, a move down.
      MoveToNeighbour(argument % 3 - 1, argument / 3 - 1);
      break;
    case CA_SONG_VIEW:
      SwitchView(VT_SONG);
      break;
    case CA_PHRASE_VIEW: {
      unsigned char phrase = Chains().data[Step(viewContext_->chainRow)];
      // An empty step has no phrase to open, so the chain screen stays.
      if (phrase == EMPTY_VALUE) return;
      viewContext_->currentPhrase = phrase;
      SwitchView(VT_PHRASE);
      break;
    }
    case CA_START:
      PressStart(PM_CHAIN, argument != 0);
      break;
    default:
      break;
  }
}

void ChainView::CutCursorCell() {
  int row = viewContext_->chainRow, column = viewContext_->chainColumn;
  // A rectangle of one cell lets Cut do the work, so the cell also replaces the clipboard.
  GridRect cell = {column, row, column, row};
  Cut(cell);
}

void ChainView::EditAtCursor(unsigned short mask) {
  Change(viewContext_->chainColumn, viewContext_->chainRow, Delta(viewContext_->chainColumn, mask));
}

void ChainView::EditSelection(unsigned short mask) {
  // The amount is worked out once, from the cursor's column, and applied to every selected cell in
  // either column.
  int delta = Delta(viewContext_->chainColumn, mask);
  GridRect selection = GetSelection();
  for (int row = selection.top; row <= selection.bottom; ++row)
    for (int column = selection.left; column <= selection.right; ++column) Change(column, row, delta);
}

void ChainView::MoveByArrows(unsigned short mask) {
  ViewContext &context = *viewContext_;
  if (mask & EPBM_DOWN) context.chainRow++;
  if (mask & EPBM_UP) context.chainRow--;
  if (mask & EPBM_LEFT) context.chainColumn--;
  if (mask & EPBM_RIGHT) context.chainColumn++;
  // The cursor stops at the edges and does not wrap around.
  if (context.chainRow < 0) context.chainRow = 0;
  if (context.chainRow > LAST_STEP) context.chainRow = LAST_STEP;
  if (context.chainColumn < PHRASE_FIELD) context.chainColumn = PHRASE_FIELD;
  if (context.chainColumn > TRANSPOSE_FIELD) context.chainColumn = TRANSPOSE_FIELD;
  SetDirty(true);
}

void ChainView::MoveToNeighbour(int dx, int dy) {
  ViewContext &context = *viewContext_;
  // All three are kept because the song cell depends on the scroll position as well as on the
  // cursor, and an empty neighbour must restore them together.
  int column = context.songColumn, row = context.songRow, top = context.songTop;
  context.MoveCursor(dx, dy);
  unsigned char chain = context.song->data[context.GetSongAbsoluteRow() * SONG_CHANNEL_COUNT + context.songColumn];
  if (chain == EMPTY_VALUE) {
    context.songColumn = column;
    context.songRow = row;
    context.songTop = top;
    return;
  }
  // The cursor within the chain is not reset here, so the same step can be compared from chain to
  // chain.
  context.currentChain = chain;
  SetDirty(true);
}

// ---- Editing

int ChainView::Delta(int column, unsigned short mask) {
  // For a phrase, up and down change the first hex digit, 1A to 2A; a transpose moves by 12, 00 to
  // 0C. If several arrows are held, the first match below decides, vertical before horizontal.
  int vertical = column == PHRASE_FIELD ? 16 : 12;
  if (mask & EPBM_DOWN) return -vertical;
  if (mask & EPBM_UP) return vertical;
  if (mask & EPBM_LEFT) return -1;
  if (mask & EPBM_RIGHT) return 1;
  return 0;
}

void ChainView::Change(int column, int row, int delta) {
  ChainBank &chains = Chains();
  int step = Step(row);
  if (column == TRANSPOSE_FIELD) {
    // Wraps around in both directions: 00 less 1 becomes FF, and 00 less 12 becomes F4.
    chains.transpose[step] = static_cast<unsigned char>((chains.transpose[step] + delta) & 0xFF);
  } else {
    // An empty step counts from zero: up gives phrase 10, while left gives -1, which is raised to
    // 00. At the top F8 plus 16 is held at FE.
    int value = chains.data[step] == EMPTY_VALUE ? delta : chains.data[step] + delta;
    if (value < 0) value = 0;
    if (value > MAX_PHRASE) value = MAX_PHRASE;
    chains.data[step] = static_cast<unsigned char>(value);
    // The next pick on an empty step will enter this number.
    lastPhrase_ = value;
    // Only phrase entries are recorded; a transpose refers to no phrase.
    RecordEdit(step);
  }
  SetDirty(true);
}

// Works on the phrase of the row from either column. A phrase put into an
// empty step is marked used there and then, like a chain put into the
// song, so that a later allocation never hands it out as a fresh one.
void ChainView::PickPhrase() {
  ViewContext &context = *viewContext_;
  // A reference, so the assignment below writes into the bank itself.
  unsigned char &phrase = Chains().data[Step(context.chainRow)];
  if (phrase == EMPTY_VALUE) {
    phrase = static_cast<unsigned char>(lastPhrase_);
    context.song->phrases.SetUsed(lastPhrase_);
  } else {
    // On a filled step the pick only remembers the number and leaves the step alone.
    lastPhrase_ = phrase;
  }
  if (context.chainColumn == PHRASE_FIELD) mode_ = GM_PICKED;
  SetDirty(true);
}

void ChainView::AllocateAtCursor() {
  int phrase = viewContext_->song->phrases.GetNext();
  // With no phrase left the step keeps what it had. Otherwise the new number replaces any phrase
  // already there, from either column.
  if (phrase == NO_MORE_PHRASE) return;
  Chains().data[Step(viewContext_->chainRow)] = static_cast<unsigned char>(phrase);
  lastPhrase_ = phrase;
  SetDirty(true);
}

void ChainView::CloneAtCursor() {
  unsigned char &step = Chains().data[Step(viewContext_->chainRow)];
  // Tested before GetNext, so that no phrase is requested when there is nothing to clone.
  if (step == EMPTY_VALUE) return;
  PhraseBank &phrases = viewContext_->song->phrases;
  int clone = phrases.GetNext();
  if (clone == NO_MORE_PHRASE) return;
  // Taken before step is overwritten, since step refers to the bank and will hold the clone's
  // number at the end.
  int from = step * STEPS_PER_PHRASE;
  int to = clone * STEPS_PER_PHRASE;
  memcpy(phrases.note + to, phrases.note + from, STEPS_PER_PHRASE * sizeof(phrases.note[0]));
  memcpy(phrases.instr + to, phrases.instr + from, STEPS_PER_PHRASE * sizeof(phrases.instr[0]));
  memcpy(phrases.cmd1 + to, phrases.cmd1 + from, STEPS_PER_PHRASE * sizeof(phrases.cmd1[0]));
  memcpy(phrases.param1 + to, phrases.param1 + from, STEPS_PER_PHRASE * sizeof(phrases.param1[0]));
  memcpy(phrases.cmd2 + to, phrases.cmd2 + from, STEPS_PER_PHRASE * sizeof(phrases.cmd2[0]));
  memcpy(phrases.param2 + to, phrases.param2 + from, STEPS_PER_PHRASE * sizeof(phrases.param2[0]));
  // Only this step changes to the copy; other steps that name the original go on using it.
  step = static_cast<unsigned char>(clone);
  lastPhrase_ = clone;
  SetDirty(true);
}

// The phrase column is the first, the transpose column the last.
void ChainView::Widen() {
  WidenSelection(TRANSPOSE_FIELD, LAST_STEP, viewContext_->chainColumn, viewContext_->chainRow);
}

// ---- Clipboard

void ChainView::Copy(const GridRect &rect) {
  // Both columns are always stored, whatever the rectangle covers; its left edge and width tell
  // Paste which of them count. The rows must lie within the chain, as the clipboard arrays hold
  // just one chain's steps.
  ChainBank &chains = Chains();
  clipboardLeft_ = rect.left;
  clipboardTop_ = rect.top;
  clipboardWidth_ = rect.Width();
  clipboardHeight_ = rect.Height();
  for (int j = 0; j < clipboardHeight_; ++j) {
    clipboardPhrases_[j] = chains.data[Step(rect.top + j)];
    clipboardTransposes_[j] = chains.transpose[Step(rect.top + j)];
  }
}

void ChainView::Cut(const GridRect &rect) {
  // Comes before the steps are emptied: MarkEditUsed reads the phrase from the step itself and
  // would find none there afterwards.
  ResolvePendingEdits();
  // The copy must be taken before the loop below clears the cells.
  Copy(rect);
  ChainBank &chains = Chains();
  for (int row = rect.top; row <= rect.bottom; ++row) {
    if (rect.left == PHRASE_FIELD) chains.data[Step(row)] = EMPTY_VALUE;
    if (rect.right == TRANSPOSE_FIELD) chains.transpose[Step(row)] = 0;
  }
  EndCut();
}

// The columns pasted are the columns copied, whatever the cursor's.
void ChainView::Paste() {
  if (clipboardHeight_ == 0) return;
  ResolvePendingEdits();
  ViewContext &context = *viewContext_;
  ChainBank &chains = Chains();
  int row = context.chainRow;
  // What does not fit is cut off: four copied steps pasted at row 14 fill rows 14 and 15 only.
  int count = clipboardHeight_ < STEPS_PER_CHAIN - row ? clipboardHeight_ : STEPS_PER_CHAIN - row;
  bool phrases = clipboardLeft_ == PHRASE_FIELD;
  // A copy of both columns has left 0 and width 2, so its last column is 1 and transposes are
  // included; the phrase column alone ends at 0 and leaves them untouched.
  bool transposes = clipboardLeft_ + clipboardWidth_ - 1 >= TRANSPOSE_FIELD;
  for (int j = 0; j < count; ++j) {
    // Empty steps in the clipboard are pasted too and replace what was there.
    if (phrases) chains.data[Step(row + j)] = clipboardPhrases_[j];
    if (transposes) chains.transpose[Step(row + j)] = clipboardTransposes_[j];
  }
  // The cursor lands just below the pasted steps, so repeated pastes follow one another. Four
  // steps at row 4 lead to row 8; past the end it stays on the last step.
  context.chainRow = row + count > LAST_STEP ? LAST_STEP : row + count;
  SetDirty(true);
}
