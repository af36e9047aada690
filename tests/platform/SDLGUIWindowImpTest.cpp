#include "foundation/Config.h"
#include "platform/Font.h"
#include "platform/HeadlessPlatform.h"
#include "platform/sdl/SDLGUIWindowImp.h"
#include "support/SDLThreadSanitizer.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const RGBColor PAPER(241, 241, 150);  // the configured colours' defaults
const RGBColor INK(119, 107, 86);
const RGBColor BLACK(0, 0, 0);

void SetConfig(const std::string &key, const std::string &value) {
  std::string argument = key + "=" + value;
  char program[] = "test";
  char *argv[] = {program, &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

// Keeps what the window asks SDL to show.
class RecordingImp : public SDLGUIWindowImp {
public:
  explicit RecordingImp(const WindowCreateParams &params) : SDLGUIWindowImp(params) {}
  std::vector<std::vector<SDL_Rect>> updates;

protected:
  void UpdateDisplay(SDL_Rect *rects, int count) override {
    updates.emplace_back(rects, rects + count);
    SDLGUIWindowImp::UpdateDisplay(rects, count);
  }
};

WindowCreateParams Desktop() {
  WindowCreateParams params;
  params.directScreen = false;
  return params;
}

RGBColor ColorAt(SDL_Surface *surface, int x, int y) {
  const int bytes = surface->format->BytesPerPixel;
  const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch + x * bytes;
  Uint32 pixel = 0;
  memcpy(&pixel, p, bytes);  // little-endian machine
  Uint8 r, g, b;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return RGBColor(r, g, b);
}

std::string Describe(const RGBColor &c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Every font pixel of `code` as a mult x mult block at real pixel (x, y):
// ink in `ink`, paper in `paper`. Returns the first mismatch, or "".
std::string CheckGlyph(SDL_Surface *s, int code, int x, int y, int mult, const RGBColor &ink, const RGBColor &paper) {
  for (int row = 0; row < 8 * mult; row++) {
    for (int column = 0; column < 8 * mult; column++) {
      const RGBColor &want = Font::Pixel(code, column / mult, row / mult) == Font::INK ? ink : paper;
      RGBColor got = ColorAt(s, x + column, y + row);
      if (got != want) {
        return "glyph " + std::to_string(code) + " pixel (" + std::to_string(column) + "," + std::to_string(row) +
               ") is " + Describe(got) + ", wanted " + Describe(want);
      }
    }
  }
  return "";
}

bool AllOf(SDL_Surface *s, int x, int y, int w, int h, const RGBColor &color) {
  for (int row = y; row < y + h; row++)
    for (int column = x; column < x + w; column++)
      if (ColorAt(s, column, row) != color) return false;
  return true;
}

class SDLGUIWindowImpTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    InstallHeadlessPlatform();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SetConfig("SCREENMULT", "2");
  }
  void TearDown() override { SDL_Quit(); }
};

}  // namespace

TEST_F(SDLGUIWindowImpTest, OpensAScaledWindowInTrueColour) {
  TraceCapture log;
  RecordingImp imp(Desktop());
  ASSERT_TRUE(imp.IsOpen());
  SDL_Surface *s = imp.GetSurface();
  EXPECT_EQ(s->w, 640);
  EXPECT_EQ(s->h, 480);
  // The dummy display reports a palette of 8 bits: the window asks for 32.
  EXPECT_EQ(s->format->BitsPerPixel, 32);
  EXPECT_TRUE(log.Saw("[DISPLAY] Using driver dummy. Screen (320,240) Bpp:8"));
  EXPECT_TRUE(log.Saw("[DISPLAY] Creating SDL Window (640,480)"));
  EXPECT_TRUE(log.Saw("[DISPLAY] Preparing font cache"));
  EXPECT_EQ(imp.GetRect().Width(), 320);
  char *title = nullptr;
  char *icon = nullptr;
  SDL_WM_GetCaption(&title, &icon);
  EXPECT_STREQ(title, "Zintor");
  EXPECT_STREQ(icon, "zntr");
}

