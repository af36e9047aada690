#include "AudioTestSupport.h"

#include "audio/AudioMixer.h"
#include "audio/MixerService.h"
#include "foundation/Path.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const int FRAMES = 4;
const fixed UNTOUCHED = 0x5A5A5A5A;

std::vector<fixed> Filled(fixed value) { return std::vector<fixed>(2 * FRAMES, value); }

TEST(AudioMixerTest, FirstSoundingChildWritesLaterOnesAddSilentOnesContributeNothing) {
  PatternModule silentFirst(0, false), b(10), silentMiddle(0, false), d(100);
  AudioMixer mixer("m");
  mixer.Insert(&silentFirst);
  mixer.Insert(&b);
  mixer.Insert(&silentMiddle);
  mixer.Insert(&d);

  std::vector<fixed> buffer = Filled(UNTOUCHED);
  EXPECT_TRUE(mixer.Render(buffer.data(), FRAMES));
  for (int i = 0; i < 2 * FRAMES; ++i) EXPECT_EQ(110 + 2 * i, buffer[i]) << i;
  EXPECT_EQ(1, silentFirst.calls);
  EXPECT_EQ(1, silentMiddle.calls);
  EXPECT_EQ(1, d.calls);
}

TEST(AudioMixerTest, SumsWrapAroundInsteadOfSaturating) {
  PatternModule a(0x7FFFFFF0), b(0x20);
  AudioMixer mixer("m");
  mixer.Insert(&a);
  mixer.Insert(&b);
  std::vector<fixed> buffer = Filled(0);
  ASSERT_TRUE(mixer.Render(buffer.data(), FRAMES));
  // 0x7FFFFFF0 + 0x20 = 0x80000010, i.e. -0x7FFFFFF0, plus 2i.
  EXPECT_EQ(static_cast<fixed>(-0x7FFFFFF0), buffer[0]);
  EXPECT_EQ(static_cast<fixed>(-0x7FFFFFF0 + 6), buffer[3]);
}

TEST(AudioMixerTest, MixerWithNothingToPlayLeavesTheBufferAsItWas) {
  PatternModule silent(0, false);
  AudioMixer empty("e"), quiet("q");
  quiet.Insert(&silent);
  quiet.SetVolume(0x4000);
  for (AudioMixer *mixer : {&empty, &quiet}) {
    std::vector<fixed> buffer = Filled(UNTOUCHED);
    EXPECT_FALSE(mixer->Render(buffer.data(), FRAMES));
    EXPECT_EQ(Filled(UNTOUCHED), buffer);
  }
}

// A child that takes the gain and the sum into its own pass, as the sample
// instrument's voice does; it records what it was handed.
class SelfMixingModule : public PatternModule {
public:
  explicit SelfMixingModule(fixed value) : PatternModule(value) {}
  bool RenderMix(fixed *buffer, int frames, fixed gain, bool add, fixed *) override {
    gains.push_back(gain);
    std::vector<fixed> own(2 * static_cast<size_t>(frames));
    Render(own.data(), frames);
    for (int i = 0; i < 2 * frames; ++i) {
      const fixed v = fp_mul(own[i], gain);
      buffer[i] = add ? static_cast<fixed>(static_cast<uint32_t>(buffer[i]) + static_cast<uint32_t>(v)) : v;
    }
    return true;
  }
  std::vector<fixed> gains;
};

// A bus hands its volume down to a single child that mixes itself, and the
// values are those of the separate volume and sum passes; where that would
// change them (two children under a volume, two volumes in a row) the
// child renders apart and is handed unity.
TEST(AudioMixerTest, VoicesThatMixThemselvesGiveTheValuesOfTheSeparatePasses) {
  const fixed A = 0x0A000000, B = -0x0C000000, C = 0x03000001, D = 0x7FFF0000;
  std::vector<fixed> want;
  for (bool selfMixing : {false, true}) {
    SelfMixingModule a(A), b(B), c(C), d(D);
    PatternModule pa(A), pb(B), pc(C), pd(D);
    AudioModule *leaf[4] = {&pa, &pb, &pc, &pd};
    if (selfMixing) {
      leaf[0] = &a;
      leaf[1] = &b;
      leaf[2] = &c;
      leaf[3] = &d;
    }
    AudioMixer master("master"), one("one"), two("two"), outer("outer"), inner("inner");
    one.SetVolume(32700);
    one.Insert(leaf[0]);
    two.SetVolume(0x4000);
    two.Insert(leaf[1]);
    two.Insert(leaf[2]);
    outer.SetVolume(0x5000);
    outer.Insert(&inner);
    inner.SetVolume(0x6000);
    inner.Insert(leaf[3]);
    master.Insert(&one);
    master.Insert(&two);
    master.Insert(&outer);
    std::vector<fixed> buffer = Filled(UNTOUCHED);
    ASSERT_TRUE(master.Render(buffer.data(), FRAMES));
    if (!selfMixing) {
      want = buffer;
      continue;
    }
    EXPECT_EQ(want, buffer);
    EXPECT_EQ(std::vector<fixed>{32700}, a.gains);
    EXPECT_EQ(std::vector<fixed>{FIXED_ONE}, b.gains);
    EXPECT_EQ(std::vector<fixed>{FIXED_ONE}, c.gains);
    EXPECT_EQ(std::vector<fixed>{FIXED_ONE}, d.gains);
  }
}

