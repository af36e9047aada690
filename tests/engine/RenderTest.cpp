// Exact values of the sample engine's render loop, computed by hand from the
// fixed-point formulas: a few frames per case, small generated samples.

#include "SampleInstrumentFixture.h"

#include <cmath>

namespace {

const int CH = 0;

class RenderTest : public SampleEngineTest {};

// --- Pitch ---

struct SpeedCase {
  int note;
  int fineTune;
  int rootNote;
  int rate;
  fixed speed;
};

TEST_F(RenderTest, NoteRootNoteFineTuneAndRateGiveTheSpeed) {
  const SpeedCase cases[] = {
      {60, 127, 60, 44100, 0x8000},                                // the root note plays at the file's own rate
      {72, 127, 60, 44100, 0x10000},                               // an octave up
      {48, 127, 60, 44100, 0x4000},  {60, 255, 60, 44100, 34716},  // fine tune 255: one semitone up
      {60, 0, 60, 44100, 30942},                                   // fine tune 0: 127/128 semitone down
      {60, 127, 48, 44100, 0x10000},                               // root note 48: note 60 is an octave up
      {60, 127, 60, 22050, 0x4000},                                // half the output rate
  };
  for (const SpeedCase &c : cases) {
    MemorySource src(MemorySource::Constant(64, 1000), 1, c.rate);
    auto inst = Make(src, {{"fine tune", c.fineTune}, {"root note", c.rootNote}});
    ASSERT_TRUE(inst->Start(CH, static_cast<unsigned char>(c.note)));
    EXPECT_EQ(inst->GetRenderState(CH).speed, c.speed) << "note " << c.note << " fine " << c.fineTune;
    EXPECT_EQ(inst->GetRenderState(CH).baseSpeed, c.speed);
  }
}

TEST_F(RenderTest, LinearInterpolationWeighsTheTwoFramesAndNoneTakesTheNearer) {
  // Half speed: positions 0, 0.5, 1, 1.5...
  MemorySource src(MemorySource::Ramp(8), 1, 22050);
  auto linear = Make(src, {{"pan", 254}});
  ASSERT_TRUE(linear->Start(CH, 60));
  std::vector<fixed> l = Lefts(RenderFrames(*linear, CH, 4));
  // (s0 * 16384 + s1 * 16384) through gain 0.5: (s0 + s1) * 8192.
  EXPECT_EQ(l, (std::vector<fixed>{100 * 16384, 300 * 8192, 200 * 16384, 500 * 8192}));

  auto none = Make(src, {{"pan", 254}, {"interpol", 1}});
  ASSERT_TRUE(none->Start(CH, 60));
  // A fraction of exactly 0x4000 is not past the middle: the frame itself.
  EXPECT_EQ(Samples(RenderFrames(*none, CH, 4)), (std::vector<int>{100, 100, 200, 200}));
}

// --- Loop modes ---

TEST_F(RenderTest, LoopModesAndPlayDirection) {
  struct Case {
    const char *what;
    int start, loopStart, end, mode;
    std::vector<int> frames;  // frame numbers read, -1 silence
  } cases[] = {
      // The end test fires at end - 1: frames 0..8 of a 10-frame end.
      {"none", 0, 0, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1}},
      {"loop", 0, 2, 6, 1, {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}},
      // Start behind the end: backwards from start down to end.
      {"none backwards", 8, 0, 3, 0, {8, 7, 6, 5, 4, 3, -1, -1, -1, -1, -1, -1}},
      // Loop start beyond the end: after the first pass, backwards from the
      // loop start to the end, again and again.
      {"loop start beyond end", 0, 8, 3, 1, {0, 1, 8, 7, 6, 5, 4, 3, 2, 8, 7, 6}},
  };
  for (const Case &c : cases) {
    MemorySource src(MemorySource::Ramp(12));
    auto inst = Make(src, {{"pan", 254}});
    Set(*inst, "start", c.start);
    Set(*inst, "loopstart", c.loopStart);
    Set(*inst, "end", c.end);
    Set(*inst, "loopmode", c.mode);
    ASSERT_TRUE(inst->Start(CH, 60));
    bool ok = false;
    EXPECT_EQ(RampFrames(RenderFrames(*inst, CH, 12, false, &ok)), c.frames) << c.what;
    EXPECT_TRUE(ok) << c.what;
  }
}

