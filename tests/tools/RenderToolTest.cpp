// The renderer run in-process: where a render ends, what the files hold,
// and what --info reports.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"
#include "tools/LogCapture.h"
#include "tools/OfflineRender.h"

#include <gtest/gtest.h>

namespace {

// 125 BPM: every tick is exactly 44100 * 2.5 / 125 = 882 frames.
const int TICK = 882;

const ProjectFixture::Params LOOPED = {{"loopmode", "loop"}};

// Channel 0 loops one phrase (96 ticks) on row 0; channel 1 plays the same
// phrase on rows 0 and 1, so one pass of the song is 192 ticks.
ProjectFixture PassSong() {
  ProjectFixture p(125);
  p.Sample("tone.wav", ProjectFixture::ConstantWav(1000, 1000));
  p.Instrument(0, "tone.wav", LOOPED);
  p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).ChainStep(1, 0, 0);
  p.Cell(0, 0, 0).Cell(0, 1, 1).Cell(1, 1, 1);
  return p;
}

// As PassSong, but channel 1's second row plays a phrase with "STOP" on
// step 8: the song stops at tick 96 + 8 * 6 = 144.
ProjectFixture StopSong() {
  ProjectFixture p = PassSong();
  p.Command(1, 8, 1, "STOP", 0).ChainStep(2, 0, 1).Cell(1, 1, 2);
  return p;
}

// "STOP" on the very first step of the song: nothing is rendered, and the
// render is still a song that stopped, not a failure.
ProjectFixture StopAtOnceSong() {
  ProjectFixture p = PassSong();
  p.Command(0, 0, 1, "STOP", 0);
  return p;
}

// One step on one row: step 1 holds "HOP ", so after six ticks the chain
// ends, the song row loops back to itself and the position is the start
// position again, without having visibly changed.
ProjectFixture OneStepSong() {
  ProjectFixture p = PassSong();
  p.Command(0, 1, 1, "HOP ", 0).Cell(0, 1, 0xFF).Cell(1, 1, 0xFF);
  return p;
}

struct StopCase {
  const char *name;
  ProjectFixture (*song)();
  std::vector<std::string> args;
  int ticks;
};

class StopRuleTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopRuleTest, FileEndsOnTheExpectedTick) {
  const StopCase &c = GetParam();
  TempDir dir;
  ASSERT_TRUE(c.song().WriteTo(dir.Path()));
  std::vector<std::string> args = c.args;
  args.push_back("--quiet");
  args.push_back(dir.Path());
  ToolRun run = RunTool(args);
  ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
  RenderedWav wav = ReadRendered(dir.File("mixdown.wav"));
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.Frames(), static_cast<size_t>(c.ticks) * TICK);
  EXPECT_TRUE(run.err.empty()) << run.err;  // --quiet
}

