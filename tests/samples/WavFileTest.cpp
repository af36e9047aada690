#include "samples/ByteReader.h"
#include "samples/WavFile.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"

#include "foundation/Path.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens bytes that the test keeps alive for the life of the WavFile.
struct Opened {
  std::string bytes;
  std::unique_ptr<WavFile> wav;
  explicit Opened(const std::string &b) : bytes(b) {
    wav.reset(WavFile::Open(new MemoryByteReader(bytes.data(), bytes.size())));
  }
};

std::vector<int16_t> Buffer(WavFile &wav, int frames) {
  const short *s = wav.GetSampleBuffer(-1);
  return std::vector<int16_t>(s, s + frames * wav.GetChannelCount(-1));
}

class WavFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InstallHeadlessPlatform(); }
};

TEST_F(WavFileTest, LoadsSixteenBitStereoWhole) {
  // 1000 stereo frames are 4000 data bytes: read in chunks of 4096 and less.
  std::vector<int16_t> ramp = WavFixture::Ramp16(1000, 2, 37);
  Opened f(WavFixture().Channels(2).SampleRate(22050).Samples16(ramp).Bytes());
  ASSERT_TRUE(f.wav);
  EXPECT_EQ(1000, f.wav->GetSize(-1));
  EXPECT_EQ(2, f.wav->GetChannelCount(-1));
  EXPECT_EQ(22050, f.wav->GetSampleRate(-1));
  EXPECT_FALSE(f.wav->IsMulti());
  EXPECT_EQ(60, f.wav->GetRootNote(-1));
  EXPECT_EQ(-1, f.wav->GetLoopStart(-1));
  EXPECT_EQ(-1, f.wav->GetLoopEnd(-1));
  ASSERT_TRUE(f.wav->Load(0, 1000));
  f.wav->Close();
  EXPECT_EQ(ramp, Buffer(*f.wav, 1000));
}

TEST_F(WavFileTest, ConvertsUnsignedEightBitToSigned) {
  // More than one 4096-byte chunk, so the back-to-front widening crosses
  // chunk boundaries.
  std::vector<uint8_t> bytes = {0, 1, 127, 128, 129, 255};
  for (int i = 0; i < 5000; i++) bytes.push_back(static_cast<uint8_t>(i * 7));
  Opened f(WavFixture().Bits(8).Samples8(bytes).Bytes());
  ASSERT_TRUE(f.wav);
  ASSERT_EQ(5006, f.wav->GetSize(-1));
  ASSERT_TRUE(f.wav->Load(0, 5006));
  std::vector<int16_t> got = Buffer(*f.wav, 5006);
  std::vector<int16_t> head(got.begin(), got.begin() + 6);
  EXPECT_EQ((std::vector<int16_t>{-32768, -32512, -256, 0, 256, 32512}), head);
  for (int i = 0; i < 5000; i++) {
    ASSERT_EQ(static_cast<uint8_t>(i * 7) * 256 - 32768, got[6 + i]) << i;
  }
}

TEST_F(WavFileTest, LoadsARangeAndRefusesRangesOutsideTheFile) {
  std::vector<int16_t> ramp = WavFixture::Ramp16(100, 2);
  Opened f(WavFixture().Channels(2).ChunkBefore("LIST", "INFOx").Samples16(ramp).Bytes());
  ASSERT_TRUE(f.wav);
  ASSERT_TRUE(f.wav->Load(90, 10));
  EXPECT_EQ(std::vector<int16_t>(ramp.begin() + 180, ramp.end()), Buffer(*f.wav, 10));
  EXPECT_TRUE(f.wav->Load(100, 0));
  struct Range {
    int start, count;
  } bad[] = {{-1, 2}, {0, 101}, {99, 2}, {101, 0}, {0, -1}};
  for (const Range &r : bad) EXPECT_FALSE(f.wav->Load(r.start, r.count)) << r.start << "+" << r.count;
  f.wav->Close();
  EXPECT_FALSE(f.wav->Load(0, 1));
}

TEST_F(WavFileTest, AnEmptySampleStillHasAFrameOfSilence) {
  Opened f(WavFixture().Channels(2).Bytes());
  ASSERT_TRUE(f.wav);
  EXPECT_EQ(0, f.wav->GetSize(-1));
  ASSERT_TRUE(f.wav->Load(0, 0));
  ASSERT_NE(nullptr, f.wav->GetSampleBuffer(-1));
  EXPECT_EQ((std::vector<int16_t>{0, 0}), Buffer(*f.wav, 1));
}

