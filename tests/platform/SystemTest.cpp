/*
 * Checks the system layer: clock arithmetic, battery readings, block memory calls, the quit
 * request and the installing of the headless platform's singletons. The battery and quit hooks are
 * static on GPSDLSystem and outlive the system object of a test, so the tests that set a hook or
 * open a device undo it before they end. Battery tests feed raw readings through temporary files
 * and move a fake step counter by hand, which makes each read predictable.
 */
#include "foundation/FileSystem.h"
#include "platform/GPSDLSystem.h"
#include "platform/HeadlessPlatform.h"
#include "platform/SysProcessFactory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

TEST(GPSDLSystemTest, ClockCountsMillisecondsFromTheFirstReadingAndWraps) {
  struct Case {
    long seconds, micro, base;
    uint32_t expected;
  };
  // Microseconds are cut down to whole milliseconds, not rounded: 999999 gives 999.
  const Case cases[] = {
      {1000, 999999, 1000, 999},
      {1001, 0, 1000, 1000},
      {1002, 500000, 1000, 2500},
      // 2^32 ms is about 4294967 s: the 32-bit product wraps with the clock.
      {1000 + 4294968, 0, 1000, static_cast<uint32_t>(4294968000ull & 0xFFFFFFFFull)},
      // Across the wrap one millisecond later is one millisecond later.
      {1000 + 4294967, 295000, 1000, 4294967295u},
      {1000 + 4294967, 296000, 1000, 0u},
  };
  for (const Case &c : cases) EXPECT_EQ(GPSDLSystem::ClockValue(c.seconds, c.micro, c.base), c.expected);

  GPSDLSystem system;
  uint32_t a = system.GetClock();
  usleep(20000);
  uint32_t b = system.GetClock();
  // Unsigned subtraction gives the elapsed time even if the clock wraps between the readings. The
  // upper bound is loose because usleep may oversleep on a busy machine.
  EXPECT_GE(b - a, 15u);
  EXPECT_LT(b - a, 2000u);
}

namespace {

// At namespace scope so that the lambdas given to SetStepCounter can read it without a capture.
unsigned batteryStep = 0;

// A battery device: a plain file holding the raw readings in order.
std::string WriteBatteryFile(const std::vector<unsigned short> &values) {
  // A writable array, since mkstemp replaces the X's in place. The caller unlinks the file.
  char name[] = "/tmp/zintor-batt-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, values.data(), values.size() * sizeof(unsigned short)),
            static_cast<ssize_t>(values.size() * sizeof(unsigned short)));
  close(fd);
  return name;
}

}  // namespace

TEST(GPSDLSystemTest, BatteryLevelFromTheRawValue) {
  struct Case {
    unsigned raw;
    int percent;
  };
  // The cases fit a line from 650 to 700, clamped at both ends: 675 is halfway, so 50.
  const Case cases[] = {{640, 0}, {650, 0}, {675, 50}, {700, 100}, {720, 100}, {0, 0}};
  for (const Case &c : cases) EXPECT_EQ(GPSDLSystem::BatteryPercent(c.raw), c.percent) << c.raw;
}

TEST(GPSDLSystemTest, BatteryDeviceIsReadOncePerSequencerStep) {
  const std::string device = WriteBatteryFile({640, 675, 720});
  GPSDLSystem system;
  batteryStep = 0;
  GPSDLSystem::SetStepCounter([] { return batteryStep; });
  GPSDLSystem::OpenBatteryDevice(device.c_str(), "/nonexistent/fallback");
  EXPECT_EQ(system.GetBatteryLevel(), 100);  // the count stands at 0: not read yet

  const int expected[] = {0, 50, 100};
  for (int i = 0; i < 3; i++) {
    batteryStep = i + 1;
    EXPECT_EQ(system.GetBatteryLevel(), expected[i]) << "step " << batteryStep;
    // A second read within the step would take the next value from the file, so step 1 would
    // answer 50 here instead of 0.
    EXPECT_EQ(system.GetBatteryLevel(), expected[i]) << "same step, not read again";
  }
  batteryStep = 4;
  EXPECT_EQ(system.GetBatteryLevel(), 0);  // the read fails: 0 clamps to 0 %

  GPSDLSystem::CloseBatteryDevice();
  GPSDLSystem::SetStepCounter(nullptr);
  unlink(device.c_str());
}

