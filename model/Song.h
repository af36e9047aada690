#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/Persistent.h"
#include "model/ChainBank.h"
#include "model/PhraseBank.h"

static const int SONG_ROW_COUNT = 256;

struct SavedArray;

// The arrangement of one project: the song grid (256 rows by 8 channels of
// chain numbers, cell of row r and channel c at r * 8 + c, 0xFF empty), the
// chains and the phrases. Saved as "SONG".
//
// The arrays are plain members: their addresses never change while the song
// lives, so the views and the player index them directly. The player only
// reads them (audio thread); the views write them under the mixer lock.
class Song : public Persistent {
public:
  Song();
  virtual ~Song();

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);

  // "Compact Sequencer": clears every chain the grid does not reach and every
  // phrase no reached chain names; nothing is renumbered, table flags stay.
  void Purge();

  unsigned char data[SONG_ROW_COUNT * SONG_CHANNEL_COUNT];
  ChainBank chains;
  PhraseBank phrases;

private:
  // The nine arrays of the "SONG" element, in the order they are saved.
  static const int SONG_ARRAY_COUNT = 9;
  void Arrays(SavedArray (&arrays)[SONG_ARRAY_COUNT]);

  // Rebuilds the chain, phrase and table flags from the loaded arrays.
  void RestoreAllocation();
};
