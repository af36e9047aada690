/*
 * Steps through a fixed table of command codes, one entry or one first-letter group at a time.
 * Each step finds the code by linear search and returns a neighbouring entry, or the code itself
 * when there is nowhere to go. No state is kept between calls.
 */
#include "engine/CommandList.h"

// The group steps need codes with the same first letter to stay adjacent here.
static const uint32_t COMMANDS[CommandList::COUNT] = {
    CMD_NONE, CMD_ARPG, CMD_CRSH, CMD_DLAY, CMD_FBMX, CMD_FBTN,  CMD_FCUT, CMD_FLTR, CMD_FRES,
    CMD_GROV, CMD_HOP,  CMD_IRTG, CMD_KILL, CMD_LEGA, CMD_LPOF,  CMD_MDCC, CMD_MDPG, CMD_PAN,
    CMD_PFIN, CMD_PLOF, CMD_PTCH, CMD_RTRG, CMD_STOP, CMD_TABLE, CMD_TMPO, CMD_VOLM};

static char FirstLetter(int index) { return static_cast<char>(COMMANDS[index] & 0xFF); }

uint32_t CommandList::At(int index) {
  if (index < 0 || index >= COUNT) return CMD_NONE;
  return COMMANDS[index];
}

int CommandList::IndexOf(uint32_t code) {
  for (int i = 0; i < COUNT; ++i)
    if (COMMANDS[i] == code) return i;
  return -1;
}

uint32_t CommandList::NextCommand(uint32_t code) {
  int i = IndexOf(code);
  if (i < 0 || i == COUNT - 1) return code;
  return COMMANDS[i + 1];
}

uint32_t CommandList::PreviousCommand(uint32_t code) {
  int i = IndexOf(code);
  // Covers both -1 for an unknown code and 0 for the first entry.
  if (i <= 0) return code;
  return COMMANDS[i - 1];
}

uint32_t CommandList::NextCommandGroup(uint32_t code) {
  int i = IndexOf(code);
  if (i < 0) return code;
  char letter = FirstLetter(i);
  for (int j = i + 1; j < COUNT; ++j)
    if (FirstLetter(j) != letter) return COMMANDS[j];
  return code;
}

uint32_t CommandList::PreviousCommandGroup(uint32_t code) {
  int i = IndexOf(code);
  if (i < 0) return code;
  char letter = FirstLetter(i);
  // The start of this group, then the last entry of the group before it.
  int start = i;
  while (start > 0 && FirstLetter(start - 1) == letter) --start;
  // From GROV (9), previous is 8, FRES, and the loop below walks back to 4, FBMX.
  int previous = start - 1;
  // "----" stands alone before the letters and is never reached this way.
  if (previous <= 0) return code;
  char previousLetter = FirstLetter(previous);
  while (previous > 1 && FirstLetter(previous - 1) == previousLetter) --previous;
  return COMMANDS[previous];
}
