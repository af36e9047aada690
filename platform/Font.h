#pragma once

#include <cstdint>

// The built-in 8x8 font: 128 glyphs, one byte per pixel (0 ink, 1 paper),
// laid out as one image 1024 pixels wide and 8 high, so that row r of glyph
// c is the 8 bytes at r * 1024 + c * 8, leftmost pixel first.
class Font {
public:
  static constexpr int GLYPH_COUNT = 128;
  static constexpr int GLYPH_SIZE = 8;
  static constexpr int IMAGE_WIDTH = GLYPH_COUNT * GLYPH_SIZE;
  static constexpr int DATA_SIZE = IMAGE_WIDTH * GLYPH_SIZE;  // 8192
  static constexpr uint8_t INK = 0;
  static constexpr uint8_t PAPER = 1;

  // The DATA_SIZE bytes of the image.
  static const uint8_t *Data();
  // The byte of pixel (x, y) of glyph `code`; paper outside the font.
  static uint8_t Pixel(int code, int x, int y);
};
