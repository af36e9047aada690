#pragma once

#include "platform/GUITypes.h"

// What can be drawn: characters and filled rectangles in one colour at a
// time. The application window implements it over a text buffer; the
// platform's window implementation over a real screen surface.
class I_GUIGraphics {
public:
  virtual ~I_GUIGraphics() {}
  virtual void Clear(const RGBColor &color, bool overlay = false) = 0;
  virtual void SetColor(const RGBColor &color) = 0;
  virtual void ClearRect(const CellRect &rect) = 0;
  virtual void DrawString(const char *text, const CellPoint &position, const TextStyle &style,
                          bool overlay = false) = 0;
  virtual void DrawChar(char c, const CellPoint &position, const TextStyle &style) = 0;
  virtual CellRect GetRect() = 0;
  virtual void Invalidate() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void Flush() = 0;
};