TEST_F(SDLGUIWindowImpTest, MultiplierBelowOneCountsAsOne) {
  const struct {
    const char *value;
    int width;
  } cases[] = {{"0", 320}, {"-3", 320}, {"x", 320}, {"1", 320}, {"3", 960}, {"1000", 320}, {"99999999999", 320}};
  for (const auto &c : cases) {
    SetConfig("SCREENMULT", c.value);
    SDLGUIWindowImp imp(Desktop());
    ASSERT_TRUE(imp.IsOpen()) << c.value;
    EXPECT_EQ(imp.GetSurface()->w, c.width) << c.value;
    EXPECT_EQ(imp.GetWindowRect().Width(), c.width) << c.value;
  }
}

TEST_F(SDLGUIWindowImpTest, CharactersAreSixteenPixelsInTheirColours) {
  SDLGUIWindowImp imp(Desktop());
  SDL_Surface *s = imp.GetSurface();
  imp.Clear(PAPER);
  imp.SetColor(INK);

  // Cached, in the configured colours.
  imp.DrawChar('A', CellPoint(8, 8), TextStyle());
  EXPECT_EQ(CheckGlyph(s, 'A', 16, 16, 2, INK, PAPER), "");
  EXPECT_TRUE(AllOf(s, 32, 16, 2, 16, PAPER));  // nothing past the 16x16 cell

  // Inverted: the same glyph with ink and paper swapped.
  imp.DrawChar('A', CellPoint(16, 8), TextStyle(true));
  EXPECT_EQ(CheckGlyph(s, 'A', 32, 16, 2, PAPER, INK), "");

  // Another colour is painted pixel by pixel.
  const RGBColor red(255, 0, 0);
  imp.SetColor(red);
  imp.DrawChar('g', CellPoint(24, 8), TextStyle());
  EXPECT_EQ(CheckGlyph(s, 'g', 48, 16, 2, red, PAPER), "");
  imp.DrawRect(CellRect(0, 200, 8, 208));
  EXPECT_TRUE(AllOf(s, 0, 400, 16, 16, red));
  imp.ClearRect(CellRect(0, 200, 4, 208));
  EXPECT_TRUE(AllOf(s, 0, 400, 8, 16, PAPER));
  EXPECT_TRUE(AllOf(s, 8, 400, 8, 16, red));

  // Code 127 is not in the cache and is still drawn.
  imp.SetColor(INK);
  imp.DrawChar(static_cast<char>(127), CellPoint(32, 8), TextStyle());
  EXPECT_EQ(CheckGlyph(s, 127, 64, 16, 2, INK, PAPER), "");
  // Codes above 127 have no glyph.
  imp.DrawChar(static_cast<char>(200), CellPoint(40, 8), TextStyle());
  EXPECT_TRUE(AllOf(s, 80, 16, 16, 16, PAPER));

  // A string: one character after the other.
  imp.DrawString("Hi", CellPoint(0, 16), TextStyle());
  EXPECT_EQ(CheckGlyph(s, 'H', 0, 32, 2, INK, PAPER), "");
  EXPECT_EQ(CheckGlyph(s, 'i', 16, 32, 2, INK, PAPER), "");
}