// Every format the engine takes, mono and stereo, becomes the 16-bit
// samples worked out by hand: rounded to nearest (halves upwards), clipped,
// no dither. Each file's twin cut by one byte is refused.
TEST_F(WavFileTest, WideAndFloatFormatsAreConvertedToSixteenBits) {
  const float f23 = 1.0f / 8388608;  // 2^-23: one step of 24-bit PCM
  struct Case {
    const char *what;
    WavFixture wav;
    std::vector<int16_t> expected;
  } cases[] = {
      {"8-bit stereo", WavFixture().Channels(2).Bits(8).Samples8({0, 255, 128, 129}), {-32768, 32512, 0, 256}},
      // A zero low byte gives exactly the 16-bit value; 0x80 rounds up.
      {"24-bit mono",
       WavFixture().SamplesInt(24,
                               {0x123400, -0x123400, 0x12347F, 0x123480, -0x123480, -0x123481, 0x7FFFFF, -0x800000}),
       {0x1234, -0x1234, 0x1234, 0x1235, -0x1234, -0x1235, 32767, -32768}},
      {"24-bit stereo", WavFixture().Channels(2).SamplesInt(24, {0x7FFF00, -0x8000, 0x80, 0x7F}), {32767, -128, 1, 0}},
      {"32-bit mono",
       WavFixture().SamplesInt(32, {0x12340000, 0x12348000, -0x12348000, 0x7FFFFFFF, INT32_MIN}),
       {0x1234, 0x1235, -0x1234, 32767, -32768}},
      {"32-bit stereo",
       WavFixture().Channels(2).SamplesInt(32, {0x7FFF7FFF, -0x10000, 0x8000, -0x8001}),
       {32767, -1, 1, -1}},
      {"float mono",
       WavFixture().SamplesFloat({0.5f, -1.0f, 1.0f, 2.5f, -7.0f, 0.25f / 32768, 0x123480 * f23}),
       {16384, -32768, 32767, 32767, -32768, 0, 0x1235}},
      {"float stereo",
       WavFixture().Channels(2).SamplesFloat({-0.5f, 1.5f / 32768, -1.5f / 32768, 1e-40f}),
       {-16384, 2, -1, 0}},
      {"double mono",
       WavFixture().SamplesDouble({0.5, -0.25, 1e300, -1e300, 100.5 / 32768, -100.5 / 32768}),
       {16384, -8192, 32767, -32768, 101, -100}},
      {"double stereo", WavFixture().Channels(2).SamplesDouble({0.75, -0.75}), {24576, -24576}},
      {"extensible 24-bit stereo", WavFixture().Channels(2).SamplesInt(24, {0x100, -0x200}).Extensible(), {1, -2}},
      {"extensible float", WavFixture().SamplesFloat({0.125f}).Extensible(), {4096}},
      {"extensible 16-bit", WavFixture().Samples16({-3, 3}).Extensible(), {-3, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.wav.Bytes();
    Opened f(bytes);
    ASSERT_TRUE(f.wav);
    const int frames = static_cast<int>(c.expected.size()) / f.wav->GetChannelCount(-1);
    ASSERT_EQ(frames, f.wav->GetSize(-1));
    ASSERT_TRUE(f.wav->Load(0, frames));
    EXPECT_EQ(c.expected, Buffer(*f.wav, frames));
    // A range that starts inside the data lands at the buffer's start.
    ASSERT_TRUE(f.wav->Load(frames - 1, 1));
    EXPECT_EQ(std::vector<int16_t>(c.expected.end() - f.wav->GetChannelCount(-1), c.expected.end()), Buffer(*f.wav, 1));

    TraceCapture quiet;
    Opened cut(WavFixture::Truncated(bytes, bytes.size() - 1));
    EXPECT_FALSE(cut.wav);
  }
}

// Not a NaN nor an infinity nor a subnormal upsets the conversion.
TEST_F(WavFileTest, FloatSpecialsBecomeSilenceOrClip) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  Opened f(WavFixture().SamplesDouble({nan, inf, -inf, 4.9e-324, -0.0}).Bytes());
  ASSERT_TRUE(f.wav);
  ASSERT_TRUE(f.wav->Load(0, 5));
  EXPECT_EQ((std::vector<int16_t>{0, 32767, -32768, 0, 0}), Buffer(*f.wav, 5));
  Opened g(WavFixture().SamplesFloat({std::nanf(""), HUGE_VALF, -HUGE_VALF, 1e-45f}).Bytes());
  ASSERT_TRUE(g.wav);
  ASSERT_TRUE(g.wav->Load(0, 4));
  EXPECT_EQ((std::vector<int16_t>{0, 32767, -32768, 0}), Buffer(*g.wav, 4));
}

TEST_F(WavFileTest, RefusalIsTracedAndNothingIsMade) {
  TraceCapture trace;
  Opened f(WavFixture().Bits(20).Bytes());
  EXPECT_FALSE(f.wav);
  EXPECT_EQ(1, trace.Count("[*ERROR*] Unsupported sample size: 20-bit PCM"));
}

TEST_F(WavFileTest, OpensFilesThroughTheFileSystem) {
  TempDir dir;
  std::vector<int16_t> ramp = WavFixture::Ramp16(300, 1, -5);
  ASSERT_TRUE(WavFixture().Samples16(ramp).WriteTo(dir.File("a.wav")));
  TraceCapture trace;

  std::unique_ptr<WavFile> wav(WavFile::Open(Path(dir.File("a.wav").c_str())));
  ASSERT_TRUE(wav);
  ASSERT_TRUE(wav->Load(0, 300));
  wav->Close();
  EXPECT_EQ(ramp, Buffer(*wav, 300));

  // A missing file is no header error: nothing is traced.
  EXPECT_EQ(nullptr, WavFile::Open(Path(dir.File("none.wav").c_str())));
  EXPECT_EQ(0, trace.Errors());
}

TEST_F(WavFileTest, AFileThatShrinksAfterOpenFailsToLoad) {
  // Larger than the stream's own buffer, so the loss cannot hide in it.
  TempDir dir;
  std::string bytes = WavFixture().Samples16(WavFixture::Ramp16(10000, 1, 3)).Bytes();
  ASSERT_TRUE(dir.Write("s.wav", bytes));
  std::unique_ptr<WavFile> wav(WavFile::Open(Path(dir.File("s.wav").c_str())));
  ASSERT_TRUE(wav);
  ASSERT_TRUE(dir.Write("s.wav", WavFixture::Truncated(bytes, 1000)));
  EXPECT_FALSE(wav->Load(0, 10000));
  // What could not be read is silence, not stale memory.
  std::vector<int16_t> got = Buffer(*wav, 10000);
  EXPECT_EQ(0, got[9999]);
  EXPECT_EQ(0, got[5000]);
}

TEST_F(WavFileTest, MutatedFilesAreReadOrRefusedWithinTheirBytes) {
  // Deterministic damage to a valid file: header fields, chunk sizes and
  // ids overwritten with random bytes. Whatever the parser accepts must
  // load without reading outside the bytes (the sanitizer build checks).
  const std::string base = WavFixture()
                               .Channels(2)
                               .FmtExtra(std::string(2, '\0'))
                               .ChunkBefore("LIST", "INFOisft")
                               .Samples16(WavFixture::Ramp16(64, 2))
                               .Bytes();
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  int accepted = 0;
  for (int round = 0; round < 3000; round++) {
    std::string bytes = base;
    int edits = 1 + static_cast<int>(next() >> 16) % 4;
    for (int e = 0; e < edits; e++) {
      size_t at = (next() >> 8) % 72;  // the header, the LIST chunk and the data header
      bytes[at] = static_cast<char>(next() >> 24);
    }
    if ((next() >> 20) % 4 == 0) bytes.resize((next() >> 8) % bytes.size());
    Opened f(bytes);
    if (!f.wav) continue;
    accepted++;
    int frames = f.wav->GetSize(-1);
    int channels = f.wav->GetChannelCount(-1);
    ASSERT_TRUE(channels == 1 || channels == 2);
    ASSERT_LE(static_cast<size_t>(frames) * channels, bytes.size());
    ASSERT_TRUE(f.wav->Load(0, frames));
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
