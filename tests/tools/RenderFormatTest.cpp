// The renderer's output options: sample widths, float and FLAC files, gain,
// fade, the length --info gives, the words of the summary line and the
// outputs it refuses.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "support/TempDir.h"
#include "tools/RenderEncoder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// 125 BPM: every tick is exactly 882 frames.
const int TICK = 882;
// Looping keeps the note sounding: the ramp's 4000 frames cover under five ticks at their own
// rate, far less than a phrase of 96.
const ProjectFixture::Params LOOPED = {{"loopmode", "loop"}};

// Channel 0 loops one phrase of a ramp (96 ticks) on row 0; channel 1 plays
// it on rows 0 and 1: one pass is 192 ticks. A ramp, so that every frame's
// value differs and a shifted or mis-scaled file shows.
ProjectFixture RampSong(int16_t top = 12000) {
  ProjectFixture p(125);
  std::vector<int16_t> ramp(4000);
  // The index is cast to int so the product is signed arithmetic. With the default top of 12000
  // frame i holds 3 * i, up to 11997, and the largest product, about 48 million, fits an int.
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<int16_t>(static_cast<int>(i) * top / 4000);
  p.Sample("ramp.wav", WavFixture().Samples16(ramp).Bytes());
  p.Instrument(0, "ramp.wav", LOOPED);
  // Chains 0 and 1 both name phrase 0. Two rows of 96 ticks at 882 frames make the 169344 frames
  // that other tests here count on.
  p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).ChainStep(1, 0, 0);
  p.Cell(0, 0, 0).Cell(0, 1, 1).Cell(1, 1, 1);
  return p;
}

// As RampSong, with "STOP" on step 8 of channel 1's second row (tick 144).
ProjectFixture StopSong() {
  ProjectFixture p = RampSong();
  // Phrase 1 holds no note, just the command. Chain 2 takes the cell where RampSong put chain 1,
  // and step 8 at 6 ticks a step is tick 48 of row 1: 96 + 48 = 144.
  p.Command(1, 8, 1, "STOP", 0).ChainStep(2, 0, 1).Cell(1, 1, 2);
  return p;
}

