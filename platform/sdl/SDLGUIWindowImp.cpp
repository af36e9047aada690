#include "platform/sdl/SDLGUIWindowImp.h"

#include "foundation/Config.h"
#include "foundation/Trace.h"
#include "platform/ConfigColor.h"
#include "platform/Font.h"

#include <cstdlib>
#include <cstring>

namespace {

const int GLYPH = Font::GLYPH_SIZE;
// The cache holds codes 0-126; 127 is always painted.
const int CACHED_GLYPHS = 127;

// Process-wide, as there is one screen: the glyphs pre-painted in the
// configured colours, null where a surface could not be made.
SDL_Surface *glyphCache[CACHED_GLYPHS] = {};

// At most one complaint about a full event queue per process: the queue
// fills when the main thread is busy, and would fill the log as well.
bool queueFullLogged = false;

}  // namespace

SDLGUIWindowImp::SDLGUIWindowImp(const WindowCreateParams &params)
    : screen_(nullptr), windowRect_(0, 0, 0, 0), foreground_(0), background_(0), cacheForeground_(0), bitsPerPixel_(0),
      cacheFonts_(params.cacheFonts), directScreen_(params.directScreen), scaledWindow_(!params.directScreen),
      dirtyRects_(), dirtyCount_(0), offsetX_(0), offsetY_(0), mult_(1) {
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  bitsPerPixel_ = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
  char driver[64] = "";
  if (!SDL_VideoDriverName(driver, sizeof(driver))) driver[0] = '\0';
  Trace::Log("DISPLAY", "Using driver %s. Screen (%d,%d) Bpp:%d", driver, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT,
             bitsPerPixel_);
  // A palette display (the dummy driver reports 8 bits) would need a
  // palette the font does not set up: draw in true colour instead.
  if (bitsPerPixel_ < 16) bitsPerPixel_ = 32;

  Config *config = Config::GetInstance();
  const char *fullScreenValue = config->GetValue("FULLSCREEN");
  bool fullScreen = fullScreenValue && strcmp(fullScreenValue, "YES") == 0;

  SDL_WM_SetCaption("Zintor", "zntr");

  if (strcmp(driver, "fbcon") == 0) {
    directScreen_ = true;
    scaledWindow_ = false;
  }

  const int fitting = 1;  // the screen size over the logical size, both 320x240
  const char *multValue = config->GetValue("SCREENMULT");
  long mult = multValue ? strtol(multValue, nullptr, 10) : (directScreen_ ? fitting : 1);
  // Below 1 SDL would be asked for an empty window. Beyond what SDL's
  // rectangles can address no display is that large: take it as too large
  // and fall back as for a mode the display refuses.
  if (mult < 1) mult = 1;
  if (mult > MAX_MULTIPLIER) {
    Trace::Error("[DISPLAY] SCREENMULT %ld is too large, using 1", mult);
    mult = 1;
  }
  mult_ = static_cast<int>(mult);

  // The icon only takes on X11 when it is set before the first video mode.
  SDL_Surface *icon = SDL_LoadBMP("zntr_icon.bmp");
  if (icon) {
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
  }

  if (!SetVideoMode(fullScreen)) return;

  SDL_ShowCursor(SDL_DISABLE);
  if (cacheFonts_) {
    Trace::Log("DISPLAY", "Preparing fonts");
    PrepareFontCache();
  }
  dirtyCount_ = 0;
}

SDLGUIWindowImp::~SDLGUIWindowImp() { ReleaseFontCache(); }

