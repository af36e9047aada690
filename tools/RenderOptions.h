#pragma once

#include <string>
#include <vector>

// What the command line of zintor-render asks for.
//
//   zintor-render [options] [KEY=VALUE...] PROJECT_FOLDER
//
// KEY=VALUE arguments (any number of leading dashes, as the program itself
// accepts them) go to the configuration before the project is loaded, so
// that keys such as "LEGACYDOWNSAMPLING" apply to the render as they would
// in the program.
struct RenderOptions {
  enum Limit {
    LIMIT_PASS,     // one pass of the song (the default)
    LIMIT_SECONDS,  // at least `seconds` of audio, ending on a tick boundary
    LIMIT_TICKS     // exactly `ticks` ticks
  };

  std::string projectFolder;
  // The WAV to write; with `split`, the folder of the channel files. Empty:
  // the project folder ("mixdown.wav" / "channel%d.wav" in it).
  std::string output;
  bool split = false;
  bool info = false;
  bool quiet = false;
  bool help = false;
  Limit limit = LIMIT_PASS;
  double seconds = 0.0;
  long ticks = 0;
  std::vector<std::string> configArguments;
};

// Reads argv[1..argc-1]. False with a one-line reason in `error` when the
// command line is not usable (unknown option, missing or bad value, no
// project folder, more than one folder).
bool ParseRenderOptions(int argc, const char *const *argv, RenderOptions &options, std::string &error);

// The usage text printed by --help and after a command-line error.
const char *RenderUsage();
