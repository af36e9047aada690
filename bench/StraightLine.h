#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// The least-squares line through the points (i, times[i]) for i from
// `first` on, and the largest distance of a point from it: how far a
// stream of events that should come at a steady rate strays from one. For
// the timing tools that print it.
struct StraightLine {
  double offset;
  double slope;
  double maxDistance;

  static StraightLine Fit(const std::vector<double> &times, size_t first) {
    StraightLine line = {0, 0, 0};
    const double n = static_cast<double>(times.size() - first);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = first; i < times.size(); ++i) {
      const double x = static_cast<double>(i), y = times[i];
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    line.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    line.offset = (sy - line.slope * sx) / n;
    for (size_t i = first; i < times.size(); ++i)
      line.maxDistance =
          std::fmax(line.maxDistance, std::fabs(times[i] - (line.offset + line.slope * static_cast<double>(i))));
    return line;
  }
};