TEST_F(SDLGUIWindowImpTest, PixelsAtEveryTrueColourDepth) {
  // The window keeps the depth the display reports from 16 bits up; the
  // display reports the depth of the mode set last.
  for (int depth : {16, 24, 32}) {
    ASSERT_NE(SDL_SetVideoMode(320, 240, depth, SDL_SWSURFACE), nullptr) << SDL_GetError();
    SDLGUIWindowImp imp(Desktop());
    SDL_Surface *s = imp.GetSurface();
    ASSERT_EQ(s->format->BitsPerPixel, depth);
    // What the surface can hold of each colour.
    auto held = [s](const RGBColor &c) {
      Uint8 r, g, b;
      SDL_GetRGB(
          SDL_MapRGB(s->format, static_cast<Uint8>(c.red), static_cast<Uint8>(c.green), static_cast<Uint8>(c.blue)),
          s->format, &r, &g, &b);
      return RGBColor(r, g, b);
    };
    const RGBColor blue(10, 20, 250);
    imp.Clear(PAPER);
    imp.SetColor(INK);
    imp.DrawChar('Q', CellPoint(0, 0), TextStyle());      // cached
    imp.DrawChar('Q', CellPoint(8, 0), TextStyle(true));  // painted
    imp.SetColor(blue);
    imp.DrawChar('Q', CellPoint(16, 0), TextStyle());
    EXPECT_EQ(CheckGlyph(s, 'Q', 0, 0, 2, held(INK), held(PAPER)), "") << depth;
    EXPECT_EQ(CheckGlyph(s, 'Q', 16, 0, 2, held(PAPER), held(INK)), "") << depth;
    EXPECT_EQ(CheckGlyph(s, 'Q', 32, 0, 2, held(blue), held(PAPER)), "") << depth;
    EXPECT_TRUE(AllOf(s, 48, 0, 16, 16, held(PAPER))) << depth;
  }
}

TEST_F(SDLGUIWindowImpTest, ACharacterPartlyOutsideTheWindowIsNotDrawn) {
  SDLGUIWindowImp imp(Desktop());
  SDL_Surface *s = imp.GetSurface();
  imp.Clear(PAPER);
  imp.SetColor(INK);
  imp.DrawChar('#', CellPoint(313, 0), TextStyle());  // one pixel beyond the right edge
  imp.DrawChar('#', CellPoint(0, 233), TextStyle());  // one below the bottom
  EXPECT_TRUE(AllOf(s, 0, 0, 640, 480, PAPER));
  imp.DrawChar('#', CellPoint(312, 232), TextStyle());
  EXPECT_EQ(CheckGlyph(s, '#', 624, 464, 2, INK, PAPER), "");
  // A string running off the edge draws the characters that fit.
  imp.DrawString("##", CellPoint(304, 0), TextStyle());
  EXPECT_EQ(CheckGlyph(s, '#', 608, 0, 2, INK, PAPER), "");
  imp.DrawString("##", CellPoint(-4, 16), TextStyle());
  EXPECT_TRUE(AllOf(s, 0, 32, 8, 16, PAPER));
  EXPECT_EQ(CheckGlyph(s, '#', 8, 32, 2, INK, PAPER), "");
}

TEST_F(SDLGUIWindowImpTest, DirtyRectanglesUpToTwoHundredAndFifty) {
  struct Case {
    int characters;
    int rects;  // in the one update
  };
  // A full list (the 251st character adds nothing) shows the whole window.
  const Case cases[] = {{1, 1}, {249, 249}, {250, 1}, {251, 1}, {400, 1}};
  for (const Case &c : cases) {
    RecordingImp imp(Desktop());
    imp.Flush();
    EXPECT_TRUE(imp.updates.empty()) << "nothing drawn, nothing shown";
    for (int i = 0; i < c.characters; i++) imp.DrawChar('x', CellPoint((i % 40) * 8, (i / 40) * 8), TextStyle());
    EXPECT_EQ(imp.GetDirtyCount(), c.characters < 250 ? c.characters : 250);
    imp.Flush();
    ASSERT_EQ(imp.updates.size(), 1u) << c.characters;
    ASSERT_EQ(static_cast<int>(imp.updates[0].size()), c.rects) << c.characters;
    const SDL_Rect &first = imp.updates[0][0];
    if (c.characters >= 250) {
      EXPECT_EQ(first.x, 0);
      EXPECT_EQ(first.y, 0);
      EXPECT_EQ(first.w, 640);
      EXPECT_EQ(first.h, 480);
    } else {
      EXPECT_EQ(first.w, 16);
      EXPECT_EQ(first.h, 16);
    }
    EXPECT_EQ(imp.GetDirtyCount(), 0);
  }
}

