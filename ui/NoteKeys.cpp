/*
 * Maps desktop key names to note entry actions through one constant table. A caller finds the row
 * by name, then asks NoteAt for the note at its current octave; nothing here keeps that octave.
 */
#include "ui/NoteKeys.h"

#include <cstring>

namespace {

const int SEMITONES = 12;
const int HIGHEST_NOTE = 0x77;

const NoteKeys::Key TABLE[] = {
    {"q", NoteKeys::ENTER_NOTE, 0, "C"},
    {"2", NoteKeys::ENTER_NOTE, 1, "C#"},
    {"w", NoteKeys::ENTER_NOTE, 2, "D"},
    {"3", NoteKeys::ENTER_NOTE, 3, "D#"},
    {"e", NoteKeys::ENTER_NOTE, 4, "E"},
    {"r", NoteKeys::ENTER_NOTE, 5, "F"},
    {"5", NoteKeys::ENTER_NOTE, 6, "F#"},
    {"t", NoteKeys::ENTER_NOTE, 7, "G"},
    {"6", NoteKeys::ENTER_NOTE, 8, "G#"},
    {"y", NoteKeys::ENTER_NOTE, 9, "A"},
    {"7", NoteKeys::ENTER_NOTE, 10, "A#"},
    {"u", NoteKeys::ENTER_NOTE, 11, "B"},
    {"i", NoteKeys::ENTER_NOTE, 12, "C, octave above"},
    {"9", NoteKeys::ENTER_NOTE, 13, "C#, octave above"},
    {"o", NoteKeys::ENTER_NOTE, 14, "D, octave above"},
    {"0", NoteKeys::ENTER_NOTE, 15, "D#, octave above"},
    {"p", NoteKeys::ENTER_NOTE, 16, "E, octave above"},
    {"-", NoteKeys::OCTAVE_DOWN, 0, "entry octave down"},
    {"=", NoteKeys::OCTAVE_UP, 0, "entry octave up"},
    {"delete", NoteKeys::CLEAR_STEP, 0, "clear note and instrument"},
};

}  // namespace

const NoteKeys::Key *NoteKeys::Table() { return TABLE; }

int NoteKeys::Count() { return static_cast<int>(sizeof(TABLE) / sizeof(TABLE[0])); }

// The comparison is exact, so "Q" is not found although "q" is.
const NoteKeys::Key *NoteKeys::Find(const char *keyName) {
  if (!keyName) return nullptr;
  for (const Key &key : TABLE)
    if (strcmp(key.key, keyName) == 0) return &key;
  return nullptr;
}

int NoteKeys::NoteAt(const Key &key, int octave) {
  if (key.action != ENTER_NOTE) return -1;
  // "q" at octave 3 gives 5 * 12 = 60. At octave 7, "u" gives 108 + 11 = 119, the highest note,
  // while "i" gives 120 and so -1.
  const int note = (octave + 2) * SEMITONES + key.offset;
  return note >= 0 && note <= HIGHEST_NOTE ? note : -1;
}
