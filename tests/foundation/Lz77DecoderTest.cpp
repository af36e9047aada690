/*
 * Runs small LZ77 streams through the decoder and checks the status, the text and the bytes around
 * the output. The tables hold hand-built streams: a first byte naming the marker, then literals,
 * escapes and back-references. DecodeGuarded carries each of them into a buffer of the declared
 * size and reports guard damage itself, so a case that expects a refusal also proves that nothing
 * was written outside. The last test feeds the encoder's output through the same helper.
 */
#include "foundation/Lz77Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Decodes into a buffer of the declared size with guard bytes around it,
// so that a write outside the declared range shows.
Lz77Decoder::Status DecodeGuarded(const Bytes &in, size_t declared, std::string *out) {
  // Eight guard bytes lie on each side, so the decoder gets buffer + 8 and the rear guard starts
  // at 8 + declared.
  Bytes buffer(declared + 16, 0xEE);
  size_t written = 0;
  Lz77Decoder::Status s = Lz77Decoder::Decode(in.data(), in.size(), buffer.data() + 8, declared, &written);
  for (size_t i = 0; i < 8; i++) {
    EXPECT_EQ(buffer[i], 0xEE) << "write before the buffer";
    EXPECT_EQ(buffer[8 + declared + i], 0xEE) << "write after the buffer";
  }
  // On a refusal out keeps what the caller put there; the tables rely on this when they pair
  // OVERRUN with an empty text.
  if (s == Lz77Decoder::OK) out->assign(reinterpret_cast<char *>(buffer.data() + 8), written);
  return s;
}

}  // namespace

// Hand-built streams, the marker being '#'.
TEST(Lz77DecoderTest, DecodesLiteralsEscapesAndReferences) {
  struct Case {
    const char *what;
    Bytes in;
    size_t declared;
    std::string text;
  };
  // After the marker, 0 stands for the marker byte itself; otherwise a length and then an offset
  // follow. Numbers carry seven bits a byte, high part first, with the top bit set on all but the
  // last: 0x81 0x00 is 1 * 128 + 0 = 128, which with the first 'z' makes 129. A zero length spelt
  // 0x80 0x00 is a reference that copies nothing, not an escape.
  const Case cases[] = {
      {"literals", {'#', 'a', 'b', 'c'}, 3, "abc"},
      {"marker escape", {'#', 'a', '#', 0, 'b'}, 3, "a#b"},
      {"offset 1 length 5 repeats the previous byte", {'#', 'x', '#', 5, 1}, 6, "xxxxxx"},
      {"overlapping pattern", {'#', 'a', 'b', '#', 6, 2}, 8, "abababab"},
      {"plain back-reference", {'#', 'a', 'b', 'c', 'd', '#', 2, 4}, 6, "abcdab"},
      {"two-byte length", {'#', 'z', '#', 0x81, 0x00, 1}, 129, std::string(129, 'z')},
      {"input ends early", {'#', 'a'}, 10, "a"},
      {"only the marker", {'#'}, 0, ""},
      {"zero-length reference", {'#', 'a', '#', 0x80, 0x00, 1, 'b'}, 2, "ab"},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(DecodeGuarded(c.in, c.declared, &out), Lz77Decoder::OK) << c.what;
    EXPECT_EQ(out, c.text) << c.what;
  }
}

