#pragma once

#include "platform/GUITypes.h"

// A colour from the configuration: the value's first six characters as
// RRGGBB hexadecimal digits, upper or lower case.
class ConfigColor {
public:
  // True and `color` set when the key holds a colour; false, `color`
  // untouched, when the key is missing or the text is not one.
  static bool Read(const char *key, RGBColor &color);
  static bool Parse(const char *text, RGBColor &color);
};
