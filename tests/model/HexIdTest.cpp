/*
 * Checks that two-character IDs are turned into indexes below a given limit, and that indexes are
 * written back as two upper-case digits.
 */
#include "model/HexId.h"

#include <gtest/gtest.h>

TEST(HexIdTest, IdsFromAFileStayInsideTheirArray) {
  struct Case {
    const char *text;
    int limit;
    bool ok;
    int index;
  };
  const Case cases[] = {
      {"00", 144, true, 0},  {"7F", 144, true, 127}, {"8F", 144, true, 143}, {"90", 144, false, 0},
      {"80", 128, false, 0}, {"7f", 144, false, 0},  {"5", 144, false, 0},   {"", 144, false, 0},
      {" 1", 144, false, 0}, {"0G", 144, true, 16},  // 'G' reads as 71 - 55 = 16
      {"05x", 144, true, 5},
  };
  for (const Case &c : cases) {
    int index = -1;
    EXPECT_EQ(c.ok, ParseHexId(c.text, c.limit, &index)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.index, index) << c.text;
    }
  }
  int index = -1;
  EXPECT_FALSE(ParseHexId(nullptr, 144, &index));
  // A refused text leaves the caller's index as it was.
  EXPECT_EQ(-1, index);

  // Two digits and the terminating zero fill these three bytes.
  char text[3];
  FormatHexId(0x8F, text);
  EXPECT_STREQ("8F", text);
  FormatHexId(5, text);
  EXPECT_STREQ("05", text);
}
