/*
 * Shows and edits the song as a grid of bytes, one per channel and row, each holding a chain
 * number or EMPTY_VALUE. The cursor lives in the view context as a column, a row on the screen and
 * the top row; editing works on the absolute row made of the last two. Key tables turn presses
 * into actions, and PerformScreenAction carries out those that belong to this screen alone.
 * DrawView paints the grid, while OnPlayerUpdate draws and erases the playing and queued markers
 * between repaints, from the rows it remembered.
 */
#include "ui/SongView.h"

#include "engine/SyncMaster.h"
#include "session/ViewContext.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"

#include <cstdio>
#include <cstring>

namespace {

const int ROW_NUMBER_COLUMN = 7;
// Each channel takes three columns, one for the marker and two for the chain number: channel 2 has
// its cell at 16 and its marker at 15.
const int CELL_COLUMN = 10;  // channel c at 10 + 3c
const int CELL_SPACING = 3;
const int MARKER_COLUMN = 9;  // just left of the cell
const int LAST_CHANNEL = SONG_CHANNEL_COUNT - 1;
// The highest number EnterChain writes.
const int MAX_CHAIN = 0xFE;
// How far above a jump's target the screen starts, when it must scroll.
const int JUMP_MARGIN = 4;

}  // namespace

SongView::SongView(AppWindow &window, ViewContext *viewContext, const char *projectName)
    : GridView(window, viewContext), projectName_(projectName ? projectName : ""), lastChain_(0), clipboardWidth_(0),
      clipboardHeight_(0), savedColumn_(0), savedRow_(0), savedTop_(0) {
  // -1 stands for "no marker drawn"; DrawMarker ignores negative rows.
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) playMarkerRow_[c] = queueMarkerRow_[c] = -1;
  memset(clipboard_, EMPTY_VALUE, sizeof(clipboard_));
  BuildKeyTables();
}

// This is the song's own data: a write through it changes the song at once.
unsigned char *SongView::Grid() { return viewContext_->song->data; }

int SongView::CursorCell() { return Cell(viewContext_->songColumn, viewContext_->GetSongAbsoluteRow()); }

void SongView::GetCursor(int &column, int &row) {
  column = viewContext_->songColumn;
  row = viewContext_->GetSongAbsoluteRow();
}

// All three values are needed, as the absolute row depends on both the top row and the row on the
// screen.
void SongView::SaveCursor() {
  savedColumn_ = viewContext_->songColumn;
  savedRow_ = viewContext_->songRow;
  savedTop_ = viewContext_->songTop;
}

void SongView::RestoreCursor() {
  viewContext_->songColumn = savedColumn_;
  viewContext_->songRow = savedRow_;
  viewContext_->songTop = savedTop_;
}

// Both ends are included. Besides muting, PerformScreenAction uses this range for starting and
// stopping channels.
void SongView::GetMuteRange(int &first, int &last) {
  if (IsSelecting()) {
    GridRect selection = GetSelection();
    first = selection.left;
    last = selection.right;
  } else {
    first = last = viewContext_->songColumn;
  }
}

// EnterChain only records the edited cell and marks no chain itself; this marks the chain that the
// cell holds by the time it is called.
void SongView::MarkEditUsed(int cell) {
  unsigned char chain = Grid()[cell];
  if (chain != EMPTY_VALUE) viewContext_->song->chains.SetUsed(chain);
}

// ---- Drawing

void SongView::DrawView() {
  ClearTextBuffer();
  if (!viewContext_ || !viewContext_->song) return;
  I_PlayerState &player = I_PlayerState::Current();
  CellPoint anchor = GetAnchor();
  CellPoint title = GetTitlePosition();
  int rows = ViewRows();
  int top = viewContext_->songTop;
  const unsigned char *grid = Grid();

  SetColorIndex(CI_NORMAL);
  std::string text = player.GetSequencerMode() == SM_LIVE ? "Live" : "Song";
  text += " - " + projectName_;
  DrawString(title.x, title.y, text.c_str());

  DrawRowNumbers(ROW_NUMBER_COLUMN, top, rows);

  char number[8];

  for (int i = 0; i < rows; ++i) {
    int row = top + i;
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
      // Chain 10 is shown as "0A" and an empty cell as "--", so each cell is two characters wide.
      unsigned char chain = grid[Cell(c, row)];
      if (chain == EMPTY_VALUE)
        strcpy(number, "--");
      else
        snprintf(number, sizeof(number), "%2.2X", chain);
      DrawCell(c, row, CELL_COLUMN + CELL_SPACING * c, anchor.y + i, number);
    }
  }

  FinishDrawView();
}

