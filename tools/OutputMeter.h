#pragma once

#include "audio/AudioModule.h"

#include <cstdint>

class AudioMixer;
class RenderSink;
class WaveOverview;

// A pass-through node the renderer puts between the output and the master
// bus: it renders its source into the buffer untouched and, while `writer`
// has rendering to file on, counts the frames and measures the mix the way
// the output converts it to 16 bits (peak, and whether any value saturated).
// The rendered bytes are exactly those without the meter.
//
// It is also where the renderer's own files are fed: with a gain set, the
// values are scaled first (before anything converts them, so that wider
// formats keep the headroom), then measured, then handed to the sink.
class OutputMeter : public AudioModule {
public:
  OutputMeter();

  // source: the node rendered through (the master bus); writer: the node
  // whose file is being written (the output, or bus 0 when the channels
  // are split: all channel files start and stop together).
  void Attach(AudioModule *source, AudioMixer *writer);
  // Also draws the written values into `overview` (null: none).
  void SetOverview(WaveOverview *overview) { overview_ = overview; }
  // What is written goes to `sink` too (null: nowhere).
  void SetSink(RenderSink *sink) { sink_ = sink; }
  // The gain as a factor in Q24 (1 << 24: unity, the values untouched);
  // products saturate to the 32-bit range.
  void SetGain(int64_t gainQ24) { gain_ = gainQ24; }
  static int64_t GainFromDecibels(double db);

  virtual bool Render(fixed *buffer, int samplecount);

  // Frames counted, and the same in buffers (ticks).
  int64_t Frames() const { return frames_; }
  int64_t Buffers() const { return buffers_; }
  // Largest |sample| of the written mix in 16-bit units (0..32768).
  int Peak() const { return peak_; }
  // Some value of the written mix fell outside the 16-bit range.
  bool Clipped() const { return clipped_; }
  void Reset();

private:
  AudioModule *source_;
  AudioMixer *writer_;
  WaveOverview *overview_;
  RenderSink *sink_;
  int64_t gain_;
  int64_t frames_;
  int64_t buffers_;
  int peak_;
  bool clipped_;
};
