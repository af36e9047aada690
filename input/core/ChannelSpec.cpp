/*
 * Parses channel numbers digit by digit, accepting no sign or space.
 */
#include "input/core/ChannelSpec.h"

bool ChannelSpec::ReadIndex(const char *text, size_t length, int max, int *value) {
  if (!text || length == 0) return false;
  long long n = 0;
  for (size_t i = 0; i < length; i++) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Checking after each digit keeps n at or below max * 10 + 9, which long long holds.
    if (n > max) return false;
  }
  *value = static_cast<int>(n);
  return true;
}

bool ChannelSpec::ReadDigit(char c, int max, int *value) {
  if (c < '0' || c > '9' || c - '0' > max) return false;
  *value = c - '0';
  return true;
}