// Takes an absolute song row and skips it when it is scrolled out of view. With the top at 16, row
// 20 is drawn four rows below the anchor.
void SongView::DrawMarker(int channel, int songRow, const char *text) {
  int screenRow = songRow - viewContext_->songTop;
  if (songRow < 0 || screenRow < 0 || screenRow >= ViewRows()) return;
  DrawString(MARKER_COLUMN + CELL_SPACING * channel, GetAnchor().y + screenRow, text);
}

void SongView::OnPlayerUpdate(PlayerEventKind kind, unsigned int) {
  if (!viewContext_ || !viewContext_->song) return;
  // The markers only move when a step starts; redrawing them on the other
  // ticks would cost the player's thread for nothing.
  if (kind == PET_UPDATE && !SyncMaster::GetInstance()->IsFirstTick()) return;
  I_PlayerState &player = I_PlayerState::Current();

  // First every marker of the previous call is erased, then the current ones are drawn. After a
  // stop only the erasing remains.
  SetColorIndex(CI_CURSOR);
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    DrawMarker(c, playMarkerRow_[c], " ");
    DrawMarker(c, queueMarkerRow_[c], " ");
    playMarkerRow_[c] = queueMarkerRow_[c] = -1;
  }
  if (kind != PET_STOP) {
    bool live = player.GetSequencerMode() == SM_LIVE;
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
      if (player.IsChannelPlaying(c) && viewContext_->playChain[c] != PLAY_POSITION_NONE) {
        int row = viewContext_->songPlayRow[c];
        DrawMarker(c, row, PlayMarker(c));
        playMarkerRow_[c] = row;
      }
      // Drawn after the play marker in the same column, so when both fall on one row the queue
      // indicator is the one that stays visible.
      if (live && player.GetQueueMode(c) != QM_NONE) {
        int row = player.GetQueuedRow(c);
        DrawMarker(c, row, player.GetLiveIndicator(c));
        // Remembered so that the next call can erase it.
        queueMarkerRow_[c] = row;
      }
    }
  }
  status_.Draw(*this, kind != PET_STOP);
  DrawPlayerInfo();
}

// ---- Buttons

namespace {

// Numbered from GA_SCREEN on, so that these actions and those of GridView can share the key tables
// without clashing.
enum SongAction {
  SA_SCROLL = GridView::GA_SCREEN,
  SA_SEQUENCER_MODE,
  SA_START_NOW,
  SA_CHAIN_VIEW,
  SA_VIEW,
  SA_STOP,
  SA_JUMP,
  SA_LIVE_ALL,
  SA_START
};

// B + A with R held is a mute on the song screen, never a cut.
const KeyRow SONG_B_KEYS[] = {
    {EPBM_B | EPBM_DOWN, 0, 0, SA_SCROLL, 1, "B + UP/DOWN", "scroll a page"},
    {EPBM_B | EPBM_UP, 0, 0, SA_SCROLL, -1, nullptr, nullptr},
    {EPBM_B, EPBM_LEFT | EPBM_RIGHT, 0, SA_SEQUENCER_MODE, 0, "B + LEFT/RIGHT", "song or live"},
    {EPBM_B | EPBM_A | EPBM_R | EPBM_L, 0, 0, GridView::GA_CLONE_OR_SELECT, 0, nullptr, nullptr},
    {EPBM_B | EPBM_A | EPBM_R, 0, 0, GridView::GA_MUTE, 0, nullptr, nullptr},
};

const KeyRow SONG_B_START_KEYS[] = {
    {EPBM_B | EPBM_START, 0, 0, SA_START_NOW, 0, "B + START", "live: start at once"},
};

// The KA_NOTHING rows for R and L stand after the combinations with those buttons and before the
// arrows, so that R + LEFT, for one, does nothing instead of moving the cursor.
const KeyRow SONG_KEYS[] = {
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, "R + L", "unmute all"},
    {EPBM_R | EPBM_RIGHT, 0, 0, SA_CHAIN_VIEW, 0, "R + RIGHT", "chain screen"},
    {EPBM_R | EPBM_UP, 0, 0, SA_VIEW, VT_PROJECT, "R + UP/DOWN", "project/mixer screen"},
    {EPBM_R | EPBM_DOWN, 0, 0, SA_VIEW, VT_MIXER, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, SA_STOP, 0, "R + START", "live: stop channel"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L | EPBM_DOWN, 0, 0, SA_JUMP, 1, "L + UP/DOWN", "previous/next block"},
    {EPBM_L | EPBM_UP, 0, 0, SA_JUMP, -1, nullptr, nullptr},
    {EPBM_L | EPBM_START, 0, 0, SA_LIVE_ALL, 0, "L + START", "live: start all"},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, "arrows", "move"},
    {EPBM_START, 0, 0, SA_START, 0, "START", "play / stop"},
};

