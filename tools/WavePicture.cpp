/*
 * Paints wave overviews into one RGB pixel buffer in memory, then encodes it as a PNG through
 * libpng. Write sizes the buffer, DrawRow fills one band of it per overview, and Encode sends the
 * finished lines to the file. The file is opened only after the drawing is done.
 */
#include "tools/WavePicture.h"

#include <png.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Three bytes in PNG's own order: Encode hands lines of these to libpng unconverted, so a field
// added here would break the picture.
struct Rgb {
  unsigned char r, g, b;
};

const Rgb BACKGROUND = {16, 20, 24};
const Rgb CENTRE = {60, 66, 72};
const Rgb SEPARATOR = {90, 96, 104};
const Rgb WAVE = {110, 200, 140};
const Rgb CLIPPED = {230, 50, 40};

// The pixel row of a 16-bit value inside a row of the picture.
int RowOf(int value, int height) {
  // Larger values sit higher. At height 128, 32767 gives row 1, 0 gives row 63 and -32768 gives
  // row 126, so the wave stays off the separator on row 0.
  const int y = (height - 1) / 2 - value * (height / 2 - 1) / 32768;
  return y < 0 ? 0 : (y >= height ? height - 1 : y);
}

void DrawRow(std::vector<Rgb> &pixels, int top, const WaveOverview &overview) {
  const int width = WavePicture::WIDTH, height = WavePicture::ROW_HEIGHT;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels[(top + y) * width + x] = BACKGROUND;
  for (int x = 0; x < width; x++) pixels[(top + RowOf(0, height)) * width + x] = CENTRE;
  if (top > 0)
    for (int x = 0; x < width; x++) pixels[top * width + x] = SEPARATOR;

  const std::vector<WaveOverview::Span> spans = overview.Spans();
  if (spans.empty()) return;
  const size_t count = spans.size();
  for (int x = 0; x < width; x++) {
    // Stretches or squeezes the spans to the width: 4096 spans put four in each column, while 100
    // spans repeat, the first filling columns 0 to 10.
    size_t from = x * count / width, to = (x + 1) * count / width;
    if (to <= from) to = from + 1;
    if (from >= count) break;
    int low = 32767, high = -32768;
    bool clipped = false;
    for (size_t i = from; i < to && i < count; i++) {
      low = spans[i].low < low ? spans[i].low : low;
      high = spans[i].high > high ? spans[i].high : high;
      clipped = clipped || spans[i].clipped;
    }
    // The high value has the smaller row number. Both ends are included, so silence still draws
    // one pixel, over the centre line.
    for (int y = RowOf(high, height); y <= RowOf(low, height); y++)
      pixels[(top + y) * width + x] = clipped ? CLIPPED : WAVE;
  }
}

// libpng reports errors by a long jump: nothing with a destructor may live
// between the setjmp and the calls that can fail.
bool Encode(FILE *file, const std::vector<Rgb> &pixels, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng failure further down lands here again with a non-zero result, and both structs are
  // freed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, WavePicture::WIDTH, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(y) * WavePicture::WIDTH]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WavePicture::Write(const std::string &path, const std::vector<const WaveOverview *> &rows, std::string &error) {
  // No overviews still gives one blank band, as a PNG cannot have zero height.
  const int height = ROW_HEIGHT * static_cast<int>(rows.empty() ? 1 : rows.size());
  std::vector<Rgb> pixels(static_cast<size_t>(WIDTH) * height, BACKGROUND);
  for (size_t r = 0; r < rows.size(); r++) DrawRow(pixels, static_cast<int>(r) * ROW_HEIGHT, *rows[r]);

  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = Encode(file, pixels, height);
  // Closing flushes buffered data, so a full disk may show only here; an encoding failure keeps
  // its own message.
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    return false;
  }
  if (!ok) error = "the picture could not be encoded";
  return ok;
}
