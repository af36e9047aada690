/*
 * Checks the ordered command table by stepping through it and by index. Command codes are written
 * as four-character text, packed by Code into the integers that CommandList works with, then
 * compared with what the stepping and lookup calls return. One test samples steps, including both
 * ends and an unknown code; the other pins the whole order.
 */
#include "engine/CommandList.h"

#include <gtest/gtest.h>

namespace {

struct StepCase {
  const char *from;
  const char *next;
  const char *previous;
  const char *nextGroup;
  // Stepping back lands on the first code of the preceding letter, not its last: MDPG gives LEGA,
  // although LPOF lies between them.
  const char *previousGroup;
};

// Packs the first character into the lowest byte. Four characters are read, so shorter names carry
// a trailing space, as in "PAN ".
uint32_t Code(const char *s) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[3])) << 24);
}

// Each row: a code, then what each of the four operations makes of it.
const StepCase CASES[] = {
    {"----", "ARPG", "----", "ARPG", "----"},
    {"ARPG", "CRSH", "----", "CRSH", "ARPG"},  // the group before "A" is "----": unchanged
    {"CRSH", "DLAY", "ARPG", "DLAY", "ARPG"},
    {"FBMX", "FBTN", "DLAY", "GROV", "DLAY"},
    {"FCUT", "FLTR", "FBTN", "GROV", "DLAY"},
    {"FRES", "GROV", "FLTR", "GROV", "DLAY"},
    {"MDPG", "PAN ", "MDCC", "PAN ", "LEGA"},
    {"PTCH", "RTRG", "PLOF", "RTRG", "MDCC"},
    {"TMPO", "VOLM", "TABL", "VOLM", "STOP"},
    {"VOLM", "VOLM", "TMPO", "VOLM", "TABL"},
    {"ZZZZ", "ZZZZ", "ZZZZ", "ZZZZ", "ZZZZ"},  // not a command: every step keeps it
};

TEST(CommandListTest, StepsThroughTheListAndItsLetterGroups) {
  for (const StepCase &c : CASES) {
    SCOPED_TRACE(c.from);
    uint32_t from = Code(c.from);
    EXPECT_EQ(Code(c.next), CommandList::NextCommand(from));
    EXPECT_EQ(Code(c.previous), CommandList::PreviousCommand(from));
    EXPECT_EQ(Code(c.nextGroup), CommandList::NextCommandGroup(from));
    EXPECT_EQ(Code(c.previousGroup), CommandList::PreviousCommandGroup(from));
  }
  // Ties the named constants to the same order as the packed text.
  EXPECT_EQ(CMD_FRES, CommandList::PreviousCommand(CMD_GROV));
}

TEST(CommandListTest, HoldsTheTwentySixCodesInOrder) {
  const char *const expected[] = {"----", "ARPG", "CRSH", "DLAY", "FBMX", "FBTN", "FCUT", "FLTR", "FRES",
                                  "GROV", "HOP ", "IRTG", "KILL", "LEGA", "LPOF", "MDCC", "MDPG", "PAN ",
                                  "PFIN", "PLOF", "PTCH", "RTRG", "STOP", "TABL", "TMPO", "VOLM"};
  // Must stop the test on a mismatch, since the loop indexes expected up to COUNT.
  ASSERT_EQ(26, CommandList::COUNT);
  for (int i = 0; i < CommandList::COUNT; ++i) {
    EXPECT_EQ(Code(expected[i]), CommandList::At(i)) << i;
    EXPECT_EQ(i, CommandList::IndexOf(Code(expected[i])));
  }
  // One past the end yields the empty command.
  EXPECT_EQ(CMD_NONE, CommandList::At(26));
  // Zero is not the packed form of "----", so it is not found.
  EXPECT_EQ(-1, CommandList::IndexOf(0));
}

}  // namespace