// Inside a selection the R screens and the arrows act as outside it, and
// START and R + START take the selection's channels.
const KeyRow SONG_SELECTION_KEYS[] = {
    {EPBM_R | EPBM_L, 0, 0, GridView::GA_UNMUTE_ALL, 0, nullptr, nullptr},
    {EPBM_R | EPBM_RIGHT, 0, 0, SA_CHAIN_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_UP, 0, 0, SA_VIEW, VT_PROJECT, nullptr, nullptr},
    {EPBM_R | EPBM_DOWN, 0, 0, SA_VIEW, VT_MIXER, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, SA_STOP, 0, nullptr, nullptr},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, GridView::GA_MOVE, 0, nullptr, nullptr},
    {EPBM_START, 0, 0, SA_START, 0, "START", "play its channels"},
};

}  // namespace

void SongView::BuildKeyTables() {
  // The order matters: the song's own B rows go in before the shared ones, so that B + A with R is
  // found as a mute before the shared rows are reached.
  normalKeys_.Add(SONG_B_KEYS).Add(NORMAL_B_KEYS).Add(SONG_B_START_KEYS).Add(NORMAL_A_KEYS).Add(SONG_KEYS);
  selectionKeys_.Add(SELECTION_B_KEYS).Add(SELECTION_A_KEYS).Add(SONG_SELECTION_KEYS);
}

void SongView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Song");
  GridView::DescribeKeys(page);
}

void SongView::PerformScreenAction(int action, int argument, unsigned short) {
  ViewContext &context = *viewContext_;
  I_PlayerState &player = I_PlayerState::Current();
  int first, last;
  GetMuteRange(first, last);
  switch (action) {
    case SA_SCROLL:
      // The argument is 1 or -1 from the key row, which makes one screen height down or up.
      context.ScrollBy(argument * ViewRows());
      SetDirty(true);
      break;
    case SA_SEQUENCER_MODE:
      player.SetSequencerMode(player.GetSequencerMode() == SM_SONG ? SM_LIVE : SM_SONG);
      SetDirty(true);
      break;
    case SA_START_NOW:
      // The last two arguments set the three uses apart: false and true start at once, true and
      // false stop, and two times false is the plain START.
      player.OnSongStartButton(first, last, false, true);
      SetDirty(true);
      break;
    case SA_CHAIN_VIEW: {
      unsigned char chain = Grid()[CursorCell()];
      // An empty cell has no chain to open, so the screen stays.
      if (chain == EMPTY_VALUE) return;
      // Set before the switch, so that the chain screen has its chain when it opens.
      context.currentChain = chain;
      SwitchView(VT_CHAIN);
      break;
    }
    case SA_VIEW:
      SwitchView(static_cast<ViewType>(argument));
      break;
    case SA_STOP:
      player.OnSongStartButton(first, last, true, false);
      SetDirty(true);
      break;
    case SA_JUMP:
      JumpToBlock(argument);
      break;
    case SA_LIVE_ALL:
      // The mode changes first, so that the start of all channels already happens in live mode.
      player.SetSequencerMode(SM_LIVE);
      player.OnSongStartButton(0, LAST_CHANNEL, false, false);
      SetDirty(true);
      break;
    case SA_START:
      player.OnSongStartButton(first, last, false, false);
      SetDirty(true);
      break;
    default:
      break;
  }
}

// A cut of a single cell: its value goes to the clipboard and the rows below it in this channel
// move up.
void SongView::CutCursorCell() {
  int channel = viewContext_->songColumn;
  int row = viewContext_->GetSongAbsoluteRow();
  GridRect cell = {channel, row, channel, row};
  Cut(cell);
}

// Up and down change the first hexadecimal digit, left and right the second: 0A becomes 1A with up
// and 0B with right. If several arrows are held, only the first one tested here counts.
void SongView::EditAtCursor(unsigned short mask) {
  if (mask & EPBM_DOWN)
    EnterChain(-16);
  else if (mask & EPBM_UP)
    EnterChain(16);
  else if (mask & EPBM_LEFT)
    EnterChain(-1);
  else if (mask & EPBM_RIGHT)
    EnterChain(1);
}

void SongView::MoveByArrows(unsigned short mask) {
  // Opposite arrows cancel each other out.
  int dx = 0, dy = 0;
  if (mask & EPBM_DOWN) dy++;
  if (mask & EPBM_UP) dy--;
  if (mask & EPBM_LEFT) dx--;
  if (mask & EPBM_RIGHT) dx++;
  viewContext_->MoveCursor(dx, dy);
  SetDirty(true);
}

