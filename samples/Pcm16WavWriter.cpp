/*
 * Builds the 44-byte header in memory, writes it, then sends the samples in blocks of up to 4096
 * bytes. The sizes come from the frame count beforehand, so the file is written front to back
 * without seeking.
 */
#include "samples/Pcm16WavWriter.h"

#include "foundation/FileSystem.h"

#include <cstdint>
#include <string>

namespace {

// Least significant byte first: 0x1234 is appended as 34 12.
void Put16(std::string &out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool Pcm16WavWriter::Write(I_File &out, const short *samples, int frames, int channels, int sampleRate) {
  if (frames < 0 || channels < 1 || channels > 2 || (frames > 0 && !samples)) return false;
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * channels * 2;
  // The RIFF size leaves out its own first 8 bytes, so it is 36 header bytes plus the data, and
  // the sum must fit 32 bits: 100 stereo frames give 400 and 436.
  if (dataBytes > 0xFFFFFFFFull - 36) return false;
  std::string header = "RIFF";
  Put32(header, static_cast<uint32_t>(36 + dataBytes));
  header += "WAVEfmt ";
  Put32(header, 16);
  Put16(header, 1);  // PCM
  Put16(header, static_cast<uint32_t>(channels));
  Put32(header, static_cast<uint32_t>(sampleRate));
  Put32(header, static_cast<uint32_t>(sampleRate) * channels * 2);  // byte rate
  Put16(header, static_cast<uint32_t>(channels * 2));               // block align
  Put16(header, 16);
  header += "data";
  Put32(header, static_cast<uint32_t>(dataBytes));
  if (out.Write(header.data(), 1, static_cast<int>(header.size())) != static_cast<int>(header.size())) return false;

  // Little-endian whatever the machine, a block at a time.
  unsigned char block[4096];
  const int64_t count = static_cast<int64_t>(frames) * channels;
  for (int64_t done = 0; done < count;) {
    int n = 0;
    // A block holds 2048 samples, so 5000 go out as 2048, 2048 and 904.
    for (; n < static_cast<int>(sizeof block) / 2 && done + n < count; n++) {
      const uint16_t v = static_cast<uint16_t>(samples[done + n]);
      block[2 * n] = static_cast<unsigned char>(v & 0xFF);
      block[2 * n + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (out.Write(block, 1, 2 * n) != 2 * n) return false;
    done += n;
  }
  return true;
}
