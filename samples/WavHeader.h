#pragma once

#include <cstddef>
#include <cstdint>

class I_ByteReader;

// The facts a RIFF/WAVE header gives about its sample data, read by a parser
// that trusts nothing: every field is read through the bounded reader and
// every size is checked against the source's real length before anything is
// sized from it. The parser needs nothing but the reader, so a fuzz target
// can run it over arbitrary bytes.
struct WavHeader {
  int channelCount = 0;       // 1 or 2
  int sampleRate = 0;         // Hz, as the file says
  int bytesPerSample = 0;     // 1 (unsigned 8-bit) or 2 (signed 16-bit)
  uint64_t dataPosition = 0;  // offset of the first sample byte
  uint32_t dataSize = 0;      // bytes of sample data, all inside the source
  int frames = 0;             // dataSize / channelCount / bytesPerSample

  // Parses the header of in. On success fills out and returns true. On
  // failure returns false and writes the refusal (one of the reader's
  // messages, such as "Bad WAV format") into error, cut to errorSize.
  static bool Parse(I_ByteReader &in, WavHeader &out, char *error, size_t errorSize);

  // Whether four bytes can be a chunk id: printable ASCII only.
  static bool IsPlausibleId(const unsigned char id[4]);
};
