// A flood of MIDI input: a driver thread queues 100 000 controller messages
// as fast as it can while the benchmark thread polls, as the event loop
// would. Reports the time per flood, how many messages the full queue
// dropped, and how far the process's peak memory grew (the queue is fixed:
// it must not grow with the flood).
#include "midi/MidiInDevice.h"
#include "platform/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <atomic>
#include <thread>

namespace {

class PortlessDevice : public MidiInDevice {
public:
  PortlessDevice() : MidiInDevice("bench") {}
  bool Init() override { return true; }
  void Close() override {}
  bool StartDriver() override { return true; }
  void StopDriver() override {}
};

long PeakKilobytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_Flood(benchmark::State &state) {
  InstallHeadlessPlatform();
  const int flood = static_cast<int>(state.range(0));
  PortlessDevice device;
  device.GetChannel("0:cc:7");
  const long before = PeakKilobytes();
  for (auto _ : state) {
    std::atomic<bool> done(false);
    std::thread driver([&] {
      for (int i = 0; i < flood; ++i) device.Queue(MidiMessage(0xB0, 7, static_cast<unsigned char>(i & 0x7F)));
      done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) device.Poll();
    driver.join();
    device.Poll();
  }
  state.counters["dropped_per_flood"] =
      benchmark::Counter(static_cast<double>(device.GetDroppedCount()) / static_cast<double>(state.iterations()));
  state.counters["peak_growth_kB"] = static_cast<double>(PeakKilobytes() - before);
  state.SetItemsProcessed(state.iterations() * flood);
}
BENCHMARK(BM_Flood)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
