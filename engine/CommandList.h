#pragma once

#include "foundation/FourCC.h"

#include <cstdint>

// The effect command codes (first character in the lowest byte); "----" is
// an empty command cell.
static const uint32_t CMD_NONE = FourCC("----");
static const uint32_t CMD_TABLE = FourCC("TABL");
static const uint32_t CMD_ARPG = FourCC("ARPG");
static const uint32_t CMD_CRSH = FourCC("CRSH");
static const uint32_t CMD_DLAY = FourCC("DLAY");
static const uint32_t CMD_FBMX = FourCC("FBMX");
static const uint32_t CMD_FBTN = FourCC("FBTN");
static const uint32_t CMD_FCUT = FourCC("FCUT");
static const uint32_t CMD_FLTR = FourCC("FLTR");
static const uint32_t CMD_FRES = FourCC("FRES");
static const uint32_t CMD_GROV = FourCC("GROV");
static const uint32_t CMD_HOP = FourCC("HOP ");
static const uint32_t CMD_IRTG = FourCC("IRTG");
static const uint32_t CMD_KILL = FourCC("KILL");
static const uint32_t CMD_LEGA = FourCC("LEGA");
static const uint32_t CMD_LPOF = FourCC("LPOF");
static const uint32_t CMD_MDCC = FourCC("MDCC");
static const uint32_t CMD_MDPG = FourCC("MDPG");
static const uint32_t CMD_PAN = FourCC("PAN ");
static const uint32_t CMD_PFIN = FourCC("PFIN");
static const uint32_t CMD_PLOF = FourCC("PLOF");
static const uint32_t CMD_PTCH = FourCC("PTCH");
static const uint32_t CMD_RTRG = FourCC("RTRG");
static const uint32_t CMD_STOP = FourCC("STOP");
static const uint32_t CMD_TMPO = FourCC("TMPO");
static const uint32_t CMD_VOLM = FourCC("VOLM");

// The 26 commands in the fixed order the editors step through ("----", then
// alphabetical).
class CommandList {
public:
  static constexpr int COUNT = 26;

  // Entry i (0-25); CMD_NONE outside that range.
  static uint32_t At(int index);
  // Position of a code in the list, -1 when it is not a command.
  static int IndexOf(uint32_t code);

  // The following entry; the last entry and unknown codes stay as they are.
  static uint32_t NextCommand(uint32_t code);
  // The preceding entry; "----" and unknown codes stay as they are.
  static uint32_t PreviousCommand(uint32_t code);
  // The first entry after the run that shares the code's first letter;
  // unchanged when there is none.
  static uint32_t NextCommandGroup(uint32_t code);
  // The first entry of the letter group before the code's group ("----" is
  // never reached); unchanged when there is none.
  static uint32_t PreviousCommandGroup(uint32_t code);
};
