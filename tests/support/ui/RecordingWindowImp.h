#pragma once

#include "platform/I_GUIWindowImp.h"

#include <atomic>
#include <string>
#include <vector>

// A window implementation that draws nothing: it keeps what it was asked to
// draw as a 40 x 30 screen of cells and counts the calls, so that the
// application window can be tested without SDL.
//
// Invalidate and PushEvent may come from any thread (they only count);
// everything else from the thread that flushes.
class RecordingWindowImp : public I_GUIWindowImp {
public:
  struct Cell {
    char c;
    RGBColor color;  // the colour set when the character was drawn
    bool invert;
  };

  // The rectangle GetRect reports: 320 x 240 unless told otherwise (a
  // narrower one makes the views use a small screen).
  explicit RecordingWindowImp(const CellRect &rect = CellRect(0, 0, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT));
  ~RecordingWindowImp() override;

  void Clear(const RGBColor &color, bool overlay = false) override;
  void SetColor(const RGBColor &color) override;
  void ClearRect(const CellRect &rect) override;
  void DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool overlay = false) override;
  void DrawChar(char c, const CellPoint &position, const TextStyle &style) override;
  CellRect GetRect() override { return rect_; }
  void Invalidate() override { invalidates++; }
  void Lock() override { locks++; }
  void Unlock() override { unlocks++; }
  void Flush() override { flushes++; }
  void PushEvent(WindowEvent *event) override;

  // The screen as drawn: cells at pixel (8x, 8y).
  const Cell &At(int x, int y) const;
  // One screen row as text, 40 characters.
  std::string Row(int y) const;

  // Forgets the counters and the colour history (not the screen).
  void ResetCounts();

  int drawChars = 0;                // DrawChar calls
  int clears = 0;                   // Clear calls
  RGBColor clearColor;              // colour of the last Clear
  std::vector<RGBColor> setColors;  // every SetColor, in order
  std::atomic<int> invalidates{0};
  std::atomic<int> locks{0};
  std::atomic<int> unlocks{0};
  std::atomic<int> flushes{0};
  std::atomic<int> pushedEvents{0};

private:
  CellRect rect_;
  RGBColor color_;
  Cell screen_[SCREEN_CELLS];
};