// (v * volume + 0x4000) >> 15 on 64 bits: halves round up.
TEST(AudioMixerTest, VolumeRoundsHalfUpAndUnityIsBitExact) {
  struct Case {
    fixed volume;
    fixed in;
    fixed out;
  } cases[] = {
      {0x8000, 0x7FFFFFFF, 0x7FFFFFFF},
      {0x8000, -12345, -12345},
      {0x4000, 3, 2},
      {0x4000, -3, -1},
      {0x4000, 5, 3},
      {0x4000, 0x7FFFFFFF, 0x40000000},
      {0x10000, 0x30000000, 0x60000000},
      {0, 0x7FFFFFFF, 0},
  };
  for (const Case &c : cases) {
    PatternModule source(c.in);
    AudioMixer mixer("m");
    mixer.Insert(&source);
    mixer.SetVolume(c.volume);
    fixed buffer[2];
    ASSERT_TRUE(mixer.Render(buffer, 1));
    EXPECT_EQ(c.out, buffer[0]) << "volume " << c.volume << " on " << c.in;
  }
}

TEST(AudioMixerTest, RenderingToFileWritesSilentBuffersToo) {
  InstallHeadlessPlatform();
  TempDir dir;
  PatternModule silent(0, false);
  PatternModule loud(0x8000 * 3);  // 16-bit 3, 3, 3... plus tiny steps
  AudioMixer mixer("m");
  mixer.Insert(&silent);
  mixer.SetFileRenderer(dir.File("out.wav").c_str());
  mixer.EnableRendering(true);

  std::vector<fixed> buffer = Filled(UNTOUCHED);
  EXPECT_FALSE(mixer.Render(buffer.data(), FRAMES));
  EXPECT_EQ(Filled(0), buffer);  // zeroed for the file
  mixer.Insert(&loud);
  EXPECT_TRUE(mixer.Render(buffer.data(), 3));
  mixer.EnableRendering(false);

  const std::string wav = ReadBytes(dir.File("out.wav"));
  ASSERT_EQ(44u + 4u * (FRAMES + 3), wav.size());
  EXPECT_EQ(36u + 4u * (FRAMES + 3), Le32(wav, 4));
  EXPECT_EQ(4u * (FRAMES + 3), Le32(wav, 40));
  for (int i = 0; i < 2 * FRAMES; ++i) EXPECT_EQ(0, Le16(wav, 44 + 2 * i));
  EXPECT_EQ(3, Le16(wav, 44 + 4 * FRAMES));
  EXPECT_EQ(3, Le16(wav, wav.size() - 2));
}

TEST(AudioMixerTest, MasterVolumeScalesTheChannelBusesOnly) {
  MixerService *service = MixerService::GetInstance();
  service->SetMasterVolume(100);
  for (int bus = 0; bus < MIXER_BUS_COUNT; ++bus)
    EXPECT_EQ(bus < 8 ? 32700 : 0x8000, service->GetBus(bus)->GetVolume()) << bus;
  EXPECT_EQ(0x8000, service->GetMasterBus()->GetVolume());
  service->SetMasterVolume(50);
  EXPECT_EQ(16350, service->GetBus(7)->GetVolume());
  // A percent above 6567228 overflowed the product, into a wrapped,
  // phase-inverted gain; a negative percent would invert it too.
  const struct {
    int percent;
    fixed gain;
  } saturated[] = {{6567228, 2147483556}, {6567229, INT32_MAX}, {INT32_MAX, INT32_MAX}, {-1, 0}, {INT32_MIN, 0}};
  for (const auto &c : saturated) {
    service->SetMasterVolume(c.percent);
    EXPECT_EQ(c.gain, service->GetBus(0)->GetVolume()) << c.percent;
  }

  // What the buses make of 16-bit 100 (and one unit more) at master 100:
  // (3276800 * 32700 + 16384) >> 15 = 3270000 on a channel bus, unchanged
  // on the pre-listen bus.
  service->SetMasterVolume(100);
  PatternModule source(100 << 15);
  for (int bus : {0, 7, MIXER_PRELISTEN_BUS}) {
    MixBus *mixBus = service->GetBus(bus);
    mixBus->Insert(&source);
    fixed buffer[2];
    ASSERT_TRUE(mixBus->Render(buffer, 1));
    mixBus->Remove(&source);
    const fixed expected[2] = {bus < 8 ? 3270000 : 3276800, bus < 8 ? 3270001 : 3276801};
    EXPECT_EQ(expected[0], buffer[0]) << bus;
    EXPECT_EQ(expected[1], buffer[1]) << bus;
  }
}

}  // namespace
