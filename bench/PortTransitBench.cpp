// The pseudo-terminal alone, without the program: a writer thread sends one
// timing clock byte per period at absolute moments (as the program's MIDI
// sending thread does), a reader thread stamps each byte as it arrives on
// the master side, and it prints how late the writer woke at most, the mean
// and the largest time a byte took from write to read, and the largest
// distance of an arrival from the straight line fitted through them all
// (ms). The MIDI timing benchmark
// prints it beside its own figures: whatever the kernel adds on the way to
// the reader is in those too.
//
// Usage: bench_PortTransitBench PERIOD_MS SECONDS
#include "StraightLine.h"
#include "midi/MidiClock.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t Now() { return MonotonicMidiClock::NowNs(); }

void AskRealTime(int priority) {
  sched_param param;
  param.sched_priority = priority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

struct Run {
  int master;
  size_t count;
  std::vector<int64_t> arrived;
};

void *Read(void *context) {
  Run &run = *static_cast<Run *>(context);
  AskRealTime(1);
  size_t got = 0;
  unsigned char bytes[64];
  while (got < run.count) {
    pollfd port = {run.master, POLLIN, 0};
    if (poll(&port, 1, 1000) <= 0) break;
    const ssize_t n = read(run.master, bytes, sizeof(bytes));
    if (n <= 0) break;
    const int64_t now = Now();
    for (ssize_t i = 0; i < n && got < run.count; ++i) run.arrived[got++] = now;
  }
  run.count = got;
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PERIOD_MS SECONDS\n", argv[0]);
    return 2;
  }
  const int64_t period = static_cast<int64_t>(std::atof(argv[1]) * 1e6);
  const double seconds = std::atof(argv[2]);
  if (period <= 0 || seconds <= 0) return 2;

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return 1;
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw;
  if (slave < 0 || tcgetattr(slave, &raw) != 0) {
    std::perror("pseudo-terminal");
    return 1;
  }
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  Run run;
  run.master = master;
  run.count = static_cast<size_t>(seconds * 1e9 / static_cast<double>(period));
  run.arrived.assign(run.count, 0);
  std::vector<int64_t> written(run.count, 0);
  pthread_t reader;
  if (pthread_create(&reader, nullptr, Read, &run) != 0) return 1;

  AskRealTime(sched_get_priority_min(SCHED_FIFO));
  const unsigned char clock = 0xF8;
  const int64_t start = Now() + 50000000;
  for (size_t i = 0; i < written.size(); ++i) {
    MonotonicMidiClock::Instance().SleepUntil(start + static_cast<int64_t>(i) * period);
    written[i] = Now();
    if (write(slave, &clock, 1) != 1) break;
  }
  pthread_join(reader, nullptr);
  close(slave);
  close(master);

  // The first second left out, as the MIDI figures do.
  const size_t first = static_cast<size_t>(1e9 / static_cast<double>(period));
  if (run.count < first + 10) {
    std::fprintf(stderr, "too few bytes arrived (%zu)\n", run.count);
    return 1;
  }
  const double n = static_cast<double>(run.count - first);
  double transitSum = 0, transitMax = 0, wakeMax = 0;
  std::vector<double> arrivals(run.count);
  for (size_t i = 0; i < run.count; ++i) arrivals[i] = static_cast<double>(run.arrived[i] - start) * 1e-6;
  for (size_t i = first; i < run.count; ++i) {
    const double transit = static_cast<double>(run.arrived[i] - written[i]) * 1e-6;
    transitSum += transit;
    transitMax = std::fmax(transitMax, transit);
    wakeMax = std::fmax(wakeMax, static_cast<double>(written[i] - start - static_cast<int64_t>(i) * period) * 1e-6);
  }
  const double lineMax = StraightLine::Fit(arrivals, first).maxDistance;
  std::printf("%.3f %.3f %.3f %.3f\n", wakeMax, transitSum / n, transitMax, lineMax);
  return 0;
}
