// Inputs that the parameters, commands and files do not bound: every read
// stays inside the sample (the fixture's buffer is exactly the sample's
// size, so the sanitizer build sees any stray read), and nothing hangs or
// divides by zero.

#include "SampleInstrumentFixture.h"

#include <climits>

namespace {

const int CH = 2;

// Adds nothing to the fixture but a suite name. The pattern throughout is to build a source, make
// an instrument on it, start a note, then render; many checks are only that the render returns and
// touches no memory outside the buffer.
class RenderSafetyTest : public SampleEngineTest {};

TEST_F(RenderSafetyTest, PointsBeyondTheSampleReadItsLastFrame) {
  struct Case {
    const char *what;
    // Modes are 0 no loop, 1 loop, 2 oscillator, 3 looper sync. A start behind the end plays
    // backwards, so start 1000 with end 0 runs down from beyond the sample.
    int channels, start, loopStart, end, mode, downsample;
    bool legacy;
    int frames;
    std::vector<int> expected;  // the first frames read (-1 silence)
  } cases[] = {
      {"start and end far beyond", 1, 100, 0, 200, 0, 0, false, 4, {15, 15, 15, 15}},
      {"end beyond, played to it", 1, 13, 0, 1000, 0, 0, false, 5, {13, 14, 15, 15, 15}},
      {"loop beyond", 1, 14, 500, 1000, 1, 0, false, 4, {14, 15, 15, 15}},
      {"backwards from beyond", 1, 1000, 0, 0, 0, 0, false, 3, {15, 15, 15}},
      {"backwards into negative loop start", 1, 1, -50, 0, 1, 0, false, 4, {1, 0, 0, 0}},
      {"stereo backwards downsampled", 2, 900, 0, 0, 0, 3, false, 3, {15, 15, 15}},
      {"legacy stereo beyond", 2, 40, 0, 100, 0, 2, true, 3, {15, 15, 15}},
      {"negative start", 1, -20, 0, 8, 0, 0, false, 3, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    // Legacy downsampling is switched on in process-wide state and no case switches it off, so
    // each case begins with a reset.
    ProjectSession::ResetProcessState();
    if (c.legacy) SampleEngineState::Get().EnableDownsamplingLegacy();
    MemorySource src(MemorySource::Ramp(16, c.channels), c.channels);
    auto inst = Make(src, {{"pan", 254}, {"downsample", c.downsample}});
    Set(*inst, "start", c.start);
    Set(*inst, "loopstart", c.loopStart);
    Set(*inst, "end", c.end);
    Set(*inst, "loopmode", c.mode);
    ASSERT_TRUE(inst->Start(CH, 60)) << c.what;
    // Only the first few frames are compared. The other 2990 or so carry the position far past a
    // 16-frame sample, where a stray read would happen.
    std::vector<fixed> b = RenderFrames(*inst, CH, 3000);
    std::vector<int> frames;
    std::vector<int> s = Samples(b);
    for (int i = 0; i < c.frames; ++i) {
      // The left value comes from the last source channel, and a stereo ramp is negated in its
      // second channel, so the sign is turned back here.
      const int v = c.channels == 2 ? -s[i] : s[i];
      // Frame i of the ramp holds (i + 1) * 100, so 1600 gives frame 15 and 100 gives frame 0.
      // Silence maps to -1 and can't be mistaken for frame 0.
      frames.push_back(v == 0 ? -1 : v / 100 - 1);
    }
    EXPECT_EQ(frames, c.expected) << c.what;
  }
}

TEST_F(RenderSafetyTest, CommandsThatMovePastTheSampleStayInside) {
  MemorySource src(MemorySource::Ramp(16));
  const struct {
    const char *cmd;
    unsigned short param;
  } commands[] = {
      {"PLOF", 0xFF7F}, {"PLOF", 0x0080}, {"PLOF", 0x0000}, {"RTRG", 0x4001}, {"LPOF", 0x0100},
      {"LPOF", 0x8001}, {"PTCH", 0x017F}, {"LEGA", 0x0100}, {"PFIN", 0x0180}, {"ARPG", 0xFFFF},
  };
  for (int mode = 0; mode < 4; ++mode) {
    for (const auto &c : commands) {
      // A fresh instrument for each pair of mode and command, so that no ramp or moved loop is
      // left from the command before.
      auto inst = Make(src, {{"loopmode", mode}, {"loopstart", 4}});
      // Note 127 is 67 semitones above the root note 60, about 48 times the speed. In plain and
      // looped play one output frame then steps over the whole 16-frame sample.
      ASSERT_TRUE(inst->Start(CH, 127));
      inst->ProcessCommand(CH, Cmd(c.cmd), c.param);
      // A table tick lasts 918.75 frames, here rounded up to 919. The flag marks each call as a
      // table tick, without which RTRG and ARPG would not advance.
      for (int i = 0; i < 6; ++i) RenderFrames(*inst, CH, 919, true);
      const float p = inst->GetRenderState(CH).position;
      // NaN is the one value unequal to itself, so this fails if the position stopped being a
      // number.
      EXPECT_TRUE(p == p) << c.cmd << " mode " << mode;
    }
  }
}

// The high byte of PLOF is a place in 256ths of the length and the low byte a signed shift. With a
// high byte of 0 the shift counts from the current position, otherwise from the place given.
TEST_F(RenderSafetyTest, PlayOffsetWrapsIntoTheSample) {
  // With 256 frames one unit of the command is exactly one frame, so the expected positions can be
  // read off the parameter.
  MemorySource src(MemorySource::Ramp(256));
  auto inst = Make(src, {{"loopmode", 1}});
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("PLOF"), 0x8000);
  EXPECT_EQ(inst->GetRenderState(CH).position, 128.0f);
  inst->ProcessCommand(CH, Cmd("PLOF"), 0x00C0);  // -64/256 of the length
  EXPECT_EQ(inst->GetRenderState(CH).position, 64.0f);
  inst->ProcessCommand(CH, Cmd("PLOF"), 0xF07F);  // 240 + 127 = 367 -> 111
  EXPECT_EQ(inst->GetRenderState(CH).position, 111.0f);
  inst->ProcessCommand(CH, Cmd("PLOF"), 0x0180);  // 1 - 128 = -127 -> 129
  EXPECT_EQ(inst->GetRenderState(CH).position, 129.0f);
}

// LPOF takes a signed 16-bit distance and moves both loop points together. A move that would bring
// the start to 0 or the end to the sample's size is dropped whole, not cut short.
TEST_F(RenderSafetyTest, LoopOffsetRefusesMovesOutOfTheSample) {
  MemorySource src(MemorySource::Ramp(100));
  auto inst = Make(src, {{"loopmode", 1}, {"loopstart", 10}, {"end", 50}});
  ASSERT_TRUE(inst->Start(CH, 60));
  // A reference, so each check below sees the state left by the latest command.
  const RenderState &rs = inst->GetRenderState(CH);
  inst->ProcessCommand(CH, Cmd("LPOF"), 49);  // end would reach 99: fine
  EXPECT_EQ(rs.loopStart, 59);
  EXPECT_EQ(rs.loopEnd, 99);
  inst->ProcessCommand(CH, Cmd("LPOF"), 1);  // end would be the size
  EXPECT_EQ(rs.loopEnd, 99);
  // This is -58 as a 16-bit value: the start goes from 59 to 1, the lowest place it may take.
  inst->ProcessCommand(CH, Cmd("LPOF"), 0x10000 - 58);
  EXPECT_EQ(rs.loopStart, 1);
  inst->ProcessCommand(CH, Cmd("LPOF"), 0x10000 - 1);  // start would be 0
  EXPECT_EQ(rs.loopStart, 1);
  EXPECT_EQ(inst->FindVariable("loopstart")->GetInt(), 10);  // the parameters stay
}

// Loop points a file or a bank put near the ends of the int range: the
// loop moves as far as it can and stops there instead of wrapping round.
TEST_F(RenderSafetyTest, LoopOffsetSaturatesAtTheIntRange) {
  MemorySource src(MemorySource::Ramp(1000));
  const struct {
    // In each case the moved start is above 0 and the moved end below 1000, so the move is not
    // refused as in the test above. Each point saturates by itself: with 0x0100 an end of 10
    // becomes 266 while the start stops at INT_MAX.
    int loopStart, end;
    unsigned short param;
    int expectedStart, expectedEnd;
  } cases[] = {
      {INT_MAX - 10, 10, 0x0100, INT_MAX, 266},
      {INT_MAX - 100, 500, 0x0100, INT_MAX, 756},
      {1000, INT_MIN + 10, 0x10000 - 256, 744, INT_MIN},
      {INT_MAX, INT_MIN, 0x8001, INT_MAX - 0x7FFF, INT_MIN},
  };
  for (const auto &c : cases) {
    auto inst = Make(src, {{"loopmode", 1}, {"loopstart", c.loopStart}, {"end", c.end}});
    ASSERT_TRUE(inst->Start(CH, 60));
    inst->ProcessCommand(CH, Cmd("LPOF"), c.param);
    const RenderState &rs = inst->GetRenderState(CH);
    EXPECT_EQ(rs.loopStart, c.expectedStart) << c.loopStart << " " << c.param;
    EXPECT_EQ(rs.loopEnd, c.expectedEnd) << c.end << " " << c.param;
    // No output is compared; the render only has to cope with loop points at the limits of int.
    RenderFrames(*inst, CH, 919, true);
  }
}

// Looper sync and oscillator speeds are proportional to the loop length, so a loop from 5 to 5
// gives speed 0, as does a sample rate of 0. The position then never reaches an end point, and
// code that waits for it to do so would hang.
TEST_F(RenderSafetyTest, DegenerateSpeedsAndLoopsDoNotHang) {
  struct Case {
    const char *what;
    int rate, loopStart, end, mode;
  } cases[] = {
      {"sample rate 0", 0, 0, 16, 1},
      {"sample rate 0, no loop", 0, 0, 16, 0},
      {"absurd sample rate", INT_MAX, 0, 16, 1},
      {"negative sample rate", -44100, 0, 16, 1},
      {"zero-length loop in looper sync", 44100, 5, 5, 3},
      {"zero-length loop", 44100, 5, 5, 1},
      {"zero-length oscillator", 44100, 5, 5, 2},
      {"loop start at the end", 44100, 6, 6, 1},
  };
  for (const Case &c : cases) {
    MemorySource src(MemorySource::Ramp(16), 1, c.rate);
    auto inst = Make(src, {{"pan", 254}, {"loopstart", c.loopStart}, {"end", c.end}, {"loopmode", c.mode}});
    ASSERT_TRUE(inst->Start(CH, 60)) << c.what;
    inst->ProcessCommand(CH, Cmd("PTCH"), 0x010C);  // divides by the base speed
    bool ok = false;
    // Coming back from these four calls is itself the check against a hang.
    for (int i = 0; i < 4; ++i) RenderFrames(*inst, CH, 919, true, &ok);
    const RenderState &rs = inst->GetRenderState(CH);
    EXPECT_GE(rs.speed, 0) << c.what;
    // Catches a division of zero by zero, which gives NaN rather than a crash in floating point.
    EXPECT_TRUE(rs.position == rs.position) << c.what;
  }
}

TEST_F(RenderSafetyTest, EmptySampleCannotStartAndIgnoresPlayOffset) {
  MemorySource empty(std::vector<short>{});
  auto inst = Make(empty);
  EXPECT_FALSE(inst->Start(CH, 61));
  EXPECT_EQ(inst->GetRenderState(CH).note, 61);  // the note is taken before the data is asked for
  inst->ProcessCommand(CH, Cmd("PLOF"), 0x0101);
  // Preset to the opposite of the expected result, so that the false below must come from the
  // render.
  bool ok = true;
  RenderFrames(*inst, CH, 16, true, &ok);
  EXPECT_FALSE(ok);

  // A source that claims frames but has no data is no better.
  MemorySource noChannels(MemorySource::Ramp(8), 3);
  auto bad = Make(noChannels);
  EXPECT_FALSE(bad->Start(CH, 60));
}

TEST_F(RenderSafetyTest, RenderWithoutAnyNoteWritesNothing) {
  MemorySource src(MemorySource::Ramp(8));
  auto inst = Make(src);
  bool ok = true;
  std::vector<fixed> b = RenderFrames(*inst, CH, 4, true, &ok);
  EXPECT_FALSE(ok);
  // This is the pattern the buffer holds before the render; finding it everywhere shows that not
  // even silence was written.
  for (fixed x : b) EXPECT_EQ(x, 0x5A5A5A5A);
}

// Starting a note on a multi-sample source overwrites the instrument's own loop mode parameter,
// not just the render state, which is why the test reads the variable back.
TEST_F(RenderSafetyTest, MultiSampleZoneSetsTheLoopFromTheZone) {
  MemorySource zone(MemorySource::Ramp(16));
  zone.multi = true;
  zone.zoneLoopStart = 4;
  zone.zoneLoopEnd = 400;  // past the zone's data
  auto inst = Make(zone, {{"pan", 254}});
  EXPECT_EQ(inst->FindVariable("end")->GetInt(), 0);  // a bank reports no length
  ASSERT_TRUE(inst->Start(CH, 60));
  EXPECT_EQ(inst->FindVariable("loopmode")->GetInt(), SampleInstrument::LOOP_LOOP);
  // The loop end of 400 is not reached within 18 frames, so nothing jumps back to frame 4 and the
  // last frame is held once the data runs out.
  EXPECT_EQ(RampFrames(RenderFrames(*inst, CH, 18)),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15}));

  // The instrument reads the zone again at each note start, so changing the source in place is
  // enough. A start of -1 means no loop: the zone end, still 400, is ignored and the 16 frames of
  // data set the end.
  zone.zoneLoopStart = -1;
  ASSERT_TRUE(inst->Start(CH, 60));
  EXPECT_EQ(inst->FindVariable("loopmode")->GetInt(), SampleInstrument::LOOP_NONE);
  EXPECT_EQ(inst->GetRenderState(CH).loopEnd, 16);
}