TEST_F(RenderTest, NonLoopingNoteReturnsTrueOnTheCallItEndsThenFalse) {
  MemorySource src(MemorySource::Ramp(10));
  auto inst = Make(src, {{"pan", 254}});
  ASSERT_TRUE(inst->Start(CH, 60));
  bool ok = false;
  RenderFrames(*inst, CH, 16, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(inst->GetRenderState(CH).finished);
  std::vector<fixed> untouched = RenderFrames(*inst, CH, 4, false, &ok);
  EXPECT_FALSE(ok);
  for (fixed x : untouched) EXPECT_EQ(x, 0x5A5A5A5A);
}

TEST_F(RenderTest, ReversedLoopKeepsItsEndFrameForTheWholeCall) {
  // Second call of the "loop start beyond end" case: now reverse at the
  // start of the call, the end frame is the loop end itself (3, not 2).
  MemorySource src(MemorySource::Ramp(12));
  auto inst = Make(src, {{"pan", 254}, {"loopstart", 8}, {"end", 3}, {"loopmode", 1}});
  ASSERT_TRUE(inst->Start(CH, 60));
  RenderFrames(*inst, CH, 12);
  EXPECT_EQ(RampFrames(RenderFrames(*inst, CH, 9)), (std::vector<int>{5, 4, 3, 8, 7, 6, 5, 4, 3}));
}

TEST_F(RenderTest, OscillatorLoopIsOneCycleAt261Hz) {
  MemorySource src(MemorySource::Ramp(200));
  auto inst = Make(src, {{"loopstart", 10}, {"end", 110}, {"loopmode", 2}});
  ASSERT_TRUE(inst->Start(CH, 60));
  // int(100 * 261.6256 / 44100 * 32768)
  EXPECT_EQ(inst->GetRenderState(CH).speed, 19439);
  EXPECT_EQ(inst->GetRenderState(CH).position, 10.0f);
  // One second of output plays the 100-frame loop 261.6 times.
  const double cycles = 44100.0 * 19439 / 32768 / 100;
  EXPECT_NEAR(cycles, 261.6256, 0.05);  // the speed is truncated
}

TEST_F(RenderTest, LooperSyncLoopLastsNinetySixTableTicks) {
  // int(918.75) * 96 = 88128 frames per loop.
  const struct {
    int length;
    fixed speed;
  } cases[] = {{88128, 0x8000}, {44064, 0x4000}, {176256, 0x10000}};
  for (const auto &c : cases) {
    MemorySource src(MemorySource::Constant(c.length + 1, 1));
    auto inst = Make(src, {{"end", c.length}, {"loopmode", 3}});
    ASSERT_TRUE(inst->Start(CH, 60));
    EXPECT_EQ(inst->GetRenderState(CH).speed, c.speed) << c.length;
  }
}

TEST_F(RenderTest, NoteWithoutInstrumentKeepsOscillatorPhaseButRestartsALoop) {
  MemorySource src(MemorySource::Ramp(400));
  for (int mode : {1, 2}) {
    auto inst = Make(src, {{"start", 5}, {"loopstart", 0}, {"end", 300}, {"loopmode", mode}});
    ASSERT_TRUE(inst->Start(CH, 60));
    RenderFrames(*inst, CH, 50);
    const float before = inst->GetRenderState(CH).position;
    ASSERT_TRUE(inst->Start(CH, 60, false));
    if (mode == 2)
      EXPECT_EQ(inst->GetRenderState(CH).position, before);
    else
      EXPECT_EQ(inst->GetRenderState(CH).position, 5.0f);
  }
}

// --- Gain, pan, drive, crush ---

TEST_F(RenderTest, PanLawAndTheMonoVolumeChain) {
  // 1000 * 32768 through gain 0.5 is 16384000; the pan factors multiply it.
  const struct {
    int pan;
    fixed left, right;
  } cases[] = {
      {0, 0, 16384000},           // right output only
      {1, 1028000, 16351500},     // factors 2056 and 32703
      {127, 11585000, 11585000},  // 23170 each: sample * 32768 * 0.5 * 0.7071
      {254, 16384000, 0},         // left output only
  };
  for (const auto &c : cases) {
    MemorySource src(MemorySource::Constant(16, 1000));
    auto inst = Make(src, {{"pan", c.pan}, {"volume", 128}});
    ASSERT_TRUE(inst->Start(CH, 60));
    std::vector<fixed> b = RenderFrames(*inst, CH, 3);
    EXPECT_EQ(Lefts(b), std::vector<fixed>(3, c.left)) << "pan " << c.pan;
    EXPECT_EQ(Rights(b), std::vector<fixed>(3, c.right)) << "pan " << c.pan;
  }
}

TEST_F(RenderTest, StereoSecondChannelFeedsTheLeftValue) {
  MemorySource src(std::vector<short>{1000, -2000, 1000, -2000}, 2);
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  std::vector<fixed> b = RenderFrames(*inst, CH, 1);
  EXPECT_EQ(b[0], -23170000);  // -2000 * 16384 * 23170 / 32768
  EXPECT_EQ(b[1], 11585000);
}

TEST_F(RenderTest, VolumeScalesByVolumeOver256) {
  MemorySource src(MemorySource::Constant(4, 1000));
  auto inst = Make(src, {{"pan", 254}, {"volume", 255}});
  ASSERT_TRUE(inst->Start(CH, 60));
  // G = round(255 << 15 * 128) = 32640.
  EXPECT_EQ(Lefts(RenderFrames(*inst, CH, 1))[0], 1000 * 32640);
}

TEST_F(RenderTest, DriveThenCrushKeepTheUpperBits) {
  const struct {
    int crush, drive;
    short sample;
    int expected;  // left value
  } cases[] = {
      {8, 255, 0x1234, 0x1200 * 16384},
      {8, 255, -0x1234, -0x1300 * 16384},  // the sign is one of the bits kept
      {1, 255, 0x1234, 0},
      {1, 255, -0x1234, -32768 * 16384},
      {16, 255, 0x1234, 0x1234 * 16384},
      // D = int(128 / 255 * 32768) = 16448: 1000 * 16448, halved.
      {16, 128, 1000, 8224000},
      // Drive first, crush after: 4660 * 16448 = 76647680, cut to a multiple
      // of 2^23, halved.
      {8, 128, 0x1234, 75497472 / 2},
  };
  for (const auto &c : cases) {
    MemorySource src(MemorySource::Constant(4, c.sample));
    auto inst = Make(src, {{"pan", 254}, {"crush", c.crush}, {"crushdrive", c.drive}});
    ASSERT_TRUE(inst->Start(CH, 60));
    EXPECT_EQ(Lefts(RenderFrames(*inst, CH, 1))[0], c.expected)
        << "crush " << c.crush << " drive " << c.drive << " sample " << c.sample;
  }
}

// --- Downsampling ---

TEST_F(RenderTest, DownsamplingHoldsFramesFromTheStartFrame) {
  struct Case {
    const char *what;
    bool legacy;
    int channels, downsample, start, end;
    std::vector<int> frames;
  } cases[] = {
      {"normal mono", false, 1, 2, 1, 20, {1, 1, 1, 1, 5, 5, 5, 5, 9, 9}},
      {"normal stereo", false, 2, 1, 3, 20, {3, 3, 5, 5, 7, 7, 9, 9, 11, 11}},
      // Backwards, the groups are counted backwards from the start frame.
      {"normal mono reverse", false, 1, 2, 20, 0, {20, 16, 16, 16, 16, 12, 12, 12, 12, 8}},
      {"normal stereo reverse", false, 2, 2, 18, 0, {18, 14, 14, 14, 14, 10, 10, 10, 10, 6}},
      // Legacy: the byte offset is rounded, 2^(ds-1) mono frames held...
      {"legacy mono", true, 1, 2, 1, 20, {0, 2, 2, 4, 4, 6, 6, 8, 8, 10}},
      // ...2^(ds-2) stereo frames, so downsample 2 does nothing on stereo...
      {"legacy stereo 2", true, 2, 2, 1, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"legacy stereo 3", true, 2, 3, 1, 20, {0, 2, 2, 4, 4, 6, 6, 8, 8, 10}},
      {"legacy mono reverse", true, 1, 2, 9, 0, {8, 8, 6, 6, 4, 4, 2, 2, 0, 0}},
      {"legacy stereo reverse", true, 2, 3, 9, 0, {8, 8, 6, 6, 4, 4, 2, 2, 0, 0}},
  };
  for (const Case &c : cases) {
    ProjectSession::ResetProcessState();
    if (c.legacy) SampleEngineState::Get().EnableDownsamplingLegacy();
    MemorySource src(MemorySource::Ramp(24, c.channels), c.channels);
    auto inst = Make(src, {{"pan", 254}, {"downsample", c.downsample}});
    Set(*inst, "start", c.start);
    Set(*inst, "end", c.end);
    ASSERT_TRUE(inst->Start(CH, 60));
    std::vector<fixed> b = RenderFrames(*inst, CH, 10);
    std::vector<int> frames;
    // The left value comes from the last source channel (negated ramp in
    // the second channel of a stereo fixture).
    for (int s : Samples(b)) frames.push_back((c.channels == 2 ? -s : s) / 100 - 1);
    EXPECT_EQ(frames, c.frames) << c.what;
  }
}

// --- Filter ---

TEST_F(RenderTest, FilterBypassedAtFullCutoffAndNoResonance) {
  MemorySource src(MemorySource::Constant(8, 1000));
  auto open = Make(src, {{"pan", 254}, {"filter cut", 255}, {"filter res", 0}});
  ASSERT_TRUE(open->Start(CH, 60));
  EXPECT_EQ(Lefts(RenderFrames(*open, CH, 2)), (std::vector<fixed>{16384000, 16384000}));
  EXPECT_EQ(SampleEngineState::Get().Filter(CH).low[0], 0);  // memories untouched

  // Cut 254: cut = 32639, cutCoef = 32511, resCoef = 0.
  auto closed = Make(src, {{"pan", 254}, {"filter cut", 254}});
  ASSERT_TRUE(closed->Start(CH, 60));
  EXPECT_EQ(Lefts(RenderFrames(*closed, CH, 2)), (std::vector<fixed>{16255500, 16382992}));
}

TEST_F(RenderTest, FilterModeSwitchRecomputesTheCutoffCoefficient) {
  MemorySource src(MemorySource::Constant(64, 1000));
  auto inst = Make(src, {{"filter cut", 254}});
  ASSERT_TRUE(inst->Start(CH, 60));
  RenderFrames(*inst, CH, 4);
  EXPECT_EQ(SampleEngineState::Get().Filter(CH).cutCoef, 32511);
  Set(*inst, "filter mode", SampleInstrument::FILTER_BASSY);
  RenderFrames(*inst, CH, 4);
  EXPECT_EQ(SampleEngineState::Get().Filter(CH).cutCoef, 4872);  // 10^(0.6 + 3.1 cut)
  Set(*inst, "filter mode", SampleInstrument::FILTER_ORIGINAL);
  RenderFrames(*inst, CH, 4);
  EXPECT_EQ(SampleEngineState::Get().Filter(CH).cutCoef, 32511);
}

TEST_F(RenderTest, FilterMemoriesCarryOverToTheNextNoteOnTheChannel) {
  MemorySource src(MemorySource::Constant(64, 1000));
  auto first = Make(src, {{"pan", 254}, {"filter cut", 254}});
  ASSERT_TRUE(first->Start(CH, 60));
  RenderFrames(*first, CH, 1);
  auto second = Make(src, {{"pan", 254}, {"filter cut", 254}});
  ASSERT_TRUE(second->Start(CH, 60));
  // Starts from the first note's memories: its second value, not its first.
  EXPECT_EQ(Lefts(RenderFrames(*second, CH, 1))[0], 16382992);
}

// --- Feedback ---

TEST_F(RenderTest, FeedbackTune176DelaysBy1751Frames) {
  // An impulse: 10000 at frame 0, silence after. Mix 64: A = 4 * 8224.
  std::vector<short> impulse(4000, 0);
  impulse[0] = 10000;
  MemorySource src(impulse);
  auto inst = Make(src, {{"pan", 254}, {"feedback mix", 64}});
  ASSERT_TRUE(inst->Start(CH, 60));
  std::vector<fixed> l = Lefts(RenderFrames(*inst, CH, 3600));
  EXPECT_EQ(l[0], 163840000);
  for (int i = 1; i < 1751; ++i) ASSERT_EQ(l[i], 0) << i;
  EXPECT_EQ(l[1751], 164480000 / 2);  // round(163840000 * 32896), halved
  EXPECT_EQ(l[1752], 0);
  EXPECT_EQ(l[3502], 82561250 / 2);  // round(82240000 * 32896), halved
}

TEST_F(RenderTest, FeedbackInOscillatorModeSubtracts81FramesBack) {
  MemorySource src(MemorySource::Constant(200, 1000));
  auto inst = Make(src, {{"pan", 254}, {"feedback mix", 64}, {"loopmode", 2}});
  ASSERT_TRUE(inst->Start(CH, 60));
  std::vector<fixed> l = Lefts(RenderFrames(*inst, CH, 100));
  EXPECT_EQ(inst->GetRenderState(CH).fbMode, 2);
  EXPECT_EQ(l[80], 16384000);
  // 32768000 - round(16384000 * 32896), halved.
  EXPECT_EQ(l[81], (32768000 - 16448000) / 2);
}

TEST_F(RenderTest, FeedbackMixZeroNeverStartsFeedbackUntilFbmxRaisesIt) {
  MemorySource src(MemorySource::Constant(8000, 1000));
  auto inst = Make(src, {{"pan", 254}});
  ASSERT_TRUE(inst->Start(CH, 60));
  RenderFrames(*inst, CH, 1000);
  EXPECT_EQ(inst->GetRenderState(CH).fbMode, 0);
  inst->ProcessCommand(CH, Cmd("FBMX"), 0x0040);  // jump to 64/255 at the next update
  std::vector<fixed> l = Lefts(RenderFrames(*inst, CH, 800));
  EXPECT_EQ(inst->GetRenderState(CH).fbMode, 1);
  EXPECT_EQ(inst->GetRenderState(CH).fbMix, 8224);
  // 1751 frames back from frame 1000 is before the note started: silence
  // was there, whatever the channel's ring held from an earlier note.
  EXPECT_EQ(l[750], 16384000);
  EXPECT_EQ(l[751], (32768000 + 16448000) / 2);
}

TEST_F(RenderTest, NoteStartHidesWhatAnEarlierNoteLeftInTheRing) {
  // The ring is not cleared at note start but is read as if it had been.
  MemorySource loud(MemorySource::Constant(8000, 1000));
  auto first = Make(loud, {{"pan", 254}});
  ASSERT_TRUE(first->Start(CH, 60));
  RenderFrames(*first, CH, 4000);  // fills the whole ring with 16384000

  auto second = Make(loud, {{"pan", 254}, {"feedback mix", 64}});
  ASSERT_TRUE(second->Start(CH, 60));
  std::vector<fixed> l = Lefts(RenderFrames(*second, CH, 1800));
  for (int i = 0; i < 1751; ++i) ASSERT_EQ(l[i], 16384000) << i;
  EXPECT_EQ(l[1751], (32768000 + 16448000) / 2);
}

TEST_F(RenderTest, AnotherInstrumentsNoteOnTheChannelClearsTheRingForTheFirst) {
  MemorySource loud(MemorySource::Constant(8000, 1000));
  auto first = Make(loud, {{"pan", 254}, {"feedback mix", 64}});
  ASSERT_TRUE(first->Start(CH, 60));
  RenderFrames(*first, CH, 3600);  // the ring is full of the first note's echoes
  auto second = Make(loud, {{"pan", 254}});
  ASSERT_TRUE(second->Start(CH, 60));
  RenderFrames(*second, CH, 100);
  // The first note writes on at frame 100 and reads 1751 frames back, where
  // the second note's start left silence.
  std::vector<fixed> l = Lefts(RenderFrames(*first, CH, 4));
  EXPECT_EQ(l, std::vector<fixed>(4, 16384000));
}

// --- Retrigger ---

TEST_F(RenderTest, RetriggerRepeatsTheLastTableTicks) {
  // Four ticks of 919, 919, 919 and 918 frames are exactly 4 * 918.75.
  const int sizes[] = {919, 919, 919, 918};
  // Frame i holds i + 1.
  std::vector<short> ramp(20000);
  for (int i = 0; i < 20000; ++i) ramp[i] = static_cast<short>(i + 1);
  MemorySource src(ramp);
  {
    auto inst = Make(src, {{"pan", 254}});
    ASSERT_TRUE(inst->Start(CH, 60));
    inst->ProcessCommand(CH, Cmd("RTRG"), 0x0004);
    std::vector<fixed> first = RenderFrames(*inst, CH, sizes[0], true);
    for (int i = 1; i < 4; ++i) RenderFrames(*inst, CH, sizes[i], true);
    EXPECT_EQ(inst->GetRenderState(CH).position, 3675.0f);
    // The fifth table tick moves back by int(-4 * 918.75) frames.
    EXPECT_EQ(RenderFrames(*inst, CH, sizes[0], true), first);
  }
  {
    auto inst = Make(src, {{"pan", 254}});
    ASSERT_TRUE(inst->Start(CH, 60));
    inst->ProcessCommand(CH, Cmd("RTRG"), 0x0204);
    for (int i = 0; i < 4; ++i) RenderFrames(*inst, CH, sizes[i], true);
    // Back by int(-2 * 918.75) = 1837 frames every four ticks, so each
    // repetition starts 2 ticks' worth later than the one before.
    EXPECT_EQ(Samples(RenderFrames(*inst, CH, sizes[0], true))[0], 1838 + 1);
    for (int i = 1; i < 4; ++i) RenderFrames(*inst, CH, sizes[i], true);
    EXPECT_EQ(Samples(RenderFrames(*inst, CH, sizes[0], true))[0], 3676 + 1);
    // A tick that is not a table tick does not count.
    RenderFrames(*inst, CH, 10, false);
    EXPECT_EQ(inst->GetRenderState(CH).retriggerCounter, 3);
  }
}

TEST_F(RenderTest, RetriggerNeverMovesBelowZero) {
  MemorySource src(MemorySource::Ramp(20000));
  auto inst = Make(src, {{"pan", 254}});
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("RTRG"), 0x0001);
  RenderFrames(*inst, CH, 100, true);
  EXPECT_EQ(RampFrames(RenderFrames(*inst, CH, 3, true)), (std::vector<int>{0, 1, 2}));
}