INSTANTIATE_TEST_SUITE_P(Render, StopRuleTest,
                         ::testing::Values(StopCase{"OnePassIsTheLongestChannel", PassSong, {}, 192},
                                           StopCase{"OnePassOfASingleStep", OneStepSong, {}, 6},
                                           StopCase{"StopCommand", StopSong, {}, 144},
                                           StopCase{"StopOnTheFirstStep", StopAtOnceSong, {}, 0},
                                           StopCase{"SecondsOnATickBoundary", PassSong, {"--seconds", "1"}, 50},
                                           StopCase{"SecondsRoundUpToTheTick", PassSong, {"--seconds", "1.01"}, 51},
                                           StopCase{"SecondsGoPastOnePass", PassSong, {"--seconds", "5"}, 250},
                                           StopCase{"Ticks", PassSong, {"--ticks", "7"}, 7},
                                           StopCase{"TicksGoPastOnePass", PassSong, {"--ticks", "300"}, 300},
                                           StopCase{"StopEndsSecondsEarly", StopSong, {"--seconds", "10"}, 144},
                                           StopCase{"StopEndsTicksEarly", StopSong, {"--ticks", "1000"}, 144}),
                         [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

// The 600-second cap of a one-pass render, with a cap of one second: a song
// whose pass is four minutes long (rows 0-9, sixteen bars each).
TEST(RenderOutput, OnePassStopsAtTheCap) {
  TempDir dir;
  ProjectFixture p = PassSong();
  for (int step = 0; step < 16; step++) p.ChainStep(3, step, 0);
  for (int row = 0; row < 10; row++) p.Cell(row, 2, 3);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  InstallHeadlessPlatform();
  LogCapture log;
  log.Install();
  ProjectSession project;
  ASSERT_TRUE(project.Open(dir.Path())) << project.GetError();
  OfflineRender render;
  OfflineRender::Request request;
  request.capSeconds = 1.0;
  request.output = dir.File("capped.wav");
  OfflineRender::Result result;
  ASSERT_TRUE(render.Run(project, request, result)) << result.error;
  EXPECT_EQ(result.end, OfflineRender::END_CAP);
  EXPECT_EQ(result.ticks, 50);
  EXPECT_EQ(ReadRendered(dir.File("capped.wav")).Frames(), 50u * TICK);
}

// Values by hand, for a constant mono sample s at its root note (speed
// exactly one frame per frame), volume 128, pan 127, filter and feedback
// off, master 100:
//   v = s * 32768; gain 128/256: v * 16384 rounded >> 15; pan 127: * 23170
//   rounded >> 15; bus volume 100 %: * 32700 rounded >> 15; 16 bits: >> 15.
//   s = 1000: 32768000 -> 16384000 -> 11585000 -> 11560837 -> 352
//   s = 2000: 65536000 -> 32768000 -> 23170000 -> 23121674 -> 705
TEST(RenderOutput, FirstBufferIsTheFirstTickAfterTheStart) {
  TempDir dir;
  ProjectFixture p(125);
  p.Sample("a.wav", ProjectFixture::ConstantWav(1000, 1000));
  p.Sample("b.wav", ProjectFixture::ConstantWav(2000, 1000));
  p.Instrument(0, "a.wav", LOOPED).Instrument(1, "b.wav", LOOPED);
  // Step 0 plays a, step 1 (tick 6, frame 5292) plays b.
  p.Note(0, 0, 60, 0).Note(0, 1, 60, 1).ChainStep(0, 0, 0).Cell(0, 0, 0);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ToolRun run = RunTool({"--ticks", "12", "--quiet", dir.Path()});
  ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
  RenderedWav wav = ReadRendered(dir.File("mixdown.wav"));
  ASSERT_TRUE(wav.valid);
  ASSERT_EQ(wav.Frames(), 12u * TICK);
  for (size_t f : {size_t(0), size_t(1), size_t(TICK), size_t(6 * TICK - 1)}) {
    EXPECT_EQ(wav.Left(f), 352) << "frame " << f;
    EXPECT_EQ(wav.Right(f), 352) << "frame " << f;
  }
  for (size_t f : {size_t(6 * TICK), size_t(12 * TICK - 1)}) {
    EXPECT_EQ(wav.Left(f), 705) << "frame " << f;
    EXPECT_EQ(wav.Right(f), 705) << "frame " << f;
  }
}

TEST(RenderOutput, SplitWritesEightFilesOfEqualLengthSilentOnesIncluded) {
  TempDir dir;
  ASSERT_TRUE(PassSong().WriteTo(dir.Path()));
  std::string out = dir.File("stems");
  ToolRun run = RunTool({"--split", "--ticks", "20", "--quiet", "-o", out, dir.Path()});
  ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
  for (int c = 0; c < 8; c++) {
    RenderedWav wav = ReadRendered(out + "/channel" + std::to_string(c) + ".wav");
    ASSERT_TRUE(wav.valid) << "channel " << c;
    ASSERT_EQ(wav.Frames(), 20u * TICK) << "channel " << c;
    // Channels 0 and 1 play the tone (see the values above); 2-7 are silent.
    int16_t expected = c < 2 ? 352 : 0;
    size_t wrong = 0;
    for (int16_t s : wav.samples) wrong += s != expected;
    EXPECT_EQ(wrong, 0u) << "channel " << c;
  }
}

TEST(RenderOutput, SplitDefaultsToTheProjectFolder) {
  TempDir dir;
  ASSERT_TRUE(PassSong().WriteTo(dir.Path()));
  ToolRun run = RunTool({"--split", "--ticks", "3", "--quiet", dir.Path()});
  ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
  for (int c = 0; c < 8; c++) EXPECT_TRUE(ReadRendered(dir.File("channel" + std::to_string(c) + ".wav")).valid);
}

// Filters, resonance, feedback, crush and a glide keep state between notes
// and, for the filters, between renders: a second render in the same
// process must still give the same bytes.
TEST(RenderOutput, RepeatedRendersAreByteIdentical) {
  TempDir dir;
  ProjectFixture p(138);
  p.Sample("ramp.wav", WavFixture().Samples16(WavFixture::Ramp16(3000, 1, 37)).Bytes());
  p.Instrument(0, "ramp.wav",
               {{"loopmode", "loop"},
                {"filter cut", "96"},
                {"filter res", "160"},
                {"feedback mix", "60"},
                {"crush", "9"},
                {"filter mode", "scream"}});
  p.Note(0, 0, 60, 0).Note(0, 4, 67, 0).Command(0, 4, 1, "LEGA", 0x0400).Note(0, 8, 55, 0);
  p.Command(0, 8, 2, "FCUT", 0x08F0).ChainStep(0, 0, 0).Cell(0, 0, 0).Cell(0, 3, 0);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ASSERT_EQ(RunTool({"--ticks", "150", "--quiet", "-o", dir.File("first.wav"), dir.Path()}).status, 0);
  ASSERT_EQ(RunTool({"--ticks", "150", "--quiet", "-o", dir.File("second.wav"), dir.Path()}).status, 0);
  std::string first = dir.Read("first.wav");
  ASSERT_GT(first.size(), 44u);
  EXPECT_TRUE(first == dir.Read("second.wav"));
  RenderedWav wav = ReadRendered(dir.File("first.wav"));
  size_t loud = 0;
  for (int16_t s : wav.samples) loud += s != 0;
  EXPECT_GT(loud, wav.samples.size() / 2);
}

TEST(RenderInfo, ListsTheSampleThatFailedAndTheLoadLog) {
  TempDir dir;
  ProjectFixture p = PassSong();
  p.Sample("bad.wav", "this is not a RIFF file at all");
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ToolRun info = RunTool({"--info", dir.Path()});
  ASSERT_EQ(info.status, RENDER_EXIT_OK) << info.err;
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
  const std::string &json = info.out;
  EXPECT_NE(json.find("\"tempo\": 125"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"index\": 0, \"name\": \"tone.wav\", \"frames\": 1000, \"channels\": 1, \"rate\": 44100}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"failedSamples\": [\"bad.wav\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("Failed to load samples bad.wav"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"id\": \"00\", \"type\": \"Sample\", \"sample\": \"tone.wav\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"row\": \"01\", \"chains\": [null, \"01\", null, null, null, null, null, null]}"),
            std::string::npos)
      << json;
  EXPECT_NE(info.err.find("bad.wav"), std::string::npos) << info.err;

  // The render itself goes on without the bad sample.
  ToolRun render = RunTool({"--ticks", "4", dir.Path()});
  EXPECT_EQ(render.status, RENDER_EXIT_OK) << render.err;
  EXPECT_NE(render.err.find("sample file not loaded"), std::string::npos) << render.err;
  EXPECT_TRUE(ReadRendered(dir.File("mixdown.wav")).valid);
}

TEST(RenderLoad, ProjectWithoutSaveFileGetsTheDefaultSamples) {
  TempDir dir;
  ProjectFixture p;
  p.Sample("only.wav", ProjectFixture::ConstantWav(1000, 100)).NoSaveFile();
  ASSERT_TRUE(p.WriteTo(dir.Path()));
  ToolRun info = RunTool({"--info", dir.Path()});
  ASSERT_EQ(info.status, RENDER_EXIT_OK) << info.err;
  EXPECT_NE(info.out.find("\"saveFile\": false"), std::string::npos);
  EXPECT_NE(info.out.find("{\"id\": \"00\", \"type\": \"Sample\", \"sample\": \"only.wav\""), std::string::npos)
      << info.out;
  EXPECT_EQ(info.out.find("{\"id\": \"01\", \"type\": \"Sample\""), std::string::npos) << info.out;
  // An empty song: nothing to render.
  EXPECT_EQ(RunTool({dir.Path()}).status, RENDER_EXIT_EMPTY_SONG);
}

}  // namespace
