#include "platform/HeadlessPlatform.h"
#include "platform/ScopedLock.h"
#include "platform/SysMutex.h"
#include "platform/SysProcessFactory.h"
#include "platform/SysThread.h"
#include "platform/sdl/LazyMutex.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Counts until asked to stop.
class Worker : public SysThread {
public:
  void Execute() override {
    while (!IsTerminationRequested()) {
      loops++;
      usleep(1000);
    }
  }
  std::atomic<int> loops{0};
};

bool WaitFor(const std::function<bool()> &condition) {
  for (int i = 0; i < 2000 && !condition(); i++) usleep(1000);
  return condition();
}

}  // namespace

TEST(SysThreadTest, RunsUntilTerminationIsRequested) {
  InstallHeadlessPlatform();
  Worker worker;
  worker.RequestTermination();  // cleared by Start
  ASSERT_TRUE(worker.Start());
  EXPECT_TRUE(WaitFor([&] { return worker.loops.load() > 2; }));
  EXPECT_FALSE(worker.IsFinished());
  worker.RequestTermination();
  EXPECT_TRUE(WaitFor([&] { return worker.IsFinished(); }));
}

namespace {

// Begins each thread late, as a loaded machine may: the new thread's body
// starts well after Start has returned.
class LateStartFactory : public SysProcessFactory {
public:
  bool BeginThread(SysThread &thread) override {
    threads.emplace_back([&thread] {
      usleep(30000);
      thread.Run();
    });
    return true;
  }
  SysSemaphore *CreateNewSemaphore(int) override { return nullptr; }
  ~LateStartFactory() override {
    for (std::thread &t : threads) t.join();
  }
  std::vector<std::thread> threads;
};

}  // namespace

// A stop asked for right after Start, before the thread runs, still stops
// it: the thread must not clear the request when it begins.
TEST(SysThreadTest, StopRequestedBeforeTheThreadRunsIsKept) {
  InstallHeadlessPlatform();
  SysProcessFactory *factory = SysProcessFactory::GetInstance();
  LateStartFactory late;
  SysProcessFactory::Install(&late);
  Worker worker;
  ASSERT_TRUE(worker.Start());
  worker.RequestTermination();
  EXPECT_TRUE(WaitFor([&] { return worker.IsFinished(); }));
  EXPECT_EQ(0, worker.loops.load());
  SysProcessFactory::Install(factory);
  worker.RequestTermination();  // lets a wrongly cleared worker end before the join
}

TEST(SysThreadTest, StartWithoutFactoryFails) {
  InstallHeadlessPlatform();
  SysProcessFactory *factory = SysProcessFactory::GetInstance();
  SysProcessFactory::Install(nullptr);
  Worker worker;
  EXPECT_FALSE(worker.Start());
  SysProcessFactory::Install(factory);
}

TEST(SysThreadTest, SemaphoreCounts) {
  InstallHeadlessPlatform();
  SysSemaphore *s = SysProcessFactory::GetInstance()->CreateNewSemaphore(1);
  ASSERT_NE(s, nullptr);
  s->Wait();  // the initial count
  std::atomic<bool> released{false};
  std::thread poster([&] {
    usleep(10000);
    released = true;
    s->Post();
  });
  s->Wait();
  EXPECT_TRUE(released.load());
  poster.join();
  delete s;
}

// Two threads adding under each kind of lock lose no increment.
TEST(MutexTest, ScopedLocksSerialise) {
  LazyMutex lazy;
  SysMutex sys;
  long lazyCount = 0, sysCount = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; i++) {
      {
        ScopedLock lock(lazy);
        EXPECT_TRUE(lock.Locked());
        lazyCount++;
      }
      ScopedLock lock(sys);
      sysCount++;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(lazyCount, 40000);
  EXPECT_EQ(sysCount, 40000);
}

TEST(MutexTest, SysMutexIsRecursiveAndUnlockWithoutLockIsHarmless) {
  SysMutex m;
  ASSERT_TRUE(m.Lock());
  ASSERT_TRUE(m.Lock());
  m.Unlock();
  m.Unlock();
  LazyMutex never;
  never.Unlock();  // no mutex made yet: nothing happens
}
