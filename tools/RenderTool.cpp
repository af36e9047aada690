/*
 * Carries out one zintor-render command and returns its exit status. RunRenderTool parses the
 * command line, sets up the platform, the log capture and the configuration, opens the project,
 * and then either prints the JSON summary or turns the options into an OfflineRender request.
 * Output files are checked against the project and against each other before the render starts.
 * Errors, progress and the summary line go to `err`, which leaves `out` free to carry the audio
 * for "-o -".
 */
#include "tools/RenderTool.h"

#include "audio/WavFileWriter.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "model/Project.h"
#include "model/Song.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "tools/InterruptGuard.h"
#include "tools/LoadReport.h"
#include "tools/LogCapture.h"
#include "tools/OfflineRender.h"
#include "tools/OutputSafety.h"
#include "tools/ProjectInfo.h"
#include "tools/RenderOptions.h"
#include "tools/WaveOverview.h"
#include "tools/WavePicture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char PROGRAM[] = "zintor-render";

double Seconds(int64_t frames) { return static_cast<double>(frames) / 44100.0; }

// 32768 is 0 dBFS and 16384 about -6.0. `peak` has to be above 0; both callers deal with a silent
// result themselves.
double PeakDbfs(int peak) { return 20.0 * std::log10(peak / 32768.0); }

// Rows of the longest run of chains from `row` down, over all channels: the
// length of one pass in song rows, for the progress bar.
int PassRows(const Song &song, int row) {
  // Starts at 1 because OnProgress divides by the result. From row 2, a channel with chains on
  // rows 2 to 5 and another on rows 2 and 3 give 4.
  int longest = 1;
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    int r = row;
    while (r < SONG_ROW_COUNT && song.data[r * SONG_CHANNEL_COUNT + c] != EMPTY_VALUE) r++;
    if (r - row > longest) longest = r - row;
  }
  return longest;
}

class ProgressBar : public OfflineRender::Progress {
public:
  // Keeps a reference to `options`, which therefore has to outlive the bar.
  ProgressBar(FILE *err, const RenderOptions &options, int passRows)
      : err_(err), options_(options), passRows_(passRows), start_(std::chrono::steady_clock::now()), drawn_(false),
        percent_(-1) {}

  ~ProgressBar() { Clear(); }

  // Each limit has its own measure of how far the render is. In the pass mode a row is a part of a
  // pass and a pass a part of the loops: row 8 of 16 in pass 1 (counted from 0) of 4 is (1 + 0.5)
  // / 4 = 0.375. A negative row counts as finished.
  virtual void OnProgress(int64_t frames, int64_t ticks, int songRow, int pass) {
    double fraction = 0.0;
    switch (options_.limit) {
      case RenderOptions::LIMIT_SECONDS:
        fraction = Seconds(frames) / options_.seconds;
        break;
      case RenderOptions::LIMIT_TICKS:
        fraction = static_cast<double>(ticks) / options_.ticks;
        break;
      case RenderOptions::LIMIT_PASS:
        fraction =
            songRow >= 0 ? (pass + static_cast<double>(songRow - options_.startRow) / passRows_) / options_.loops : 1.0;
        break;
    }
    // The estimate can leave the range: a render by seconds runs on to the next tick, and a row
    // above the start row makes the pass term negative.
    if (fraction < 0.0) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    if (options_.progressLines) {
      // For a program reading the pipe: a line each time the figure moves.
      const int percent = static_cast<int>(fraction * 100.0);
      // percent_ starts at -1, so the first call prints a line even at 0%.
      if (percent != percent_) std::fprintf(err_, "%d%%\n", percent);
      std::fflush(err_);
      percent_ = percent;
      return;
    }
    const int width = 30;
    int filled = static_cast<int>(fraction * width);
    char bar[width + 1];
    for (int i = 0; i < width; i++) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double speed = elapsed > 0.0 ? Seconds(frames) / elapsed : 0.0;
    // The carriage return draws each bar over the one before. No newline follows, so the flush
    // below is what makes it appear on a buffered stream.
    std::fprintf(err_, "\r[%s] row %02X  %7.1f s  %6.0fx real time ", bar, songRow < 0 ? 0 : songRow, Seconds(frames),
                 speed);
    std::fflush(err_);
    drawn_ = true;
  }

