// SampleInstrument::Render over one tick of 919 frames on one channel.
// Reports the time per output frame ("ns_per_frame", shown with an SI
// prefix: "5.1n" is 5.1 nanoseconds).
//
//   plain: linear interpolation, filter off, no feedback, crush 16, no
//          active updaters
//   full:  filter on ("original"), feedback on, crush 8, downsample 2,
//          three active ramps
//   stereo plain: the plain settings on a stereo sample

#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/Variable.h"
#include "model/SampleInstrument.h"
#include "samples/SoundSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const int FRAMES = 919;
const int SAMPLE_FRAMES = 1 << 16;

class BenchSource : public SoundSource {
public:
  explicit BenchSource(int channels = 1) : channels_(channels), data_(static_cast<size_t>(SAMPLE_FRAMES) * channels) {
    // A band-limited mix of two tones, so nothing about the data is special.
    for (int i = 0; i < SAMPLE_FRAMES; ++i)
      for (int c = 0; c < channels; ++c)
        data_[static_cast<size_t>(i) * channels + c] =
            static_cast<short>(12000.0 * std::sin(i * (0.031 + 0.01 * c)) + 8000.0 * std::sin(i * 0.0071));
  }
  int GetSize(int) override { return SAMPLE_FRAMES; }
  int GetSampleRate(int) override { return 44100; }
  int GetChannelCount(int) override { return channels_; }
  short *GetSampleBuffer(int) override { return data_.data(); }
  bool IsMulti() override { return false; }
  int GetRootNote(int) override { return 60; }

private:
  int channels_;
  std::vector<short> data_;
};

uint32_t Code(const char *c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[3])) << 24);
}

void SetParam(SampleInstrument &inst, const char *name, int value) { inst.FindVariable(name)->SetInt(value, true); }

void RunBench(benchmark::State &state, bool full, int channels = 1) {
  SampleEngineState::Get().Reset();
  SyncMaster::GetInstance()->SetTempo(120);
  BenchSource source(channels);
  SampleInstrument inst;
  inst.AssignSource(&source);
  SetParam(inst, "loopmode", SampleInstrument::LOOP_LOOP);
  if (full) {
    SetParam(inst, "filter cut", 128);
    SetParam(inst, "filter res", 64);
    SetParam(inst, "feedback mix", 64);
    SetParam(inst, "crush", 8);
    SetParam(inst, "downsample", 2);
  }
  // A note off the root, so that every frame has a fraction.
  inst.Start(0, 63);
  if (full) {
    // Slow ramps, so they are still moving during the measurement.
    inst.ProcessCommand(0, Code("VOLM"), 0xFF40);
    inst.ProcessCommand(0, Code("FCUT"), 0xFF10);
    inst.ProcessCommand(0, Code("PAN "), 0xFF20);
  }
  std::vector<fixed> buffer(2 * FRAMES);
  for (auto _ : state) {
    inst.Render(0, buffer.data(), FRAMES, false);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderPlain(benchmark::State &state) { RunBench(state, false); }
void BM_RenderFull(benchmark::State &state) { RunBench(state, true); }
void BM_RenderStereoPlain(benchmark::State &state) { RunBench(state, false, 2); }

}  // namespace

BENCHMARK(BM_RenderPlain);
BENCHMARK(BM_RenderFull);
BENCHMARK(BM_RenderStereoPlain);

BENCHMARK_MAIN();
