/*
 * Turns a configuration value of six hex digits, in either case, into a color.
 */
#include "platform/ConfigColor.h"

#include "foundation/Config.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ConfigColor::Parse(const char *text, RGBColor &color) {
  if (!text) return false;
  int digits[6];
  for (int i = 0; i < 6; i++) {
    // A terminator stops the scan before anything past it is read.
    digits[i] = HexDigit(text[i]);
    // The color is written only after all six digits pass, so a failed parse leaves the caller's
    // value as it was.
    if (digits[i] < 0) return false;
  }
  // "FF8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0; characters after the sixth are
  // ignored.
  color = RGBColor(static_cast<uint16_t>(digits[0] * 16 + digits[1]), static_cast<uint16_t>(digits[2] * 16 + digits[3]),
                   static_cast<uint16_t>(digits[4] * 16 + digits[5]));
  return true;
}

bool ConfigColor::Read(const char *key, RGBColor &color) { return Parse(Config::GetInstance()->GetValue(key), color); }