TEST(Lz77DecoderTest, RefusesStreamsThatWouldLeaveTheBuffers) {
  struct Case {
    const char *what;
    Bytes in;
    size_t declared;
    Lz77Decoder::Status status;
  };
  // Each stream has one reason to fail. The bad references would fit in the ten declared bytes,
  // and the truncated streams still have room for output. The huge offset is 0xFFFFFFFF, the
  // largest 32-bit value, so it is read in full and refused as a reference, while the six-byte
  // number is refused for its size.
  const Case cases[] = {
      {"reference before the start", {'#', 'a', '#', 3, 2}, 10, Lz77Decoder::BAD_REFERENCE},
      {"reference with nothing written", {'#', '#', 1, 1}, 10, Lz77Decoder::BAD_REFERENCE},
      {"offset zero", {'#', 'a', '#', 3, 0}, 10, Lz77Decoder::BAD_REFERENCE},
      {"huge offset", {'#', 'a', '#', 1, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 10, Lz77Decoder::BAD_REFERENCE},
      {"length past the declared size", {'#', 'a', '#', 10, 1}, 5, Lz77Decoder::OVERRUN},
      {"literal past the declared size", {'#', 'a', 'b', 'c'}, 2, Lz77Decoder::OVERRUN},
      {"escape past the declared size", {'#', 'a', '#', 0}, 1, Lz77Decoder::OVERRUN},
      {"marker at the very end", {'#', 'a', '#'}, 4, Lz77Decoder::TRUNCATED},
      {"length cut short", {'#', 'a', '#', 0x81}, 4, Lz77Decoder::TRUNCATED},
      {"offset missing", {'#', 'a', '#', 2}, 4, Lz77Decoder::TRUNCATED},
      {"offset cut short", {'#', 'a', '#', 2, 0x80}, 4, Lz77Decoder::TRUNCATED},
      {"number beyond 32 bits",
       {'#', 'a', '#', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1},
       4,
       Lz77Decoder::NUMBER_TOO_LARGE},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(DecodeGuarded(c.in, c.declared, &out), c.status) << c.what;
  }
}

// Each way of writing, ending exactly at the declared size and one byte
// past it: the first fills the buffer, the second is refused before it
// writes outside.
TEST(Lz77DecoderTest, OutputEndingAtTheDeclaredSizeAndOnePast) {
  struct Case {
    const char *what;
    Bytes in;
    size_t declared;
    Lz77Decoder::Status status;
    std::string text;
  };
  // A reference counts together with what is already written: two literals and a length of 4 need
  // 6 bytes, so 5 is an overrun.
  const Case cases[] = {
      {"literals, exactly", {'#', 'a', 'b', 'c', 'd'}, 4, Lz77Decoder::OK, "abcd"},
      {"literals, one past", {'#', 'a', 'b', 'c', 'd'}, 3, Lz77Decoder::OVERRUN, ""},
      {"escape, exactly", {'#', 'a', '#', 0}, 2, Lz77Decoder::OK, "a#"},
      {"reference, exactly", {'#', 'a', 'b', '#', 4, 2}, 6, Lz77Decoder::OK, "ababab"},
      {"reference, one past", {'#', 'a', 'b', '#', 4, 2}, 5, Lz77Decoder::OVERRUN, ""},
      {"repeating reference, exactly", {'#', 'x', '#', 0x81, 0x00, 1}, 129, Lz77Decoder::OK, std::string(129, 'x')},
      {"repeating reference, one past", {'#', 'x', '#', 0x81, 0x00, 1}, 128, Lz77Decoder::OVERRUN, ""},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(DecodeGuarded(c.in, c.declared, &out), c.status) << c.what;
    EXPECT_EQ(out, c.text) << c.what;
  }
}

TEST(Lz77DecoderTest, EncoderRoundTripsText) {
  std::string text;
  // The text contains '#', the marker used below, so the encoder has to keep it apart from real
  // markers.
  for (int i = 0; i < 40; i++) text += "<DATA VALUE=\"255\" LENGTH=\"64\" />\n#";
  text += std::string(300, '\x01');
  Bytes encoded(Lz77Decoder::MaxEncodedSize(text.size()));
  size_t n = Lz77Decoder::Encode(reinterpret_cast<const uint8_t *>(text.data()), text.size(), '#', encoded.data());
  // The buffer was sized for the worst case; without the cut the decoder would read the unused
  // tail as stream.
  encoded.resize(n);
  EXPECT_LT(n, text.size() / 4);  // it does compress
  std::string out;
  ASSERT_EQ(DecodeGuarded(encoded, text.size(), &out), Lz77Decoder::OK);
  EXPECT_EQ(out, text);
}
