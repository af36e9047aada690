// SampleInstrument::Render over one tick of 919 frames on one channel.
// Reports the time per output frame ("ns_per_frame", shown with an SI
// prefix: "5.1n" is 5.1 nanoseconds).
//
//   plain: linear interpolation, filter off, no feedback, crush 16, no
//          active updaters
//   full:  filter on ("original"), feedback on, crush 8, downsample 2,
//          three active ramps
//   stereo plain: the plain settings on a stereo sample
//
// EightVoicesAgainstSimpleMixer renders ticks of eight looped mono voices
// at spread pitches and pans, the way the mixer graph does (each voice
// mixed into the bus with the bus volume, then the 16-bit conversion), and
// the same voices with the simplest vectorised mixer that does the same
// work: per frame the linear interpolation of the 16-bit samples at a
// fixed-point position, one folded coefficient per output channel, an
// integer bus saturated to 16 bits. The two are timed alternately in one
// run (thread CPU time) and reported per voice-frame, with their ratio;
// before timing, the simple mixer's output is checked to lie within a few
// steps of the engine's.

#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/BlockMath.h"
#include "foundation/Variable.h"
#include "model/SampleInstrument.h"
#include "samples/SoundSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const int FRAMES = 919;
const int SAMPLE_FRAMES = 1 << 16;

class BenchSource : public SoundSource {
public:
  explicit BenchSource(int channels = 1, int frames = SAMPLE_FRAMES, double tone = 0.031)
      : channels_(channels), frames_(frames), data_(static_cast<size_t>(frames) * channels) {
    // A band-limited mix of two tones, so nothing about the data is special.
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        data_[static_cast<size_t>(i) * channels + c] =
            static_cast<short>(12000.0 * std::sin(i * (tone + 0.01 * c)) + 8000.0 * std::sin(i * 0.0071));
  }
  int GetSize(int) override { return frames_; }
  int GetSampleRate(int) override { return 44100; }
  int GetChannelCount(int) override { return channels_; }
  short *GetSampleBuffer(int) override { return data_.data(); }
  bool IsMulti() override { return false; }
  int GetRootNote(int) override { return 60; }

private:
  int channels_;
  int frames_;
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

// --- Eight voices: the engine against the simplest mixer ---

const int VOICES = 8;
const int VOICE_FRAMES = 22050;      // half a second each, the second half looped
const int TICK_FRAMES = 882;         // a tick at 125 BPM
const fixed BUS_VOLUME = 100 * 327;  // master volume 100 on a channel bus
// Notes from an octave down to a fifth above the octave: six voices whose
// blocks of frames are loaded at once, two whose pairs are gathered.
const int NOTES[VOICES] = {48, 55, 60, 64, 67, 72, 76, 79};

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One voice of the simple mixer: where it reads, how it moves, what it
// weighs each output channel with.
struct SimpleVoice {
  const short *data;
  int64_t pos;  // frame << 15 | fraction
  int32_t inc;
  int64_t loopStart;
  int64_t endPos;  // the frame where the loop restarts, << 15
  fixed left, right;
};

// One frame of one voice added into the bus.
inline void SimpleFrame(const short *__restrict base, uint32_t r, fixed left, fixed right, fixed *__restrict bus) {
  const int32_t f = static_cast<int32_t>(r >> 15);
  const int32_t frac = static_cast<int32_t>(r & 0x7FFF);
  const int32_t s0 = base[f];
  const int32_t s = s0 + (((base[f + 1] - s0) * frac) >> 15);
  bus[0] = static_cast<fixed>(static_cast<uint32_t>(bus[0]) + static_cast<uint32_t>(s * left));
  bus[1] = static_cast<fixed>(static_cast<uint32_t>(bus[1]) + static_cast<uint32_t>(s * right));
}

// n frames of one voice added into the bus, the position relative to the
// run's first frame so that it fits 32 bits.
void SimpleRunPlain(const short *base, uint32_t rel, int32_t inc, int n, fixed left, fixed right, fixed *bus) {
  for (int j = 0; j < n; ++j)
    SimpleFrame(base, rel + static_cast<uint32_t>(j) * static_cast<uint32_t>(inc), left, right, bus + 2 * j);
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// The same, eight frames at a time where the processor has AVX2 (the
// compiler does not vectorise reads of 16-bit values at computed places):
// one gather of the 32-bit words holding each frame and the next, the
// interpolation, the two coefficients, the bus.
__attribute__((target("avx2"))) void SimpleRunAvx2(const short *base, uint32_t rel, int32_t inc, int n, fixed left,
                                                   fixed right, fixed *bus) {
  const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(inc));
  const __m256i l = _mm256_set1_epi32(left), r = _mm256_set1_epi32(right);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i pos =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(rel + static_cast<uint32_t>(j) * inc)), steps);
    const __m256i w = _mm256_i32gather_epi32(reinterpret_cast<const int *>(base), _mm256_srli_epi32(pos, 15), 2);
    const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16);
    const __m256i d = _mm256_sub_epi32(_mm256_srai_epi32(w, 16), s0);
    const __m256i frac = _mm256_and_si256(pos, _mm256_set1_epi32(0x7FFF));
    const __m256i s = _mm256_add_epi32(s0, _mm256_srai_epi32(_mm256_mullo_epi32(d, frac), 15));
    const __m256i sl = _mm256_mullo_epi32(s, l), sr = _mm256_mullo_epi32(s, r);
    const __m256i lo = _mm256_unpacklo_epi32(sl, sr), hi = _mm256_unpackhi_epi32(sl, sr);
    __m256i *out = reinterpret_cast<__m256i *>(bus + 2 * j);
    _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), _mm256_permute2x128_si256(lo, hi, 0x20)));
    _mm256_storeu_si256(out + 1,
                        _mm256_add_epi32(_mm256_loadu_si256(out + 1), _mm256_permute2x128_si256(lo, hi, 0x31)));
  }
  SimpleRunPlain(base, rel + static_cast<uint32_t>(j) * static_cast<uint32_t>(inc), inc, n - j, left, right,
                 bus + 2 * j);
}