bool SDLGUIWindowImp::SetVideoMode(bool fullScreen) {
  for (int attempt = 0; attempt < 2; attempt++) {
    int width = scaledWindow_ ? LOGICAL_SCREEN_WIDTH * mult_ : LOGICAL_SCREEN_WIDTH;
    int height = scaledWindow_ ? LOGICAL_SCREEN_HEIGHT * mult_ : LOGICAL_SCREEN_HEIGHT;
    windowRect_ = CellRect(0, 0, width, height);
    Trace::Log("DISPLAY", "Creating SDL Window (%d,%d)", width, height);
    screen_ = SDL_SetVideoMode(width, height, bitsPerPixel_, fullScreen ? SDL_FULLSCREEN : SDL_HWSURFACE);
    if (screen_) {
      bitsPerPixel_ = screen_->format->BitsPerPixel;
      offsetX_ = (width - LOGICAL_SCREEN_WIDTH * mult_) / 2;
      offsetY_ = (height - LOGICAL_SCREEN_HEIGHT * mult_) / 2;
      return true;
    }
    Trace::Error("[DISPLAY] Cannot set the video mode (%d,%d): %s", width, height, SDL_GetError());
    // Once more in a window at the logical size: a multiplier too large for
    // the display, or a full screen it refuses.
    fullScreen = false;
    mult_ = 1;
  }
  windowRect_ = CellRect(0, 0, 0, 0);
  return false;
}

void SDLGUIWindowImp::PrepareFontCache() {
  Trace::Log("DISPLAY", "Preparing font cache");
  RGBColor back(241, 241, 150);
  RGBColor fore(119, 107, 86);
  ConfigColor::Read("BACKGROUND", back);
  ConfigColor::Read("FOREGROUND", fore);
  background_ = SDL_MapRGB(screen_->format, static_cast<Uint8>(back.red), static_cast<Uint8>(back.green),
                           static_cast<Uint8>(back.blue));
  cacheForeground_ = SDL_MapRGB(screen_->format, static_cast<Uint8>(fore.red), static_cast<Uint8>(fore.green),
                                static_cast<Uint8>(fore.blue));
  Trace::Log("DISPLAY", "Preparing full font cache");
  ReleaseFontCache();
  const int size = GLYPH * mult_;
  const SDL_PixelFormat *format = screen_->format;
  for (int c = 0; c < CACHED_GLYPHS; c++) {
    SDL_Surface *glyph = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, bitsPerPixel_, format->Rmask, format->Gmask,
                                              format->Bmask, format->Amask);
    if (!glyph) {
      Trace::Error("[DISPLAY] Failed to create font surface %d", c);
      continue;
    }
    SDL_LockSurface(glyph);
    for (int y = 0; y < GLYPH; y++) {
      for (int x = 0; x < GLYPH; x++) {
        Uint32 pixel = Font::Pixel(c, x, y) == Font::INK ? cacheForeground_ : background_;
        FillBlock(glyph, x * mult_, y * mult_, mult_, pixel);
      }
    }
    SDL_UnlockSurface(glyph);
    glyphCache[c] = glyph;
  }
}

void SDLGUIWindowImp::ReleaseFontCache() {
  for (SDL_Surface *&glyph : glyphCache) {
    if (glyph) SDL_FreeSurface(glyph);
    glyph = nullptr;
  }
}

SDL_Rect SDLGUIWindowImp::Scaled(const CellRect &rect) const {
  SDL_Rect r;
  int x = offsetX_ + rect.left * mult_;
  int y = offsetY_ + rect.top * mult_;
  int w = rect.Width() * mult_;
  int h = rect.Height() * mult_;
  // SDL_FillRect clips to the surface; keep the numbers within its fields.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  r.x = static_cast<Sint16>(x > 32767 ? 32767 : x);
  r.y = static_cast<Sint16>(y > 32767 ? 32767 : y);
  r.w = static_cast<Uint16>(w < 0 ? 0 : (w > 65535 ? 65535 : w));
  r.h = static_cast<Uint16>(h < 0 ? 0 : (h > 65535 ? 65535 : h));
  return r;
}

bool SDLGUIWindowImp::FitsWindow(int x, int y) const {
  const int size = GLYPH * mult_;
  return x >= windowRect_.left && y >= windowRect_.top && x + size <= windowRect_.right &&
         y + size <= windowRect_.bottom;
}

