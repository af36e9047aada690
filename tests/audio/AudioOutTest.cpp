/*
 * Tests the path from tempo to queued 16-bit PCM. The tempo gives a fractional tick length, which
 * the output turns into whole frame counts; Trigger then renders the inserted module, converts its
 * fixed-point mix and queues it for RingDriver::Take to hand back. The tempo lives in the
 * SyncMaster singleton, so tests that depend on it set it first. Tests that queue through a driver
 * insert a module, then call Init, Start and Trigger in that order.
 */
#include "AudioTestSupport.h"

#include "audio/AudioOutDriver.h"
#include "audio/DummyAudioOut.h"
#include "engine/SyncMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(AudioOutTest, BuffersAtOneHundredTwentyBpmAlternateAndEveryFourSumTo3675) {
  SyncMaster::GetInstance()->SetTempo(120);
  ASSERT_EQ(918.75f, SyncMaster::GetInstance()->GetSamplesPerTick());
  AudioOutDriver out(new RingDriver());
  std::vector<int> lengths;
  for (int i = 0; i < 12; ++i) lengths.push_back(out.NextBufferFrames());
  // The fraction of a frame is carried over: 918.75 gives 918 and leaves 0.75, then 919.5, 919.25
  // and 919.0 each give 919, and the cycle restarts from zero.
  const std::vector<int> expected = {918, 919, 919, 919, 918, 919, 919, 919, 918, 919, 919, 919};
  EXPECT_EQ(expected, lengths);
  for (size_t i = 0; i + 4 <= lengths.size(); ++i)
    EXPECT_EQ(3675, lengths[i] + lengths[i + 1] + lengths[i + 2] + lengths[i + 3]) << i;
}