void SimpleRun(const short *base, uint32_t rel, int32_t inc, int n, fixed left, fixed right, fixed *bus) {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  if (avx2)
    SimpleRunAvx2(base, rel, inc, n, left, right, bus);
  else
    SimpleRunPlain(base, rel, inc, n, left, right, bus);
}
#else
void SimpleRun(const short *base, uint32_t rel, int32_t inc, int n, fixed left, fixed right, fixed *bus) {
  SimpleRunPlain(base, rel, inc, n, left, right, bus);
}
#endif

void SimpleTick(SimpleVoice *voices, fixed *bus, int16_t *pcm, int frames) {
  for (int i = 0; i < 2 * frames; ++i) bus[i] = 0;
  for (int v = 0; v < VOICES; ++v) {
    SimpleVoice &s = voices[v];
    for (int done = 0; done < frames;) {
      // The frames before the loop's end, as the engine counts them.
      int64_t run = (s.endPos - s.pos + s.inc - 1) / s.inc;
      if (run > frames - done) run = frames - done;
      const int64_t first = s.pos >> 15;
      SimpleRun(s.data + first, static_cast<uint32_t>(s.pos - first * 32768), s.inc, static_cast<int>(run), s.left,
                s.right, bus + 2 * done);
      s.pos += run * s.inc;
      done += static_cast<int>(run);
      if (s.pos >= s.endPos) s.pos = s.loopStart * 32768 + (s.pos & 0x7FFF);
    }
  }
  BlockMath::ToPcm16(bus, pcm, 2 * frames);
}

struct EightVoices {
  std::vector<std::unique_ptr<BenchSource>> sources;
  std::vector<std::unique_ptr<SampleInstrument>> instruments;
  SimpleVoice simple[VOICES];

