#pragma once

#include <cstdint>

// How the grid screens (phrases, tables) show an effect command and step
// it with A and a direction, so that both screens do it the same way.
// A cell may hold any 32-bit value a save file put there: it is shown
// safely and stepping leaves an unknown code as it is.
class CommandCell {
public:
  // The code's four characters, first character in the lowest byte; a byte
  // that is no printable character shows as '?'.
  static void Format(uint32_t code, char (&text)[5]);
  // LEFT the previous command (but never back to "----"), RIGHT the next, UP the first command of the
  // next letter group, DOWN the first of the previous group (the command
  // list's steps); any other direction leaves the code.
  static uint32_t Step(uint32_t code, unsigned short direction);
};
