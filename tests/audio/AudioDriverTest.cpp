/*
 * Checks the driver's buffer queue from both ends: Add plays the renderer that queues and Take the
 * device that asks. Each buffer is filled with its own tag, so a result shows which buffer came
 * out and how long it was. A driver needs Init and then Start before it accepts buffers.
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A buffer of `frames` frames whose every value is `tag`.
std::vector<short> Tagged(short tag, int frames = 2) { return std::vector<short>(2 * frames, tag); }

// The temporary vector is gone once the call ends, so the values Take returns later must come from
// the driver's own copy.
void Add(RingDriver &driver, short tag, int frames = 2) { driver.AddBuffer(Tagged(tag, frames).data(), frames); }

// Covers both inactive states: initialised but not yet started, and stopped again.
TEST(AudioDriverTest, BuffersAreDroppedWhileInactive) {
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  Add(driver, 1);
  EXPECT_TRUE(driver.Take().empty());
  ASSERT_TRUE(driver.Start());
  driver.Stop();
  Add(driver, 2);
  EXPECT_TRUE(driver.Take().empty());
}

// A device that asks faster than the renderer queues plays silence: each
// request that finds nothing counts, while the driver is active only.
TEST(AudioDriverTest, AStarvedDeviceCountsEveryBufferItDidNotGet) {
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  EXPECT_TRUE(driver.Take().empty());
  EXPECT_EQ(driver.GetDroppedBuffers(), 0u);
  ASSERT_TRUE(driver.Start());
  // Three empty requests count 3, the filled one leaves it at 3, the next empty one makes 4, and
  // requests after Stop add nothing.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(driver.Take().empty());
  EXPECT_EQ(driver.GetDroppedBuffers(), 3u);
  Add(driver, 1);
  EXPECT_FALSE(driver.Take().empty());
  EXPECT_EQ(driver.GetDroppedBuffers(), 3u);
  EXPECT_TRUE(driver.Take().empty());
  EXPECT_EQ(driver.GetDroppedBuffers(), 4u);
  driver.Stop();
  EXPECT_TRUE(driver.Take().empty());
  EXPECT_EQ(driver.GetDroppedBuffers(), 4u);
}

TEST(AudioDriverTest, RingKeepsOrderAndSizes) {
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  ASSERT_TRUE(driver.Start());
  Add(driver, 2);
  Add(driver, 3, 5);
  std::vector<int16_t> first = driver.Take();
  std::vector<int16_t> second = driver.Take();
  // Values are counted, not frames: 2 stereo frames make 4 and 5 make 10.
  EXPECT_EQ(std::vector<int16_t>(4, 2), first);
  EXPECT_EQ(std::vector<int16_t>(10, 3), second);
  EXPECT_TRUE(driver.Take().empty());
}

TEST(AudioDriverTest, OverrunDropsTheStaleAndTheNewBufferAndReusesTheEntry) {
  TraceCapture log;
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  ASSERT_TRUE(driver.Start());
  // Fills each entry once without a Take, so the next Add comes round to entry 0.
  for (short tag = 1; tag <= AUDIO_POOL_SIZE; ++tag) Add(driver, tag);
  EXPECT_EQ(0, log.CountContaining("Audio overrun, please report"));
  Add(driver, 51);  // entry 0 still holds buffer 1: both are dropped
  EXPECT_EQ(1, log.CountContaining("Audio overrun, please report"));
  // That 52 lands in entry 0 shows that an overrun does not advance the write position.
  Add(driver, 52);  // reuses entry 0
  EXPECT_EQ(1, log.CountContaining("Audio overrun, please report"));
  Add(driver, 53);  // entry 1 still holds buffer 2
  EXPECT_EQ(2, log.CountContaining("Audio overrun, please report"));

  EXPECT_EQ(std::vector<int16_t>(4, 52), driver.Take());
  EXPECT_TRUE(driver.Take().empty());  // entry 1 was cleared by the overrun
}

TEST(AudioDriverTest, OversizedBufferRaisesTheAlertAndIsStillQueued) {
  TraceCapture log;
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  ASSERT_TRUE(driver.Start());
  Add(driver, 7, 5000);  // exactly 20000 bytes: fine
  EXPECT_EQ(0, log.CountContaining("Alert: buffer size exceeded"));
  // 5001 frames * 2 channels * 2 bytes = 20004, just past the limit; the alert is logged, yet all
  // 10002 values come out below.
  Add(driver, 8, 5001);
  EXPECT_EQ(1, log.CountContaining("Alert: buffer size exceeded"));
  EXPECT_EQ(2u * 5000, driver.Take().size());
  EXPECT_EQ(std::vector<int16_t>(2 * 5001, 8), driver.Take());
}

TEST(AudioDriverTest, StartFreesWhateverWasStillQueued) {
  RingDriver driver;
  ASSERT_TRUE(driver.Init());
  ASSERT_TRUE(driver.Start());
  Add(driver, 1);
  Add(driver, 2);
  driver.Stop();
  ASSERT_TRUE(driver.Start());
  // Buffers 1 and 2 must not sound in the new run, and 3 must be the first out, which also shows
  // that reading and writing restart at the same entry.
  EXPECT_TRUE(driver.Take().empty());
  Add(driver, 3);
  EXPECT_EQ(std::vector<int16_t>(4, 3), driver.Take());
}

}  // namespace