// --- Pitch commands ---

TEST_F(RenderTest, ArpeggioStepsOnTableTicksFromTheFirstOne) {
  MemorySource src(MemorySource::Constant(40000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("ARPG"), 0x3700);
  std::vector<fixed> speeds;
  for (int i = 0; i < 5; ++i) {
    RenderFrames(*inst, CH, 919, true);
    speeds.push_back(inst->GetRenderState(CH).speed);
  }
  // +3, +7, 0, +3, +7 semitones.
  EXPECT_EQ(speeds, (std::vector<fixed>{38967, 49096, 0x8000, 38967, 49096}));
}

TEST_F(RenderTest, LegatoFromTheFirstNoteEverGlidesFromNote255) {
  MemorySource src(MemorySource::Constant(40000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 100));
  ASSERT_EQ(SampleEngineState::Get().PreviousNote(CH), 0xFF);
  inst->ProcessCommand(CH, Cmd("LEGA"), 0x0800);
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.legatoRamp.current, 253369392);  // 2^((255 - 100) / 12)
  EXPECT_EQ(rs.legatoRamp.target, 0x8000);
  EXPECT_EQ(rs.legatoRamp.step, 30840);  // 1 / (1 + 0.5 / 8), falling
  // The product with the note's speed is far beyond any sane pitch: it is
  // held at the top and the render still ends.
  bool ok = false;
  RenderFrames(*inst, CH, 919, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_GT(rs.speed, 0);
}

TEST_F(RenderTest, LegatoGlidesFromThePreviousNoteAtConstantRatio) {
  MemorySource src(MemorySource::Constant(40000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  RenderFrames(*inst, CH, 10);
  ASSERT_TRUE(inst->Start(CH, 72));
  inst->ProcessCommand(CH, Cmd("LEGA"), 0x0800);
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.legatoRamp.current, 0x4000);  // an octave below
  EXPECT_EQ(rs.legatoRamp.step, 34816);      // 1.0625, rising
  RenderFrames(*inst, CH, 919);
  // Ten updates (frames 0, 101, ... 909), each a rounded product by 34816.
  EXPECT_EQ(rs.legatoRamp.current, 30040);
  EXPECT_EQ(rs.speed, 60080);
}

TEST_F(RenderTest, PitchSlideStepsLinearlyFromTheNotesSpeed) {
  MemorySource src(MemorySource::Constant(40000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("PTCH"), 0x08F4);  // down an octave at speed 8
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.pitchRamp.target, 0x4000);
  EXPECT_EQ(rs.pitchRamp.current, 0x8000);
  EXPECT_EQ(rs.pitchRamp.step, 326);  // 1.0 * 255 / 8 / 100 / 32
  RenderFrames(*inst, CH, 919);
  EXPECT_EQ(rs.speed, 0x8000 - 10 * 326);
}

TEST_F(RenderTest, FinePitchContinuesFromWhereItsRampIs) {
  MemorySource src(MemorySource::Constant(40000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("PFIN"), 0x0040);  // +0.5 semitone at once
  RenderFrames(*inst, CH, 10);
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.speed, 33728);
  inst->ProcessCommand(CH, Cmd("PFIN"), 0x04C0);  // 192/128 - 2: -0.5 semitone
  EXPECT_EQ(rs.finePitchRamp.current, 33728);
  EXPECT_EQ(rs.finePitchRamp.target, 31835);
  EXPECT_EQ(rs.finePitchRamp.step, 29127);  // 1 / (1 + 0.5 / 4), falling
}

// --- Linear ramps through commands ---

TEST_F(RenderTest, VolumeRampStepFollowsTheTickLength) {
  MemorySource src(MemorySource::Constant(4000, 1000));
  auto inst = Make(src, {{"pan", 254}});
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("VOLM"), 0x0440);
  const RenderState &rs = inst->GetRenderState(CH);
  // |64 - 128| * 100 / 4 / int(4 * 918.75), as fixed.
  EXPECT_EQ(rs.volumeRamp.step, 14266);
  EXPECT_EQ(rs.volumeRamp.target, -64 * 32768);
  EXPECT_EQ(rs.volumeRamp.current, 0);
  std::vector<fixed> l = Lefts(RenderFrames(*inst, CH, 202));
  // The gain follows the ramp at the updates of frames 0 and 101.
  const int v1 = (128 << 15) - 14266;
  const int v2 = (128 << 15) - 2 * 14266;
  const fixed g1 = static_cast<fixed>((static_cast<int64_t>(v1) * 128 + 16384) >> 15);
  const fixed g2 = static_cast<fixed>((static_cast<int64_t>(v2) * 128 + 16384) >> 15);
  EXPECT_EQ(l[0], static_cast<fixed>((32768000LL * g1 + 16384) >> 15));
  EXPECT_EQ(l[100], l[0]);
  EXPECT_EQ(l[101], static_cast<fixed>((32768000LL * g2 + 16384) >> 15));
  EXPECT_EQ(rs.volume, v2);
}

TEST_F(RenderTest, PanRampTakesEffectOnTheCallAfterTheUpdate) {
  MemorySource src(MemorySource::Constant(4000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("PAN "), 0x00FF);  // 255 counts as 254, at once
  std::vector<fixed> b = RenderFrames(*inst, CH, 300);
  EXPECT_EQ(inst->GetRenderState(CH).pan, 254 << 15);
  // The pan factors are fixed for a whole call.
  EXPECT_EQ(Rights(b)[299], 11585000);
  b = RenderFrames(*inst, CH, 2);
  EXPECT_EQ(Rights(b)[0], 0);
  EXPECT_EQ(Lefts(b)[0], 16384000);
}

TEST_F(RenderTest, FltrSetsTheFilterAtOnceAndStopsItsRamps) {
  MemorySource src(MemorySource::Constant(4000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("FCUT"), 0x1000);
  inst->ProcessCommand(CH, Cmd("VOLM"), 0x1040);
  inst->ProcessCommand(CH, Cmd("FRES"), 0x1080);
  inst->ProcessCommand(CH, Cmd("FLTR"), 0x8040);
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.cut, 16448);  // int(128 / 255 * 32768)
  EXPECT_EQ(rs.res, 8224);
  EXPECT_EQ(rs.baseCut, 16448);
  ASSERT_EQ(rs.activeCount, 1);
  EXPECT_EQ(rs.activeUpdaters[0], &rs.volumeRamp);
  EXPECT_FALSE(rs.cutRamp.IsEnabled());
  RenderFrames(*inst, CH, 300);
  EXPECT_EQ(rs.cut, 16448);
}

// --- Notes without instrument number ---

TEST_F(RenderTest, FirstNoteWithoutInstrumentSoundsAsIfItNamedIt) {
  MemorySource src(MemorySource::Constant(64, 0x1234));
  const std::vector<std::pair<const char *, int>> params = {
      {"pan", 254}, {"crush", 8}, {"crushdrive", 128}, {"filter cut", 200}, {"downsample", 1}};
  auto named = Make(src, params);
  ASSERT_TRUE(named->Start(CH, 60, true));
  std::vector<fixed> expected = RenderFrames(*named, CH, 32);

  ProjectSession::ResetProcessState();
  auto bare = Make(src, params);
  ASSERT_TRUE(bare->Start(CH, 60, false));
  const RenderState &rs = bare->GetRenderState(CH);
  EXPECT_EQ(rs.crushBits, 8);
  EXPECT_EQ(rs.drive, 128);
  EXPECT_EQ(rs.downsample, 1);
  EXPECT_EQ(rs.cut, 25700);  // int(200 / 255 * 32768)
  EXPECT_EQ(RenderFrames(*bare, CH, 32), expected);
}

TEST_F(RenderTest, NoteWithoutInstrumentKeepsCrushAndRampsOfThePreviousNote) {
  MemorySource src(MemorySource::Constant(4000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(CH, 60));
  inst->ProcessCommand(CH, Cmd("CRSH"), 0x4004);
  inst->ProcessCommand(CH, Cmd("VOLM"), 0x0440);
  ASSERT_TRUE(inst->Start(CH, 62, false));
  const RenderState &rs = inst->GetRenderState(CH);
  EXPECT_EQ(rs.crushBits, 4);
  EXPECT_EQ(rs.drive, 0x40);
  EXPECT_EQ(rs.activeCount, 1);
  ASSERT_TRUE(inst->Start(CH, 62, true));
  EXPECT_EQ(rs.crushBits, 16);
  EXPECT_EQ(rs.activeCount, 0);
  EXPECT_FALSE(rs.volumeRamp.IsEnabled());
}

}  // namespace
