#pragma once

#include <cstddef>
#include <cstdint>

// Decoder of the byte-oriented LZ77 form of the old compressed save files.
// The input comes from outside: nothing is read or written outside the two
// buffers, whatever the bytes say.
//
// Form: the first byte is the marker. Every other byte is a literal unless
// it is the marker: marker 0 stands for the marker byte itself; marker L D
// copies L bytes from D bytes back in the output, one by one (so the copy
// may overlap what it writes and repeat a pattern). L and D are
// variable-length numbers, most significant 7-bit group first, a set high
// bit meaning another byte follows.
class Lz77Decoder {
public:
  enum Status {
    OK = 0,
    BAD_REFERENCE,    // offset 0, or reaching before the start of the output
    OVERRUN,          // more output than the declared size
    TRUNCATED,        // the input ends inside a number or after a marker
    NUMBER_TOO_LARGE  // a number beyond 32 bits
  };

  // Decodes in[0..inSize) into out[0..outSize). On OK, *written holds the
  // bytes produced (at most outSize; fewer when the input ends early).
  // An empty input decodes to nothing.
  static Status Decode(const uint8_t *in, size_t inSize, uint8_t *out, size_t outSize, size_t *written);

  // Encodes for tests and tools: literals, marker escapes and back-references
  // of at least four bytes found by a plain search. `out` must hold
  // MaxEncodedSize(inSize) bytes; returns the encoded size.
  static size_t Encode(const uint8_t *in, size_t inSize, uint8_t marker, uint8_t *out);
  static size_t MaxEncodedSize(size_t inSize) { return 1 + 2 * inSize; }
};
