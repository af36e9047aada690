/*
 * Setters store header fields, sample bytes and extra chunks, and Bytes() turns them into a file
 * image without changing the builder, so it can be called repeatedly. Declared sizes are kept
 * apart from the real bytes, which lets a test make a header that disagrees with its contents.
 * Most setters can come in any order, but Extensible copies the format, bits and channels at the
 * moment it is called, and the sample setters replace each other's data.
 */
#include "support/WavFixture.h"

#include <cstdio>
#include <cstring>

namespace {

void Put16(std::string &out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Takes the lowest byte first: 0x01020304 is written as 04 03 02 01.
void Put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Ids are always four bytes: short ones are padded with spaces, long ones cut.
void PutId(std::string &out, const std::string &id) {
  std::string four = id.substr(0, 4);
  while (four.size() < 4) four.push_back(' ');
  out += four;
}

}  // namespace

WavFixture &WavFixture::Format(uint16_t code) {
  format_ = code;
  return *this;
}
WavFixture &WavFixture::Channels(uint16_t count) {
  channels_ = count;
  return *this;
}
WavFixture &WavFixture::SampleRate(uint32_t hz) {
  rate_ = hz;
  return *this;
}
WavFixture &WavFixture::Bits(uint16_t bits) {
  bits_ = bits;
  return *this;
}
WavFixture &WavFixture::FmtExtra(const std::string &extra) {
  fmtExtra_ = extra;
  return *this;
}

WavFixture &WavFixture::FmtSize(uint32_t declared) {
  fmtSizeSet_ = true;
  fmtSize_ = declared;
  return *this;
}

// Replaces earlier sample data but leaves the bit depth alone, so a changed Bits value still goes
// into the header.
WavFixture &WavFixture::Samples16(const std::vector<int16_t> &interleaved) {
  data_.clear();
  for (int16_t v : interleaved) Put16(data_, static_cast<uint16_t>(v));
  return *this;
}

// The header keeps its current depth; call Bits(8) as well for a file that declares 8-bit samples.
WavFixture &WavFixture::Samples8(const std::vector<uint8_t> &interleaved) {
  data_.assign(interleaved.begin(), interleaved.end());
  return *this;
}

WavFixture &WavFixture::RawData(const std::string &bytes) {
  data_ = bytes;
  return *this;
}

WavFixture &WavFixture::ChunkBefore(const std::string &id, const std::string &body, bool pad) {
  before_.push_back({id, body, pad});
  return *this;
}

WavFixture &WavFixture::ChunkAfter(const std::string &id, const std::string &body, bool pad) {
  after_.push_back({id, body, pad});
  return *this;
}

WavFixture &WavFixture::DataSize(uint32_t declared) {
  dataSizeSet_ = true;
  dataSize_ = declared;
  return *this;
}

WavFixture &WavFixture::NoData() {
  noData_ = true;
  return *this;
}

WavFixture &WavFixture::Ids(const std::string &riff, const std::string &wave, const std::string &fmt) {
  riffId_ = riff;
  waveId_ = wave;
  fmtId_ = fmt;
  return *this;
}

// Keeps the low bits / 8 bytes of each value, lowest first. With 24 bits, -2 becomes FE FF FF;
// higher bytes are dropped, so a value too large for the depth wraps.
WavFixture &WavFixture::SamplesInt(int bits, const std::vector<int64_t> &interleaved) {
  bits_ = static_cast<uint16_t>(bits);
  data_.clear();
  for (int64_t v : interleaved)
    for (int b = 0; b < bits / 8; b++) data_ += static_cast<char>((static_cast<uint64_t>(v) >> (8 * b)) & 0xFF);
  return *this;
}

WavFixture &WavFixture::SamplesFloat(const std::vector<float> &interleaved) {
  format_ = 3;
  bits_ = 32;
  data_.clear();
  for (float v : interleaved) {
    uint32_t bits;
    // Copies the float's bit pattern rather than converting its value: 1.0f is 0x3F800000 and is
    // written as 00 00 80 3F.
    memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; b++) data_ += static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  return *this;
}

WavFixture &WavFixture::SamplesDouble(const std::vector<double> &interleaved) {
  format_ = 3;
  bits_ = 64;
  data_.clear();
  for (double v : interleaved) {
    uint64_t bits;
    memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; b++) data_ += static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  return *this;
}

// Call this after the format, bits and channels are set, because later changes to them do not
// reach the extension built here. A later FmtExtra replaces the extension but leaves the 0xFFFE
// tag.
WavFixture &WavFixture::Extensible(int subFormat, bool guidTail) {
  // Must be read before format_ is overwritten below. On a second call without subFormat, the
  // earlier tag is already 0xFFFE.
  const uint16_t sub = static_cast<uint16_t>(subFormat < 0 ? format_ : subFormat);
  std::string ext;
  // Counts the bytes after this field: 2 for valid bits, 4 for the speaker mask and 16 for the
  // GUID. With the field itself the extension is 24 bytes, making a "fmt " chunk of 40.
  Put16(ext, 22);                                                              // extension size
  Put16(ext, bits_);                                                           // valid bits
  Put32(ext, channels_ == 2 ? 3u : 4u);                                        // speakers: front pair, or centre
  Put32(ext, sub);                                                             // GUID's first field: the format code
  ext += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);  // the fixed rest
  // Changes only the last GUID byte, so the length and the format code stay as they were.
  if (!guidTail) ext[ext.size() - 1] = 0x72;
  format_ = 0xFFFE;
  fmtExtra_ = ext;
  return *this;
}

