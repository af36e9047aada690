/*
 * Holds the arrangement's arrays, saves and loads them through one shared list, and derives from
 * them which chains, phrases and tables are in use. Loading first fills the arrays and then flags
 * what the data names, including tables in the TableHolder singleton. Purge recomputes the chain
 * and phrase flags from the grid downwards and wipes what stays unflagged.
 */
#include "model/Song.h"

#include "foundation/Status.h"
#include "foundation/Trace.h"
#include "model/SavedArray.h"
#include "model/TableHolder.h"

#include <tinyxml.h>
#include <cstring>

namespace {

const int STEP_COUNT = PHRASE_COUNT * STEPS_PER_PHRASE;

}  // namespace

Song::Song() : Persistent("SONG") { memset(data, EMPTY_VALUE, sizeof(data)); }

Song::~Song() {}

void Song::Arrays(SavedArray (&arrays)[SONG_ARRAY_COUNT]) {
  arrays[0] = SavedArray("SONG", data, sizeof(data));
  arrays[1] = SavedArray("CHAINS", chains.data, sizeof(chains.data));
  arrays[2] = SavedArray("TRANSPOSES", chains.transpose, sizeof(chains.transpose));
  arrays[3] = SavedArray("NOTES", phrases.note, sizeof(phrases.note));
  arrays[4] = SavedArray("INSTRUMENTS", phrases.instr, sizeof(phrases.instr));
  // Counts are in elements: sizeof fits the byte arrays above, but here it would count each 32-bit
  // code as four and each 16-bit parameter as two.
  arrays[5] = SavedArray("COMMAND1", phrases.cmd1, STEP_COUNT);
  arrays[6] = SavedArray("PARAM1", phrases.param1, STEP_COUNT);
  arrays[7] = SavedArray("COMMAND2", phrases.cmd2, STEP_COUNT);
  arrays[8] = SavedArray("PARAM2", phrases.param2, STEP_COUNT);
}

void Song::SaveContent(TiXmlNode *node) {
  SavedArray arrays[SONG_ARRAY_COUNT];
  Arrays(arrays);
  SaveArrays(node, arrays, SONG_ARRAY_COUNT);
}

void Song::RestoreContent(TiXmlElement *element) {
  SavedArray arrays[SONG_ARRAY_COUNT];
  Arrays(arrays);
  // Other names are ignored; an array whose element is missing keeps what
  // it had.
  for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    RestoreArray(child, arrays, SONG_ARRAY_COUNT);
  // Runs after the loop because the flags depend on several arrays together, and the elements may
  // come in any order.
  RestoreAllocation();
}

void Song::RestoreAllocation() {
  Status::Print("Restoring allocation");
  Trace::Debug("Restoring allocation");

  for (int i = 0; i < SONG_ROW_COUNT * SONG_CHANNEL_COUNT; ++i)
    if (data[i] != EMPTY_VALUE) chains.SetUsed(data[i]);

  for (int c = 0; c < CHAIN_COUNT; ++c) {
    for (int s = 0; s < STEPS_PER_CHAIN; ++s) {
      unsigned char phrase = chains.data[c * STEPS_PER_CHAIN + s];
      if (phrase != EMPTY_VALUE) {
        // A chain holding any phrase counts as used here even if no grid cell names it; Purge is
        // stricter.
        chains.SetUsed(c);
        phrases.SetUsed(phrase);
      }
    }
  }

  TableHolder *tables = TableHolder::GetInstance();
  for (int p = 0; p < PHRASE_COUNT; ++p) {
    for (int s = 0; s < STEPS_PER_PHRASE; ++s) {
      const int i = p * STEPS_PER_PHRASE + s;
      if (phrases.note[i] != EMPTY_VALUE) phrases.SetUsed(p);
      // A table number is 7 bits; the high bits of the parameter are masked
      // off here so that a table command never names a table beyond 0x7F.
      if (phrases.cmd1[i] == CMD_TABLE) {
        // A parameter of 0x0185 becomes 0x05 in the stored step itself, so a later save writes the
        // masked value. The flag then keeps GetNext from handing out that table even while it is
        // empty.
        phrases.param1[i] &= 0x7F;
        tables->SetUsed(phrases.param1[i]);
      }
      if (phrases.cmd2[i] == CMD_TABLE) {
        phrases.param2[i] &= 0x7F;
        tables->SetUsed(phrases.param2[i]);
      }
    }
  }
}

void Song::Purge() {
  chains.ClearAllocation();
  phrases.ClearAllocation();

  for (int i = 0; i < SONG_ROW_COUNT * SONG_CHANNEL_COUNT; ++i)
    if (data[i] != EMPTY_VALUE) chains.SetUsed(data[i]);

  for (int c = 0; c < CHAIN_COUNT; ++c) {
    const int base = c * STEPS_PER_CHAIN;
    // The grid pass above must be complete first: phrases named only by unreached chains get no
    // flag here and are cleared by the last loop.
    if (chains.isUsed[c]) {
      for (int s = 0; s < STEPS_PER_CHAIN; ++s)
        if (chains.data[base + s] != EMPTY_VALUE) phrases.SetUsed(chains.data[base + s]);
    } else {
      memset(chains.data + base, EMPTY_VALUE, STEPS_PER_CHAIN);
      memset(chains.transpose + base, 0, STEPS_PER_CHAIN);
    }
  }

  for (int p = 0; p < PHRASE_COUNT; ++p)
    if (!phrases.isUsed[p]) phrases.ClearPhrase(p);
}