TEST(AudioOutTest, TicksThatDoNotFitTheBuffersAreBoundedAndLoggedOnce) {
  TraceCapture log;
  AudioOutDriver out(new RingDriver());
  // 2.5 * 44100 / 11 BPM: a hand-edited tempo below the project's range.
  EXPECT_EQ(AUDIO_OUT_MAX_FRAMES, out.NextBufferFrames(10022.727f));
  EXPECT_EQ(AUDIO_OUT_MAX_FRAMES, out.NextBufferFrames(1e30f));
  EXPECT_EQ(0, out.NextBufferFrames(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(0, out.NextBufferFrames(-5.0f));
  // The four lengths above, two too long, one not a number and one negative, give a single line
  // between them, so a lasting bad tempo does not fill the log.
  EXPECT_EQ(1, log.CountContaining("does not fit"));
  EXPECT_EQ(AUDIO_OUT_MAX_FRAMES, out.NextBufferFrames(static_cast<float>(AUDIO_OUT_MAX_FRAMES)));
  // No fraction is left from the calls above: a kept 0.727 would make this 501.
  EXPECT_EQ(500, out.NextBufferFrames(500.5f));
}

// Records the frame counts it is asked for and fills them.
class FrameRecorder : public AudioModule {
public:
  bool Render(fixed *buffer, int frames) override {
    asked.push_back(frames);
    // 0x8000 is one 16-bit unit, as fixed has 15 fractional bits here, so each queued value should
    // be 1.
    for (int i = 0; i < 2 * frames; ++i) buffer[i] = 0x8000;
    return true;
  }
  std::vector<int> asked;
};

// 5 BPM (only a hand-edited file gives it) makes ticks of 22050 frames; both
// outputs render and queue 10000 and say so once.
TEST(AudioOutTest, ATickLongerThanTheBuffersIsRenderedAtTheirSize) {
  SyncMaster::GetInstance()->SetTempo(5);
  ASSERT_EQ(22050.0f, SyncMaster::GetInstance()->GetSamplesPerTick());
  const std::vector<int> bounded(3, AUDIO_OUT_MAX_FRAMES);
  {
    TraceCapture log;
    RingDriver *driver = new RingDriver();
    AudioOutDriver out(driver);
    FrameRecorder graph;
    out.Insert(&graph);
    ASSERT_TRUE(out.Init());
    ASSERT_TRUE(out.Start());
    for (int i = 0; i < 3; ++i) {
      out.Trigger();
      EXPECT_EQ(std::vector<int16_t>(2 * AUDIO_OUT_MAX_FRAMES, 1), driver->Take());
    }
    EXPECT_EQ(bounded, graph.asked);
    EXPECT_EQ(1, log.CountContaining("does not fit"));
    out.Close();
  }
  {
    TraceCapture log;
    DummyAudioOut out(false);
    FrameRecorder graph;
    out.Insert(&graph);
    ASSERT_TRUE(out.Init());
    for (int i = 0; i < 3; ++i) out.Trigger();
    EXPECT_EQ(bounded, graph.asked);
    EXPECT_EQ(1, log.CountContaining("does not fit"));
    out.Close();
  }
  // The singleton outlives this test, so the tempo goes back to 120 rather than leaving 5 BPM to
  // later ones.
  SyncMaster::GetInstance()->SetTempo(120);
}

// Each edge value as the right sample of frame 20 of 40 (well inside the
// buffer, where the conversion runs on whole blocks), in both layouts.
TEST(AudioOutTest, ConversionSaturatesAtTheEdgesOfSixteenBits) {
  // Conversion divides by 0x8000 and rounds down, so 0x7FFF gives 0 but -1 gives -1. The largest
  // input that fits is 32767 * 0x8000 = 0x3FFF8000; one more saturates and sets the flag.
  struct Case {
    fixed in;
    short out;
    bool clips;
  } cases[] = {
      {0x3FFF8000, 32767, false},   {0x3FFF8001, 32767, true}, {0x7FFFFFFF, 32767, true}, {-0x40000000, -32768, false},
      {-0x40000001, -32768, true},  {0x8000 * 5, 5, false},    {0x7FFF, 0, false},        {-1, -1, false},
      {-0x8000 * 5 - 1, -6, false},
  };
  const int frames = 40, frame = 20;
  for (const Case &c : cases) {
    for (bool interlaced : {true, false}) {
      std::vector<fixed> mix(2 * frames, 0x8000 * 7);
      mix[2 * frame + 1] = c.in;
      std::vector<short> pcm(2 * frames, 0);
      bool clipped = false;
      AudioOutDriver::ConvertToPcm(mix.data(), pcm.data(), frames, interlaced, clipped);
      // The right sample of frame 20 is slot 41 when interlaced, and slot 60 when the 40 left
      // values come first.
      const int at = interlaced ? 2 * frame + 1 : frames + frame;
      EXPECT_EQ(c.out, pcm[at]) << std::hex << c.in << (interlaced ? " interlaced" : " blocks");
      EXPECT_EQ(c.clips, clipped) << std::hex << c.in << (interlaced ? " interlaced" : " blocks");
      // With the checked slot set to the filler's result, one comparison covers the other 79
      // values.
      pcm[at] = 7;
      EXPECT_EQ(std::vector<short>(2 * frames, 7), pcm) << "the other values";
    }
  }
}

// The graph below the output: a node whose left values are 100, 101... and
// right values 200, 201... in 16-bit units; one clipping value last.
class StereoRamp : public AudioModule {
public:
  bool Render(fixed *buffer, int frames) override {
    for (int i = 0; i < frames; ++i) {
      buffer[2 * i] = (100 + i) << 15;
      buffer[2 * i + 1] = (200 + i) << 15;
    }
    // This is 32768 units, one above the 16-bit maximum. The slot is the last right sample, which
    // stays last in both layouts.
    if (clip) buffer[2 * frames - 1] = 0x40000000;
    return true;
  }
  bool clip = false;
};

TEST(AudioOutTest, TriggerQueuesInterlacedOrBlockedPcmAsTheDriverAsks) {
  SyncMaster::GetInstance()->SetTempo(120);
  for (bool interlaced : {true, false}) {
    RingDriver *driver = new RingDriver(interlaced);
    AudioOutDriver out(driver);
    StereoRamp ramp;
    out.Insert(&ramp);
    ASSERT_TRUE(out.Init());
    ASSERT_TRUE(out.Start());
    out.Trigger();
    const std::vector<int16_t> pcm = driver->Take();
    // A new output has no carried fraction, so the first tick of 918.75 gives 918 frames.
    ASSERT_EQ(2u * 918, pcm.size());
    if (interlaced) {
      EXPECT_EQ(100, pcm[0]);
      EXPECT_EQ(200, pcm[1]);
      EXPECT_EQ(101, pcm[2]);
      EXPECT_EQ(200 + 917, pcm[2 * 918 - 1]);
    } else {
      EXPECT_EQ(100, pcm[0]);
      EXPECT_EQ(101, pcm[1]);
      EXPECT_EQ(100 + 917, pcm[917]);
      EXPECT_EQ(200, pcm[918]);
      EXPECT_EQ(200 + 917, pcm[2 * 918 - 1]);
    }
    EXPECT_FALSE(out.Clipped());
    ramp.clip = true;
    out.Trigger();
    EXPECT_TRUE(out.Clipped());
    EXPECT_EQ(32767, driver->Take().back());
    out.Stop();
    out.Close();
  }
}

TEST(AudioOutTest, SilentGraphStillQueuesZeroedBuffers) {
  SyncMaster::GetInstance()->SetTempo(120);
  RingDriver *driver = new RingDriver();
  AudioOutDriver out(driver);
  PatternModule silent(0, false);
  out.Insert(&silent);
  ASSERT_TRUE(out.Init());
  ASSERT_TRUE(out.Start());
  // Dirty the output buffer first, so that zeros are not there by chance.
  StereoRamp ramp;
  out.Insert(&ramp);
  out.Trigger();
  // Discarded, so that the next Take returns the second buffer.
  driver->Take();
  out.Remove(&ramp);
  out.Trigger();
  const std::vector<int16_t> pcm = driver->Take();
  // The second tick adds the 0.75 left over: 919.5, hence 919 frames.
  ASSERT_EQ(2u * 919, pcm.size());
  EXPECT_EQ(std::vector<int16_t>(2 * 919, 0), pcm);
  out.Close();
}

}  // namespace
