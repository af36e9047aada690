#pragma once

#include <cstddef>

// Reading the numbers in channel names. Specs come from the mapping file
// and the configuration, so every read checks its digits and its range
// before a source uses the number as an index.
class ChannelSpec {
public:
  // The `length` characters at `text` as a decimal number no larger than
  // `max`. False (and `*value` untouched) for an empty text, a character
  // other than a digit or a number above `max`.
  static bool ReadIndex(const char *text, size_t length, int max, int *value);
  // One decimal digit.
  static bool ReadDigit(char c, int max, int *value);
};