  EightVoices() {
    SampleEngineState::Get().Reset();
    SyncMaster::GetInstance()->SetTempo(125);
    for (int v = 0; v < VOICES; ++v) {
      sources.emplace_back(new BenchSource(1, VOICE_FRAMES, 0.02 + 0.007 * v));
      instruments.emplace_back(new SampleInstrument());
      SampleInstrument &inst = *instruments.back();
      inst.AssignSource(sources.back().get());
      SetParam(inst, "loopmode", SampleInstrument::LOOP_LOOP);
      SetParam(inst, "loopstart", VOICE_FRAMES / 2);
      SetParam(inst, "volume", 0x38);
      SetParam(inst, "pan", 16 + 32 * v);
      inst.Start(v, static_cast<unsigned char>(NOTES[v]));
      // The simple mixer plays what the engine plays, with the note's gain,
      // pan and bus volume folded into one coefficient per side.
      const RenderState &rs = inst.GetRenderState(v);
      const fixed gain = fp_mul(rs.volume, 128);
      const int pan = rs.pan >> 15;
      const fixed panA = static_cast<fixed>(std::floor(32768.0 * std::sqrt(pan / 254.0)));
      const fixed panB = static_cast<fixed>(std::floor(32768.0 * std::sqrt((254 - pan) / 254.0)));
      SimpleVoice &s = simple[v];
      s.data = sources.back()->GetSampleBuffer(0);
      s.pos = static_cast<int64_t>(rs.position) * 32768;
      s.inc = rs.speed;
      s.loopStart = rs.loopStart;
      s.endPos = static_cast<int64_t>(rs.loopEnd - 1) * 32768;
      s.left = fp_mul(fp_mul(gain, panA), BUS_VOLUME);
      s.right = fp_mul(fp_mul(gain, panB), BUS_VOLUME);
    }
  }

  void EngineTick(fixed *bus, int16_t *pcm, int frames) {
    bool got = false;
    for (int v = 0; v < VOICES; ++v)
      if (instruments[v]->RenderMix(v, bus, frames, false, BUS_VOLUME, got, nullptr)) got = true;
    BlockMath::ToPcm16(bus, pcm, 2 * frames);
  }
};

void BM_RenderEightVoicesAgainstSimpleMixer(benchmark::State &state) {
  EightVoices voices;
  std::vector<fixed> bus(2 * TICK_FRAMES);
  std::vector<int16_t> engine(2 * TICK_FRAMES), simple(2 * TICK_FRAMES);
  // The check: a second of both, value by value. Each voice's rounding
  // differs by less than a step, so eight voices stay within eight.
  int worst = 0;
  for (int tick = 0; tick < 50; ++tick) {
    voices.EngineTick(bus.data(), engine.data(), TICK_FRAMES);
    SimpleTick(voices.simple, bus.data(), simple.data(), TICK_FRAMES);
    for (size_t i = 0; i < engine.size(); ++i) worst = std::max(worst, std::abs(engine[i] - simple[i]));
  }
  if (worst > VOICES) {
    state.SkipWithError("the simple mixer does not play what the engine plays");
    return;
  }
  // Alternate runs of 16 ticks, so that both see the same machine.
  const int TICKS = 16;
  double engineSeconds = 0, simpleSeconds = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    for (int t = 0; t < TICKS; ++t) voices.EngineTick(bus.data(), engine.data(), TICK_FRAMES);
    double t1 = ThreadSeconds();
    for (int t = 0; t < TICKS; ++t) SimpleTick(voices.simple, bus.data(), simple.data(), TICK_FRAMES);
    double t2 = ThreadSeconds();
    engineSeconds += t1 - t0;
    simpleSeconds += t2 - t1;
    benchmark::DoNotOptimize(engine.data());
    benchmark::DoNotOptimize(simple.data());
    benchmark::ClobberMemory();
  }
  const double voiceFrames = static_cast<double>(state.iterations()) * TICKS * TICK_FRAMES * VOICES;
  state.counters["engine_ns_per_voice_frame"] = 1e9 * engineSeconds / voiceFrames;
  state.counters["simple_ns_per_voice_frame"] = 1e9 * simpleSeconds / voiceFrames;
  state.counters["engine_over_simple"] = simpleSeconds > 0 ? engineSeconds / simpleSeconds : 0;
  state.counters["max_step_difference"] = worst;
}

}  // namespace

BENCHMARK(BM_RenderPlain);
BENCHMARK(BM_RenderFull);
BENCHMARK(BM_RenderStereoPlain);
BENCHMARK(BM_RenderEightVoicesAgainstSimpleMixer);

BENCHMARK_MAIN();
