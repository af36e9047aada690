#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/RelaxedAtomic.h"
#include "model/Project.h"
#include "model/Song.h"

// The song view shows 22 rows (16 on a small screen); the top row never
// goes past 232, so with 22 rows the last song row on screen is 253.
static const int VIEW_CONTEXT_DEFAULT_ROWS = 22;
static const int VIEW_CONTEXT_MAX_TOP = 232;
// What the play position fields hold for a channel that plays no chain or
// phrase.
static const unsigned char VIEW_CONTEXT_NONE = 0xFF;

// The cursor state that the views of one open project share, and the play
// positions the player publishes for them. Destroying the context deletes
// the project it was given.
//
// Threads: the cursor fields belong to the user-interface thread. The play
// position fields (and the play mode) are written by the player on the
// audio thread and read by the views without a lock: each is a relaxed
// atomic, so a view may show a position one tick old, never a torn one, and
// must not take one field's value as a sign that another has changed.
//
// Everything is inline: the engine, the tools and the views all use the
// record, and only the views live in the user-interface library.
class ViewContext {
public:
  // Takes ownership of the project (null is allowed for tests); song is the
  // project's song.
  explicit ViewContext(Project *p)
      : project(p), song(p ? p->song : nullptr), songColumn(0), songRow(0), songTop(0), chainRow(0), chainColumn(0),
        currentChain(0), currentPhrase(0), currentInstrument(0), currentTable(0), currentGroove(0), mixerColumn(0),
        playMode(0), viewRows(VIEW_CONTEXT_DEFAULT_ROWS) {
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
      songPlayRow[c] = 0;
      playChain[c] = VIEW_CONTEXT_NONE;
      chainPlayRow[c] = 0;
      playPhrase[c] = VIEW_CONTEXT_NONE;
      phrasePlayRow[c] = 0;
    }
  }
  ~ViewContext() { delete project; }

  ViewContext(const ViewContext &) = delete;
  ViewContext &operator=(const ViewContext &) = delete;

  // The song row under the cursor: songTop + songRow.
  int GetSongAbsoluteRow() const { return songTop + songRow; }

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

  int songColumn;   // current channel 0-7, used by every view
  int songRow;      // cursor row on the screen, 0..viewRows-1
  int songTop;      // song row shown on the first screen row, 0-232
  int chainRow;     // cursor step in the chain view, 0-15
  int chainColumn;  // 0 phrase column, 1 transpose column
  int currentChain;
  int currentPhrase;
  int currentInstrument;
  int currentTable;
  int currentGroove;
  int mixerColumn;  // 0-7

  // Written by the player: 0 song, 1 chain, 2 phrase, 3 live.
  RelaxedAtomic<int> playMode;
  RelaxedAtomic<int> songPlayRow[SONG_CHANNEL_COUNT];
  RelaxedAtomic<unsigned char> playChain[SONG_CHANNEL_COUNT];   // VIEW_CONTEXT_NONE: none
  RelaxedAtomic<int> chainPlayRow[SONG_CHANNEL_COUNT];          // 0-15
  RelaxedAtomic<unsigned char> playPhrase[SONG_CHANNEL_COUNT];  // VIEW_CONTEXT_NONE: none
  RelaxedAtomic<int> phrasePlayRow[SONG_CHANNEL_COUNT];         // 0-15

  // Rows of the song view (the view framework sets 16 on a small screen).
  int viewRows;

private:
  void ClampTop() {
    if (songTop < 0) songTop = 0;
    if (songTop > VIEW_CONTEXT_MAX_TOP) songTop = VIEW_CONTEXT_MAX_TOP;
  }
};
