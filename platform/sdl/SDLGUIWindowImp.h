#pragma once

#include "platform/I_GUIWindowImp.h"

#include <SDL/SDL.h>

// The one window on an SDL video surface. The logical 320x240 screen is
// scaled by an integer multiplier (SCREENMULT) into the window, unless the
// window draws straight into an unscaled screen (directScreen, always so on
// the framebuffer driver), which skips surface locking and the bookkeeping
// of changed rectangles.
//
// When the video mode cannot be set, every drawing call does nothing and
// IsOpen reports false; the caller decides to end the program.
//
// Threads: drawing on the main thread only; Invalidate and PushEvent post
// SDL events and may come from any thread.
class SDLGUIWindowImp : public I_GUIWindowImp {
public:
  static constexpr int MAX_DIRTY_RECTS = 250;
  // The largest multiplier whose window SDL's 16-bit rectangles can hold.
  static constexpr int MAX_MULTIPLIER = 32767 / LOGICAL_SCREEN_WIDTH;

  explicit SDLGUIWindowImp(const WindowCreateParams &params);
  ~SDLGUIWindowImp() override;

  void Clear(const RGBColor &color, bool overlay = false) override;
  void SetColor(const RGBColor &color) override;
  void ClearRect(const CellRect &rect) override;
  void DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool overlay = false) override;
  void DrawChar(char c, const CellPoint &position, const TextStyle &style) override;
  CellRect GetRect() override;
  void Invalidate() override;
  void Lock() override;
  void Unlock() override;
  void Flush() override;
  void PushEvent(WindowEvent *event) override;
  // Fills the logical rectangle with the drawing colour.
  virtual void DrawRect(const CellRect &rect);

  bool IsOpen() const { return screen_ != nullptr; }
  SDL_Surface *GetSurface() const { return screen_; }
  int GetMultiplier() const { return mult_; }
  // The SDL window in real pixels.
  CellRect GetWindowRect() const { return windowRect_; }
  int GetDirtyCount() const { return dirtyCount_; }
  bool IsDirectScreen() const { return directScreen_; }

protected:
  // Shows the given part of the surface on the display.
  virtual void UpdateDisplay(SDL_Rect *rects, int count);

private:
  SDLGUIWindowImp(const SDLGUIWindowImp &) = delete;
  SDLGUIWindowImp &operator=(const SDLGUIWindowImp &) = delete;

  bool SetVideoMode(bool fullScreen);
  void PrepareFontCache();
  void ReleaseFontCache();
  // Adds the real-pixel rectangle, clipped to the window, unless drawing is
  // direct or the list is full.
  void AddDirtyRect(int x, int y, int width, int height);
  // One glyph at real pixel (x, y), already known to fit the window.
  void PaintGlyph(unsigned code, int x, int y, const TextStyle &style);
  void FillBlock(SDL_Surface *surface, int x, int y, int size, Uint32 pixel);
  SDL_Rect Scaled(const CellRect &rect) const;
  bool FitsWindow(int x, int y) const;

  SDL_Surface *screen_;
  CellRect windowRect_;
  Uint32 foreground_;
  Uint32 background_;
  Uint32 cacheForeground_;
  int bitsPerPixel_;
  bool cacheFonts_;
  bool directScreen_;
  bool scaledWindow_;
  SDL_Rect dirtyRects_[MAX_DIRTY_RECTS];
  int dirtyCount_;
  int offsetX_;
  int offsetY_;
  int mult_;
};
