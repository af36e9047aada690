#include "foundation/Fixed.h"

#include <gtest/gtest.h>

// The rounded and floored products differ only in how they treat the
// discarded half; negative values show the arithmetic shift.
TEST(FixedTest, RoundedAndFlooredProducts) {
  struct Case {
    fixed a, b, rounded, floored;
  };
  const Case cases[] = {
      {0x8000, 0x8000, 0x8000, 0x8000},
      {3, 0x4000, 2, 1},                             // 1.5 rounds up, floors down
      {-3, 0x4000, -1, -2},                          // -1.5 rounds towards +inf, floors towards -inf
      {0x7FFF0000, 0x8000, 0x7FFF0000, 0x7FFF0000},  // no 32-bit overflow inside
      {-32768 * 32768, 128, -32768 * 128, -32768 * 128},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fp_mul(c.a, c.b), c.rounded) << c.a << " * " << c.b;
    EXPECT_EQ(fp_mul_floor(c.a, c.b), c.floored) << c.a << " * " << c.b;
  }
}