TEST(GPSDLSystemTest, BatteryWithoutThePrimaryDevice) {
  GPSDLSystem system;
  batteryStep = 0;
  GPSDLSystem::SetStepCounter([] { return batteryStep; });

  // Only the fallback opens: it is never read, the level stays full.
  const std::string fallback = WriteBatteryFile({660, 660});
  GPSDLSystem::OpenBatteryDevice("/nonexistent/batt", fallback.c_str());
  batteryStep = 5;
  // Reading the fallback's 660 would give about 20 on the scale above, so 100 shows that it was
  // left alone.
  EXPECT_EQ(system.GetBatteryLevel(), 100);

  // Neither opens: no battery information.
  GPSDLSystem::OpenBatteryDevice("/nonexistent/batt", "/nonexistent/adc");
  EXPECT_EQ(system.GetBatteryLevel(), GPSDLSystem::NO_BATTERY);
  batteryStep = 6;
  EXPECT_EQ(system.GetBatteryLevel(), -1);

  GPSDLSystem::CloseBatteryDevice();
  EXPECT_EQ(system.GetBatteryLevel(), -1);
  GPSDLSystem::SetStepCounter(nullptr);
  unlink(fallback.c_str());
}

TEST(GPSDLSystemTest, MemcpyIsSafeForOverlappingBlocks) {
  GPSDLSystem system;
  char up[] = "0123456789";
  // The target starts inside the source: a plain forward byte copy would reread its own output and
  // give 0101010189.
  system.Memcpy(up + 2, up, 6);
  EXPECT_STREQ(up, "0101234589");
  char down[] = "0123456789";
  // The opposite overlap, where copying from the end backwards would spoil the source.
  system.Memcpy(down, down + 3, 7);
  EXPECT_STREQ(down, "3456789789");
  char block[4];
  system.Memset(block, 'z', 4);
  EXPECT_EQ(std::string(block, 4), "zzzz");

  size_t before = system.GetMemoryUsage();
  void *p = system.Malloc(1 << 20);
  ASSERT_NE(p, nullptr);
  memset(p, 1, 1 << 20);
  // The sanitizer's allocator keeps no C-library statistics (both read 0).
  if (before != 0) {
    EXPECT_GE(system.GetMemoryUsage(), before + (1 << 20) - 4096);
  }
  system.Free(p);
}

namespace {
int quits = 0;
}

TEST(GPSDLSystemTest, QuitGoesToTheHandler) {
  GPSDLSystem system;
  quits = 0;
  GPSDLSystem::SetQuitHandler([] { quits++; });
  system.PostQuitMessage();
  GPSDLSystem::SetQuitHandler(nullptr);
  EXPECT_EQ(quits, 1);
  // The request is still reported after the handler has been removed.
  EXPECT_TRUE(GPSDLSystem::QuitRequested());
}

TEST(HeadlessPlatformTest, InstallsOnceAndKeepsWhatIsThere) {
  InstallHeadlessPlatform();
  System *system = System::GetInstance();
  FileSystem *fs = FileSystem::GetInstance();
  SysProcessFactory *factory = SysProcessFactory::GetInstance();
  ASSERT_NE(system, nullptr);
  ASSERT_NE(fs, nullptr);
  ASSERT_NE(factory, nullptr);
  InstallHeadlessPlatform();
  // Pointers are compared because a second install must not replace objects that callers may
  // already hold.
  EXPECT_EQ(System::GetInstance(), system);
  EXPECT_EQ(FileSystem::GetInstance(), fs);
  EXPECT_EQ(SysProcessFactory::GetInstance(), factory);
  EXPECT_EQ(Path("bin:zntr.log").GetPath(), "./zntr.log");
  EXPECT_EQ(Path("root:x").GetPath(), "./x");
}
