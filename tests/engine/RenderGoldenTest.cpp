// Long renders pinned by a checksum of every output value. The values were
// taken from the straightforward form of the frame loop (a 64-bit product
// for every step, the ring wrap tested on every frame) and still hold for
// the shortcuts the loop takes now.

#include "ReferenceLoop.h"
#include "SampleInstrumentFixture.h"

#include <cmath>
#include <iostream>
#include <string>

namespace {

struct Command {
  int tick;
  const char *code;
  unsigned short param;
};

struct GoldenCase {
  const char *what;
  int channels;
  std::vector<std::pair<const char *, int>> params;
  int note;
  bool legacy;
  std::vector<Command> commands;
  uint64_t checksum;
};

class RenderGoldenTest : public SampleEngineTest {
protected:
  static std::vector<short> Tones(int frames, int channels) {
    std::vector<short> v(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        v[static_cast<size_t>(i) * channels + c] =
            static_cast<short>(12000.0 * std::sin(i * (0.031 + 0.01 * c)) + 8000.0 * std::sin(i * 0.0071));
    return v;
  }

  // How the ticks reach the buffer: rendered plainly, or mixed as a bus of
  // volume MIX_GAIN would, stored or added to what the buffer holds.
  enum Output { PLAIN, MIX_STORED, MIX_ADDED };
  static const fixed MIX_GAIN = 32700;

  // What the buffer holds before a mixed tick: values all over the range,
  // so that the sums wrap now and then.
  static std::vector<fixed> Held(int frames, int tick) {
    std::vector<fixed> b(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<fixed>(static_cast<uint32_t>(i + tick) * 2654435761u);
    return b;
  }

  // 48 ticks of alternating 918 and 919 frames, table tick every other one:
  // every output value, left and right interleaved.
  std::vector<fixed> Render(const GoldenCase &c, Output output = PLAIN) {
    ProjectSession::ResetProcessState();
    if (c.legacy) SampleEngineState::Get().EnableDownsamplingLegacy();
    MemorySource src(Tones(20000, c.channels), c.channels);
    auto inst = Make(src, c.params);
    EXPECT_TRUE(inst->Start(1, static_cast<unsigned char>(c.note)));
    std::vector<fixed> all;
    for (int tick = 0; tick < 48; ++tick) {
      for (const Command &cmd : c.commands)
        if (cmd.tick == tick) inst->ProcessCommand(1, Cmd(cmd.code), cmd.param);
      const int frames = tick % 2 ? 919 : 918;
      std::vector<fixed> b;
      if (output == PLAIN) {
        b = RenderFrames(*inst, 1, frames, tick % 2 == 0);
      } else {
        b = Held(frames, tick);
        inst->RenderMix(1, b.data(), frames, tick % 2 == 0, MIX_GAIN, output == MIX_ADDED, nullptr);
      }
      all.insert(all.end(), b.begin(), b.end());
    }
    return all;
  }

  void ExpectChecksums(const std::vector<GoldenCase> &cases) {
    for (const GoldenCase &c : cases) {
      const uint64_t sum = Checksum(Render(c));
      EXPECT_EQ(sum, c.checksum) << c.what << ": 0x" << std::hex << sum;
    }
  }
};

const std::vector<GoldenCase> &LongCases() {
  static const std::vector<GoldenCase> cases = {
      {"plain", 1, {{"loopmode", 1}}, 63, false, {}, 0x8e0c3a686d333b93ull},
      {"full",
       1,
       {{"loopmode", 1},
        {"filter cut", 128},
        {"filter res", 64},
        {"feedback mix", 64},
        {"crush", 8},
        {"downsample", 2}},
       63,
       false,
       {{0, "VOLM", 0xFF40}, {0, "FCUT", 0xFF10}, {0, "PAN ", 0xFF20}},
       0x4ff300d1382afc9full},
      {"stereo scream oscillator",
       2,
       {{"loopmode", 2},
        {"loopstart", 3000},
        {"end", 1000},
        {"filter cut", 90},
        {"filter res", 200},
        {"filter type", 100},
        {"filter mode", 2},
        {"feedback mix", 120},
        {"feedback tune", 200},
        {"interpol", 1},
        {"pan", 40}},
       57,
       false,
       {{3, "PFIN", 0x0440}, {9, "FBTN", 0x0810}, {20, "RTRG", 0x0103}},
       0xf59e70b929fcba74ull},
      {"stereo bassy legacy",
       2,
       {{"loopmode", 1},
        {"start", 15000},
        {"loopstart", 200},
        {"end", 12000},
        {"filter mode", 1},
        {"filter cut", 200},
        {"crush", 4},
        {"crushdrive", 200},
        {"downsample", 3},
        {"volume", 220}},
       70,
       true,
       {{0, "ARPG", 0x4700},
        {2, "PTCH", 0x20F4},
        {5, "FCUT", 0x0440},
        {11, "FLTR", 0xA010},
        {16, "LEGA", 0x1005},
        {30, "PLOF", 0x4010},
        {35, "FBMX", 0x0280}},
       0x536dbef8b03ab184ull},
  };
  return cases;
}

TEST_F(RenderGoldenTest, LongRendersKeepTheirChecksums) { ExpectChecksums(LongCases()); }

// The unfiltered, feedback-free variants, which the loop renders in blocks:
// every channel count, both interpolations, drive and crush, both kinds of
// downsampling, a reversed loop and ramps moving the gain and the pan on
// every update. Each checksum was taken from the frame-by-frame form.
const std::vector<GoldenCase> &UnfilteredCases() {
  static const std::vector<GoldenCase> cases = {
      {"mono plain, off centre",
       1,
       {{"loopmode", 1}, {"pan", 40}, {"volume", 255}},
       63,
       false,
       {},
       0x9bc02c0aaef3ba7full},
      {"stereo plain", 2, {{"loopmode", 1}, {"pan", 200}, {"volume", 200}}, 51, false, {}, 0xf70781825196636cull},
      {"mono nearest, drive and crush",
       1,
       {{"loopmode", 1}, {"interpol", 1}, {"crush", 6}, {"crushdrive", 180}},
       75,
       false,
       {},
       0x32e2be7e0eef869full},
      {"stereo drive only, full volume",
       2,
       {{"loopmode", 1}, {"crushdrive", 90}, {"volume", 255}},
       60,
       false,
       {},
       0x349750c9217298faull},
      {"mono downsampled, reversed loop",
       1,
       {{"loopmode", 1}, {"start", 15000}, {"loopstart", 12000}, {"end", 2000}, {"downsample", 2}},
       66,
       false,
       {},
       0x22f54a0e9449b06full},
      {"stereo legacy downsampling",
       2,
       {{"loopmode", 2}, {"downsample", 3}, {"crush", 12}},
       58,
       true,
       {},
       0x1070196103c11415ull},
      {"mono reversed",
       1,
       {{"loopmode", 1}, {"start", 19000}, {"loopstart", 17000}, {"end", 300}},
       61,
       false,
       {},
       0xb98aaa9b119955dfull},
      {"mono very high, sliding",
       1,
       {{"loopmode", 1}, {"pan", 254}},
       127,
       false,
       {{4, "PTCH", 0x01F0}, {30, "PFIN", 0x0120}},
       0x7758c267c0e7b4c7ull},
      {"ramps on gain and pan",
       2,
       {{"loopmode", 1}, {"volume", 10}, {"pan", 0}},
       64,
       false,
       {{0, "VOLM", 0x04FF}, {0, "PAN ", 0x03FE}, {6, "PTCH", 0x10F0}, {20, "VOLM", 0x0200}},
       0x3b78caeef543104eull},
  };
  return cases;
}

TEST_F(RenderGoldenTest, UnfilteredRendersKeepTheirChecksums) { ExpectChecksums(UnfilteredCases()); }

// The filtered variants without feedback, whose loop also runs in blocks
// (only the filter's recursion frame by frame): both filters, mixed and
// unmixed types, moving cutoffs, stereo and downsampled reads.
const std::vector<GoldenCase> &FilteredCases() {
  static const std::vector<GoldenCase> cases = {
      {"mono original, unmixed",
       1,
       {{"loopmode", 1}, {"filter cut", 100}, {"filter res", 150}},
       63,
       false,
       {{0, "FCUT", 0x08F0}, {24, "FRES", 0x0420}},
       0x1b42da944ebeea7full},
      {"stereo scream, mixed, crushed",
       2,
       {{"loopmode", 1},
        {"filter mode", 2},
        {"filter type", 90},
        {"filter cut", 70},
        {"filter res", 220},
        {"crush", 10},
        {"pan", 30}},
       55,
       false,
       {},
       0xfd647e1beda9a259ull},
      {"mono bassy, mixed, nearest, downsampled",
       1,
       {{"loopmode", 1},
        {"filter mode", 1},
        {"filter type", 200},
        {"filter cut", 150},
        {"interpol", 1},
        {"downsample", 1}},
       68,
       false,
       {{10, "VOLM", 0x02C0}},
       0xff31a9cb6ff1542full},
  };
  return cases;
}

TEST_F(RenderGoldenTest, FilteredRendersWithoutFeedbackKeepTheirChecksums) { ExpectChecksums(FilteredCases()); }

// The steps and settings where the vector code chooses its reads or skips
// a product: a stereo step above an octave (gathered pairs), exactly an
// octave up (the widest stereo step loaded at once) forwards and
// backwards, mono steps up to two octaves (the wider mono loads) and
// beyond, pan and drive at unity, loops running into the sample's last
// frames (where the loads would reach past it), and ramps moving the gain.
const std::vector<GoldenCase> &VectorCases() {
  static const std::vector<GoldenCase> cases = {
      {"stereo an octave and a fifth up", 2, {{"loopmode", 1}, {"pan", 90}}, 79, false, {}, 0},
      {"mono an octave up, hard left", 1, {{"loopmode", 1}, {"pan", 254}, {"volume", 255}}, 72, false, {}, 0},
      {"stereo an octave up backwards",
       2,
       {{"loopmode", 1}, {"start", 19990}, {"loopstart", 19990}, {"end", 5}, {"pan", 0}},
       72,
       false,
       {},
       0},
      {"mono an octave and a half up", 1, {{"loopmode", 1}, {"pan", 100}}, 78, false, {}, 0},
      {"mono two octaves up, backwards",
       1,
       {{"loopmode", 1}, {"start", 19999}, {"loopstart", 19999}, {"end", 3}},
       84,
       false,
       {},
       0},
      {"mono two octaves up at the sample's end",
       1,
       {{"loopmode", 1}, {"loopstart", 19940}, {"end", 20000}},
       84,
       false,
       {{0, "PTCH", 0x03F4}},
       0},
      {"mono full drive, crushed", 1, {{"loopmode", 1}, {"crushdrive", 255}, {"crush", 11}}, 65, false, {}, 0},
      {"stereo drive, a little up", 2, {{"loopmode", 1}, {"crushdrive", 140}}, 62, false, {}, 0},
      {"mono looping at the sample's end",
       1,
       {{"loopmode", 1}, {"loopstart", 19985}, {"end", 20000}},
       58,
       false,
       {{0, "VOLM", 0x0180}},
       0},
      {"stereo looping at the sample's end",
       2,
       {{"loopmode", 1}, {"loopstart", 19980}, {"end", 20000}},
       71,
       false,
       {{0, "PAN ", 0x0120}},
       0},
  };
  return cases;
}

const std::vector<const std::vector<GoldenCase> *> &AllCases() {
  static const std::vector<const std::vector<GoldenCase> *> all = {&LongCases(), &UnfilteredCases(), &FilteredCases(),
                                                                   &VectorCases()};
  return all;
}

// Names the first value where two renders part.
void ExpectSame(const std::vector<fixed> &got, const std::vector<fixed> &want, const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  size_t i = 0;
  while (i < got.size() && got[i] == want[i]) ++i;
  EXPECT_EQ(i, got.size()) << what << ": first difference at frame " << i / 2 << ", " << (i % 2 ? "right" : "left")
                           << " channel: " << got[i] << " where " << want[i] << " was expected";
}

// Every setup above rendered by the kernel and by the reference loop. A
// checksum only says that something changed; this names where.
TEST_F(RenderGoldenTest, KernelMatchesTheReferenceLoop) {
  for (const std::vector<GoldenCase> *cases : AllCases()) {
    for (const GoldenCase &c : *cases) {
      const std::vector<fixed> fast = Render(c);
      RenderKernel::SetLoop(reference::Loop);
      const std::vector<fixed> slow = Render(c);
      RenderKernel::SetLoop(nullptr);
      ExpectSame(fast, slow, c.what);
      if (c.checksum) {
        EXPECT_EQ(Checksum(slow), c.checksum) << c.what << ": the reference gives 0x" << std::hex << Checksum(slow);
      }
    }
  }
}

// The vector code (where the processor has it) and the plain C++ blocks
// that run without it give the same values.
TEST_F(RenderGoldenTest, VectorCodeMatchesThePlainCode) {
  if (!RenderKernel::UsesVectorCode()) std::cout << "no AVX2 here: both renders take the plain code\n";
  for (const std::vector<GoldenCase> *cases : AllCases()) {
    for (const GoldenCase &c : *cases) {
      for (Output output : {PLAIN, MIX_ADDED}) {
        const std::vector<fixed> vector = Render(c, output);
        RenderKernel::SetVectorCode(false);
        const std::vector<fixed> plain = Render(c, output);
        RenderKernel::SetVectorCode(true);
        ExpectSame(vector, plain, std::string(c.what) + (output == PLAIN ? "" : ", mixed"));
      }
    }
  }
}

// A voice mixed in its own pass gives what a bus makes of its plain
// render: the rounded product by the bus volume, stored or added with
// wrap-around; the kernel's mixed output also matches the reference loop's.
TEST_F(RenderGoldenTest, MixedRenderIsTheBusOfThePlainRender) {
  for (const std::vector<GoldenCase> *cases : AllCases()) {
    for (const GoldenCase &c : *cases) {
      const std::vector<fixed> plain = Render(c);
      std::vector<fixed> stored(plain.size()), added(plain.size());
      size_t at = 0;
      for (int tick = 0; tick < 48; ++tick) {
        const int frames = tick % 2 ? 919 : 918;
        const std::vector<fixed> held = Held(frames, tick);
        for (size_t i = 0; i < held.size(); ++i, ++at) {
          stored[at] = fp_mul(plain[at], MIX_GAIN);
          added[at] = WrapAdd(held[i], stored[at]);
        }
      }
      ExpectSame(Render(c, MIX_STORED), stored, std::string(c.what) + ", stored");
      const std::vector<fixed> mixed = Render(c, MIX_ADDED);
      ExpectSame(mixed, added, std::string(c.what) + ", added");
      RenderKernel::SetLoop(reference::Loop);
      const std::vector<fixed> slow = Render(c, MIX_ADDED);
      RenderKernel::SetLoop(nullptr);
      ExpectSame(mixed, slow, std::string(c.what) + ", added by the reference loop");
    }
  }
}

}  // namespace
