#include "samples/WavHeader.h"

#include "foundation/FourCC.h"
#include "samples/ByteReader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t kFormatPcm = 1;
const uint32_t kFormatFloat = 3;
const uint32_t kFormatExtensible = 0xFFFE;

// The bytes of the extensible sub-format GUID after its first field, the
// same for every format code that has a plain tag too.
const unsigned char kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The codecs a musician is likely to meet, so that a refusal says which
// one the file holds.
const char *CodecName(uint32_t code) {
  switch (code) {
    case 0x0002:
      return "Microsoft ADPCM";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "mu-law";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0031:
      return "GSM 6.10";
    case 0x0050:
      return "MPEG audio";
    case 0x0055:
      return "MP3";
    default:
      return nullptr;
  }
}

bool Read32(I_ByteReader &in, uint64_t offset, uint32_t &value) {
  unsigned char b[4];
  bool ok = in.ReadAt(offset, b, 4);
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
  return ok;
}

bool Read16(I_ByteReader &in, uint64_t offset, uint32_t &value) {
  unsigned char b[2];
  bool ok = in.ReadAt(offset, b, 2);
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8);
  return ok;
}

bool Fail(char *error, size_t errorSize, const char *format, ...) {
  if (error && errorSize > 0) {
    va_list args;
    va_start(args, format);
    vsnprintf(error, errorSize, format, args);
    va_end(args);
  }
  return false;
}

bool PlausibleAt(I_ByteReader &in, uint64_t offset) {
  unsigned char id[4];
  return in.ReadAt(offset, id, 4) && WavHeader::IsPlausibleId(id);
}

// RIFF pads an odd-sized chunk with one byte that its size does not count.
// Some writers leave the pad out, so neither position can be assumed: keep
// the unpadded position unless only the padded one holds a plausible id.
uint64_t SkipPad(I_ByteReader &in, uint64_t unpadded) {
  if (!PlausibleAt(in, unpadded) && PlausibleAt(in, unpadded + 1)) return unpadded + 1;
  return unpadded;
}

}  // namespace

std::string WavHeader::Describe() const {
  return std::to_string(bytesPerSample * 8) + (encoding == FLOAT ? "-bit float" : "-bit PCM");
}

bool WavHeader::IsPlausibleId(const unsigned char id[4]) {
  for (int i = 0; i < 4; i++) {
    if (id[i] < 0x20 || id[i] > 0x7E) return false;
  }
  return true;
}

bool WavHeader::Parse(I_ByteReader &in, WavHeader &out, char *error, size_t errorSize) {
  if (error && errorSize > 0) error[0] = '\0';
  const uint64_t length = in.Length();
  const char *truncated = "Truncated WAV file";

  uint32_t value = 0;
  if (!Read32(in, 0, value)) return Fail(error, errorSize, truncated);
  if (value != FourCC("RIFF")) return Fail(error, errorSize, "Bad RIFF format %x", value);
  // Offset 4 holds the RIFF size, which too many writers get wrong to be
  // worth checking: the real length of the source is what bounds the scan.
  if (!Read32(in, 8, value)) return Fail(error, errorSize, truncated);
  if (value != FourCC("WAVE")) return Fail(error, errorSize, "Bad WAV format");
  if (!Read32(in, 12, value)) return Fail(error, errorSize, truncated);
  if (value != FourCC("fmt ")) return Fail(error, errorSize, "Bad WAV/fmt format");

  uint32_t fmtSize = 0;
  if (!Read32(in, 16, fmtSize)) return Fail(error, errorSize, truncated);
  if (fmtSize < 16) return Fail(error, errorSize, "Bad fmt size format");
  if (static_cast<uint64_t>(fmtSize) > length - 20) return Fail(error, errorSize, truncated);

  uint32_t compression = 0, channels = 0, rate = 0, bits = 0;
  Read16(in, 20, compression);
  Read16(in, 22, channels);
  Read32(in, 24, rate);
  Read16(in, 34, bits);
  const bool extensible = compression == kFormatExtensible;
  if (extensible) {
    // The extension: its size, the valid bits, the speaker mask and the
    // sub-format GUID, whose first field is the format code. The valid bits
    // need no attention: the samples are stored left-justified in their
    // containers, and only the top 16 bits are kept.
    if (fmtSize < 40) return Fail(error, errorSize, "Bad extensible fmt size %u", fmtSize);
    unsigned char tail[12];
    uint32_t sub = 0;
    Read32(in, 44, sub);
    in.ReadAt(48, tail, sizeof tail);
    if (sub > 0xFFFF || memcmp(tail, kSubFormatTail, sizeof tail) != 0)
      return Fail(error, errorSize, "Unsupported compression: extensible format with an unknown sub-format");
    if (sub != kFormatPcm && sub != kFormatFloat) {
      const char *name = CodecName(sub);
      if (name) return Fail(error, errorSize, "Unsupported compression: extensible %s (format 0x%04X)", name, sub);
      return Fail(error, errorSize, "Unsupported compression: extensible format 0x%04X", sub);
    }
    compression = sub;
  }
  if (compression != kFormatPcm && compression != kFormatFloat) {
    const char *name = CodecName(compression);
    if (name) return Fail(error, errorSize, "Unsupported compression: %s (format 0x%04X)", name, compression);
    return Fail(error, errorSize, "Unsupported compression: format 0x%04X", compression);
  }
  const Encoding encoding = compression == kFormatFloat ? FLOAT : PCM;
  const bool sizeKnown =
      encoding == PCM ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
  if (!sizeKnown)
    return Fail(error, errorSize, "Unsupported sample size: %u-bit %s", bits, encoding == FLOAT ? "float" : "PCM");
  const uint32_t bytesPerSample = bits / 8;
  // Everything downstream expects mono or stereo data and divides by the
  // channel count, so 0 and anything above 2 are refused here.
  if (channels != 1 && channels != 2)
    return Fail(error, errorSize, "Only mono/stereo supported: %u channels of %u-bit %s", channels, bits,
                encoding == FLOAT ? "float" : "PCM");

  uint64_t pos = 20 + static_cast<uint64_t>(fmtSize);
  if (fmtSize & 1) pos = SkipPad(in, pos);

  // Each turn moves at least 8 bytes forward and never past the end, so the
  // scan ends on every input.
  for (;;) {
    uint32_t id = 0, size = 0;
    if (pos > length || length - pos < 8) return Fail(error, errorSize, "Missing WAV data chunk");
    Read32(in, pos, id);
    Read32(in, pos + 4, size);
    if (id == FourCC("data")) {
      const uint64_t dataPos = pos + 8;
      if (size > length - dataPos) return Fail(error, errorSize, "Bad WAV data size %u", size);
      const uint32_t frames = size / channels / bytesPerSample;
      // The sample memory holds frames * channels 16-bit values; its byte
      // count has to fit in an int for every caller.
      if (static_cast<uint64_t>(frames) * channels * 2 > static_cast<uint64_t>(INT_MAX)) {
        return Fail(error, errorSize, "WAV data too large");
      }
      out.channelCount = static_cast<int>(channels);
      out.sampleRate = static_cast<int>(rate);
      out.encoding = encoding;
      out.extensible = extensible;
      out.bytesPerSample = static_cast<int>(bytesPerSample);
      out.dataPosition = dataPos;
      out.dataSize = size;
      out.frames = static_cast<int>(frames);
      return true;
    }
    uint64_t next = pos + 8 + static_cast<uint64_t>(size);
    if (next > length) return Fail(error, errorSize, "Bad WAV chunk size");
    if (size & 1) next = SkipPad(in, next);
    pos = next;
  }
}