std::string WavFixture::Bytes() const {
  // The size is taken from the body before padding, so a 3-byte body declares 3 yet takes up 4
  // bytes when padded.
  auto putChunk = [](std::string &out, const Chunk &c) {
    PutId(out, c.id);
    Put32(out, static_cast<uint32_t>(c.body.size()));
    out += c.body;
    if (c.pad && (c.body.size() & 1)) out.push_back('\0');
  };

  std::string body;
  PutId(body, waveId_);
  // "fmt " chunk: 16 standard bytes, then any extra.
  PutId(body, fmtId_);
  Put32(body, fmtSizeSet_ ? fmtSize_ : static_cast<uint32_t>(16 + fmtExtra_.size()));
  // Bytes per frame. Stereo at 16 bits gives 2 * 2 = 4, and at 44100 Hz a byte rate of 176400. The
  // division drops any remainder, so 12 bits count as one byte.
  uint16_t blockAlign = static_cast<uint16_t>(channels_ * (bits_ / 8));
  Put16(body, format_);             // compression code
  Put16(body, channels_);           // channel count
  Put32(body, rate_);               // sample rate
  Put32(body, rate_ * blockAlign);  // byte rate
  Put16(body, blockAlign);          // block align
  Put16(body, bits_);               // bits per sample
  body += fmtExtra_;

  for (const Chunk &c : before_) putChunk(body, c);
  if (!noData_) {
    PutId(body, "data");
    Put32(body, dataSizeSet_ ? dataSize_ : static_cast<uint32_t>(data_.size()));
    body += data_;
    // Padding follows the real byte count, even when DataSize declares another one.
    if (data_.size() & 1) body.push_back('\0');
  }
  for (const Chunk &c : after_) putChunk(body, c);

  std::string out;
  PutId(out, riffId_);
  // Always the true length, whatever sizes were declared inside. With the defaults it is 4 + 24 +
  // 8 = 36: the WAVE id, the "fmt " chunk and an empty "data" chunk.
  Put32(out, static_cast<uint32_t>(body.size()));  // RIFF size: everything after this field
  out += body;
  return out;
}

bool WavFixture::WriteTo(const std::string &path) const {
  std::string bytes = Bytes();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A keep beyond the end returns the whole string.
std::string WavFixture::Truncated(const std::string &bytes, size_t keep) {
  return bytes.substr(0, keep < bytes.size() ? keep : bytes.size());
}

std::vector<int16_t> WavFixture::Ramp16(int frames, int channels, int step) {
  std::vector<int16_t> out;
  int total = frames * channels;
  out.reserve(total > 0 ? total : 0);
  // With step 1, value 40000 wraps to 40000 - 65536 = -25536.
  for (int k = 0; k < total; k++) out.push_back(static_cast<int16_t>(static_cast<uint16_t>(k * step)));
  return out;
}
