#include "platform/Font.h"

#include <gtest/gtest.h>

#include <string>

TEST(FontTest, TheImageHasTheFixedLayout) {
  const uint8_t *data = Font::Data();
  int ink[128] = {};
  for (int i = 0; i < Font::DATA_SIZE; i++) {
    ASSERT_LE(data[i], 1) << i;
    if (data[i] == Font::INK) ink[(i % 1024) / 8]++;
  }
  // Blank: 0, 26-31 and the space; everything else has ink.
  for (int c = 0; c < 128; c++) {
    bool blank = c == 0 || (c >= 26 && c <= 31) || c == ' ';
    EXPECT_EQ(ink[c] == 0, blank) << c;
  }
  // Row r of glyph c is at r * 1024 + c * 8: the bar of 'T' fills its top row
  // from column 1 to 5, the stem comes down column 3.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(data + 'T' * 8), 8), std::string("\1\0\0\0\0\0\1\1", 8));
  EXPECT_EQ(Font::Pixel('T', 3, 6), Font::INK);
  EXPECT_EQ(Font::Pixel('T', 2, 6), Font::PAPER);
  // Outside the font: paper.
  EXPECT_EQ(Font::Pixel(128, 0, 0), Font::PAPER);
  EXPECT_EQ(Font::Pixel('T', 8, 0), Font::PAPER);
}
