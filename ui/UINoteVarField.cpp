/*
 * Shows an integer variable as a note name and octave; stepping and drawing come from the base
 * field.
 */
#include "ui/UINoteVarField.h"

#include "foundation/Variable.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char *const NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

}  // namespace

UINoteVarField::UINoteVarField(const CellPoint &position, Variable &variable, const char *format, int min, int max,
                               int small, int big)
    : UIIntVarField(position, variable, format, min, max, small, big) {}

std::string UINoteVarField::NoteText(int value) {
  int name = value % 12;
  // The remainder takes the sign of the value: -1 gives -1, moved up to 11, the name "B ".
  if (name < 0) name += 12;
  // 13 gives 1 - 2 = -1 and prints "C#-1"; 70 gives 5 - 2 = 3 and prints "A# 3".
  int octave = value / 12 - 2;
  std::string text = NOTE_NAMES[name];
  text += octave < 0 ? '-' : ' ';
  // A stored value outside 0-127 still prints one character.
  text += static_cast<char>('0' + abs(octave) % 10);
  return text;
}

std::string UINoteVarField::Format() {
  char text[64];
  snprintf(text, sizeof(text), format_.c_str(), NoteText(variable_.GetInt()).c_str());
  return text;
}
