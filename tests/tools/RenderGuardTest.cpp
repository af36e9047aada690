// What the renderer refuses before it works, and how it ends when it is
// stopped or the disk is full: the project itself is never written over,
// the limits are said at start, every file left behind is a valid WAV.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "support/TempDir.h"
#include "tools/LogCapture.h"
#include "tools/ProjectInfo.h"
#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <thread>

namespace {

std::string Quote(const std::string &arg) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and opens a new one: it's becomes 'it'\''s'.
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a command line and returns its output and errors together. The redirection is appended, so
// in a line of several commands it applies to the last one. A command ended by a signal gives
// status -1; if popen fails, *status is left as it was.
std::string Shell(const std::string &command, int *status = nullptr) {
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return std::string();
  std::string text = ReadAll(p);
  int raw = pclose(p);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

// One looped tone on row 0 that never ends by itself.
ProjectFixture ToneSong(int tempo = 125) {
  // At the default 125 BPM a tick is exactly 882 frames, which the interrupt test needs for its
  // check on whole ticks. Tests that render this song must set a limit or stop it.
  ProjectFixture p(tempo);
  p.Sample("tone.wav", ProjectFixture::ConstantWav(1000, 1000));
  p.Instrument(0, "tone.wav", {{"loopmode", "loop"}});
  p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).Cell(0, 0, 0);
  return p;
}

struct ClashCase {
  const char *name;
  const char *output;  // inside the project folder; "" is the folder itself
  bool split;
  const char *reason;
};

class OutputClashTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(OutputClashTest, RefusedBeforeAnythingIsWritten) {
  TempDir dir;
  ProjectFixture p = ToneSong();
  // The project sits one level down so that the link to it can be made beside it.
  ASSERT_TRUE(p.WriteTo(dir.File("proj")));
  // Through a link too: the name is not what counts, the file is.
  ASSERT_EQ(symlink("proj", dir.File("alias").c_str()), 0);
  // Contents are kept from before the run, since a file written over would still exist and a mere
  // check for it would pass.
  const std::string save = dir.Read("proj/zntrsav.dat");
  const std::string sample = dir.Read("proj/samples/tone.wav");

