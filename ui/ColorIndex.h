#pragma once

// The colour slots a view draws with. The window reads the configurable
// ones once when it is built; a cell stores its slot in the low seven bits
// of its attribute byte.
enum ColorIndex : int {
  CI_BACKGROUND = 0,  // "BACKGROUND": the screen behind the text
  CI_NORMAL = 1,      // "FOREGROUND": ordinary text
  CI_HILITE1 = 2,     // "HICOLOR1": map letters, channel strip, headings
  CI_HILITE2 = 3,     // "HICOLOR2": focused field, current view, current channel
  CI_RESERVED = 4,    // not configurable
  CI_CURSOR = 5,      // "CURSORCOLOR": play-position markers
  CI_COUNT = 6
};
