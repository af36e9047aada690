/*
 * Turns a text picture of the glyphs into the font's pixel image while the program is being
 * compiled. ReadPicture checks the text as it goes and records the line of the first fault, and a
 * static_assert then stops the build, so Data and Pixel can read a finished constant without any
 * set-up call.
 */
#include "platform/Font.h"

namespace {

constexpr char FONT_PICTURE[] =
#include "platform/FontPicture.inc"
    ;

struct FontImage {
  uint8_t pixels[Font::DATA_SIZE];
  // 0 when the picture was read whole, else the picture line at fault.
  int faultLine;
};

// Reads the picture into the image. Every code 0-127 must appear exactly
// once, with eight rows of eight pixels.
constexpr FontImage ReadPicture(const char *text) {
  FontImage image{};
  bool seen[Font::GLYPH_COUNT] = {};
  int count = 0;
  int line = 1;
  int pos = 0;
  while (text[pos] != '\0') {
    if (text[pos] == '\n') {
      pos++;
      line++;
      continue;
    }
    const char keyword[] = "glyph ";
    for (int i = 0; keyword[i] != '\0'; i++) {
      if (text[pos + i] != keyword[i]) {
        image.faultLine = line;
        return image;
      }
    }
    pos += 6;
    int code = 0;
    int digits = 0;
    // Four digits at most, so code cannot exceed 9999 and overflow.
    while (text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
      code = code * 10 + (text[pos] - '0');
      pos++;
      digits++;
    }
    if (digits == 0 || code >= Font::GLYPH_COUNT || seen[code]) {
      image.faultLine = line;
      return image;
    }
    seen[code] = true;
    count++;
    while (text[pos] != '\0' && text[pos] != '\n') pos++;
    for (int y = 0; y < Font::GLYPH_SIZE; y++) {
      // Each pass starts on the newline that ends the header or the previous row.
      if (text[pos] != '\n') {
        image.faultLine = line;
        return image;
      }
      pos++;
      line++;
      for (int x = 0; x < Font::GLYPH_SIZE; x++) {
        char c = text[pos + x];
        // A row that is too short meets its newline or the terminator here, which stops the loop
        // before it reads past the text.
        if (c != '#' && c != '.') {
          image.faultLine = line;
          return image;
        }
        // Pixel (3, 2) of glyph 65 lands at 2 * 1024 + 65 * 8 + 3 = 2571.
        image.pixels[y * Font::IMAGE_WIDTH + code * Font::GLYPH_SIZE + x] = c == '#' ? Font::INK : Font::PAPER;
      }
      pos += Font::GLYPH_SIZE;
    }
    if (text[pos] != '\n') {
      image.faultLine = line;
      return image;
    }
  }
  // Duplicates and codes above 127 were refused earlier, so a count of 128 proves that no glyph is
  // missing.
  if (count != Font::GLYPH_COUNT) image.faultLine = line;
  return image;
}

constexpr FontImage FONT = ReadPicture(FONT_PICTURE);
static_assert(FONT.faultLine == 0, "the font picture has a malformed or missing glyph");

}  // namespace

const uint8_t *Font::Data() { return FONT.pixels; }

uint8_t Font::Pixel(int code, int x, int y) {
  if (code < 0 || code >= GLYPH_COUNT || x < 0 || x >= GLYPH_SIZE || y < 0 || y >= GLYPH_SIZE) return PAPER;
  return FONT.pixels[y * IMAGE_WIDTH + code * GLYPH_SIZE + x];
}
