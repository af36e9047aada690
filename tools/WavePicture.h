#pragma once

#include "tools/WaveOverview.h"

#include <string>
#include <vector>

// Draws overviews as a PNG picture, one row per overview from the top:
// each column the range of the values it covers around a centre line,
// drawn red where the render saturated.
class WavePicture {
public:
  static const int WIDTH = 1024;
  static const int ROW_HEIGHT = 128;

  // False with the system's reason in `error` when the file cannot be
  // written.
  static bool Write(const std::string &path, const std::vector<const WaveOverview *> &rows, std::string &error);
};
