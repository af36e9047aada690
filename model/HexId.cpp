/*
 * Converts the save file's two-digit ids to numbers and back; with limit 144, "8F" gives 8 * 16 +
 * 15 = 143 and is accepted.
 */
#include "model/HexId.h"

#include <cstdio>

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return static_cast<unsigned char>(c) - 55;
}

}  // namespace

bool ParseHexId(const char *text, int limit, int *index) {
  if (!text || !text[0] || !text[1]) return false;
  const int value = DigitValue(text[0]) * 16 + DigitValue(text[1]);
  // Characters with codes below 55 can make the sum negative; on failure *index stays untouched.
  if (value < 0 || value >= limit) return false;
  *index = value;
  return true;
}

void FormatHexId(int value, char text[3]) { snprintf(text, 3, "%02X", value & 0xFF); }
