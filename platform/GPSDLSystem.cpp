#include "platform/GPSDLSystem.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/time.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Process-wide, as the platform keeps them: one clock, one battery.
// Set by the first reading, whichever thread makes it (the audio threads
// read the clock too); 0 until then.
std::atomic<long> clockBase(0);
int batteryFd = -1;
bool batteryMissing = true;
int batteryLevel = 100;
unsigned batteryStamp = 0;
unsigned (*stepCounter)() = nullptr;
void (*quitHandler)() = nullptr;
std::atomic<bool> quitRequested(false);

}  // namespace

GPSDLSystem::GPSDLSystem() {}
GPSDLSystem::~GPSDLSystem() {}

uint32_t GPSDLSystem::ClockValue(long seconds, long microseconds, long base) {
  // (seconds - base) * 1000 in 32-bit arithmetic (it wraps with the clock),
  // plus the milliseconds of the current second.
  uint32_t ms = static_cast<uint32_t>(seconds - base) * 1000u;
  return ms + static_cast<uint32_t>(microseconds / 1000);
}

uint32_t GPSDLSystem::GetClock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  long base = clockBase.load(std::memory_order_relaxed);
  if (base == 0) {
    long expected = 0;
    // The first reader's seconds win; a racing second reader takes them.
    base = clockBase.compare_exchange_strong(expected, tv.tv_sec, std::memory_order_relaxed) ? tv.tv_sec : expected;
  }
  return ClockValue(tv.tv_sec, tv.tv_usec, base);
}

int GPSDLSystem::BatteryPercent(unsigned raw) {
  if (raw < 650) raw = 650;
  if (raw > 700) raw = 700;
  return 2 * static_cast<int>(raw) - 1300;
}

int GPSDLSystem::GetBatteryLevel() {
  // A desktop has neither device: report no information rather than a full
  // battery it does not have. The fallback device alone is never read.
  if (batteryMissing || batteryFd < 0) return batteryFd < 0 ? NO_BATTERY : batteryLevel;
  // At most one reading per sequencer step, none while the count stands
  // still (the stamp starts at 0, as the count does).
  unsigned step = stepCounter ? stepCounter() : 0;
  if (step == batteryStamp) return batteryLevel;
  unsigned short v = 0;
  if (read(batteryFd, &v, sizeof(v)) != static_cast<ssize_t>(sizeof(v))) v = 0;
  batteryLevel = BatteryPercent(v);
  batteryStamp = step;
  return batteryLevel;
}

void *GPSDLSystem::Malloc(size_t size) { return malloc(size); }
void GPSDLSystem::Free(void *block) { free(block); }
void GPSDLSystem::Memset(void *block, int value, size_t size) {
  if (block && size) memset(block, value, size);
}
void GPSDLSystem::Memcpy(void *destination, const void *source, size_t size) {
  // memmove: the blocks may overlap.
  if (destination && source && size) memmove(destination, source, size);
}

void GPSDLSystem::PostQuitMessage() {
  quitRequested.store(true);
  if (quitHandler) quitHandler();
}

size_t GPSDLSystem::GetMemoryUsage() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

void GPSDLSystem::SetQuitHandler(void (*handler)()) { quitHandler = handler; }
bool GPSDLSystem::QuitRequested() { return quitRequested.load(); }

void GPSDLSystem::SetBatteryDevice(int fd, bool primaryMissing) {
  batteryFd = fd;
  batteryMissing = primaryMissing;
}

void GPSDLSystem::OpenBatteryDevice(const char *primary, const char *fallback) {
  CloseBatteryDevice();
  int fd = open(primary, O_RDONLY);
  bool missing = fd < 0;
  if (missing) fd = open(fallback, O_RDONLY);
  batteryLevel = 100;
  batteryStamp = 0;
  SetBatteryDevice(fd, missing);
}

void GPSDLSystem::CloseBatteryDevice() {
  if (batteryFd >= 0) close(batteryFd);
  batteryFd = -1;
}

void GPSDLSystem::SetStepCounter(unsigned (*counter)()) { stepCounter = counter; }
