#include "foundation/TimeService.h"

#include "foundation/System.h"

#include <sys/time.h>
#include <cerrno>
#include <ctime>

namespace {

// Milliseconds from the installed System, or from the time of day when no
// System is installed yet (a tool that never installs one still works).
uint32_t Now() {
  System *system = System::GetInstance();
  if (system) return system->GetClock();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) * 1000u + tv.tv_usec / 1000);
}

}  // namespace

TimeService::TimeService() : startTime_(Now()) {}

double TimeService::Elapsed(uint32_t startTime, uint32_t now) {
  // As signed 64-bit: a negative difference means the clock wrapped.
  int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(startTime);
  if (elapsed < 0) elapsed += (static_cast<int64_t>(1) << 32);
  return elapsed / 1000.0;
}

double TimeService::GetTime() { return Elapsed(startTime_, Now()); }

void TimeService::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Resume with the remainder when a signal interrupts the wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