// ---- Editing

void SongView::EnterChain(int delta) {
  int cell = CursorCell();
  unsigned char *grid = Grid();
  // An empty cell counts as 0, so up gives 16 there, and left gives -1, which is raised to 0. At
  // the other end 245 + 16 = 261 is lowered to 254. The sum is kept in an int, as a byte would
  // wrap around before the limits apply.
  int value = grid[cell] == EMPTY_VALUE ? delta : grid[cell] + delta;
  if (value < 0) value = 0;
  if (value > MAX_CHAIN) value = MAX_CHAIN;
  grid[cell] = static_cast<unsigned char>(value);
  lastChain_ = value;
  // Notes the cell as a pending edit; Cut and Paste settle such edits before they move any cells.
  RecordEdit(cell);
  SetDirty(true);
}

// Works in both directions: an empty cell receives the last chain used, a filled one becomes the
// last chain. A chain placed this way is marked as used at once.
void SongView::PickChain() {
  unsigned char *grid = Grid();
  int cell = CursorCell();
  if (grid[cell] == EMPTY_VALUE) {
    grid[cell] = static_cast<unsigned char>(lastChain_);
    viewContext_->song->chains.SetUsed(lastChain_);
  } else {
    lastChain_ = grid[cell];
  }
  mode_ = GM_PICKED;
  SetDirty(true);
}

void SongView::AllocateAtCursor() {
  int chain = viewContext_->song->chains.GetNext();
  // Tested while still an int, before the number is narrowed to a byte. With no chain left the
  // cell keeps its value.
  if (chain == NO_MORE_CHAIN) return;
  Grid()[CursorCell()] = static_cast<unsigned char>(chain);
  lastChain_ = chain;
  SetDirty(true);
}

void SongView::CloneAtCursor() {
  unsigned char *grid = Grid();
  int cell = CursorCell();
  // Leaves before GetNext is called, so no new chain is requested for an empty cell.
  if (grid[cell] == EMPTY_VALUE) return;
  ChainBank &chains = viewContext_->song->chains;
  int clone = chains.GetNext();
  if (clone == NO_MORE_CHAIN) return;
  // A chain's steps start at its number times STEPS_PER_CHAIN, in the data and in the transpose
  // table alike; both have to be copied.
  int from = grid[cell] * STEPS_PER_CHAIN;
  int to = clone * STEPS_PER_CHAIN;
  memcpy(chains.data + to, chains.data + from, STEPS_PER_CHAIN);
  memcpy(chains.transpose + to, chains.transpose + from, STEPS_PER_CHAIN);
  // Only this cell changes to the copy; other cells with the old chain keep it.
  grid[cell] = static_cast<unsigned char>(clone);
  lastChain_ = clone;
  SetDirty(true);
}

// Wraps around the song: from inside the last block of a column, the next
// block is the first one from the top.
void SongView::JumpToBlock(int direction) {
  const unsigned char *grid = Grid();
  int channel = viewContext_->songColumn;
  int row = viewContext_->GetSongAbsoluteRow();
  // A filled cell counts as a new block only after an empty one has been passed. Starting on an
  // empty cell fulfils this from the outset.
  bool seenEmpty = grid[Cell(channel, row)] == EMPTY_VALUE;
  bool found = false;
  // At most one full round, which ends on the starting row. A column that is entirely empty or
  // entirely filled finds nothing, and the cursor stays.
  for (int step = 0; step < SONG_ROW_COUNT && !found; ++step) {
    // Adding the row count keeps the value from going negative: going up from row 0 leads to the
    // last row.
    row = (row + direction + SONG_ROW_COUNT) % SONG_ROW_COUNT;
    if (grid[Cell(channel, row)] == EMPTY_VALUE)
      seenEmpty = true;
    else
      found = seenEmpty;
  }
  if (!found) return;
  // Going up meets a block at its last row, so it continues to the first: with a block on rows 4
  // to 7, coming from row 12 finds 7 and ends on 4.
  if (direction < 0)
    while (row > 0 && grid[Cell(channel, row - 1)] != EMPTY_VALUE) row--;
  ShowRow(row);
}

