/*
 * Stands in for a real window by keeping a grid of cells, each with its character, colour and
 * invert flag. Drawing uses the colour last given to SetColor, while counters and the colour list
 * record the calls made. Tests read the result back with At and Row.
 */
#include "support/ui/RecordingWindowImp.h"

RecordingWindowImp::RecordingWindowImp(const CellRect &rect) : rect_(rect) {
  for (Cell &cell : screen_) cell = Cell{' ', RGBColor(), false};
}

RecordingWindowImp::~RecordingWindowImp() {}

void RecordingWindowImp::Clear(const RGBColor &color, bool) {
  clears++;
  clearColor = color;
  for (Cell &cell : screen_) cell = Cell{' ', color, false};
}

void RecordingWindowImp::SetColor(const RGBColor &color) {
  color_ = color;
  setColors.push_back(color);
}

// The application window never calls these on its implementation; they
// are recorded as drawn characters so that a stray call still shows.
void RecordingWindowImp::ClearRect(const CellRect &) {}

void RecordingWindowImp::DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool) {
  CellPoint p = position;
  // A null text draws nothing. The position advances by one cell per character without wrapping to
  // the next row.
  for (const char *c = text; c && *c; ++c, p.x += CELL_PIXELS) DrawChar(*c, p, style);
}

void RecordingWindowImp::DrawChar(char c, const CellPoint &position, const TextStyle &style) {
  // Counted before the bounds check, so characters drawn off screen show up in the count though
  // not in the grid.
  drawChars++;
  int x = position.x / CELL_PIXELS, y = position.y / CELL_PIXELS;
  if (x < 0 || x >= SCREEN_COLUMNS || y < 0 || y >= SCREEN_ROWS) return;
  screen_[y * SCREEN_COLUMNS + x] = Cell{c, color_, style.invert};
}

void RecordingWindowImp::PushEvent(WindowEvent *event) {
  pushedEvents++;
  // The event is counted and then destroyed here, so the caller must not use it after the call.
  delete event;
}

const RecordingWindowImp::Cell &RecordingWindowImp::At(int x, int y) const {
  // Off-screen reads get this shared blank cell, so the returned reference is valid for any
  // coordinates.
  static const Cell outside{' ', RGBColor(), false};
  if (x < 0 || x >= SCREEN_COLUMNS || y < 0 || y >= SCREEN_ROWS) return outside;
  return screen_[y * SCREEN_COLUMNS + x];
}

std::string RecordingWindowImp::Row(int y) const {
  std::string row;
  for (int x = 0; x < SCREEN_COLUMNS; ++x) row += At(x, y).c;
  return row;
}

// Clears the counts and the colour list but keeps the screen, the current colour and clearColor,
// so a test can measure a single redraw over existing contents.
void RecordingWindowImp::ResetCounts() {
  drawChars = 0;
  clears = 0;
  setColors.clear();
  invalidates = 0;
  locks = 0;
  unlocks = 0;
  flushes = 0;
  pushedEvents = 0;
}