  void Clear() {
    if (!drawn_) return;
    // The bar's line is 70 columns wide at its field widths, and this many blanks wipe it; a
    // longer format needs a wider blank here.
    std::fprintf(err_, "\r%70s\r", "");
    std::fflush(err_);
    drawn_ = false;
  }

private:
  FILE *err_;
  const RenderOptions &options_;
  int passRows_;
  std::chrono::steady_clock::time_point start_;
  bool drawn_;
  int percent_;
};

// How the render ended, for the summary line.
std::string EndText(const OfflineRender::Result &result, const RenderOptions &options) {
  // Each use is copied into the returned string before the buffer goes away.
  char text[96];
  switch (result.end) {
    case OfflineRender::END_STOP:
      // A negative stopRow means that no row is known, so none is named.
      if (result.stopRow < 0) return "the song stopped";
      if (options.limit == RenderOptions::LIMIT_PASS && options.loops > 1)
        std::snprintf(text, sizeof text, "STOP on song row %02X ended it in pass %d of %d", result.stopRow,
                      result.passes + 1, options.loops);
      else
        std::snprintf(text, sizeof text, "STOP on song row %02X", result.stopRow);
      return text;
    case OfflineRender::END_PASS:
      if (options.loops == 1) return "one pass of the song";
      std::snprintf(text, sizeof text, "%d passes of the song", options.loops);
      return text;
    case OfflineRender::END_LIMIT:
      return options.limit == RenderOptions::LIMIT_SECONDS ? "--seconds reached" : "--ticks reached";
    case OfflineRender::END_CAP:
      return "600-second cap reached";
    case OfflineRender::END_INTERRUPTED:
      return "interrupted";
    case OfflineRender::END_FAILED:
      break;
  }
  return "failed";
}

// The "length" member of --info: one pass as the default render writes it.
std::string LengthMember(const OfflineRender::Result &result, bool ran) {
  // The text is a whole member with its comma and newline, the form ProjectInfoJson takes for
  // `members`. The closing brace comes last because "stopRow" is added only when there is one.
  // 441000 frames give "seconds": 10.000.
  char text[256];
  if (!ran) {
    std::snprintf(text, sizeof text, "  \"length\": null,\n");
    return text;
  }
  // Stays "cap" for each end other than a STOP or a finished pass.
  const char *ends = "cap";
  if (result.end == OfflineRender::END_STOP) ends = "STOP";
  if (result.end == OfflineRender::END_PASS) ends = result.returned ? "start row" : "end of song";
  std::snprintf(text, sizeof text, "  \"length\": {\"frames\": %lld, \"seconds\": %.3f, \"ends\": \"%s\"",
                static_cast<long long>(result.frames), result.frames / 44100.0, ends);
  std::string member = text;
  if (result.stopRow >= 0) {
    std::snprintf(text, sizeof text, ", \"stopRow\": \"%02X\"", result.stopRow);
    member += text;
  }
  return member + "},\n";
}