// The top row stays within its limits, so a block that starts on a row the
// view cannot show puts the cursor on the last row it can.
void SongView::ShowRow(int row) {
  ViewContext &context = *viewContext_;
  int rows = ViewRows();
  if (row < context.songTop || row > context.songTop + rows - 1) {
    // Row 2 would give a top of -2. ScrollBy(0) moves nothing further, but brings the top back
    // within its limits.
    context.songTop = row - JUMP_MARGIN;
    context.ScrollBy(0);
  }
  context.songRow = row - context.songTop;
  if (context.songRow > rows - 1) context.songRow = rows - 1;
  if (context.songRow < 0) context.songRow = 0;
  SetDirty(true);
}

void SongView::Widen() {
  ViewContext &context = *viewContext_;
  GridRect selection = GetSelection();
  int column, row;
  GetCursor(column, row);
  // Widens in two stages: first to all channels, and when the selection already spans them, to all
  // rows on the screen.
  if (selection.left != 0 || selection.right != LAST_CHANNEL) {
    // The anchor and the cursor are opposite corners and keep their sides: with the anchor right
    // of the cursor, the anchor goes to the last channel and the cursor to channel 0.
    bool anchorFirst = AnchorColumn() <= column;
    SetAnchor(anchorFirst ? 0 : LAST_CHANNEL, AnchorRow());
    context.songColumn = anchorFirst ? LAST_CHANNEL : 0;
  } else {
    // The rows on the screen, whatever its size: the cursor never leaves
    // the view's rows.
    int rows = ViewRows();
    bool anchorFirst = AnchorRow() <= row;
    // The anchor takes an absolute row, songRow one counted from the top of the screen.
    SetAnchor(AnchorColumn(), anchorFirst ? context.songTop : context.songTop + rows - 1);
    context.songRow = anchorFirst ? rows - 1 : 0;
  }
  SetDirty(true);
}

// ---- Clipboard

void SongView::Copy(const GridRect &rect) {
  const unsigned char *grid = Grid();
  // The block is stored row by row at its own width: in a block three wide, column 1 of row 2 is
  // at 2 * 3 + 1 = 7. Paste reads it with the same formula.
  clipboardWidth_ = rect.Width();
  clipboardHeight_ = rect.Height();
  for (int j = 0; j < clipboardHeight_; ++j)
    for (int i = 0; i < clipboardWidth_; ++i)
      clipboard_[j * clipboardWidth_ + i] = grid[Cell(rect.left + i, rect.top + j)];
}

// The rows below the block move up over it; the bottom rows it leaves
// become empty.
void SongView::Cut(const GridRect &rect) {
  // Pending edits are recorded by cell, so they must be settled before the rows move and other
  // chains take those cells.
  ResolvePendingEdits();
  Copy(rect);
  unsigned char *grid = Grid();
  int height = rect.Height();
  for (int c = rect.left; c <= rect.right; ++c) {
    // Runs downwards, so each row is read before it is overwritten: cutting rows 2 and 3 moves row
    // 4 to 2, then 5 to 3. Other channels stay as they are.
    for (int row = rect.bottom + 1; row < SONG_ROW_COUNT; ++row) grid[Cell(c, row - height)] = grid[Cell(c, row)];
    for (int row = SONG_ROW_COUNT - height; row < SONG_ROW_COUNT; ++row) grid[Cell(c, row)] = EMPTY_VALUE;
  }
  EndCut();
}

// Inserts the block, pushing the rows below down (the bottom ones are
// lost); a block taller than the rest of the song overwrites what remains
// instead.
void SongView::Paste() {
  // A width of 0 means that nothing has been copied yet.
  if (clipboardWidth_ == 0) return;
  ResolvePendingEdits();
  unsigned char *grid = Grid();
  int x = viewContext_->songColumn;
  int y = viewContext_->GetSongAbsoluteRow();
  // Columns beyond the last channel are left out: a block four wide pasted on the last but one
  // channel keeps two.
  int width = clipboardWidth_ < SONG_CHANNEL_COUNT - x ? clipboardWidth_ : SONG_CHANNEL_COUNT - x;
  int height = clipboardHeight_;
  if (y + height <= SONG_ROW_COUNT) {
    // Runs upwards from the bottom, so that no row is overwritten before it has been moved. A
    // block that ends exactly on the last row moves nothing.
    for (int c = x; c < x + width; ++c)
      for (int row = SONG_ROW_COUNT - 1 - height; row >= y; --row) grid[Cell(c, row + height)] = grid[Cell(c, row)];
  } else {
    height = SONG_ROW_COUNT - y;
  }
  // The index uses the clipboard's full width even when fewer columns are pasted, because its rows
  // are stored that far apart.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) grid[Cell(x + i, y + j)] = clipboard_[j * clipboardWidth_ + i];
  // Moves the cursor down by the pasted height, so that pasting again continues below the block.
  viewContext_->MoveCursor(0, height);
  SetDirty(true);
}
