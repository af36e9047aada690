/*
 * Checks how a command code is drawn as four characters and how direction buttons step it through
 * the command list.
 */
#include "engine/CommandList.h"
#include "platform/GUITypes.h"
#include "ui/CommandCell.h"

#include <gtest/gtest.h>

namespace {

std::string Text(uint32_t code) {
  char text[5];
  CommandCell::Format(code, text);
  return text;
}

TEST(CommandCell, ShowsEveryCodeInFourPrintableCharacters) {
  EXPECT_EQ(Text(CMD_TABLE), "TABL");
  EXPECT_EQ(Text(CMD_HOP), "HOP ");
  // From a file: a zero byte, a control character, a byte past ASCII.
  EXPECT_EQ(Text(0x00u | ('A' << 8) | (0x07u << 16) | (0xE9u << 24)), "?A??");
}

// A step past either end of the list, a code the list lacks and a button that is no direction
// leave the code alone. LEFT on ARPG stays there, although RIGHT leads to it from NONE.
TEST(CommandCell, DirectionsStepThroughTheList) {
  const uint32_t unknown = FourCC("ZZZZ");
  struct Case {
    uint32_t from;
    unsigned short direction;
    uint32_t to;
  } cases[] = {
      {CMD_ARPG, EPBM_UP, CMD_CRSH},   {CMD_FBMX, EPBM_UP, CMD_GROV},    {CMD_TABLE, EPBM_DOWN, CMD_STOP},
      {CMD_ARPG, EPBM_LEFT, CMD_ARPG}, {CMD_NONE, EPBM_RIGHT, CMD_ARPG}, {CMD_VOLM, EPBM_RIGHT, CMD_VOLM},
      {unknown, EPBM_RIGHT, unknown},  {unknown, EPBM_UP, unknown},      {CMD_CRSH, EPBM_A, CMD_CRSH},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Text(CommandCell::Step(c.from, c.direction)), Text(c.to)) << Text(c.from) << " " << c.direction;
}

}  // namespace