TEST_F(RenderSafetyTest, OutOfRangeParametersFromAFileStayDefined) {
  MemorySource src(MemorySource::Constant(64, 1000));
  auto inst = Make(src, {{"pan", 999},
                         {"crush", 0},
                         {"downsample", 200},
                         {"volume", 100000},
                         {"feedback mix", 5000},
                         {"filter res", 255},
                         {"filter cut", 0}});
  ASSERT_TRUE(inst->Start(CH, 60));
  bool ok = false;
  std::vector<fixed> b = RenderFrames(*inst, CH, 919, false, &ok);
  EXPECT_TRUE(ok);
  auto again = Make(src, {{"pan", 999},
                          {"crush", 0},
                          {"downsample", 200},
                          {"volume", 100000},
                          {"feedback mix", 5000},
                          {"filter res", 255},
                          {"filter cut", 0}});
  // Filter memories and the feedback ring outlive a note on its channel. Without the reset the
  // second render would start from what the first one left, and the buffers could differ.
  ProjectSession::ResetProcessState();
  ASSERT_TRUE(again->Start(CH, 60));
  EXPECT_EQ(RenderFrames(*again, CH, 919), b);  // and deterministic
}

// Random parameters, loop points and commands, inside and far outside their
// ranges: under the sanitizer build any read past the sample fails here.
TEST_F(RenderSafetyTest, RandomSettingsAndCommandsKeepEveryReadInside) {
  // A fixed seed, so a failing round comes back on the next run of the same build.
  uint32_t seed = 12345;
  // Both bounds are included: next(0, 3) takes the remainder by 4. The shift drops the low bits,
  // which repeat after short periods in a generator of this kind.
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  // The index drawn below is next(0, 14), so a change in the number of codes needs a change there
  // too.
  const char *const codes[] = {"ARPG", "CRSH", "FBMX", "FBTN", "FCUT", "FLTR", "FRES", "LEGA",
                               "LPOF", "PAN ", "PFIN", "PLOF", "PTCH", "RTRG", "VOLM"};
  for (int round = 0; round < 1000; ++round) {
    ProjectSession::ResetProcessState();
    if (next(0, 3) == 0) SampleEngineState::Get().EnableDownsamplingLegacy();
    const int channels = next(1, 2);
    const int frames = next(1, 300);
    MemorySource src(MemorySource::Ramp(frames, channels), channels, next(0, 4) ? 44100 : next(0, 200000));
    if (next(0, 4) == 0) {
      src.multi = true;
      // Covers negative starts, which mean no loop, as well as points up to twice the length of
      // the data.
      src.zoneLoopStart = next(-2, 2 * frames);
      src.zoneLoopEnd = next(-2, 2 * frames);
    }
    // Entries of a braced list are evaluated from left to right, so adding or moving one shifts
    // all later draws and changes what the rounds cover.
    auto inst = Make(src, {{"loopmode", next(0, 3)},
                           {"downsample", next(0, 8)},
                           {"interpol", next(0, 1)},
                           {"crush", next(1, 16)},
                           {"filter cut", next(0, 255)},
                           {"filter res", next(0, 255)},
                           {"filter mode", next(0, 2)},
                           {"filter type", next(0, 255)},
                           {"feedback mix", next(0, 255)},
                           {"feedback tune", next(0, 255)},
                           {"root note", next(0, 127)},
                           {"fine tune", next(0, 255)},
                           {"pan", next(0, 254)}});
    // With 300 frames these points range from -100 to 900, and as they are drawn separately,
    // backwards play and reversed loops come up as well.
    Set(*inst, "start", next(-100, 3 * frames));
    Set(*inst, "loopstart", next(-100, 3 * frames));
    Set(*inst, "end", next(-100, 3 * frames));
    const int channel = next(0, 7);
    for (int tick = 0; tick < 8; ++tick) {
      // Notes start at ticks 0, 3 and 6. About half come without an instrument number and so keep
      // crush and running ramps from the note before.
      if (tick % 3 == 0) inst->Start(channel, static_cast<unsigned char>(next(0, 127)), next(0, 1) == 1);
      for (int c = next(0, 3); c > 0; --c)
        inst->ProcessCommand(channel, Cmd(codes[next(0, 14)]), static_cast<unsigned short>(next(0, 0xFFFF)));
      // 918 and 919 are the two whole sizes around a tick of 918.75 frames.
      RenderFrames(*inst, channel, next(0, 1) ? 919 : 918, next(0, 1) == 1);
    }
    const float p = inst->GetRenderState(channel).position;
    ASSERT_TRUE(p == p) << "round " << round;
  }
}

}  // namespace