// True for whatever exists and is neither a regular file nor a folder, so pipes count too. stat
// follows links, and a name that does not exist is not a device.
bool IsDevice(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The engine resolves path aliases ("project:", "samples:") in the names it
// opens. A relative name with a ':' in it ("take:2.wav") is made to start
// with "./" so that it always means the file of that name.
std::string LiteralPath(const std::string &path) {
  // An absolute name cannot begin with an alias and stays as it is. An empty one has no ':' and
  // returns before path[0] is looked at.
  if (path.find(':') == std::string::npos || path[0] == '/' || path.compare(0, 2, "./") == 0) return path;
  return "./" + path;
}

// Moving by 0 from the current position changes nothing, but fails on a pipe.
bool IsSeekable(FILE *file) { return lseek(fileno(file), 0, SEEK_CUR) >= 0; }

bool IsDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ApplyConfiguration(const RenderOptions &options, const std::string &binFolder) {
  // Set before Config is used below: the usage text has "config.xml" come from the renderer's own
  // folder.
  if (!binFolder.empty()) Path::SetAlias("bin", binFolder.c_str());
  std::vector<std::string> texts;
  texts.push_back(PROGRAM);
  texts.insert(texts.end(), options.configArguments.begin(), options.configArguments.end());
  std::vector<char *> argv;
  // The pointers lead into `texts`, which must not grow from here on, or they would dangle. The
  // copies are there because ProcessArguments takes writable strings, with the program name first
  // as in main.
  for (std::string &text : texts) argv.push_back(&text[0]);
  Config::GetInstance()->ProcessArguments(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

int RunRenderTool(int argc, const char *const *argv, FILE *out, FILE *err, const std::string &binFolder) {
  // Taken before the project loads, so the speed in the summary line includes loading; the
  // progress bar has its own clock, started later.
  auto started = std::chrono::steady_clock::now();
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) {
    std::fprintf(err, "%s: %s\n\n%s", PROGRAM, error.c_str(), RenderUsage());
    return RENDER_EXIT_USAGE;
  }
  // Help wins when both are asked for, and neither touches the platform or the configuration.
  if (options.help) {
    std::fputs(RenderUsage(), out);
    return RENDER_EXIT_OK;
  }
  if (options.version) {
    std::fputs(RenderVersion(), out);
    return RENDER_EXIT_OK;
  }

  // The order matters: the log is captured before the configuration and the project are read, so
  // that their lines are in it, and the configuration is in place before the project loads, so
  // that its keys apply to the samples.
  InstallHeadlessPlatform();
  LogCapture log;
  log.Install();
  ApplyConfiguration(options, binFolder);

  options.projectFolder = LiteralPath(options.projectFolder);
  if (!options.output.empty()) options.output = LiteralPath(options.output);
  ProjectSession project;
  // Lines logged before this point, such as those of the configuration, stay out of the summary's
  // log.
  size_t loadMark = log.Mark();
  // A summary needs the samples' headers only; decoding them all just to
  // print their sizes could take gigabytes.
  SamplePool::GetInstance()->SetHeadersOnly(options.info);
  const bool opened = project.Open(options.projectFolder);
  // The pool is shared, so its normal mode is restored before any of the returns below.
  SamplePool::GetInstance()->SetHeadersOnly(false);
  if (!opened) {
    std::fprintf(err, "%s: %s\n", PROGRAM, project.GetError().c_str());
    return RENDER_EXIT_NO_FOLDER;
  }
  // The program opens such a project with its defaults; a render of those
  // would pass for a render of the song.
  if (project.GetSaveFile() == ProjectSession::SAVE_FILE_UNREADABLE) {
    // Every reason, as the log has them: the first says what the file is
    // taken for, the next why it is not that either.
    const std::vector<std::string> &reasons = project.GetSaveFileErrors();
    // The first reason joins the main message; the others get a line each.
    const std::string first = reasons.empty() ? std::string() : reasons[0];
    std::fprintf(err, "%s: %s/%s does not load%s%s\n", PROGRAM, options.projectFolder.c_str(),
                 PersistencyService::SAVE_FILE_NAME, first.empty() ? "" : ": ", first.c_str());
    for (size_t i = 1; i < reasons.size(); i++) std::fprintf(err, "%s: %s\n", PROGRAM, reasons[i].c_str());
    return RENDER_EXIT_BAD_SAVE;
  }
  std::vector<std::string> loadLog(log.Lines().begin() + loadMark, log.Lines().end());
  LoadReport::Print(err, PROGRAM, project, options.projectFolder);

  if (options.info) {
    // The length of one pass: a render to no file, with the samples'
    // headers only (the sequencer alone decides where a pass ends).
    OfflineRender::Request pass;
    // Only the interrupt flag is set, so the length is that of a default render from row 00,
    // whatever --row, --loops or --mute say.
    pass.interrupt = &InterruptGuard::Flag();
    OfflineRender::Result length;
    bool ran = false;
    // An empty first row leaves `ran` false, and so does an interrupted run, whose length would be
    // too short; both print "length": null.
    if (OfflineRender::SongStartsAt(*project.GetProject()->song, 0)) {
      InterruptGuard guard;
      OfflineRender render;
      ran = render.Run(project, pass, length) && length.end != OfflineRender::END_INTERRUPTED;
    }
    std::string json = ProjectInfoJson(project, loadLog, LengthMember(length, ran));
    std::fputs(json.c_str(), out);
    std::fflush(out);
    return RENDER_EXIT_OK;
  }

  Song *song = project.GetProject()->song;
  if (!OfflineRender::SongStartsAt(*song, options.startRow)) {
    // Looks for the next row that does play, so that the message can name it. -1 means there is
    // none, and the loop stops at the first hit.
    int first = -1;
    for (int row = options.startRow + 1; row < SONG_ROW_COUNT && first < 0; row++)
      if (OfflineRender::SongStartsAt(*song, row)) first = row;
    if (first < 0 && options.startRow == 0) {
      std::fprintf(err, "%s: the song is empty: no chain with a phrase on song row 00 of %s\n", PROGRAM,
                   options.projectFolder.c_str());
    } else if (first < 0) {
      std::fprintf(err, "%s: no chain on song row %02X or below it in %s\n", PROGRAM, options.startRow,
                   options.projectFolder.c_str());
    } else {
      std::fprintf(err, "%s: no chain on song row %02X; the first is on row %02X (use --row %02X)\n", PROGRAM,
                   options.startRow, first, first);
    }
    return RENDER_EXIT_EMPTY_SONG;
  }
  if (options.limit == RenderOptions::LIMIT_TICKS) {
    // Said before the work, at the song's own tempo.
    const int tempo = project.GetProject()->GetTempo();
    // TickLength is in frames, hence the division. The parser's own bound on --ticks is for the
    // fastest tempo, so a count it accepted can still be too long here.
    const double seconds = options.ticks * SyncMaster::TickLength(44100, tempo) / 44100.0;
    if (seconds > RenderOptions::MAX_SECONDS) {
      std::fprintf(err, "%s: --ticks %ld at %d BPM is %.0f s; a WAV file holds %d s at most (6 h 45 min)\n", PROGRAM,
                   options.ticks, tempo, seconds, RenderOptions::MAX_SECONDS);
      return RENDER_EXIT_USAGE;
    }
  }

  OfflineRender::Request request;
  request.split = options.split;
  request.startRow = options.startRow;
  // The number of passes also sets the cap per pass further down: 40 passes keep 600 seconds each
  // (24000 in all), but 50 would come to 30000, so each gets 24347 / 50, about 487.
  request.loops = options.loops;
  request.mutedChannels = options.MutedChannels();
  request.interrupt = &InterruptGuard::Flag();
  request.container = options.WritesFlac() ? RenderEncoder::FLAC : RenderEncoder::WAV;
  request.sample = options.floatSamples ? RenderEncoder::FLOAT32
                                        : (options.bits == 24 ? RenderEncoder::PCM24 : RenderEncoder::PCM16);
  request.gainDb = options.gainDb;
  request.fadeSeconds = options.fadeSeconds;
  // Caught here, before a folder or a file is made.
  if (request.container == RenderEncoder::FLAC && !RenderEncoder::HasFlac()) {
    std::fprintf(err, "%s: this build writes no FLAC: it was built without libFLAC (Debian's libflac-dev)\n", PROGRAM);
    return RENDER_EXIT_USAGE;
  }
  if (request.container == RenderEncoder::WAV && request.sample != RenderEncoder::PCM16 &&
      options.limit == RenderOptions::LIMIT_SECONDS) {
    // MAX_SECONDS is worked out for 16-bit samples, 4 bytes a frame. A 24-bit frame takes 6 and a
    // float frame 8, so fewer seconds fit. Ten seconds are kept in reserve.
    const double most = WavFileWriter::MaxFrames(RenderEncoder::WavFormat(request.sample)) / 44100.0 - 10.0;
    if (options.seconds > most) {
      std::fprintf(err, "%s: --seconds %.0f does not fit a WAV file of %s samples: %.0f s at most\n", PROGRAM,
                   options.seconds, options.floatSamples ? "float" : "24-bit", most);
      return RENDER_EXIT_USAGE;
    }
  }
  // However many passes, the file stays within what a WAV file holds.
  request.capSeconds = 600.0 * options.loops > RenderOptions::MAX_SECONDS
                           ? static_cast<double>(RenderOptions::MAX_SECONDS) / options.loops
                           : 600.0;
  switch (options.limit) {
    case RenderOptions::LIMIT_PASS:
      request.mode = OfflineRender::ONE_PASS;
      break;
    case RenderOptions::LIMIT_SECONDS:
      request.mode = OfflineRender::SECONDS;
      request.seconds = options.seconds;
      break;
    case RenderOptions::LIMIT_TICKS:
      request.mode = OfflineRender::TICKS;
      request.ticks = options.ticks;
      break;
  }
  if (options.split) {
    // With --split this is a folder, by default the project's own.
    request.output = options.output.empty() ? options.projectFolder : options.output;
  } else if (options.toStdout) {
    if (isatty(fileno(out))) {
      std::fprintf(err, "%s: will not write a %s file to a terminal: pipe \"-o -\" into a program\n", PROGRAM,
                   request.container == RenderEncoder::FLAC ? "FLAC" : "WAV");
      return RENDER_EXIT_USAGE;
    }
    // The tool's own standard output, whatever it is (a pipe, a file).
    std::fflush(out);
    request.output = "/dev/fd/" + std::to_string(fileno(out));
    // On a pipe nothing already written can be gone back to, and the render has to know that.
    request.stream = !IsSeekable(out);
  } else {
    request.output = options.output.empty()
                         ? options.projectFolder + "/mixdown" + RenderEncoder::Extension(request.container)
                         : options.output;
  }
  if (!options.toStdout) {
    // An empty answer means no clash. This comes before mkdir, so a refused output leaves no new
    // folder behind.
    std::string clash = OutputSafety::Clash(request.output, options.projectFolder, options.split);
    if (!clash.empty()) {
      std::fprintf(err, "%s: will not write %s: %s\n", PROGRAM, request.output.c_str(), clash.c_str());
      return RENDER_EXIT_USAGE;
    }
  }
  // Only the last part of the path is created; a missing parent folder is an error.
  if (options.split && !IsDirectory(request.output) && mkdir(request.output.c_str(), 0755) != 0) {
    std::fprintf(err, "%s: cannot create the folder %s: %s\n", PROGRAM, request.output.c_str(), std::strerror(errno));
    return RENDER_EXIT_FAILED;
  }

  // One overview for the mix, or one per channel with --split, or none without a picture. The
  // request keeps a bare pointer into the vector, so it must not be resized before the render is
  // over.
  std::vector<WaveOverview> overviews(options.picture.empty() ? 0 : (options.split ? SONG_CHANNEL_COUNT : 1));
  request.overviews = overviews.empty() ? nullptr : overviews.data();
  if (!options.picture.empty()) {
    std::string clash = OutputSafety::Clash(LiteralPath(options.picture), options.projectFolder, false);
    if (!clash.empty()) {
      std::fprintf(err, "%s: will not write %s: %s\n", PROGRAM, options.picture.c_str(), clash.c_str());
      return RENDER_EXIT_USAGE;
    }
  }

  // Two outputs of one command on one file: the second would overwrite the
  // first. A device (/dev/null) keeps nothing, so it may take both.
  {
    // Needs the finished request, since the names depend on the output, the split and the
    // container.
    std::vector<std::string> targets = OfflineRender::OutputFiles(request);
    if (options.toStdout) targets.clear();
    if (!options.picture.empty()) targets.push_back(LiteralPath(options.picture));
    for (size_t i = 0; i < targets.size(); i++) {
      // Resolved names are compared, not the text as given, so that two spellings of one file can
      // match. An empty result is skipped.
      const std::string a = OutputSafety::Resolved(targets[i]);
      for (size_t j = i + 1; j < targets.size() && !a.empty(); j++) {
        if (OutputSafety::Resolved(targets[j]) != a || IsDevice(a)) continue;
        std::fprintf(err, "%s: will not write %s twice: -o%s and --picture name the same file\n", PROGRAM,
                     targets[j].c_str(), options.split ? " (a channel file)" : "");
        return RENDER_EXIT_USAGE;
      }
    }
  }

  // --quiet turns off the bar but not the lines of --progress. The bar is drawn only on a
  // terminal.
  bool showProgress = (!options.quiet && isatty(fileno(err))) || options.progressLines;
  ProgressBar bar(err, options, PassRows(*song, options.startRow));
  OfflineRender render;
  OfflineRender::Result result;
  // Marks where the render's own lines begin, so that an error logged during loading is not given
  // as the reason.
  size_t mark = log.Mark();
  bool ok;
  {
    InterruptGuard guard;
    ok = render.Run(project, request, result, showProgress ? &bar : nullptr);
  }
  // Wipes the bar first, or the messages below would land on its line.
  bar.Clear();
  if (!ok) {
    // The failing file's own error, not the last one logged for any file.
    std::string about = result.failedFile.empty() ? std::string() : Path(result.failedFile).GetPath();
    std::string reason = log.LastError(mark, about);
    std::fprintf(err, "%s: %s%s%s\n", PROGRAM, result.error.c_str(), reason.empty() ? "" : ": ", reason.c_str());
    return RENDER_EXIT_FAILED;
  }
  // Comes before the test for an interrupt, so an interrupted render still gets its picture of
  // what was rendered.
  if (!overviews.empty()) {
    std::vector<const WaveOverview *> rows;
    for (const WaveOverview &overview : overviews) rows.push_back(&overview);
    std::string why;
    if (!WavePicture::Write(options.picture, rows, why)) {
      std::fprintf(err, "%s: cannot write the picture %s: %s\n", PROGRAM, options.picture.c_str(), why.c_str());
      return RENDER_EXIT_FAILED;
    }
  }
  if (result.end == OfflineRender::END_INTERRUPTED) {
    std::fprintf(err, "%s: interrupted after %.2f s\n", PROGRAM, Seconds(result.frames));
    return RENDER_EXIT_INTERRUPTED;
  }

  if (!options.quiet) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double seconds = Seconds(result.frames);
    // 180 seconds of song done in 2 make 90x.
    double factor = elapsed > 0.0 ? seconds / elapsed : 0.0;
    // A silent render has no logarithm to take and shows as minus infinity.
    double dbfs = result.peak > 0 ? PeakDbfs(result.peak) : -INFINITY;
    const char *ext = RenderEncoder::Extension(request.container);
    std::string where = options.split ? request.output + "/channel0" + ext + " ... channel7" + ext : request.output;
    std::fprintf(err, "%s: %s: %lld frames, %.2f s, %.0fx real time, peak %.1f dBFS%s (%s)\n", PROGRAM, where.c_str(),
                 static_cast<long long>(result.frames), seconds, factor, dbfs,
                 result.clipped ? ", CLIPPED" : ", no clipping", EndText(result, options).c_str());
    if (options.split) {
      std::string peaks;
      for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
        char text[48];
        if (result.channelPeak[c] == 0)
          std::snprintf(text, sizeof text, "%s%d silent", c ? ", " : "", c);
        else
          std::snprintf(text, sizeof text, "%s%d %.1f dBFS%s", c ? ", " : "", c, PeakDbfs(result.channelPeak[c]),
                        result.channelClipped[c] ? " CLIPPED" : "");
        peaks += text;
      }
      std::fprintf(err, "%s: channel peaks: %s\n", PROGRAM, peaks.c_str());
    }
  }
  // With --split each channel has to be silent too; without it the loop ends at once. The warning
  // is printed even with --quiet, and the exit status stays 0.
  bool silent = result.peak == 0;
  for (int c = 0; c < SONG_CHANNEL_COUNT && options.split; c++) silent = silent && result.channelPeak[c] == 0;
  if (silent && result.frames > 0)
    std::fprintf(err, "%s: the render is silent: every sample is 0%s\n", PROGRAM,
                 options.MutedChannels() ? " (some channels are muted)" : "");
  return RENDER_EXIT_OK;
}
