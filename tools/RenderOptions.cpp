#include "tools/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The longest render the tool accepts by --seconds (a day); well beyond
// this the 32-bit sizes of a RIFF file run out anyway.
const double MAX_SECONDS = 86400.0;

bool ParseSeconds(const char *text, double &value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > MAX_SECONDS) return false;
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
  return *arg == '=' && arg > key;
}

bool ParseTicks(const char *text, long &value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // About a day at the fastest tempo, and it keeps the frame count of the
  // file far inside 64 bits.
  if (errno != 0 || *end != '\0' || v <= 0 || v > 100000000L) return false;
  value = v;
  return true;
}

}  // namespace

const char *RenderUsage() {
  return "usage: zintor-render [options] [KEY=VALUE...] PROJECT_FOLDER\n"
         "\n"
         "Renders the song of a project folder from song row 0 to a WAV file\n"
         "(16-bit stereo, 44100 Hz), the way the program's \"FILE\" render mode does.\n"
         "\n"
         "  -o FILE        the WAV to write (default PROJECT_FOLDER/mixdown.wav);\n"
         "                 with --split, the folder of the channel files\n"
         "  --split        one file per channel, channel0.wav ... channel7.wav\n"
         "  --seconds S    render S seconds (to the next tick) instead of one pass\n"
         "  --ticks N      render exactly N ticks after the start\n"
         "  --info         print a JSON summary of the project and render nothing\n"
         "  --quiet        no progress bar and no summary line\n"
         "  -h, --help     this text\n"
         "  KEY=VALUE      a configuration value, as on the program's command line\n"
         "\n"
         "By default the render ends when the song stops (\"STOP\"), or when every\n"
         "channel that played has gone silent or is back at the row it started\n"
         "from, and after 600 seconds at most. --seconds and --ticks also end at a\n"
         "\"STOP\".\n"
         "\n"
         "Exit status: 0 done; 1 the render failed (output not opened or not\n"
         "written); 2 bad command line; 3 no such project folder; 4 the save file\n"
         "does not load; 5 the song is empty.\n";
}

bool ParseRenderOptions(int argc, const char *const *argv, RenderOptions &options, std::string &error) {
  options = RenderOptions();
  bool haveFolder = false;
  bool haveLimit = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (!arg) continue;
    auto value = [&](const char *name) -> const char * {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      options.help = true;
    } else if (!std::strcmp(arg, "-o") || !std::strcmp(arg, "--output")) {
      const char *v = value(arg);
      if (!v) return false;
      if (!*v) {
        error = "-o needs a file name";
        return false;
      }
      options.output = v;
    } else if (!std::strcmp(arg, "--split")) {
      options.split = true;
    } else if (!std::strcmp(arg, "--info")) {
      options.info = true;
    } else if (!std::strcmp(arg, "--quiet") || !std::strcmp(arg, "-q")) {
      options.quiet = true;
    } else if (!std::strcmp(arg, "--seconds")) {
      const char *v = value(arg);
      if (!v) return false;
      if (haveLimit) {
        error = "--seconds and --ticks cannot be combined";
        return false;
      }
      if (!ParseSeconds(v, options.seconds)) {
        error = std::string("--seconds wants a positive number of seconds, not \"") + v + "\"";
        return false;
      }
      options.limit = RenderOptions::LIMIT_SECONDS;
      haveLimit = true;
    } else if (!std::strcmp(arg, "--ticks")) {
      const char *v = value(arg);
      if (!v) return false;
      if (haveLimit) {
        error = "--seconds and --ticks cannot be combined";
        return false;
      }
      if (!ParseTicks(v, options.ticks)) {
        error = std::string("--ticks wants a positive whole number, not \"") + v + "\"";
        return false;
      }
      options.limit = RenderOptions::LIMIT_TICKS;
      haveLimit = true;
    } else if (IsConfigArgument(arg)) {
      // The program's own configuration syntax.
      options.configArguments.push_back(arg);
    } else if (arg[0] == '-' && arg[1] != '\0') {
      error = std::string("unknown option ") + arg;
      return false;
    } else {
      if (haveFolder) {
        error = std::string("more than one project folder: ") + options.projectFolder + " and " + arg;
        return false;
      }
      options.projectFolder = arg;
      haveFolder = true;
    }
  }
  if (options.help) return true;
  if (!haveFolder || options.projectFolder.empty()) {
    error = "no project folder given";
    return false;
  }
  return true;
}
