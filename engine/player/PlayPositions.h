#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/RelaxedAtomic.h"

// What a play position field holds for a channel that plays no chain or
// phrase.
static const unsigned char PLAY_POSITION_NONE = 0xFF;

// What the player shares with the views of an open project: the cursor a
// start begins from, and the play positions it publishes for the views to
// follow. The views' own context extends this record; the player sees no
// more of it.
//
// Threads: the cursor fields belong to the user-interface thread. The play
// position fields (and the play mode) are written by the player on the
// audio thread and read by the views without a lock: each is a relaxed
// atomic, so a view may show a position one tick old, never a torn one, and
// must not take one field's value as a sign that another has changed.
struct PlayPositions {
  PlayPositions() : songColumn(0), songRow(0), songTop(0), chainRow(0), playMode(0) {
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
      songPlayRow[c] = 0;
      playChain[c] = PLAY_POSITION_NONE;
      chainPlayRow[c] = 0;
      playPhrase[c] = PLAY_POSITION_NONE;
      phrasePlayRow[c] = 0;
    }
  }

  PlayPositions(const PlayPositions &) = delete;
  PlayPositions &operator=(const PlayPositions &) = delete;

  // The song row under the cursor: songTop + songRow.
  int GetSongAbsoluteRow() const { return songTop + songRow; }

  int songColumn;  // current channel 0-7, used by every view
  int songRow;     // cursor row on the screen, 0..viewRows-1
  int songTop;     // song row shown on the first screen row, 0-232
  int chainRow;    // cursor step in the chain view, 0-15

  // Written by the player: 0 song, 1 chain, 2 phrase, 3 live.
  RelaxedAtomic<int> playMode;
  RelaxedAtomic<int> songPlayRow[SONG_CHANNEL_COUNT];
  RelaxedAtomic<unsigned char> playChain[SONG_CHANNEL_COUNT];   // PLAY_POSITION_NONE: none
  RelaxedAtomic<int> chainPlayRow[SONG_CHANNEL_COUNT];          // 0-15
  RelaxedAtomic<unsigned char> playPhrase[SONG_CHANNEL_COUNT];  // PLAY_POSITION_NONE: none
  RelaxedAtomic<int> phrasePlayRow[SONG_CHANNEL_COUNT];         // 0-15
};
