// The pacing of SDL's audio device alone, without the program: opens the
// device SDL_AUDIODRIVER names with the given buffer, stamps every callback
// on the monotonic clock for the given seconds and prints the period's
// mean and standard deviation and the largest distance of a callback from
// the straight line fitted through them all (ms). The MIDI timing
// benchmark prints it beside its own figures: the MIDI follows the audio
// device, so a device that wanders carries its MIDI along.
//
// Usage: bench_AudioDeviceTimingBench FRAMES SECONDS
#include "StraightLine.h"
#include "midi/MidiClock.h"

#include "SDL.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int MAX_CALLBACKS = 100000;
std::vector<double> stamps;
volatile int count = 0;

double Now() { return static_cast<double>(MonotonicMidiClock::NowNs()) * 1e-9; }

void Callback(void *, Uint8 *stream, int len) {
  if (count < MAX_CALLBACKS) stamps[static_cast<size_t>(count++)] = Now();
  std::memset(stream, 0, static_cast<size_t>(len));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FRAMES SECONDS\n", argv[0]);
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  const double seconds = std::atof(argv[2]);
  stamps.assign(MAX_CALLBACKS, 0.0);
  if (SDL_Init(SDL_INIT_AUDIO) < 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof(desired));
  desired.freq = 44100;
  desired.format = AUDIO_S16SYS;
  desired.channels = 2;
  desired.samples = static_cast<Uint16>(frames);
  desired.callback = Callback;
  if (SDL_OpenAudio(&desired, nullptr) < 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SDL_PauseAudio(0);
  SDL_Delay(static_cast<Uint32>(seconds * 1000));
  SDL_PauseAudio(1);
  SDL_CloseAudio();
  SDL_Quit();

  // The first second left out, as the MIDI figures do.
  const int first = static_cast<int>(44100.0 / frames) + 1;
  const int n = count - first;
  if (n < 10) {
    std::fprintf(stderr, "too few callbacks (%d)\n", count);
    return 1;
  }
  stamps.resize(static_cast<size_t>(count));
  const StraightLine line = StraightLine::Fit(stamps, static_cast<size_t>(first));
  double mean = 0, var = 0;
  for (int i = first + 1; i < count; ++i) mean += stamps[static_cast<size_t>(i)] - stamps[static_cast<size_t>(i - 1)];
  mean /= n - 1;
  for (int i = first + 1; i < count; ++i) {
    const double d = stamps[static_cast<size_t>(i)] - stamps[static_cast<size_t>(i - 1)] - mean;
    var += d * d;
  }
  std::printf("%.3f %.3f %.3f %.1f\n", mean * 1e3, std::sqrt(var / (n - 1)) * 1e3, line.maxDistance * 1e3,
              frames / line.slope);
  return 0;
}