void SDLGUIWindowImp::AddDirtyRect(int x, int y, int width, int height) {
  if (directScreen_ || dirtyCount_ >= MAX_DIRTY_RECTS) return;
  // SDL updates what it is given, inside the window or not.
  int left = x < windowRect_.left ? windowRect_.left : x;
  int top = y < windowRect_.top ? windowRect_.top : y;
  int right = x + width > windowRect_.right ? windowRect_.right : x + width;
  int bottom = y + height > windowRect_.bottom ? windowRect_.bottom : y + height;
  if (right <= left || bottom <= top) return;
  SDL_Rect &r = dirtyRects_[dirtyCount_++];
  r.x = static_cast<Sint16>(left);
  r.y = static_cast<Sint16>(top);
  r.w = static_cast<Uint16>(right - left);
  r.h = static_cast<Uint16>(bottom - top);
}

void SDLGUIWindowImp::Clear(const RGBColor &color, bool) {
  if (!screen_) return;
  background_ = SDL_MapRGB(screen_->format, static_cast<Uint8>(color.red), static_cast<Uint8>(color.green),
                           static_cast<Uint8>(color.blue));
  SDL_FillRect(screen_, nullptr, background_);
  if (!directScreen_) {
    dirtyCount_ = 0;
    AddDirtyRect(0, 0, windowRect_.Width(), windowRect_.Height());
  }
}

void SDLGUIWindowImp::SetColor(const RGBColor &color) {
  if (!screen_) return;
  foreground_ = SDL_MapRGB(screen_->format, static_cast<Uint8>(color.red), static_cast<Uint8>(color.green),
                           static_cast<Uint8>(color.blue));
}

void SDLGUIWindowImp::ClearRect(const CellRect &rect) {
  if (!screen_) return;
  SDL_Rect r = Scaled(rect);
  SDL_FillRect(screen_, &r, background_);
}

void SDLGUIWindowImp::DrawRect(const CellRect &rect) {
  if (!screen_) return;
  SDL_Rect r = Scaled(rect);
  SDL_FillRect(screen_, &r, foreground_);
}

void SDLGUIWindowImp::DrawChar(char c, const CellPoint &position, const TextStyle &style) {
  if (!screen_) return;
  unsigned code = static_cast<unsigned char>(c);
  int x = offsetX_ + position.x * mult_;
  int y = offsetY_ + position.y * mult_;
  if (code >= static_cast<unsigned>(Font::GLYPH_COUNT) || !FitsWindow(x, y)) return;
  AddDirtyRect(x, y, GLYPH * mult_, GLYPH * mult_);
  PaintGlyph(code, x, y, style);
}

void SDLGUIWindowImp::DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool) {
  if (!screen_ || !text) return;
  int x = offsetX_ + position.x * mult_;
  int y = offsetY_ + position.y * mult_;
  const int size = GLYPH * mult_;
  int length = static_cast<int>(strlen(text));
  if (length > windowRect_.Width()) length = windowRect_.Width();  // the rest is off the window anyway
  AddDirtyRect(x, y, size * length, size);
  for (int i = 0; i < length; i++, x += size) {
    unsigned code = static_cast<unsigned char>(text[i]);
    if (code < static_cast<unsigned>(Font::GLYPH_COUNT) && FitsWindow(x, y)) PaintGlyph(code, x, y, style);
  }
}

