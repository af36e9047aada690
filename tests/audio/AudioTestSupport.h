#pragma once

// Small doubles shared by the audio suites: a node that renders a fixed
// pattern, an instrument that records what the mixer asks of it, a logger
// that keeps the lines, and little-endian readers for rendered files.

#include "audio/AudioModule.h"
#include "foundation/Trace.h"
#include "model/I_Instrument.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Renders value + i into slot i of the buffer, or nothing when silent.
class PatternModule : public AudioModule {
public:
  explicit PatternModule(fixed value, bool sounding = true) : value_(value), sounding_(sounding) {}
  bool Render(fixed *buffer, int frames) override {
    calls++;
    if (!sounding_) return false;
    for (int i = 0; i < 2 * frames; ++i)
      buffer[i] = static_cast<fixed>(static_cast<uint32_t>(value_) + static_cast<uint32_t>(i));
    return true;
  }
  int calls = 0;

private:
  fixed value_;
  bool sounding_;
};

// Writes `value` in every slot while sounding; records starts and stops.
class RecordingInstrument : public I_Instrument {
public:
  explicit RecordingInstrument(fixed value = 0x100000, bool startSucceeds = true)
      : value_(value), startSucceeds_(startSucceeds) {}

  bool Init() override { return true; }
  bool Start(int channel, unsigned char note, bool retrigger) override {
    log.push_back("start " + std::to_string(channel) + " " + std::to_string(note) + (retrigger ? " r" : ""));
    return startSucceeds_;
  }
  void Stop(int channel) override { log.push_back("stop " + std::to_string(channel)); }
  void OnStart() override {}
  bool Render(int, fixed *buffer, int size, bool tableTick) override {
    renders++;
    lastTableTick = tableTick;
    for (int i = 0; i < 2 * size; ++i)
      buffer[i] = value_;
    return true;
  }
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_SAMPLE; }
  const char *GetName() override { return "rec"; }
  void ProcessCommand(int, uint32_t, unsigned short) override {}
  void Purge() override {}
  int GetTable() override { return -1; }
  bool GetTableAutomation() override { return false; }
  void GetTableState(TableSaveState &state) override { state.Clear(); }
  void SetTableState(const TableSaveState &) override {}

  std::vector<std::string> log;
  int renders = 0;
  bool lastTableTick = false;

private:
  fixed value_;
  bool startSucceeds_;
};

// Keeps every log line while installed.
class CapturingLogger : public Trace::Logger {
public:
  CapturingLogger() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~CapturingLogger() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char *line) override { lines.push_back(line); }
  int Count(const std::string &text) const {
    int n = 0;
    for (const std::string &line : lines)
      if (line.find(text) != std::string::npos) n++;
    return n;
  }
  std::vector<std::string> lines;

private:
  Trace::Logger *previous_;
};

inline std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le32(const std::string &bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

inline int16_t Le16(const std::string &bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    static_cast<unsigned char>(bytes[at + 1]) << 8));
}

#include "audio/AudioDriver.h"

// A driver without a device: what is queued stays in the ring until the
// test takes it.
class RingDriver : public AudioDriver {
public:
  explicit RingDriver(bool interlaced = true) : AudioDriver(AudioSettings()), interlaced_(interlaced) {}
  bool InitDriver() override { return true; }
  void CloseDriver() override {}
  bool StartDriver() override { return true; }
  void StopDriver() override {}
  bool Interlaced() override { return interlaced_; }
  int GetPlayedBufferPercentage() override { return 0; }
  double GetStreamTime() override { return 0.0; }
  int GetSampleRate() override { return 44100; }

  // The next queued buffer as 16-bit values; empty when nothing is queued.
  std::vector<int16_t> Take() {
    int size = 0;
    char *pcm = TakeQueued(size);
    std::vector<int16_t> values;
    if (!pcm) return values;
    const int16_t *samples = reinterpret_cast<const int16_t *>(pcm);
    values.assign(samples, samples + size / 2);
    FreeQueued(pcm);
    return values;
  }

private:
  bool interlaced_;
};
