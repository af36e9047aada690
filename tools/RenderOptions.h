#pragma once

#include <string>
#include <vector>

// What the command line of zintor-render asks for.
//
//   zintor-render [options] [KEY=VALUE...] [--] PROJECT_FOLDER
//
// KEY=VALUE arguments (any number of leading dashes, as the program itself
// accepts them) go to the configuration before the project is loaded, so
// that keys such as "LEGACYDOWNSAMPLING" apply to the render as they would
// in the program. After "--" every argument is the project folder.
struct RenderOptions {
  enum Limit {
    LIMIT_PASS,     // one pass of the song (the default)
    LIMIT_SECONDS,  // at least `seconds` of audio, ending on a tick boundary
    LIMIT_TICKS     // exactly `ticks` ticks
  };

  // The longest --seconds: a WAV file's 32-bit sizes hold a little under
  // 6 h 45 min of 16-bit stereo, and the render ends at the tick after the
  // time asked for, up to one tick at the slowest tempo later.
  static const int MAX_SECONDS;
  // The most ticks that can fit a WAV file at the fastest tempo.
  static const long MAX_TICKS;
  static const int MAX_LOOPS;

  std::string projectFolder;
  // The WAV to write; with `split`, the folder of the channel files. Empty:
  // the project folder ("mixdown.wav" / "channel%d.wav" in it).
  std::string output;
  // "-o -": the WAV goes to standard output.
  bool toStdout = false;
  bool split = false;
  bool info = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  Limit limit = LIMIT_PASS;
  double seconds = 0.0;
  long ticks = 0;
  // The song row the render starts from.
  int startRow = 0;
  // Passes of the song in the one-pass mode.
  int loops = 1;
  // Bit c set: channel c is muted, or (solo) kept.
  unsigned muteMask = 0;
  unsigned soloMask = 0;
  bool solo = false;
  // Sample width of the files: 16 or 24 bits, or 32-bit float (WAV only).
  int bits = 16;
  bool floatSamples = false;
  // The container: from --format, else from -o ("*.flac"), else WAV.
  enum Format { FORMAT_AUTO, FORMAT_WAV, FORMAT_FLAC };
  Format format = FORMAT_AUTO;
  double gainDb = 0.0;
  double fadeSeconds = 0.0;
  // The progress as lines ("42%") on standard error, terminal or not.
  bool progressLines = false;
  // A PNG overview of the render; empty: none.
  std::string picture;
  std::vector<std::string> configArguments;

  // Channels silenced by --mute and --solo together.
  unsigned MutedChannels() const;
  // Whether the files are FLAC (--format, or the name given to -o).
  bool WritesFlac() const;

  static const double MAX_GAIN_DB;
  static const double MIN_GAIN_DB;
  static const double MAX_FADE_SECONDS;
};

// Reads argv[1..argc-1]. False with a one-line reason in `error` when the
// command line is not usable (unknown option, missing or bad value, no
// project folder, more than one folder).
bool ParseRenderOptions(int argc, const char *const *argv, RenderOptions &options, std::string &error);

// Reads a song row: hexadecimal as on the song screen ("1F"), or decimal
// after a '#' ("#31"). False unless it is a row of the song.
bool ParseSongRow(const char *text, int &row);
// Reads a list of channels ("0,3,5-7") into a mask of bits 0-7.
bool ParseChannelList(const char *text, unsigned &mask);

// The usage text printed by --help and after a command-line error.
const char *RenderUsage();
// The line printed by --version.
const char *RenderVersion();
