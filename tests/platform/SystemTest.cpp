#include "platform/GPSDLSystem.h"
#include "platform/HeadlessPlatform.h"
#include "platform/SysProcessFactory.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

TEST(GPSDLSystemTest, ClockCountsMillisecondsFromTheFirstReadingAndWraps) {
  struct Case {
    long seconds, micro, base;
    uint32_t expected;
  };
  const Case cases[] = {
      {1000, 999999, 1000, 999},
      {1001, 0, 1000, 1000},
      {1002, 500000, 1000, 2500},
      // 2^32 ms is about 4294967 s: the 32-bit product wraps with the clock.
      {1000 + 4294968, 0, 1000, static_cast<uint32_t>(4294968000ull & 0xFFFFFFFFull)},
  };
  for (const Case &c : cases) EXPECT_EQ(GPSDLSystem::ClockValue(c.seconds, c.micro, c.base), c.expected);

  GPSDLSystem system;
  uint32_t a = system.GetClock();
  usleep(20000);
  uint32_t b = system.GetClock();
  EXPECT_GE(b - a, 15u);
  EXPECT_LT(b - a, 2000u);
}

TEST(GPSDLSystemTest, BatteryLevelFromTheRawValue) {
  struct Case {
    unsigned raw;
    int percent;
  };
  const Case cases[] = {{640, 0}, {650, 0}, {675, 50}, {700, 100}, {720, 100}, {0, 0}};
  for (const Case &c : cases) EXPECT_EQ(GPSDLSystem::BatteryPercent(c.raw), c.percent) << c.raw;

  GPSDLSystem system;
  EXPECT_EQ(system.GetBatteryLevel(), 100); // no device: full

  // A fake device read once per sequencer step.
  char name[] = "/tmp/zintor-batt-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const unsigned short values[2] = {675, 700};
  ASSERT_EQ(write(fd, values, sizeof(values)), static_cast<ssize_t>(sizeof(values)));
  lseek(fd, 0, SEEK_SET);
  static unsigned step;
  step = 0;
  GPSDLSystem::SetStepCounter([] { return step; });
  GPSDLSystem::SetBatteryDevice(fd, false);
  EXPECT_EQ(system.GetBatteryLevel(), 100); // the count stands at 0: not read yet
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  step = 1;
  EXPECT_EQ(system.GetBatteryLevel(), 50);
  EXPECT_EQ(system.GetBatteryLevel(), 50); // same step: not read again
  step = 2;
  EXPECT_EQ(system.GetBatteryLevel(), 100);
  step = 3;
  EXPECT_EQ(system.GetBatteryLevel(), 0); // read fails: 0 clamps to 0 %
  GPSDLSystem::SetBatteryDevice(fd, true); // only the fallback was opened
  EXPECT_EQ(system.GetBatteryLevel(), 0); // the last level stays

  // The level and the step of the last reading are process-wide: a full
  // reading at step 0 puts both back as a process without a device has them.
  const unsigned short full = 700;
  ASSERT_EQ(pwrite(fd, &full, sizeof(full), 0), static_cast<ssize_t>(sizeof(full)));
  lseek(fd, 0, SEEK_SET);
  step = 0;
  GPSDLSystem::SetBatteryDevice(fd, false);
  EXPECT_EQ(system.GetBatteryLevel(), 100);
  GPSDLSystem::SetBatteryDevice(-1, true);
  GPSDLSystem::SetStepCounter(nullptr);
  close(fd);
  unlink(name);
}

TEST(GPSDLSystemTest, MemcpyIsSafeForOverlappingBlocks) {
  GPSDLSystem system;
  char up[] = "0123456789";
  system.Memcpy(up + 2, up, 6);
  EXPECT_STREQ(up, "0101234589");
  char down[] = "0123456789";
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
  EXPECT_EQ(System::GetInstance(), system);
  EXPECT_EQ(FileSystem::GetInstance(), fs);
  EXPECT_EQ(SysProcessFactory::GetInstance(), factory);
  EXPECT_EQ(Path("bin:zntr.log").GetPath(), "./zntr.log");
  EXPECT_EQ(Path("root:x").GetPath(), "./x");
}
