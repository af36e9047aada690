/*
 * Checks how WAV headers are parsed, using files built in memory, so nothing here touches the
 * disk. A fixture produces the bytes, Parse runs the parser over them and returns its verdict,
 * header and message together, and the table-driven tests compare these with values worked out by
 * hand. Accepted files are checked for layout and description, refused ones for their exact
 * message. A separate sweep cuts valid files at each possible length, and the last test covers the
 * chunk id check by itself.
 */
#include "samples/ByteReader.h"
#include "samples/WavHeader.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parsed {
  bool ok;
  WavHeader header;
  std::string error;
};

// The reader lives only for this call, so callers may pass a temporary string. The message is
// copied out of the local buffer whether parsing succeeded or not, which means WavHeader::Parse
// has to leave a terminated string there in both cases.
Parsed Parse(const std::string &bytes) {
  MemoryByteReader reader(bytes.data(), bytes.size());
  Parsed p;
  char error[128];
  p.ok = WavHeader::Parse(reader, p.header, error, sizeof error);
  p.error = error;
  return p;
}

TEST(WavHeader, ReadsFormatAndLocatesData) {
  struct Case {
    const char *what;
    WavFixture wav;
    // Frames are the data bytes divided by channels times bytesPerSample, rounded down. Four
    // 24-bit stereo values take 12 bytes at 6 a frame, giving 2; seven raw bytes at 4 a frame give
    // 1.
    int channels, bytesPerSample, frames;
    // Offset of the first sample byte from the start of the file. The smallest layout gives 44: 12
    // for RIFF and WAVE, 8 for the fmt chunk header, 16 for its body and 8 for the data chunk
    // header.
    uint64_t dataPosition;
  };
  Case cases[] = {
      {"16-bit stereo", WavFixture().Channels(2).Samples16(WavFixture::Ramp16(1000, 2)), 2, 2, 1000, 44},
      {"8-bit mono", WavFixture().Bits(8).Samples8({0, 128, 255}), 1, 1, 3, 44},
      // Two extra format bytes are skipped before the chunk scan.
      {"fmt of 18 bytes", WavFixture().FmtExtra(std::string(2, '\0')).Samples16({1, 2}), 1, 2, 2, 46},
      // A LIST chunk before "data" is jumped over by its size: 36 + 8 + 8 + 8.
      {"LIST before data", WavFixture().ChunkBefore("LIST", "INFOabcd").Samples16({7}), 1, 2, 1, 60},
      // Odd LIST chunk padded as RIFF asks: 36 + 8 + 5 + 1 pad + 8.
      {"odd LIST, padded", WavFixture().ChunkBefore("LIST", "INFOx").Samples16({7}), 1, 2, 1, 58},
      // Odd LIST chunk from a writer that leaves the pad out.
      {"odd LIST, unpadded", WavFixture().ChunkBefore("LIST", "INFOx", false).Samples16({7}), 1, 2, 1, 57},
      // A partial last frame does not count.
      {"partial frame", WavFixture().Channels(2).RawData(std::string(7, '\x01')), 2, 2, 1, 44},
      {"no frames", WavFixture(), 1, 2, 0, 44},
      {"24-bit stereo", WavFixture().Channels(2).SamplesInt(24, {1, 2, 3, 4}), 2, 3, 2, 44},
      {"32-bit mono", WavFixture().SamplesInt(32, {1, 2, 3}), 1, 4, 3, 44},
      {"float", WavFixture().SamplesFloat({0.5f, -0.5f}), 1, 4, 2, 44},
      {"double stereo", WavFixture().Channels(2).SamplesDouble({0.5, -0.5}), 2, 8, 1, 44},
      // The extension: 2 + 22 bytes past the 16, skipped like any excess.
      {"extensible 16-bit", WavFixture().Samples16({1, 2}).Extensible(), 1, 2, 2, 68},
      {"extensible float", WavFixture().SamplesFloat({1}).Extensible(), 1, 4, 1, 68},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.wav.Bytes());
    // ASSERT ends the whole test here, so the header fields below are compared only after a
    // successful parse.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(c.channels, p.header.channelCount);
    EXPECT_EQ(c.bytesPerSample, p.header.bytesPerSample);
    EXPECT_EQ(c.frames, p.header.frames);
    EXPECT_EQ(c.dataPosition, p.header.dataPosition);
    // No case sets a rate, so this is the fixture's default coming back through the parser.
    EXPECT_EQ(44100, p.header.sampleRate);
  }
}

