#pragma once

// The desktop keys of the phrase screen's note entry, in one table: the
// screen dispatches on it and the key reference lists it. Two rows of the
// keyboard are laid out as a piano keyboard (q is C of the entry octave, 2
// its C#, w D, ... u B, then i to p the C to E above); "-" and "=" move the
// entry octave; delete clears the step. Keys are SDL key names, as in the
// key settings. None of them is a default button key.
class NoteKeys {
public:
  enum Action {
    ENTER_NOTE,   // the note `offset` semitones above C of the entry octave
    OCTAVE_DOWN,  // the entry octave one lower
    OCTAVE_UP,    // the entry octave one higher
    CLEAR_STEP,   // the step's note and instrument go, as a cut of them
  };

  struct Key {
    const char *key;  // SDL key name ("q", "2", "-", "delete")
    Action action;
    int offset;               // semitones, for ENTER_NOTE; 0 otherwise
    const char *description;  // what the key does, for the key reference
  };

  // The entry octave at start: q enters C 3, note 60, the note A alone
  // first enters. An octave o puts q on note (o + 2) * 12, as the screen
  // names notes.
  static constexpr int FIRST_OCTAVE = 3;
  // The octaves whose C the note column can hold (notes 0 to 0x77).
  static constexpr int LOWEST_OCTAVE = -2;
  static constexpr int HIGHEST_OCTAVE = 7;

  // The table, in keyboard order.
  static const Key *Table();
  static int Count();
  // The row of a key name; null for any other key.
  static const Key *Find(const char *keyName);
  // The note a key enters at an octave; -1 when the note column cannot
  // hold it (above 0x77) or the key enters none.
  static int NoteAt(const Key &key, int octave);
};
