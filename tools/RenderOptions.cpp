/*
 * Turns the command line of zintor-render into a RenderOptions and works out what the options mean
 * together. ParseRenderOptions walks the arguments once and hands numbers, rows and channel lists
 * to small parsers that check the whole text and its range, and write their result only on
 * success. Rules that join several options wait until the walk is done, since options come in any
 * order. The length limits are derived from the WAV writer's frame limit and the tempo range.
 */
#include "tools/RenderOptions.h"

#include "audio/WavFileWriter.h"
#include "engine/SyncMaster.h"
#include "foundation/BuildInfo.h"
#include "foundation/ChannelCount.h"
#include "model/Song.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The slowest tempo a "TMPO" command sets and the fastest the project takes.
const int SLOWEST_TEMPO = 41;
const int FASTEST_TEMPO = 400;

// A render of S seconds runs on to the next tick, so one tick at the slowest tempo, rounded up, is
// kept free below the WAV limit. The cast rounds down, again to the short side. The result has to
// match the 24347 spelled out in RenderUsage: 24347 x 44100 frames of 4 bytes are 4294810800, just
// under 2^32.
int MaxSeconds() {
  const double longestTick = std::ceil(SyncMaster::TickLength(44100, SLOWEST_TEMPO));
  return static_cast<int>((WavFileWriter::MAX_FRAMES - longestTick) / 44100.0);
}

// The fastest tempo has the shortest tick and so gives the highest count that could fit. The same
// count may be too long at a slower tempo, which RunRenderTool checks once the project's tempo is
// known.
long MaxTicks() {
  return static_cast<long>(static_cast<double>(WavFileWriter::MAX_FRAMES) /
                           SyncMaster::TickLength(44100, FASTEST_TEMPO));
}

// Zero is refused here, unlike in ParseNumber with a low bound of 0. errno is cleared first
// because strtod sets it on a range error but does not reset it. Text after the number ("10s"), or
// no number at all, leaves `end` on a character other than the terminator. The isfinite test is
// needed for "nan", which neither comparison would catch.
bool ParseSeconds(const char *text, double &value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > RenderOptions::MAX_SECONDS) return false;
  value = v;
  return true;
}

// Both bounds are allowed values, so "--fade 0" and "--gain 24" are accepted.
bool ParseNumber(const char *text, double low, double high, double &value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
  value = v;
  return true;
}

// Base 10 is fixed: "010" is ten, while "0x10" stops at the 'x' and is refused, as is "1.5" at its
// point. A number too big for a long is caught through errno.
bool ParseWhole(const char *text, long low, long high, long &value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// KEY=VALUE with any number of leading dashes and a key of letters, digits
// and underscores; anything else (such as ./name=x) is a folder name.
bool IsConfigArgument(const char *arg) {
  while (*arg == '-') arg++;
  const char *key = arg;
  while (*arg && *arg != '=') {
    char c = *arg;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
    arg++;
  }
  // The key needs at least one character: "--=x" stops at the '=' with arg == key and is refused,
  // and so is "--name", which ends without an '='.
  return *arg == '=' && arg > key;
}

}  // namespace

// Both limits are computed at program start, so the initialiser of a global in another source file
// cannot count on finding them set.
const int RenderOptions::MAX_SECONDS = MaxSeconds();
const long RenderOptions::MAX_TICKS = MaxTicks();
// The usage text repeats this limit and those below as plain numbers, and so do the messages for
// --gain and --fade; they have to be changed together.
const int RenderOptions::MAX_LOOPS = 1000;
const double RenderOptions::MAX_GAIN_DB = 24.0;
const double RenderOptions::MIN_GAIN_DB = -96.0;
const double RenderOptions::MAX_FADE_SECONDS = 60.0;

