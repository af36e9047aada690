#pragma once

#include <cstdint>

// The drawing vocabulary shared by the application window, the views and
// the platform's window implementation. Views work in character cells; the
// window implementation works in logical pixels of the 320x240 screen.

static const int SCREEN_COLUMNS = 40;
static const int SCREEN_ROWS = 30;
static const int SCREEN_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;
static const int CELL_PIXELS = 8;
static const int LOGICAL_SCREEN_WIDTH = SCREEN_COLUMNS * CELL_PIXELS;  // 320
static const int LOGICAL_SCREEN_HEIGHT = SCREEN_ROWS * CELL_PIXELS;    // 240

// Each component 0-255.
struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  RGBColor() : red(0), green(0), blue(0) {}
  RGBColor(uint16_t r, uint16_t g, uint16_t b) : red(r), green(g), blue(b) {}
  bool operator==(const RGBColor &o) const { return red == o.red && green == o.green && blue == o.blue; }
  bool operator!=(const RGBColor &o) const { return !(*this == o); }
};

struct CellPoint {
  int32_t x;
  int32_t y;
  CellPoint() : x(0), y(0) {}
  CellPoint(int32_t px, int32_t py) : x(px), y(py) {}
};

// Right and bottom are exclusive.
struct CellRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  CellRect() : left(0), top(0), right(0), bottom(0) {}
  CellRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct TextStyle {
  bool invert;  // foreground and background exchanged
  TextStyle() : invert(false) {}
  explicit TextStyle(bool inverted) : invert(inverted) {}
};

// The button indices of the application; a button event's value is the bit
// number, the window keeps the mask of the buttons held.
enum ApplicationButton {
  BUTTON_LEFT = 0,
  BUTTON_DOWN = 1,
  BUTTON_RIGHT = 2,
  BUTTON_UP = 3,
  BUTTON_L = 4,
  BUTTON_B = 5,
  BUTTON_A = 6,
  BUTTON_R = 7,
  BUTTON_START = 8
};

static const uint16_t EPBM_LEFT = 0x001;
static const uint16_t EPBM_DOWN = 0x002;
static const uint16_t EPBM_RIGHT = 0x004;
static const uint16_t EPBM_UP = 0x008;
static const uint16_t EPBM_L = 0x010;
static const uint16_t EPBM_B = 0x020;
static const uint16_t EPBM_A = 0x040;
static const uint16_t EPBM_R = 0x080;
static const uint16_t EPBM_START = 0x100;

// A typed key is offered to the current screen before it reaches the
// key's mapping (GUIWindow::ProcessKey); a played note carries the MIDI
// note number as its value. WINDOW_EVENT_BACKGROUND: work running beside
// the main loop (a render) has news, posted from that work's own thread.
// WINDOW_EVENT_KEY_PAGE: the key page of the screen opens (or closes).
enum WindowEventType {
  WINDOW_EVENT_BUTTON_RELEASED = 8,
  WINDOW_EVENT_BUTTON_PRESSED = 9,
  WINDOW_EVENT_QUIT = 11,
  WINDOW_EVENT_KEY_TYPED = 12,
  WINDOW_EVENT_NOTE_PLAYED = 13,
  WINDOW_EVENT_BACKGROUND = 14,
  WINDOW_EVENT_UNDO = 15,
  WINDOW_EVENT_REDO = 16,
  WINDOW_EVENT_TERMINATE = 17,  // a quit signal: leave at once (value: the signal)
  WINDOW_EVENT_TICK = 18,       // the window's own clock, a few times a second
  WINDOW_EVENT_KEY_PAGE = 19
};

// Delivered to GUIWindow::DispatchEvent. Only type, value and time are read
// by the application window.
struct WindowEvent {
  CellPoint position;
  uint32_t type;
  uint32_t value;  // the button index for button events
  uint32_t time;   // milliseconds of System::GetClock
  uint8_t modifier1;
  uint8_t modifier2;
  uint16_t extra;
  WindowEvent() : type(0), value(0), time(0), modifier1(0), modifier2(0), extra(0) {}
  WindowEvent(uint32_t t, uint32_t v, uint32_t ms = 0)
      : type(t), value(v), time(ms), modifier1(0), modifier2(0), extra(0) {}
};

// The start-up record the entry hands, unchanged, to the window factory.
struct WindowCreateParams {
  const char *title;
  bool cacheFonts;    // prepare the glyph cache at creation
  bool directScreen;  // draw straight into an unscaled screen surface
  WindowCreateParams() : title("zintor"), cacheFonts(true), directScreen(true) {}
};
