#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class I_ByteReader;

// The facts a RIFF/WAVE header gives about its sample data, read by a parser
// that trusts nothing: every field is read through the bounded reader and
// every size is checked against the source's real length before anything is
// sized from it. The parser needs nothing but the reader, so a fuzz target
// can run it over arbitrary bytes.
struct WavHeader {
  // How the stored samples are coded: integers (unsigned at 8 bits, signed
  // above) or IEEE floating point, whatever the format tag that says so
  // (plain, or the sub-format of an extensible header).
  enum Encoding { PCM, FLOAT };

  int channelCount = 0;  // 1 or 2
  int sampleRate = 0;    // Hz, as the file says
  Encoding encoding = PCM;
  int bytesPerSample = 0;     // PCM 1, 2, 3 or 4; FLOAT 4 or 8
  bool extensible = false;    // the format tag was WAVE_FORMAT_EXTENSIBLE
  uint64_t dataPosition = 0;  // offset of the first sample byte
  uint32_t dataSize = 0;      // bytes of sample data, all inside the source
  int frames = 0;             // dataSize / channelCount / bytesPerSample

  // Whether the file holds what the engine holds without conversion as
  // every earlier reader knows it: plain 8- or 16-bit PCM.
  bool IsPlainPcm() const { return !extensible && encoding == PCM && bytesPerSample <= 2; }
  // "24-bit PCM", "32-bit float": what the samples are, for messages.
  std::string Describe() const;

  // Parses the header of in. On success fills out and returns true. On
  // failure returns false and writes the refusal (one of the reader's
  // messages, such as "Bad WAV format") into error, cut to errorSize.
  static bool Parse(I_ByteReader &in, WavHeader &out, char *error, size_t errorSize);

  // Whether four bytes can be a chunk id: printable ASCII only.
  static bool IsPlausibleId(const unsigned char id[4]);
};
