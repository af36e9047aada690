// "SAMPLELOADCHUNKSIZE" is read once, when the first WavFile of the process
// is made, so this program sets it before any other WavFile exists.
#include "samples/ByteReader.h"
#include "samples/WavFile.h"
#include "support/WavFixture.h"

#include "foundation/Config.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(WavFileChunks, AConfiguredChunkSizeThatSplitsSamplesStillLoadsEveryValue) {
  InstallHeadlessPlatform();
  std::string arg = "SAMPLELOADCHUNKSIZE=7";
  char *argv[] = {const_cast<char *>("zintor"), &arg[0]};
  Config::GetInstance()->ProcessArguments(2, argv);

  struct Case {
    const char *what;
    std::string bytes;
    std::vector<int16_t> expected;
  };
  std::vector<int16_t> ramp = WavFixture::Ramp16(25, 2, 1021);
  std::vector<uint8_t> bytes8;
  std::vector<int16_t> expected8;
  for (int i = 0; i < 23; i++) {
    bytes8.push_back(static_cast<uint8_t>(i * 11));
    expected8.push_back(static_cast<int16_t>(static_cast<uint8_t>(i * 11) * 256 - 32768));
  }
  // 24-bit values whose low byte is zero: each is the 16-bit ramp value.
  std::vector<int64_t> wide(ramp.begin(), ramp.end());
  for (int64_t &v : wide) v *= 256;
  Case cases[] = {
      {"16-bit stereo", WavFixture().Channels(2).Samples16(ramp).Bytes(), ramp},
      {"24-bit stereo", WavFixture().Channels(2).SamplesInt(24, wide).Bytes(), ramp},
      {"64-bit float", WavFixture().SamplesDouble({0.5, -0.5, 0.25}).Bytes(), {16384, -16384, 8192}},
      {"8-bit mono", WavFixture().Bits(8).Samples8(bytes8).Bytes(), expected8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<WavFile> wav(WavFile::Open(new MemoryByteReader(c.bytes.data(), c.bytes.size())));
    ASSERT_TRUE(wav);
    ASSERT_TRUE(wav->Load(0, wav->GetSize(-1)));
    const short *s = wav->GetSampleBuffer(-1);
    EXPECT_EQ(c.expected, std::vector<int16_t>(s, s + c.expected.size()));
  }
}

}  // namespace