// An explicit --format wins over the name. Otherwise the last five characters decide, in any case,
// so "mix.FLAC" counts; with --split that is the name of the folder. "-o -" leaves `output` empty
// and so means WAV unless --format says otherwise.
bool RenderOptions::WritesFlac() const {
  if (format != FORMAT_AUTO) return format == FORMAT_FLAC;
  const size_t n = output.size();
  // For a shorter name n - 5 would wrap round and substr would throw.
  if (n < 5) return false;
  std::string end = output.substr(n - 5);
  for (char &c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".flac";
}

// --mute wins over --solo. With channels 2 and 3 soloed (0x0C) the others give 0xF3, and muting
// channel 2 as well makes 0xF7, so that only channel 3 sounds. The `solo` flag is tested because
// an empty soloMask without it would silence everything.
unsigned RenderOptions::MutedChannels() const {
  unsigned muted = muteMask;
  if (solo) muted |= ~soloMask & ((1u << SONG_CHANNEL_COUNT) - 1);
  return muted;
}

// "10" is row 16 and "#10" is row 10. The digits are checked one by one before the conversion
// because strtol would also take a sign, leading blanks or a "0x" prefix. Three digits cannot
// overflow a long, so errno is not needed, and a value past the last row, such as hexadecimal
// "100", is refused at the end.
bool ParseSongRow(const char *text, int &row) {
  if (!text || !*text) return false;
  const bool decimal = text[0] == '#';
  const char *digits = decimal ? text + 1 : text;
  if (!*digits || std::strlen(digits) > 3) return false;
  for (const char *p = digits; *p; p++)
    if (!(decimal ? std::isdigit(static_cast<unsigned char>(*p)) : std::isxdigit(static_cast<unsigned char>(*p))))
      return false;
  long v = std::strtol(digits, nullptr, decimal ? 10 : 16);
  if (v >= SONG_ROW_COUNT) return false;
  row = static_cast<int>(v);
  return true;
}

// Items are single digits or rising ranges with commas between them and no blanks. "0,3,5-7" gives
// 0x01 + 0x08 + 0xE0 = 0xE9. A channel named twice sets the same bit again, and "7-5" is refused.
bool ParseChannelList(const char *text, unsigned &mask) {
  if (!text || !*text) return false;
  unsigned result = 0;
  const char *p = text;
  for (;;) {
    if (*p < '0' || *p >= '0' + SONG_CHANNEL_COUNT) return false;
    int first = *p++ - '0';
    int last = first;
    if (*p == '-') {
      p++;
      if (*p < '0' || *p >= '0' + SONG_CHANNEL_COUNT) return false;
      last = *p++ - '0';
      if (last < first) return false;
    }
    for (int c = first; c <= last; c++) result |= 1u << c;
    if (*p == '\0') break;
    // After a comma the loop wants another digit, so a trailing comma as in "0," fails at the
    // terminator.
    if (*p++ != ',') return false;
  }
  mask = result;
  return true;
}

const char *RenderVersion() {
  // Static, so that the pointer returned stays valid for the rest of the run.
  static const std::string text =
      std::string("zintor-render, build ") + BUILD_VERSION + BUILD_VARIANT + "_" + BUILD_NUMBER + "\n";
  return text.c_str();
}

const char *RenderUsage() {
  return "usage: zintor-render [options] [KEY=VALUE...] [--] PROJECT_FOLDER\n"
         "\n"
         "Renders the song of a project folder to a WAV file (16-bit stereo,\n"
         "44100 Hz), the way the program's \"FILE\" render mode does; or, asked\n"
         "for, to 24-bit or float WAV or to FLAC.\n"
         "\n"
         "  -o FILE          the WAV to write (default PROJECT_FOLDER/mixdown.wav);\n"
         "                   a name ending in \".flac\" writes FLAC; \"-o -\" writes\n"
         "                   to standard output; with --split, the folder of the\n"
         "                   channel files\n"
         "  --split          one file per channel, channel0.wav ... channel7.wav\n"
         "  --format F       \"wav\" or \"flac\", whatever the name (for \"-o -\" and\n"
         "                   --split)\n"
         "  --bits N         16 (the default) or 24 bits a sample; 24 bits keep\n"
         "                   what the mix holds below the 16-bit step\n"
         "  --float          32-bit float WAV: nothing clips, 1.0 is the 16-bit\n"
         "                   full scale (32768)\n"
         "  --gain DB        scale the mix by DB decibels (-96 to 24) before it\n"
         "                   is converted\n"
         "  --fade S         fade linearly to silence over the last S seconds\n"
         "                   (up to 60) of the render, whatever ends it\n"
         "  --row R          start at song row R: hexadecimal as on the song\n"
         "                   screen (\"1F\"), or decimal after a '#' (\"#31\");\n"
         "                   default 00\n"
         "  --mute LIST      silence these channels (0-7, as in \"0,3,5-7\")\n"
         "  --solo LIST      silence every channel but these\n"
         "  --loops N        N passes of the song instead of one (1-1000)\n"
         "  --seconds S      render S seconds (to the next tick) instead of one\n"
         "                   pass; at most 24347 (6 h 45 min, the most a WAV\n"
         "                   file holds)\n"
         "  --ticks N        render exactly N ticks after the start\n"
         "  --picture FILE   also draw the render as a PNG picture: the mix, or\n"
         "                   one row per channel with --split; clipped spans in red\n"
         "  --info           print a JSON summary of the project and render nothing\n"
         "                   (its \"length\": the frames and seconds of one pass and\n"
         "                   how the pass ends)\n"
         "  --quiet          no progress bar and no summary line\n"
         "  --progress       the progress as lines (\"42%\") on standard error\n"
         "                   instead of a bar, also when it is not a terminal\n"
         "  --version        the renderer's build\n"
         "  -h, --help       this text\n"
         "  --               what follows is the project folder, even when it\n"
         "                   starts with '-'\n"
         "  KEY=VALUE        a configuration value, as on the program's command line\n"
         "\n"
         "By default the render ends when the song stops (\"STOP\"), or when every\n"
         "channel that played has gone silent or is back at the row it started\n"
         "from, and after 600 seconds a pass at most. --seconds and --ticks also\n"
         "end at a \"STOP\", and win over --loops. Ctrl-C (or SIGTERM) ends the\n"
         "render after the current tick, with a valid WAV file of what was\n"
         "rendered.\n"
         "\n"
         "Settings that change a render, read from \"config.xml\" in the\n"
         "renderer's own folder and then from KEY=VALUE arguments:\n"
         "  LEGACYDOWNSAMPLING=YES  (any value) projects saved before version 1.3\n"
         "                          downsample as those versions did\n"
         "  SAMPLEMEMORYLIMIT=N     bytes of decoded samples the pool holds at\n"
         "                          most (default 1073741824); samples beyond\n"
         "                          it are not loaded\n"
         "\n"
         "Exit status: 0 done; 1 the render failed (output not opened or not\n"
         "written); 2 bad command line, or an output that would overwrite the\n"
         "project; 3 no such project folder; 4 the save file does not load; 5\n"
         "nothing plays from the start row; 130 interrupted (the file is valid).\n";
}

// Every branch that takes an argument ends in `continue`, so whatever gets past the chain is the
// project folder. When an option is repeated the last value counts, except that --mute and --solo
// add up and a second --seconds or --ticks is an error. `options` is reset first and may be partly
// filled when the result is false.
bool ParseRenderOptions(int argc, const char *const *argv, RenderOptions &options, std::string &error) {
  options = RenderOptions();
  bool haveFolder = false;
  bool haveLimit = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (!arg) continue;
    // Moves `i` on to the value, so the loop does not read it again as an option. The value may
    // start with a dash, which "-o -" and "--gain -6" depend on.
    auto value = [&](const char *name) -> const char * {
      if (i + 1 >= argc || !argv[i + 1]) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (optionsEnded) {
      // Only the folder follows "--".
    } else if (!std::strcmp(arg, "--")) {
      optionsEnded = true;
      continue;
    } else if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      options.help = true;
      continue;
    } else if (!std::strcmp(arg, "--version")) {
      options.version = true;
      continue;
    } else if (!std::strcmp(arg, "-o") || !std::strcmp(arg, "--output")) {
      const char *v = value(arg);
      if (!v) return false;
      // An empty `output` stands for the default place, so an empty name has to be refused rather
      // than stored.
      if (!*v) {
        error = "-o needs a file name";
        return false;
      }
      // Both fields are set each time, so a later -o fully replaces an earlier "-o -".
      options.toStdout = !std::strcmp(v, "-");
      options.output = options.toStdout ? std::string() : std::string(v);
      continue;
    } else if (!std::strcmp(arg, "--split")) {
      options.split = true;
      continue;
    } else if (!std::strcmp(arg, "--float")) {
      options.floatSamples = true;
      continue;
    } else if (!std::strcmp(arg, "--progress")) {
      options.progressLines = true;
      continue;
    } else if (!std::strcmp(arg, "--bits")) {
      const char *v = value(arg);
      if (!v) return false;
      // strcmp gives 0 for a match, so this holds when the value is neither of the two, and atoi
      // below sees only "16" or "24".
      if (std::strcmp(v, "16") && std::strcmp(v, "24")) {
        error = std::string("--bits wants 16 or 24, not \"") + v + "\"";
        return false;
      }
      options.bits = std::atoi(v);
      continue;
    } else if (!std::strcmp(arg, "--format")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!std::strcmp(v, "wav")) {
        options.format = RenderOptions::FORMAT_WAV;
      } else if (!std::strcmp(v, "flac")) {
        options.format = RenderOptions::FORMAT_FLAC;
      } else {
        error = std::string("--format wants \"wav\" or \"flac\", not \"") + v + "\"";
        return false;
      }
      continue;
    } else if (!std::strcmp(arg, "--gain")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!ParseNumber(v, RenderOptions::MIN_GAIN_DB, RenderOptions::MAX_GAIN_DB, options.gainDb)) {
        error = std::string("--gain wants decibels from -96 to 24, not \"") + v + "\"";
        return false;
      }
      continue;
    } else if (!std::strcmp(arg, "--fade")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!ParseNumber(v, 0.0, RenderOptions::MAX_FADE_SECONDS, options.fadeSeconds)) {
        error = std::string("--fade wants seconds from 0 to 60, not \"") + v + "\"";
        return false;
      }
      continue;
    } else if (!std::strcmp(arg, "--info")) {
      options.info = true;
      continue;
    } else if (!std::strcmp(arg, "--quiet") || !std::strcmp(arg, "-q")) {
      options.quiet = true;
      continue;
    } else if (!std::strcmp(arg, "--seconds") || !std::strcmp(arg, "--ticks")) {
      // The first letter after the dashes tells "--seconds" from "--ticks".
      const bool seconds = arg[2] == 's';
      const char *v = value(arg);
      if (!v) return false;
      if (haveLimit) {
        error = "--seconds and --ticks cannot be combined";
        return false;
      }
      bool ok = seconds ? ParseSeconds(v, options.seconds) : ParseWhole(v, 1, RenderOptions::MAX_TICKS, options.ticks);
      if (!ok) {
        error = seconds ? "--seconds wants a number of seconds above 0 and at most " +
                              std::to_string(RenderOptions::MAX_SECONDS) +
                              " (6 h 45 min, the most a WAV file holds), not \"" + v + "\""
                        : "--ticks wants a whole number from 1 to " + std::to_string(RenderOptions::MAX_TICKS) +
                              ", not \"" + v + "\"";
        return false;
      }
      options.limit = seconds ? RenderOptions::LIMIT_SECONDS : RenderOptions::LIMIT_TICKS;
      haveLimit = true;
      continue;
    } else if (!std::strcmp(arg, "--row")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!ParseSongRow(v, options.startRow)) {
        error = std::string("--row wants a song row from 00 to FF (or #0 to #255), not \"") + v + "\"";
        return false;
      }
      continue;
    } else if (!std::strcmp(arg, "--mute") || !std::strcmp(arg, "--solo")) {
      const bool solo = arg[2] == 's';
      const char *v = value(arg);
      if (!v) return false;
      unsigned mask = 0;
      if (!ParseChannelList(v, mask)) {
        error = std::string(arg) + " wants channels 0 to 7, as in \"0,3,5-7\", not \"" + v + "\"";
        return false;
      }
      if (solo) {
        // The flag goes with the mask, since MutedChannels looks at soloMask only when `solo` is
        // set.
        options.soloMask |= mask;
        options.solo = true;
      } else {
        options.muteMask |= mask;
      }
      continue;
    } else if (!std::strcmp(arg, "--loops")) {
      const char *v = value(arg);
      if (!v) return false;
      long loops = 0;
      if (!ParseWhole(v, 1, RenderOptions::MAX_LOOPS, loops)) {
        error = "--loops wants a whole number from 1 to " + std::to_string(RenderOptions::MAX_LOOPS) + ", not \"" + v +
                "\"";
        return false;
      }
      options.loops = static_cast<int>(loops);
      continue;
    } else if (!std::strcmp(arg, "--picture")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!*v) {
        error = "--picture needs a file name";
        return false;
      }
      options.picture = v;
      continue;
    } else if (IsConfigArgument(arg)) {
      // The program's own configuration syntax.
      options.configArguments.push_back(arg);
      continue;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" is not an option and goes on to be the folder name.
      error = std::string("unknown option ") + arg;
      return false;
    }
    if (haveFolder) {
      error = std::string("more than one project folder: ") + options.projectFolder + " and " + arg;
      return false;
    }
    options.projectFolder = arg;
    haveFolder = true;
  }
  // Neither needs a folder, so they return before the checks below. A bad option anywhere on the
  // line has still been reported by then.
  if (options.help || options.version) return true;
  if (!haveFolder || options.projectFolder.empty()) {
    error = "no project folder given";
    return false;
  }
  // 16 is also the default, so "--float --bits 16" cannot be told from "--float" alone and passes.
  if (options.floatSamples && options.bits != 16) {
    error = "--float writes 32-bit float samples: leave out --bits";
    return false;
  }
  // RenderEncoder::Create refuses this too, but only after the project has been loaded.
  if (options.floatSamples && options.WritesFlac()) {
    error = "FLAC holds whole numbers only: --float needs a WAV file";
    return false;
  }
  if (options.toStdout && options.split) {
    error = "--split writes eight files: give it a folder, not \"-o -\"";
    return false;
  }
  return true;
}
