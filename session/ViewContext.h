#pragma once

#include "engine/player/PlayPositions.h"
#include "model/Project.h"
#include "model/Song.h"

// The song view shows 22 rows (16 on a small screen); the top row never
// goes past 232, so with 22 rows the last song row on screen is 253.
static const int VIEW_CONTEXT_DEFAULT_ROWS = 22;
static const int VIEW_CONTEXT_MAX_TOP = 232;

// The cursor state that the views of one open project share, on top of the
// cursor and the play positions it shares with the player. Destroying the
// context deletes the project it was given.
//
// Threads: as for the play positions, the cursor fields belong to the
// user-interface thread.
class ViewContext : public PlayPositions {
public:
  // Takes ownership of the project (null is allowed for tests); song is the
  // project's song.
  explicit ViewContext(Project *p)
      : project(p), song(p ? p->song : nullptr), chainColumn(0), currentChain(0), currentPhrase(0),
        currentInstrument(0), currentTable(0), currentGroove(0), mixerColumn(0), viewRows(VIEW_CONTEXT_DEFAULT_ROWS) {}
  ~ViewContext() { delete project; }

  ViewContext(const ViewContext &) = delete;
  ViewContext &operator=(const ViewContext &) = delete;

  // Cursor moves with the clamping rules of the song view: the column stays
  // in 0-7, a row leaving the screen scrolls the top, the top stays in
  // 0-232.
  void MoveCursor(int dx, int dy) {
    songColumn += dx;
    if (songColumn < 0) songColumn = 0;
    if (songColumn > SONG_CHANNEL_COUNT - 1) songColumn = SONG_CHANNEL_COUNT - 1;
    songRow += dy;
    if (songRow < 0) {
      songTop += songRow;
      songRow = 0;
    } else if (songRow > viewRows - 1) {
      songTop += songRow - (viewRows - 1);
      songRow = viewRows - 1;
    }
    ClampTop();
  }
  void ScrollBy(int n) {
    songTop += n;
    ClampTop();
  }

  Project *project;
  Song *song;

  int chainColumn;  // 0 phrase column, 1 transpose column
  int currentChain;
  int currentPhrase;
  int currentInstrument;
  int currentTable;
  int currentGroove;
  int mixerColumn;  // 0-7

  // Rows of the song view (the view framework sets 16 on a small screen).
  int viewRows;

private:
  void ClampTop() {
    if (songTop < 0) songTop = 0;
    if (songTop > VIEW_CONTEXT_MAX_TOP) songTop = VIEW_CONTEXT_MAX_TOP;
  }
};