  // The output goes through the link while the project is named by its real path, so comparing the
  // two strings would not find the clash.
  std::vector<std::string> args = {"--ticks", "3", "-o", dir.File(std::string("alias/") + GetParam().output)};
  if (GetParam().split) args.insert(args.begin(), "--split");
  args.push_back(dir.File("proj"));
  ToolRun run = RunTool(args);
  EXPECT_EQ(run.status, RENDER_EXIT_USAGE) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_TRUE(dir.Read("proj/zntrsav.dat") == save);
  EXPECT_TRUE(dir.Read("proj/samples/tone.wav") == sample);
  // The cases that name new files damage no old one, so they are caught by looking for the files
  // they would have made.
  EXPECT_FALSE(dir.Exists("proj/samples/new.wav"));
  EXPECT_FALSE(dir.Exists("proj/samples/channel0.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Render, OutputClashTest,
    ::testing::Values(ClashCase{"SaveFile", "zntrsav.dat", false, "it is the project's save file"},
                      ClashCase{"ASample", "samples/tone.wav", false, "it is in the project's samples folder"},
                      ClashCase{"NewFileInSamples", "samples/new.wav", false, "in the project's samples folder"},
                      ClashCase{"SplitIntoSamples", "samples", true, "in the project's samples folder"},
                      ClashCase{"ProjectFolder", "", false, "it is the project folder"}),
    [](const ::testing::TestParamInfo<ClashCase> &info) { return std::string(info.param.name); });

TEST(RenderGuard, SplitIntoTheProjectFolderIsStillTheDefault) {
  TempDir dir;
  ASSERT_TRUE(ToneSong().WriteTo(dir.Path()));
  // The same folder is refused as a single output file, but with --split it is where the channel
  // files go. channel7.wav is the last of the eight.
  ToolRun run = RunTool({"--quiet", "--split", "--ticks", "2", "-o", dir.Path(), dir.Path()});
  EXPECT_EQ(run.status, RENDER_EXIT_OK) << run.err;
  EXPECT_TRUE(ReadRendered(dir.File("channel7.wav")).valid);
}

struct LimitCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  const char *message;
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

// Each refused at once: nothing is rendered, no file is made.
TEST_P(LimitTest, SaidBeforeTheWork) {
  TempDir dir;
  ASSERT_TRUE(ToneSong().WriteTo(dir.Path()));
  std::vector<std::string> args = GetParam().args;
  args.push_back(dir.Path());
  ToolRun run = RunTool(args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
}

// The limits are tried just past their edge, 24348 against 24347 and 3895662 against 3895661. The
// last case passes the range check on --ticks and can be refused only once the song's tempo is
// known.
INSTANTIATE_TEST_SUITE_P(
    Render, LimitTest,
    ::testing::Values(LimitCase{"SecondsPastAWavFile", {"--seconds", "24348"}, 2, "at most 24347 (6 h 45 min"},
                      LimitCase{"SecondsOfADay", {"--seconds", "86400"}, 2, "at most 24347"},
                      LimitCase{"TicksPastAWavFile", {"--ticks", "3895662"}, 2, "from 1 to 3895661"},
                      // 1 220 000 ticks of 882 frames: 24 400 s at the song's 125 BPM.
                      LimitCase{"TicksTooLongAtTheSongsTempo",
                                {"--ticks", "1220000"},
                                2,
                                "--ticks 1220000 at 125 BPM is 24400 s; a WAV file holds 24347 s at most"}),
    [](const ::testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

TEST(RenderGuard, LimitsMatchWhatTheWriterHolds) {
  // The longest accepted render plus its last tick at the slowest tempo
  // (41 BPM, 2689.02 frames) still fits a WAV file's 32-bit sizes.
  EXPECT_EQ(RenderOptions::MAX_SECONDS, 24347);
  // The RIFF size counts 36 header bytes besides the data, and a 16-bit stereo frame takes 4
  // bytes, so 1073741814 frames fit. The left side is 1073705390; one second more, below, gives
  // 1073749490 and no longer fits.
  EXPECT_LE(24347 * 44100 + 2690, (0xFFFFFFFFLL - 36) / 4);
  EXPECT_GT(24348LL * 44100 + 2690, (0xFFFFFFFFLL - 36) / 4);
}

// Killed half-way, the renderer finishes the tick it is on, writes the
// sizes of what it wrote and ends with 130; sox reads the file.
TEST(RenderGuard, InterruptLeavesAValidWav) {
  TempDir dir;
  ASSERT_TRUE(ToneSong().WriteTo(dir.Path()));
  const std::string out = dir.File("long.wav");
  const std::string log = dir.File("err.txt");
  for (int sig : {SIGINT, SIGTERM}) {
    // The file of the SIGINT round would satisfy the size check below at once, and the second
    // signal could then arrive before the renderer is at work.
    unlink(out.c_str());
    // Fork and exec put the renderer itself behind pid, with no shell in between to receive the
    // signal.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FILE *f = std::freopen(log.c_str(), "w", stderr);
      (void)f;
      execl(ZINTOR_RENDER_PATH, ZINTOR_RENDER_PATH, "--seconds", "20000", "-o", out.c_str(), dir.Path().c_str(),
            static_cast<char *>(nullptr));
      // Reached only if execl fails. _exit leaves out the exit handlers and stream buffers copied
      // from the test process, and 99 then fails the check for 130.
      _exit(99);
    }
    struct stat st;
    // Waits up to 10 seconds (2000 * 5 ms) for 4000000 bytes, so that the signal arrives in the
    // middle of the render.
    for (int i = 0; i < 2000 && (stat(out.c_str(), &st) != 0 || st.st_size < 4000000); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(kill(pid, sig), 0);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    // Tells a normal exit from death by the signal, which would leave no exit code to read.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 130);
    EXPECT_NE(ReadFile(log).find("interrupted after "), std::string::npos) << ReadFile(log);

    RenderedWav wav = ReadRendered(out);
    ASSERT_TRUE(wav.valid);
    // 4000000 bytes less the 44 of the header are 999989 frames; rounded up to whole ticks that is
    // 1134 * 882 = 1000188, so the wait above guarantees this bound.
    EXPECT_GE(wav.Frames(), 1000000u);
    EXPECT_EQ(wav.Frames() % 882, 0u);  // whole ticks
    int status = -1;
    std::string stat = Shell("sox " + Quote(out) + " -n stat", &status);
    EXPECT_EQ(status, 0) << stat;
    // sox counts the samples of both channels and sets the number right-aligned in 18 columns:
    // 2000376 has 7 digits, so 11 spaces go before it.
    EXPECT_NE(stat.find("Samples read:" + std::string(18 - std::to_string(2 * wav.Frames()).size(), ' ') +
                        std::to_string(2 * wav.Frames())),
              std::string::npos)
        << stat;
  }
}

// A disk that fills up: every channel file fails, and the message names
// the first of them with that file's own error.
TEST(RenderGuard, SplitOnAFullDiskNamesTheFileThatFailed) {
  TempDir dir;
  ASSERT_TRUE(ToneSong().WriteTo(dir.Path()));
  // The size limit is set in the shell so that it binds the renderer and not the test process.
  // Ignoring XFSZ survives exec and turns the write past the limit into an error the renderer can
  // report, instead of a signal that kills it.
  int status = -1;
  // 512-byte blocks: about 23 ticks fit each file.
  std::string text = Shell("ulimit -f 160; trap '' XFSZ; exec " + Quote(ZINTOR_RENDER_PATH) +
                               " --quiet --split --ticks 400 -o " + Quote(dir.File("stems")) + " " + Quote(dir.Path()),
                           &status);
  EXPECT_EQ(status, 1) << text;
  const std::string first = dir.File("stems/channel0.wav");
  EXPECT_NE(text.find("could not write " + first + ": Failed to write"), std::string::npos) << text;
  // The path must appear a second time after the message, where the file's own error names it.
  EXPECT_NE(text.find(first, text.find(": Failed to write")), std::string::npos) << text;
  EXPECT_EQ(text.find("channel7.wav"), std::string::npos) << text;
  // Even after a failed write each header has to agree with what reached the disk.
  for (int c = 0; c < 8; c++) EXPECT_TRUE(ReadRendered(dir.File("stems/channel" + std::to_string(c) + ".wav")).valid);
}

TEST(RenderGuard, OutputThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  ASSERT_TRUE(ToneSong().WriteTo(dir.Path()));
  ToolRun run = RunTool({"--ticks", "2", "-o", dir.File("missing/out.wav"), dir.Path()});
  // A folder that does not exist is a failed render, not a usage error as the refusals above are,
  // and the system's reason is passed on.
  EXPECT_EQ(run.status, RENDER_EXIT_FAILED);
  EXPECT_NE(run.err.find("cannot write " + dir.File("missing/out.wav") + ": No such file or directory"),
            std::string::npos)
      << run.err;
}

struct JsonCase {
  const char *name;
  std::string text;
  std::string json;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, KeepsCharactersAndEscapesBytes) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Info, JsonStringTest,
    ::testing::Values(JsonCase{"Ascii", "kick.wav", "\"kick.wav\""},
                      JsonCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      JsonCase{"Controls", std::string("a\tb\x7F", 4), "\"a\\u0009b\\u007f\""},
                      JsonCase{"TwoBytes", "caf\xC3\xA9.wav", "\"caf\xC3\xA9.wav\""},
                      JsonCase{"ThreeAndFour", "\xE2\x82\xAC \xF0\x9F\x8E\xB9", "\"\xE2\x82\xAC \xF0\x9F\x8E\xB9\""},
                      JsonCase{"Latin1", "caf\xE9.wav", "\"caf\\u00e9.wav\""},
                      JsonCase{"CutShort", "ab\xE2\x82", "\"ab\\u00e2\\u0082\""},
                      JsonCase{"Overlong", "\xC0\xAF", "\"\\u00c0\\u00af\""},
                      JsonCase{"Surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
                      JsonCase{"PastUnicode", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""}),
    [](const ::testing::TestParamInfo<JsonCase> &info) { return std::string(info.param.name); });

// However many lines a load logs, its errors are all kept.
TEST(RenderGuard, LogCaptureKeepsEveryError) {
  LogCapture log;
  // Five more plain lines than fit are dropped here, and the one after the error makes six. The
  // error arrives when the log is already full and is kept all the same, hence MAX_LINES + 1
  // lines.
  for (size_t i = 0; i < LogCapture::MAX_LINES + 5; i++) log.AddLine("[SAMPLEPOOL] Loading x.wav");
  log.AddLine("[*ERROR*] the save file's reason");
  log.AddLine("[SAMPLEPOOL] Loading y.wav");
  EXPECT_EQ(log.Lines().size(), LogCapture::MAX_LINES + 1);
  EXPECT_EQ(log.Dropped(), 6u);
  EXPECT_EQ(log.LastError(), "the save file's reason");
  // The text argument narrows the search to errors that contain it; with no match the result is an
  // empty string.
  EXPECT_EQ(log.LastError(0, "reason"), "the save file's reason");
  EXPECT_EQ(log.LastError(0, "other"), "");
}

}  // namespace