TEST_F(SDLGUIWindowImpTest, UpdatesStayInsideTheWindow) {
  RecordingImp imp(Desktop());
  imp.DrawString("0123456789", CellPoint(300, 232), TextStyle());
  imp.DrawString("ab", CellPoint(-8, 0), TextStyle());
  imp.DrawString("off", CellPoint(400, 0), TextStyle());  // wholly outside: nothing to update
  imp.Flush();
  ASSERT_EQ(imp.updates.size(), 1u);
  ASSERT_EQ(imp.updates[0].size(), 2u);
  const SDL_Rect &tail = imp.updates[0][0];
  EXPECT_EQ(tail.x, 600);
  EXPECT_EQ(tail.y, 464);
  EXPECT_EQ(tail.w, 40);
  EXPECT_EQ(tail.h, 16);
  const SDL_Rect &head = imp.updates[0][1];
  EXPECT_EQ(head.x, 0);
  EXPECT_EQ(head.w, 16);

  imp.Clear(BLACK);  // the whole window, alone
  imp.Flush();
  ASSERT_EQ(imp.updates.size(), 2u);
  ASSERT_EQ(imp.updates[1].size(), 1u);
  EXPECT_EQ(imp.updates[1][0].w, 640);
  EXPECT_EQ(imp.updates[1][0].h, 480);
}

TEST_F(SDLGUIWindowImpTest, DirectScreenIsUnscaledAndKeepsNoRectangles) {
  WindowCreateParams params;  // the handheld's: direct drawing
  RecordingImp imp(params);
  ASSERT_TRUE(imp.IsOpen());
  EXPECT_TRUE(imp.IsDirectScreen());
  EXPECT_EQ(imp.GetSurface()->w, 320);
  // SCREENMULT 2 on a 320x240 screen centres a 640x480 picture: its
  // top-left quarter is off the screen.
  imp.Clear(PAPER);
  imp.SetColor(INK);
  imp.DrawChar('A', CellPoint(0, 0), TextStyle());
  EXPECT_TRUE(AllOf(imp.GetSurface(), 0, 0, 320, 240, PAPER));
  imp.DrawChar('A', CellPoint(80, 60), TextStyle());
  EXPECT_EQ(CheckGlyph(imp.GetSurface(), 'A', 0, 0, 2, INK, PAPER), "");
  EXPECT_EQ(imp.GetDirtyCount(), 0);
  imp.Flush();
  EXPECT_TRUE(imp.updates.empty());
}

TEST_F(SDLGUIWindowImpTest, PostedEventsReachTheQueueAndAFullQueueDropsThem) {
  SDLGUIWindowImp imp(Desktop());
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  imp.Invalidate();
  ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS), 1);
  EXPECT_EQ(event.type, SDL_VIDEOEXPOSE);

  TraceCapture log;
  int pushed = 0;
  for (; pushed < 200; pushed++) imp.PushEvent(new WindowEvent(WINDOW_EVENT_BUTTON_PRESSED, pushed));
  // The events that fit are queued in order; the rest were deleted (the
  // sanitizer build checks that nothing leaks) and logged once.
  int queued = 0;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1) {
    ASSERT_EQ(event.type, SDL_USEREVENT);
    WindowEvent *windowEvent = static_cast<WindowEvent *>(event.user.data1);
    EXPECT_EQ(windowEvent->value, static_cast<uint32_t>(queued));
    delete windowEvent;
    queued++;
  }
  EXPECT_GT(queued, 100);
  EXPECT_LT(queued, 200);
  EXPECT_EQ(log.Errors(), 1);
}
