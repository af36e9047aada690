// Inputs the fuzzers found, kept so that the faults stay mended.
#include "foundation/DataChunkCodec.h"

#include <gtest/gtest.h>

#include <cstdint>

// A hexadecimal text with characters below '7' that are not digits gave a
// negative nibble, and shifting it was undefined. The byte keeps the
// format's arithmetic: (code - 55) * 16 + (code - 55), cut to eight bits.
TEST(FuzzRegressionTest, HexTextWithNonDigitsDecodesWithoutNegativeShift) {
  struct Case {
    const char *text;
    uint8_t byte;
  };
  const Case cases[] = {
      {"(\xd8", 0xB1},  // the fuzzer's input: -15 * 16 + 161
      {"!!", 0x8A},     // -22 * 16 - 22 = -374, 0x8A in eight bits
      {"0A", 0x0A},
      {"FF", 0xFF},
  };
  for (const Case &c : cases) {
    uint8_t out = 0;
    ASSERT_EQ(1u, DataChunkCodec::DecodeHex(c.text, &out, 1)) << c.text;
    EXPECT_EQ(c.byte, out) << c.text;
  }
}
