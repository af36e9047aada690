#include "audio/AudioOut.h"
#include "foundation/BlockMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Values where a split of the product could go wrong: the extremes, the
// edges of the low 15 bits, and the halves that decide the rounding.
const fixed EDGE_VALUES[] = {
    INT32_MIN,
    INT32_MIN + 1,
    INT32_MIN + 0x7FFF,
    -0x40000000,
    -0x8000,
    -0x4001,
    -0x4000,
    -0x3FFF,
    -2,
    -1,
    0,
    1,
    0x3FFF,
    0x4000,
    0x4001,
    0x7FFF,
    0x8000,
    0x8001,
    0x3FFF8000,
    0x40000000,
    INT32_MAX - 0x7FFF,
    INT32_MAX - 1,
    INT32_MAX,
};
const fixed UNIT_GAINS[] = {0, 1, 2, 0x3FFF, 0x4000, 0x4001, 327, 32700, 32767, 32768};

// A repeatable spread of 32-bit values (xorshift).
std::vector<fixed> Spread(int count, uint32_t seed) {
  std::vector<fixed> values;
  uint32_t x = seed;
  for (int i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    values.push_back(static_cast<fixed>(x));
  }
  return values;
}

// Every edge value at every position of a buffer longer than one vector
// block, so both the block loop and the scalar rest see each of them.
std::vector<fixed> EdgesThenSpread() {
  std::vector<fixed> values(std::begin(EDGE_VALUES), std::end(EDGE_VALUES));
  const std::vector<fixed> spread = Spread(1000 + 13, 0x9E3779B9u);
  values.insert(values.end(), spread.begin(), spread.end());
  values.insert(values.end(), std::begin(EDGE_VALUES), std::end(EDGE_VALUES));
  return values;
}

TEST(BlockMathTest, SplitProductEqualsThe64BitRoundedProductForUnitRangeGains) {
  for (fixed g : UNIT_GAINS)
    for (fixed v : EDGE_VALUES) EXPECT_EQ(fp_mul(v, g), fp_mul_split(v, g)) << "v " << v << " g " << g;
  // Hand-computed: the rounding adds half of the last bit, up.
  EXPECT_EQ(1, fp_mul_split(1, 0x4000));
  EXPECT_EQ(0, fp_mul_split(-1, 0x4000));
  EXPECT_EQ(INT32_MIN, fp_mul_split(INT32_MIN, 0x8000));
  EXPECT_EQ(-0x3FFFFFFF - 1, fp_mul_split(INT32_MIN, 0x4000));
  EXPECT_EQ(0x7FBBFFFF, fp_mul_split(INT32_MAX, 32700));
}

TEST(BlockMathTest, ScaleGivesTheRoundedProductInBlocksAndInTheRest) {
  const fixed gains[] = {0, 1, 0x4000, 32700, 32767, 32768, 0x10000, 0x8001, -1, -32768, INT32_MAX};
  const std::vector<fixed> input = EdgesThenSpread();
  for (fixed g : gains) {
    for (int count : {0, 1, 15, 16, 17, 33, static_cast<int>(input.size())}) {
      std::vector<fixed> buffer = input;
      BlockMath::Scale(buffer.data(), count, g);
      for (size_t i = 0; i < buffer.size(); ++i) {
        const fixed want = static_cast<int>(i) < count ? fp_mul(input[i], g) : input[i];
        ASSERT_EQ(want, buffer[i]) << "gain " << g << " count " << count << " at " << i;
      }
    }
  }
}

TEST(BlockMathTest, AddWrapsAroundAndTouchesOnlyTheCount) {
  const std::vector<fixed> a = EdgesThenSpread();
  const std::vector<fixed> b = Spread(static_cast<int>(a.size()), 12345u);
  for (int count : {0, 3, 16, 31, static_cast<int>(a.size())}) {
    std::vector<fixed> sum = a;
    BlockMath::Add(sum.data(), b.data(), count);
    for (size_t i = 0; i < a.size(); ++i) {
      const fixed want = static_cast<int>(i) < count
                             ? static_cast<fixed>(static_cast<uint32_t>(a[i]) + static_cast<uint32_t>(b[i]))
                             : a[i];
      ASSERT_EQ(want, sum[i]) << "count " << count << " at " << i;
    }
  }
  fixed top[1] = {INT32_MAX};
  const fixed one[1] = {1};
  BlockMath::Add(top, one, 1);
  EXPECT_EQ(INT32_MIN, top[0]);
}

TEST(BlockMathTest, PcmConversionMatchesTheOutputsAndReportsSaturation) {
  const std::vector<fixed> input = EdgesThenSpread();
  std::vector<int16_t> pcm(input.size());
  bool anyClip = false;
  const bool clipped = BlockMath::ToPcm16(input.data(), pcm.data(), static_cast<int>(input.size()));
  for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(FixedToPcm16(input[i], anyClip), pcm[i]) << std::hex << input[i];
  EXPECT_TRUE(anyClip);
  EXPECT_TRUE(clipped);

  // A single saturating value anywhere sets the flag; values at the very
  // edges of the range do not.
  for (int at : {0, 7, 16, 20}) {
    std::vector<fixed> quiet(21, 0x3FFF8000);
    quiet[3] = -0x40000000;
    EXPECT_FALSE(BlockMath::ToPcm16(quiet.data(), pcm.data(), 21));
    quiet[at] = at % 2 ? -0x40000001 : 0x3FFF8001;
    EXPECT_TRUE(BlockMath::ToPcm16(quiet.data(), pcm.data(), 21)) << at;
    EXPECT_EQ(at % 2 ? -32768 : 32767, pcm[at]);
  }

  // The file form is little-endian bytes.
  const fixed two[2] = {0x1234 * 32768, -2 * 32768};
  int16_t file[2];
  BlockMath::ToPcm16LE(two, file, 2);
  unsigned char bytes[4];
  std::memcpy(bytes, file, 4);
  EXPECT_EQ(0x34, bytes[0]);
  EXPECT_EQ(0x12, bytes[1]);
  EXPECT_EQ(0xFE, bytes[2]);
  EXPECT_EQ(0xFF, bytes[3]);
}

TEST(BlockMathTest, RangeFindsTheExtremesWhereverTheyAre) {
  for (int at : {0, 5, 16, 31, 34}) {
    std::vector<fixed> values = Spread(35, 77u);
    for (fixed &v : values) v /= 4;
    values[at] = INT32_MIN;
    values[(at + 9) % 35] = INT32_MAX;
    fixed lo = 0, hi = 0;
    BlockMath::Range(values.data(), 35, lo, hi);
    EXPECT_EQ(INT32_MIN, lo) << at;
    EXPECT_EQ(INT32_MAX, hi) << at;
  }
  // The starting values take part; an empty buffer leaves them.
  const fixed small[3] = {5, 6, 7};
  fixed lo = 0, hi = 0;
  BlockMath::Range(small, 3, lo, hi);
  EXPECT_EQ(0, lo);
  EXPECT_EQ(7, hi);
  lo = 3;
  hi = 4;
  BlockMath::Range(small, 0, lo, hi);
  EXPECT_EQ(3, lo);
  EXPECT_EQ(4, hi);
}

}  // namespace
