/*
 * Checks that millisecond tick counts turn into seconds across the 32-bit wrap, and that the
 * running clock starts near zero and moves on.
 */
#include "foundation/TimeService.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

TEST(TimeServiceTest, ElapsedSecondsTreatANegativeDifferenceAsAWrap) {
  struct Case {
    uint32_t start, now;
    double seconds;
  };
  // The last row crosses the signed limit: 0x80000000 minus 0x7FFFFFFF is 1 ms.
  const Case cases[] = {
      {0, 0, 0.0},
      {1000, 2500, 1.5},
      {0xFFFFFC18u, 1000, 2.0},  // 1000 ms before the wrap to 1000 ms after
      {0x7FFFFFFFu, 0x80000000u, 0.001},
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(TimeService::Elapsed(c.start, c.now), c.seconds);
}

TEST(TimeServiceTest, StartsNearZeroAndAdvances) {
  InstallHeadlessPlatform();
  TimeService *t = TimeService::GetInstance();
  double first = t->GetTime();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 1.0);
  t->Sleep(20);
  EXPECT_GT(t->GetTime(), first);
}
