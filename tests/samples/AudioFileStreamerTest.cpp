#include "samples/stream/AudioFileStreamer.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"

#include "foundation/Config.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const fixed kFill = 0x5A5A5A5A;  // marks values that Render did not write

class AudioFileStreamerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InstallHeadlessPlatform(); }

  // Renders one buffer of n frames; false when nothing was produced.
  bool Render(int n) {
    buffer.assign(2 * n, kFill);
    return streamer.Render(buffer.data(), n);
  }
  fixed Left(int frame) const { return buffer[2 * frame]; }
  fixed Right(int frame) const { return buffer[2 * frame + 1]; }

  TempDir dir;
  AudioFileStreamer streamer;
  std::vector<fixed> buffer;
};

TEST_F(AudioFileStreamerTest, AThousandFramesInBuffersOf918) {
  // Mono ramp 0, 4, 8, ...: with the default shift of 1 each sample is
  // shifted right by 2 and carried as a fixed value, so frame k is k << 15.
  ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(1000, 1, 4)).WriteTo(dir.File("pre.wav")));
  EXPECT_FALSE(Render(918));  // idle
  ASSERT_TRUE(streamer.StartStreaming(Path(dir.File("pre.wav").c_str())));

  ASSERT_TRUE(Render(918));
  for (int k : {0, 1, 917}) {
    EXPECT_EQ(k << 15, Left(k)) << k;
    EXPECT_EQ(k << 15, Right(k)) << k;
  }

  ASSERT_TRUE(Render(918));
  for (int k = 0; k < 82; k++) {
    ASSERT_EQ((918 + k) << 15, Left(k)) << k;
    ASSERT_EQ((918 + k) << 15, Right(k)) << k;
  }
  for (int k = 82; k < 918; k++) {
    ASSERT_EQ(0, Left(k)) << k;
    ASSERT_EQ(0, Right(k)) << k;
  }

  // The stream stopped by itself; the next buffer closes the file.
  EXPECT_FALSE(Render(918));
  EXPECT_EQ(kFill, Left(0));
}

TEST_F(AudioFileStreamerTest, StereoKeepsItsChannelsAndTheShiftFollowsTheConfiguration) {
  // Left 16384, right -16384; a negative sample shifts arithmetically.
  ASSERT_TRUE(WavFixture().Channels(2).Samples16({16384, -16384, -3, 3}).WriteTo(dir.File("st.wav")));
  struct Case {
    const char *setting;
    fixed left, right, left2, right2;
  } cases[] = {
      {nullptr, (16384 >> 2) << 15, -(4096 << 15), -(1 << 15), 0},
      {"PRELISTENATTENUATION=0", 8192 << 15, -(8192 << 15), -(2 << 15), 1 << 15},
      {"PRELISTENATTENUATION=3", 1024 << 15, -(1024 << 15), -(1 << 15), 0},
      // -1 is a shift of nothing: full scale. Below it there is no shift
      // to make, and the same full scale is played.
      {"PRELISTENATTENUATION=-1", 16384 << 15, -(16384 << 15), -(3 << 15), 3 << 15},
      {"PRELISTENATTENUATION=-9", 16384 << 15, -(16384 << 15), -(3 << 15), 3 << 15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "default");
    if (c.setting) {
      std::string arg = c.setting;
      char *argv[] = {const_cast<char *>("zintor"), &arg[0]};
      Config::GetInstance()->ProcessArguments(2, argv);
    }
    ASSERT_TRUE(streamer.StartStreaming(Path(dir.File("st.wav").c_str())));
    ASSERT_TRUE(Render(4));
    EXPECT_EQ(c.left, Left(0));
    EXPECT_EQ(c.right, Right(0));
    EXPECT_EQ(c.left2, Left(1));
    EXPECT_EQ(c.right2, Right(1));
    EXPECT_EQ(0, Left(2));
    EXPECT_EQ(0, Right(3));
  }
  std::string reset = "PRELISTENATTENUATION=1";
  char *argv[] = {const_cast<char *>("zintor"), &reset[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

TEST_F(AudioFileStreamerTest, ANewStreamSwitchesFilesAtTheNextBuffer) {
  ASSERT_TRUE(WavFixture().Samples16(std::vector<int16_t>(100, 400)).WriteTo(dir.File("one.wav")));
  ASSERT_TRUE(WavFixture().Samples16(std::vector<int16_t>(100, -800)).WriteTo(dir.File("two.wav")));
  streamer.StartStreaming(Path(dir.File("one.wav").c_str()));
  ASSERT_TRUE(Render(10));
  EXPECT_EQ(100 << 15, Left(9));
  streamer.StartStreaming(Path(dir.File("two.wav").c_str()));
  ASSERT_TRUE(Render(10));
  EXPECT_EQ(-(200 << 15), Left(0));  // from the start of the new file
  streamer.StopStreaming();
  EXPECT_FALSE(Render(10));
}

TEST_F(AudioFileStreamerTest, AFileThatCannotBeOpenedStopsThePreListen) {
  ASSERT_TRUE(dir.Write("bad.wav", WavFixture().Bits(20).Bytes()));
  for (const std::string name : {"missing.wav", "bad.wav"}) {
    SCOPED_TRACE(name);
    TraceCapture trace;
    streamer.StartStreaming(Path(dir.File(name).c_str()));
    EXPECT_FALSE(Render(16));
    EXPECT_EQ(kFill, Left(0));
    EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to open streaming of " + dir.File(name)));
    EXPECT_FALSE(Render(16));  // stopped: no second attempt
    EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to open streaming of " + dir.File(name)));
  }
}

}  // namespace