// What a header says about its samples, as messages name it, and whether
// it is the plain PCM that every reader of project folders knows.
TEST(WavHeader, DescribesItsSamples) {
  // These files hold no samples, so the answers come from the format fields alone. The extensible
  // case reads "16-bit PCM" like the ordinary one yet is not plain: the description does not tell
  // the two apart.
  struct Case {
    WavFixture wav;
    const char *description;
    bool plain;
  } cases[] = {
      {WavFixture().Bits(8), "8-bit PCM", true},
      {WavFixture(), "16-bit PCM", true},
      {WavFixture().Bits(24), "24-bit PCM", false},
      {WavFixture().Bits(32), "32-bit PCM", false},
      {WavFixture().Format(3).Bits(32), "32-bit float", false},
      {WavFixture().Format(3).Bits(64), "64-bit float", false},
      {WavFixture().Extensible(), "16-bit PCM", false},
  };
  for (const Case &c : cases) {
    Parsed p = Parse(c.wav.Bytes());
    ASSERT_TRUE(p.ok) << c.description << ": " << p.error;
    EXPECT_EQ(c.description, p.header.Describe());
    EXPECT_EQ(c.plain, p.header.IsPlainPcm()) << c.description;
  }
}

TEST(WavHeader, RefusesMalformedFilesWithTheirMessage) {
  const std::string good = WavFixture().Samples16({1, 2, 3, 4}).Bytes();
  struct Case {
    const char *what;
    // Finished bytes rather than a fixture, because some cases are cut after building or are
    // empty.
    std::string bytes;
    const char *error;
  };
  // The numbers in the messages follow from the bytes. "RIFX" read as a little-endian word is
  // 58464952 in hex, and a fmt body of 16 plus 10 extra bytes is 26. The chunk cut at 46 keeps 2
  // of its 4 body bytes, since its body starts at 44. Cutting the good file at 40 leaves the data
  // id without its size, and cutting it at 30 leaves 10 of the 16 fmt bytes.
  Case cases[] = {
      {"empty", "", "Truncated WAV file"},
      {"not RIFF", WavFixture().Ids("RIFX", "WAVE", "fmt ").Bytes(), "Bad RIFF format 58464952"},
      {"not WAVE", WavFixture().Ids("RIFF", "AVI ", "fmt ").Bytes(), "Bad WAV format"},
      {"no fmt first", WavFixture().Ids("RIFF", "WAVE", "junk").Bytes(), "Bad WAV/fmt format"},
      {"fmt too small", WavFixture().FmtSize(14).Bytes(), "Bad fmt size format"},
      {"fmt past end", WavFixture().FmtSize(4000).Bytes(), "Truncated WAV file"},
      {"A-law", WavFixture().Format(6).Bits(8).Bytes(), "Unsupported compression: A-law (format 0x0006)"},
      {"unknown codec", WavFixture().Format(0x1234).Bytes(), "Unsupported compression: format 0x1234"},
      {"extensible ADPCM", WavFixture().Format(0x11).Bits(4).Extensible().Bytes(),
       "Unsupported compression: extensible IMA ADPCM (format 0x0011)"},
      {"extensible, strange GUID", WavFixture().Extensible(1, false).Bytes(),
       "Unsupported compression: extensible format with an unknown sub-format"},
      {"extensible, short fmt", WavFixture().Format(0xFFFE).FmtExtra(std::string(10, '\0')).Bytes(),
       "Bad extensible fmt size 26"},
      {"12-bit", WavFixture().Bits(12).Bytes(), "Unsupported sample size: 12-bit PCM"},
      {"16-bit float", WavFixture().Format(3).Bits(16).Bytes(), "Unsupported sample size: 16-bit float"},
      {"extensible 20-bit", WavFixture().Bits(20).Extensible().Bytes(), "Unsupported sample size: 20-bit PCM"},
      {"no channels", WavFixture().Channels(0).Bytes(), "Only mono/stereo supported: 0 channels of 16-bit PCM"},
      {"six channels", WavFixture().Channels(6).Bits(24).Bytes(),
       "Only mono/stereo supported: 6 channels of 24-bit PCM"},
      {"extensible 5.1 float", WavFixture().Channels(6).Format(3).Bits(32).Extensible().Bytes(),
       "Only mono/stereo supported: 6 channels of 32-bit float"},
      {"no data chunk", WavFixture().NoData().ChunkAfter("LIST", "INFO").Bytes(), "Missing WAV data chunk"},
      {"chunk past end", WavFixture().ChunkBefore("LIST", "INFO").Bytes().substr(0, 46), "Bad WAV chunk size"},
      {"data larger than file", WavFixture().Samples16({1, 2}).DataSize(5).Bytes(), "Bad WAV data size 5"},
      {"data cut by one byte", WavFixture::Truncated(good, good.size() - 1), "Bad WAV data size 8"},
      {"cut inside data header", WavFixture::Truncated(good, 40), "Missing WAV data chunk"},
      {"cut inside fmt", WavFixture::Truncated(good, 30), "Truncated WAV file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.bytes);
    EXPECT_FALSE(p.ok);
    // The parsed message is a std::string, so this compares text and not pointers; changing any
    // wording in the parser means changing this table.
    EXPECT_EQ(c.error, p.error);
  }
}

TEST(WavHeader, EveryTruncationOfAValidFileIsRefused) {
  // The data chunk comes last and has an even length in both files, 16 bytes here and 12 in the
  // other. No pad byte is due after it, so losing even the final byte leaves less data than the
  // header declares.
  const std::string plain = WavFixture()
                                .Channels(2)
                                .FmtExtra(std::string(3, '\0'))
                                .ChunkBefore("LIST", "INFOabc")
                                .Samples16(WavFixture::Ramp16(4, 2))
                                .Bytes();
  const std::string extensible =
      WavFixture().Channels(2).ChunkBefore("LIST", "INFOabc").SamplesInt(24, {1, 2, 3, 4}).Extensible().Bytes();
  for (const std::string &wav : {plain, extensible}) {
    // The uncut file must parse first; otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(Parse(wav).ok);
    for (size_t keep = 0; keep < wav.size(); keep++) {
      SCOPED_TRACE(keep);
      EXPECT_FALSE(Parse(WavFixture::Truncated(wav, keep)).ok);
    }
  }
}

TEST(WavHeader, PlausibleIdsArePrintableAscii) {
  const unsigned char good[4] = {'L', 'I', 'S', 'T'};
  // A space has to count as printable, or the id of the fmt chunk itself would fail.
  const unsigned char space[4] = {'f', 'm', 't', ' '};
  // The same four bytes appear when an id is read from a zero pad byte that stands just before
  // "LIST".
  const unsigned char zero[4] = {0, 'L', 'I', 'S'};
  // 0x80 is the first value beyond ASCII, so it tests the upper bound closely.
  const unsigned char high[4] = {'d', 'a', 't', 0x80};
  EXPECT_TRUE(WavHeader::IsPlausibleId(good));
  EXPECT_TRUE(WavHeader::IsPlausibleId(space));
  EXPECT_FALSE(WavHeader::IsPlausibleId(zero));
  EXPECT_FALSE(WavHeader::IsPlausibleId(high));
}

}  // namespace
