#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the bytes of a RIFF/WAVE file field by field, so that a test can
// make the exact file it needs (good, odd or broken) without shipping one.
//
//   std::string wav = WavFixture().Channels(2).Samples16({1, -1, 2, -2}).Bytes();
//   std::string cut = WavFixture::Truncated(wav, wav.size() - 1);
//
// Defaults: PCM (code 1), mono, 44100 Hz, 16 bits, no frames. The byte rate
// and block align are derived from the other fields. Every setter returns
// the builder so calls chain.
class WavFixture {
public:
  WavFixture &Format(uint16_t code);
  WavFixture &Channels(uint16_t count);
  WavFixture &SampleRate(uint32_t hz);
  WavFixture &Bits(uint16_t bits);
  // Bytes appended to the 16 standard bytes of the "fmt " chunk; its size
  // field becomes 16 + extra.size(). An odd extra gets no pad byte.
  WavFixture &FmtExtra(const std::string &extra);
  // Replaces the declared "fmt " chunk size without changing its bytes.
  WavFixture &FmtSize(uint32_t declared);

  // Sample data, interleaved when stereo. 16-bit values are written little-
  // endian; 8-bit values are the raw unsigned bytes.
  WavFixture &Samples16(const std::vector<int16_t> &interleaved);
  WavFixture &Samples8(const std::vector<uint8_t> &interleaved);
  // Wider samples: 24- or 32-bit integers (sets Bits too), or IEEE floats
  // of 32 or 64 bits (sets Format 3 and Bits), little-endian.
  WavFixture &SamplesInt(int bits, const std::vector<int64_t> &interleaved);
  WavFixture &SamplesFloat(const std::vector<float> &interleaved);
  WavFixture &SamplesDouble(const std::vector<double> &interleaved);
  // WAVE_FORMAT_EXTENSIBLE around the format set so far: the tag becomes
  // 0xFFFE and the 24 extension bytes carry the valid bits, a speaker mask
  // and the sub-format GUID whose first field is `subFormat` (the earlier
  // tag unless given). guidTail false spoils the GUID's fixed part.
  WavFixture &Extensible(int subFormat = -1, bool guidTail = true);
  WavFixture &RawData(const std::string &bytes);

  // Extra chunks around "data", in the order added. With pad, an odd-sized
  // body is followed by one zero byte as RIFF asks; the size field always
  // holds the unpadded body length.
  WavFixture &ChunkBefore(const std::string &id, const std::string &body, bool pad = true);
  WavFixture &ChunkAfter(const std::string &id, const std::string &body, bool pad = true);

  // Declares a data size other than the real one (the bytes stay as set).
  WavFixture &DataSize(uint32_t declared);
  // Leaves the "data" chunk out altogether.
  WavFixture &NoData();
  // Overrides the three ids of the header ("RIFF", "WAVE", "fmt ").
  WavFixture &Ids(const std::string &riff, const std::string &wave, const std::string &fmt);

  std::string Bytes() const;
  // Writes Bytes() to a file; false when it cannot be written.
  bool WriteTo(const std::string &path) const;

  // The first keep bytes of a file.
  static std::string Truncated(const std::string &bytes, size_t keep);
  // A ramp of frames*channels 16-bit values: value k is (k * step) wrapped
  // to 16 bits, so every value of a file is known to the test.
  static std::vector<int16_t> Ramp16(int frames, int channels, int step = 1);

private:
  struct Chunk {
    std::string id;
    std::string body;
    bool pad;
  };

  uint16_t format_ = 1;
  uint16_t channels_ = 1;
  uint32_t rate_ = 44100;
  uint16_t bits_ = 16;
  std::string fmtExtra_;
  bool fmtSizeSet_ = false;
  uint32_t fmtSize_ = 0;
  std::string data_;
  bool dataSizeSet_ = false;
  uint32_t dataSize_ = 0;
  bool noData_ = false;
  std::string riffId_ = "RIFF";
  std::string waveId_ = "WAVE";
  std::string fmtId_ = "fmt ";
  std::vector<Chunk> before_;
  std::vector<Chunk> after_;
};
