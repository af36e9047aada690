/*
 * Cursor, scroll and playing state that the views of one project share. The song row is kept in
 * two parts, the top row of the window and the row within it; moves past an edge turn into
 * scrolling.
 */
#include "ui/ViewContext.h"

#include "model/Project.h"
#include "model/Song.h"

// The default height holds until a View is constructed with this context and stores the real one.
ViewContext::ViewContext(Project *p)
    : project(p), song(p ? p->song : nullptr), songColumn(0), songRow(0), songTop(0), chainRow(0),
      chainColumn(0), currentChain(0), currentPhrase(0), currentInstrument(0), currentTable(0),
      currentGroove(0), mixerColumn(0), playMode(0), viewRows(VIEW_CONTEXT_DEFAULT_ROWS) {
  for (int c = 0; c < VIEW_CONTEXT_CHANNELS; ++c) {
    songPlayRow[c] = 0;
    playChain[c] = VIEW_CONTEXT_NONE;
    chainPlayRow[c] = 0;
    playPhrase[c] = VIEW_CONTEXT_NONE;
    phrasePlayRow[c] = 0;
  }
}

// The context owns the project it was given.
ViewContext::~ViewContext() { delete project; }

int ViewContext::GetSongAbsoluteRow() const { return songTop + songRow; }

void ViewContext::ClampTop() {
  if (songTop < 0) songTop = 0;
  if (songTop > VIEW_CONTEXT_MAX_TOP) songTop = VIEW_CONTEXT_MAX_TOP;
}

void ViewContext::MoveCursor(int dx, int dy) {
  songColumn += dx;
  if (songColumn < 0) songColumn = 0;
  if (songColumn > VIEW_CONTEXT_CHANNELS - 1) songColumn = VIEW_CONTEXT_CHANNELS - 1;
  songRow += dy;
  if (songRow < 0) {
    songTop += songRow;
    songRow = 0;
  } else if (songRow > viewRows - 1) {
    // With 16 rows, moving down 3 from row 15 gives 18: the top moves by 3 and the cursor stays on
    // 15.
    songTop += songRow - (viewRows - 1);
    songRow = viewRows - 1;
  }
  ClampTop();
}

void ViewContext::ScrollBy(int n) {
  // The cursor keeps its place in the window, so its absolute row moves with the top.
  songTop += n;
  ClampTop();
}