uint16_t Le16(const std::string &b, size_t at) {
  // Each byte passes through unsigned char, or a byte from 0x80 up could be sign-extended and
  // spoil the upper half. The caller makes sure that at + 1 lies inside the string.
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A WAV file of any of the renderer's formats, its chunks walked.
struct AnyWav {
  // Turns true only when a data chunk has been reached after a usable "fmt " chunk, so check it
  // before reading samples.
  bool valid = false;
  int format = 0;  // 1 PCM, 3 float
  int bits = 0;
  std::string data;
  // bits / 4 is the bytes of one stereo frame: 4 for 16 bits, 6 for 24, 8 for 32. Without a format
  // read, bits is 0 and the count is 0 instead of a division by zero.
  size_t Frames() const { return bits ? data.size() / (bits / 4) : 0; }
  // Sample i (interleaved) as a signed integer, or for float as the value.
  int32_t Pcm(size_t i) const {
    if (bits == 16) return static_cast<int16_t>(Le16(data, 2 * i));
    // Whatever is not 16 bits is read here as 24, so float data must go through Float().
    uint32_t u = static_cast<unsigned char>(data[3 * i]) | static_cast<unsigned char>(data[3 * i + 1]) << 8 |
                 static_cast<uint32_t>(static_cast<unsigned char>(data[3 * i + 2])) << 16;
    // Moves bit 23 up to the sign bit and back down, which copies the sign into the top byte: FF
    // FF FF becomes 0xFFFFFF00 and then -1.
    return static_cast<int32_t>(u << 8) >> 8;
  }
  float Float(size_t i) const {
    // Here i counts samples, not frames, so left is even and right is odd. The bits are copied
    // with memcpy because reading them through a cast pointer would break the aliasing rules.
    uint32_t u = Le32(data, 4 * i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
};

// Each failed check returns early with valid still false, so a caller needs to test just that
// flag. The tests rely on this to notice a header whose sizes were not filled in.
AnyWav ReadAnyWav(const std::string &path) {
  AnyWav wav;
  std::string b = ReadFile(path);
  // The RIFF size counts everything after its own field, hence the file size less 8.
  if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") || Le32(b, 4) != b.size() - 8) return wav;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Le32(b, at + 4);
    if (at + 8 + size > b.size()) return wav;
    if (id == "fmt ") {
      wav.format = Le16(b, at + 8);
      wav.bits = Le16(b, at + 22);
      // Stereo at 44100 is required, and the block size must agree with the width: 2 * 24 / 8 = 6
      // bytes for a 24-bit frame.
      if (Le16(b, at + 10) != 2 || Le32(b, at + 12) != 44100 || Le16(b, at + 20) != 2 * wav.bits / 8) return wav;
    } else if (id == "data") {
      wav.data = b.substr(at + 8, size);
      // A data chunk met before "fmt " leaves the file invalid. Reading stops here, so chunks
      // after the samples are not looked at.
      wav.valid = wav.format != 0;
      return wav;
    }
    // RIFF chunks start on even offsets: a chunk of 5 bytes is followed by one pad byte that its
    // size does not count.
    at += 8 + size + (size & 1);
  }
  return wav;
}

// The samples of a FLAC file as raw little-endian PCM, decoded by the
// system's own decoder.
std::string DecodeFlac(const std::string &path) {
  std::string raw = path + ".raw";
  std::string command =
      "flac -d -s -f --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" + path + "' 2>/dev/null";
  // The failure text is 13 bytes long, which is no whole number of 4- or 6-byte frames, so it
  // cannot equal the data of a good WAV and the comparison in the caller fails.
  if (std::system(command.c_str()) != 0) return "(flac failed)";
  return ReadFile(raw);
}

// Appends the project folder as the last argument. The list is taken by value, so the caller's own
// arguments stay as they were and can be used again.
ToolRun Render(const TempDir &dir, std::vector<std::string> args) {
  args.push_back(dir.Path());
  return RunTool(args);
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class RenderFormat : public ::testing::Test {
protected:
  // Renders the plain 16-bit mix that the tests compare against. A failed ASSERT in here keeps the
  // test body from running, so the bodies may take base as valid and 169344 frames long.
  void SetUp() override {
    ASSERT_TRUE(RampSong().WriteTo(dir.Path()));
    ASSERT_EQ(Render(dir, {"--quiet", "-o", dir.File("16.wav")}).status, RENDER_EXIT_OK);
    base = ReadRendered(dir.File("16.wav"));
    ASSERT_TRUE(base.valid);
    ASSERT_EQ(base.Frames(), 192u * TICK);
  }
  // Both the project folder and the place for the outputs; gtest builds a new fixture for each
  // test, so no output is left over from another one.
  TempDir dir;
  RenderedWav base;
};

TEST_F(RenderFormat, WiderSamplesKeepTheSixteenBitOnesOnTop) {
  ASSERT_EQ(Render(dir, {"--quiet", "--bits", "24", "-o", dir.File("24.wav")}).status, RENDER_EXIT_OK);
  ASSERT_EQ(Render(dir, {"--quiet", "--float", "-o", dir.File("f.wav")}).status, RENDER_EXIT_OK);
  AnyWav w24 = ReadAnyWav(dir.File("24.wav"));
  AnyWav wf = ReadAnyWav(dir.File("f.wav"));
  ASSERT_TRUE(w24.valid && wf.valid);
  EXPECT_EQ(w24.format, 1);
  EXPECT_EQ(w24.bits, 24);
  EXPECT_EQ(wf.format, 3);
  EXPECT_EQ(wf.bits, 32);
  ASSERT_EQ(w24.Frames(), base.Frames());
  ASSERT_EQ(wf.Frames(), base.Frames());
  // Must become true at least once: a 24-bit file made by padding 16-bit samples with a zero byte
  // would pass the comparisons below.
  bool finer = false;
  for (size_t i = 0; i < base.samples.size(); i++) {
    // The 16-bit conversion truncates: the top bits agree exactly.
    ASSERT_EQ(w24.Pcm(i) >> 8, base.samples[i]) << i;
    // floor, not a cast, because the 16-bit conversion rounds downwards: a value half a step below
    // zero is -1 there, while a cast would give 0. The shift on the line before rounds the same
    // way.
    ASSERT_EQ(static_cast<int32_t>(std::floor(wf.Float(i) * 32768.0)), base.samples[i]) << i;
    finer = finer || (w24.Pcm(i) & 0xFF) != 0;
  }
  EXPECT_TRUE(finer);  // the low byte carries what 16 bits drop
}

TEST_F(RenderFormat, FlacDecodesToTheWavOfTheSameWidth) {
  if (!RenderEncoder::HasFlac()) GTEST_SKIP() << "built without libFLAC";
  // The second case compares with this file, so it has to exist before the loop; 16.wav comes from
  // SetUp.
  ASSERT_EQ(Render(dir, {"--quiet", "--bits", "24", "-o", dir.File("24.wav")}).status, RENDER_EXIT_OK);
  struct Case {
    std::vector<std::string> args;
    const char *wav;
  };
  // FLAC is chosen by the ending in either case of letters, or by --format when the ending says
  // nothing. The output path must stay last in each list, since args.back() is used as the file to
  // decode.
  const Case cases[] = {
      {{"-o", dir.File("a.flac")}, "16.wav"},
      {{"--bits", "24", "-o", dir.File("b.FLAC")}, "24.wav"},
      {{"--format", "flac", "-o", dir.File("c.out")}, "16.wav"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    // Goes to the front so that the output path remains the last argument.
    args.insert(args.begin(), "--quiet");
    ASSERT_EQ(Render(dir, args).status, RENDER_EXIT_OK) << args.back();
    AnyWav wav = ReadAnyWav(dir.File(c.wav));
    ASSERT_TRUE(wav.valid);
    EXPECT_TRUE(DecodeFlac(args.back()) == wav.data) << args.back();
  }
}

TEST_F(RenderFormat, FlacToAPipeDecodesToo) {
  if (!RenderEncoder::HasFlac()) GTEST_SKIP() << "built without libFLAC";
  std::string command = std::string(ZINTOR_RENDER_PATH) + " --quiet -o - --format flac '" + dir.Path() + "' | cat > '" +
                        dir.File("piped.flac") + "'";
  // A pipe cannot be rewound, so the encoder has no chance to go back and complete its header. The
  // shell returns the status of cat, not of the renderer; a failed render shows in the comparison
  // below.
  ASSERT_EQ(std::system(command.c_str()), 0);
  AnyWav wav = ReadAnyWav(dir.File("16.wav"));
  EXPECT_TRUE(DecodeFlac(dir.File("piped.flac")) == wav.data);
}

TEST_F(RenderFormat, GainScalesTheMixBeforeTheConversion) {
  ASSERT_EQ(Render(dir, {"--quiet", "--gain", "-6.02", "-o", dir.File("half.wav")}).status, RENDER_EXIT_OK);
  RenderedWav half = ReadRendered(dir.File("half.wav"));
  ASSERT_EQ(half.Frames(), base.Frames());
  int worst = 0;
  for (size_t i = 0; i < base.samples.size(); i++) {
    const int off = std::abs(2 * half.samples[i] - base.samples[i]);
    if (off > worst) worst = off;
  }
  // Both files round down on their own: a 5 halves to 2.5, is stored as 2 and doubles to 4, one
  // off. The limit of 2 leaves room for -6.02 dB being slightly more than half.
  EXPECT_LE(worst, 2);  // within one step of half

  // Lifted past full scale: the 16-bit file clips and says so; float keeps
  // the values above 1.0.
  ToolRun loud = Render(dir, {"--gain", "18", "-o", dir.File("loud.wav")});
  // Rendered without --quiet, because the clipping note is looked for in the error output.
  ASSERT_EQ(loud.status, RENDER_EXIT_OK);
  EXPECT_NE(loud.err.find(", CLIPPED"), std::string::npos) << loud.err;
  ASSERT_EQ(Render(dir, {"--quiet", "--gain", "18", "--float", "-o", dir.File("loud.f.wav")}).status, RENDER_EXIT_OK);
  AnyWav wf = ReadAnyWav(dir.File("loud.f.wav"));
  float peak = 0.0f;
  for (size_t i = 0; i < 2 * wf.Frames(); i++) peak = std::max(peak, std::fabs(wf.Float(i)));
  EXPECT_GT(peak, 1.0f);
}

TEST_F(RenderFormat, FadeEndsInSilenceWhateverEndsTheRender) {
  const int fadeFrames = 44100;
  // The first element spells out its type so that the braced list can be deduced. Every ending
  // gives more than the fade's 44100 frames, the shortest being 120 * 882 = 105840, so the
  // subtraction for start cannot wrap.
  for (const std::vector<std::string> &end :
       {std::vector<std::string>{}, {"--ticks", "120"}, {"--seconds", "2.5"}, {"--loops", "2"}}) {
    std::vector<std::string> plain = end, faded = end;
    plain.insert(plain.end(), {"--quiet", "-o", dir.File("plain.wav")});
    faded.insert(faded.end(), {"--quiet", "--fade", "1", "-o", dir.File("faded.wav")});
    ASSERT_EQ(Render(dir, plain).status, RENDER_EXIT_OK);
    ASSERT_EQ(Render(dir, faded).status, RENDER_EXIT_OK);
    RenderedWav a = ReadRendered(dir.File("plain.wav"));
    RenderedWav b = ReadRendered(dir.File("faded.wav"));
    // The fade lies inside the render's length and adds nothing to it, so the two files match
    // frame for frame.
    ASSERT_EQ(a.Frames(), b.Frames());
    const size_t start = a.Frames() - fadeFrames;
    for (size_t i = 0; i < 2 * start; i++) ASSERT_EQ(a.samples[i], b.samples[i]) << i;
    // Halfway in the fade, half the level (to a step of the truncations).
    const size_t mid = start + fadeFrames / 2;
    EXPECT_NEAR(b.Left(mid), a.Left(mid) / 2, 1);
    EXPECT_EQ(b.Left(a.Frames() - 1), 0);
    EXPECT_EQ(b.Right(a.Frames() - 1), 0);
  }
}

TEST_F(RenderFormat, StemsTakeTheSameOptions) {
  ASSERT_EQ(Render(dir, {"--quiet", "--split", "-o", dir.File("s16")}).status, RENDER_EXIT_OK);
  ASSERT_EQ(Render(dir, {"--quiet", "--split", "--bits", "24", "--gain", "-6.0206", "-o", dir.File("s24")}).status,
            RENDER_EXIT_OK);
  RenderedWav c16 = ReadRendered(dir.File("s16/channel1.wav"));
  AnyWav c24 = ReadAnyWav(dir.File("s24/channel1.wav"));
  ASSERT_TRUE(c16.valid && c24.valid);
  ASSERT_EQ(c24.Frames(), c16.Frames());
  // At half gain a 24-bit sample is 128 times the 16-bit one, hence the shift by 7: 1000 becomes
  // 256000, halved 128000, and 128000 >> 7 is 1000. The odd stride of 97 visits left and right
  // samples in turn.
  for (size_t i = 0; i < c16.samples.size(); i += 97) EXPECT_NEAR(c24.Pcm(i) >> 7, c16.samples[i], 1) << i;
  // Returns instead of skipping, as the WAV stems above have already been tested.
  if (!RenderEncoder::HasFlac()) return;
  ASSERT_EQ(Render(dir, {"--quiet", "--split", "--format", "flac", "-o", dir.File("sf")}).status, RENDER_EXIT_OK);
  // The song plays on channels 0 and 1 alone; the other stems must exist and match as well.
  for (int c = 0; c < 8; c++) {
    const std::string n = std::to_string(c);
    AnyWav wav = ReadAnyWav(dir.File("s16/channel" + n + ".wav"));
    EXPECT_TRUE(DecodeFlac(dir.File("sf/channel" + n + ".flac")) == wav.data) << c;
  }
}

TEST(RenderLength, InfoGivesTheFramesOfOnePass) {
  struct Case {
    // A function pointer carries no default arguments, so RampSong goes in through a lambda
    // without captures while StopSong fits directly.
    ProjectFixture (*song)();
    const char *ends;
  };
  const Case cases[] = {
      {[]() { return RampSong(); }, "\"ends\": \"start row\""},
      {StopSong, "\"ends\": \"STOP\", \"stopRow\": \"01\""},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ASSERT_TRUE(c.song().WriteTo(dir.Path()));
    ToolRun info = Render(dir, {"--info"});
    ASSERT_EQ(info.status, RENDER_EXIT_OK) << info.err;
    ASSERT_EQ(Render(dir, {"--quiet"}).status, RENDER_EXIT_OK);
    RenderedWav wav = ReadRendered(dir.File("mixdown.wav"));
    char expected[96];
    // The length is taken from a real render, so --info is held to what the tool writes. For
    // RampSong the text reads 169344 frames and 3.840 seconds.
    std::snprintf(expected, sizeof expected, "\"length\": {\"frames\": %zu, \"seconds\": %.3f, ", wav.Frames(),
                  wav.Frames() / 44100.0);
    EXPECT_NE(info.out.find(expected), std::string::npos) << info.out.substr(info.out.find("\"length\""), 120);
    EXPECT_NE(info.out.find(c.ends), std::string::npos) << c.ends;
  }
}

TEST(RenderSummary, SaysHowTheRenderEnded) {
  struct Case {
    ProjectFixture (*song)();
    std::vector<std::string> args;
    const char *words;
  };
  const Case cases[] = {
      {[]() { return RampSong(); }, {}, "(one pass of the song)"},
      {[]() { return RampSong(); }, {"--loops", "2"}, "(2 passes of the song)"},
      {StopSong, {}, "(STOP on song row 01)"},
      {StopSong, {"--loops", "3"}, "(STOP on song row 01 ended it in pass 1 of 3)"},
      {[]() { return RampSong(); }, {"--seconds", "1"}, "(--seconds reached)"},
      {[]() { return RampSong(); }, {"--ticks", "10"}, "(--ticks reached)"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ASSERT_TRUE(c.song().WriteTo(dir.Path()));
    // No --quiet in any case: the words are part of the summary in the error output.
    ToolRun run = Render(dir, c.args);
    ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
  }
}

TEST(RenderRefusal, TwoOutputsOnOneFileAreRefusedBeforeWriting) {
  TempDir dir;
  ASSERT_TRUE(RampSong().WriteTo(dir.Path()));
  // The folder must exist for "stems/.." to lead anywhere, which the second case needs to name
  // x.wav by another path.
  ASSERT_EQ(mkdir(dir.File("stems").c_str(), 0755), 0);
  const std::vector<std::string> cases[] = {
      {"-o", dir.File("x.wav"), "--picture", dir.File("x.wav")},
      {"-o", dir.File("x.wav"), "--picture", dir.File("./stems/../x.wav")},
      {"--split", "-o", dir.File("stems"), "--picture", dir.File("stems/channel3.wav")},
  };
  for (const std::vector<std::string> &args : cases) {
    ToolRun run = Render(dir, args);
    EXPECT_EQ(run.status, RENDER_EXIT_USAGE) << run.err;
    EXPECT_NE(run.err.find("twice"), std::string::npos) << run.err;
    // Neither output may exist after the refusal, so the clash has to be found before the first
    // file is opened.
    EXPECT_FALSE(Exists(dir.File("x.wav")));
    EXPECT_FALSE(Exists(dir.File("stems/channel0.wav")));
  }
}

TEST(RenderRefusal, DevNullTakesADryRun) {
  TempDir dir;
  ASSERT_TRUE(RampSong().WriteTo(dir.Path()));
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-o", "/dev/null"}, {"--bits", "24", "-o", "/dev/null", "--picture", "/dev/null"}}) {
    ToolRun run = Render(dir, args);
    EXPECT_EQ(run.status, RENDER_EXIT_OK) << run.err;
    // 192 ticks of 882 frames, the same at 24 bits because frames are counted, not bytes. The
    // second case names /dev/null for two outputs, which the check for one file given twice must
    // let through.
    EXPECT_NE(run.err.find("/dev/null: 169344 frames"), std::string::npos) << run.err;
  }
}

TEST(RenderOptionsCheck, BadCombinationsAreRefused) {
  TempDir dir;
  ASSERT_TRUE(RampSong().WriteTo(dir.Path()));
  const std::vector<std::string> cases[] = {
      {"--bits", "20"},
      {"--float", "--bits", "24"},
      {"--float", "-o", dir.File("a.flac")},
      {"--format", "mp3"},
      {"--gain", "30"},
      {"--fade", "-1"},
  };
  for (const std::vector<std::string> &args : cases) {
    ToolRun run = Render(dir, args);
    EXPECT_EQ(run.status, RENDER_EXIT_USAGE) << args[0];
    // Cases without -o would write to this default name, so its absence shows that the options
    // were refused before the render.
    EXPECT_FALSE(Exists(dir.File("mixdown.wav")));
  }
}

}  // namespace