void SDLGUIWindowImp::PaintGlyph(unsigned code, int x, int y, const TextStyle &style) {
  if (cacheFonts_ && foreground_ == cacheForeground_ && !style.invert && code < static_cast<unsigned>(CACHED_GLYPHS) &&
      glyphCache[code]) {
    SDL_Rect to;
    to.x = static_cast<Sint16>(x);
    to.y = static_cast<Sint16>(y);
    to.w = 0;
    to.h = 0;
    SDL_BlitSurface(glyphCache[code], nullptr, screen_, &to);
    return;
  }
  // Inverted text, another colour, code 127 and a glyph whose cache surface
  // could not be made. Ink is drawn where the pixel's byte equals the
  // invert flag, so inverting swaps ink and paper.
  const uint8_t inkByte = style.invert ? Font::PAPER : Font::INK;
  for (int row = 0; row < GLYPH; row++) {
    for (int column = 0; column < GLYPH; column++) {
      Uint32 pixel = Font::Pixel(static_cast<int>(code), column, row) == inkByte ? foreground_ : background_;
      FillBlock(screen_, x + column * mult_, y + row * mult_, mult_, pixel);
    }
  }
}

void SDLGUIWindowImp::FillBlock(SDL_Surface *surface, int x, int y, int size, Uint32 pixel) {
  const int bytes = surface->format->BytesPerPixel;
  for (int row = 0; row < size; row++) {
    Uint8 *p = static_cast<Uint8 *>(surface->pixels) + (y + row) * surface->pitch + x * bytes;
    for (int column = 0; column < size; column++, p += bytes) {
      switch (bytes) {
        case 4:
          *reinterpret_cast<Uint32 *>(p) = pixel;
          break;
        case 3:
          // Byte order of the pixel value as SDL maps it on this machine.
          if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
            p[0] = static_cast<Uint8>(pixel >> 16);
            p[1] = static_cast<Uint8>(pixel >> 8);
            p[2] = static_cast<Uint8>(pixel);
          } else {
            p[0] = static_cast<Uint8>(pixel);
            p[1] = static_cast<Uint8>(pixel >> 8);
            p[2] = static_cast<Uint8>(pixel >> 16);
          }
          break;
        case 2:
          *reinterpret_cast<Uint16 *>(p) = static_cast<Uint16>(pixel);
          break;
        default:
          *p = static_cast<Uint8>(pixel);
          break;
      }
    }
  }
}

CellRect SDLGUIWindowImp::GetRect() { return CellRect(0, 0, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT); }

void SDLGUIWindowImp::Invalidate() {
  SDL_Event event;
  memset(&event, 0, sizeof(event));
  event.type = SDL_VIDEOEXPOSE;
  SDL_PushEvent(&event);
}

void SDLGUIWindowImp::PushEvent(WindowEvent *windowEvent) {
  if (!windowEvent) return;
  SDL_Event event;
  memset(&event, 0, sizeof(event));
  event.type = SDL_USEREVENT;
  event.user.data1 = windowEvent;
  if (SDL_PushEvent(&event) != 0) {
    delete windowEvent;
    if (!queueFullLogged) {
      queueFullLogged = true;
      Trace::Error("[EVENT] Event queue full, event dropped");
    }
  }
}

void SDLGUIWindowImp::Lock() {
  if (screen_ && !directScreen_ && SDL_MUSTLOCK(screen_)) SDL_LockSurface(screen_);
}

void SDLGUIWindowImp::Unlock() {
  if (screen_ && !directScreen_ && SDL_MUSTLOCK(screen_)) SDL_UnlockSurface(screen_);
}

void SDLGUIWindowImp::Flush() {
  if (!screen_ || directScreen_) return;
  if (dirtyCount_ >= MAX_DIRTY_RECTS) {
    SDL_Rect all;
    all.x = 0;
    all.y = 0;
    all.w = static_cast<Uint16>(windowRect_.Width());
    all.h = static_cast<Uint16>(windowRect_.Height());
    UpdateDisplay(&all, 1);
  } else if (dirtyCount_ > 0) {
    UpdateDisplay(dirtyRects_, dirtyCount_);
  }
  dirtyCount_ = 0;
}

void SDLGUIWindowImp::UpdateDisplay(SDL_Rect *rects, int count) { SDL_UpdateRects(screen_, count, rects); }
