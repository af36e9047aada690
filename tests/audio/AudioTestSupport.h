#pragma once

#include "support/TraceCapture.h"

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
    for (int i = 0; i < 2 * size; ++i) buffer[i] = value_;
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
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8));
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

#include "audio/AudioEvent.h"
#include "audio/AudioOut.h"
#include "foundation/Config.h"
#include "midi/MidiOutDevice.h"

#include <atomic>

// Buffer b, value i: both bytes equal to 1 + (37b + i) mod 126, so that no
// byte of the rendered stream is zero and silence stands out.
class NumberedSource : public AudioModule {
public:
  bool Render(fixed *buffer, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) {
      const int byte = 1 + (37 * count + i) % 126;
      const int16_t value = static_cast<int16_t>(byte * 0x0101);
      buffer[i] = value << 15;
      expected.push_back(static_cast<char>(value & 0xFF));
      expected.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    starts.push_back(expected.size() - 4 * static_cast<size_t>(frames));
    count++;
    return true;
  }
  int count = 0;
  std::string expected;        // the PCM bytes, in render order
  std::vector<size_t> starts;  // where each buffer begins in it
};

// What the MixerService does on a request, without the player.
class Renderer : public I_Observer {
public:
  explicit Renderer(AudioOut &out) : out_(out) {}
  void Update(Observable &, void *data) override {
    if (static_cast<AudioEvent *>(data)->type != AET_NEW_BUFFER) return;
    out_.Trigger();
    cycles++;
  }
  std::atomic<int> cycles{0};

private:
  AudioOut &out_;
};

// Counts what it is told: the requests for a buffer (and renders none), or
// the ticks the player mixer announces.
class NotificationCounter : public I_Observer {
public:
  void Update(Observable &, void *) override { count++; }
  std::atomic<int> count{0};
};

class CountingMidiOut : public MidiOutDevice {
public:
  CountingMidiOut() : MidiOutDevice("Counter") {}
  bool Init() override { return true; }
  void Close() override {}
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage *, int) override { flushes++; }
  void SendMessage(const MidiMessage &) override {}
  std::atomic<int> flushes{0};
};

inline void SetConfig(const char *argument) {
  char program[] = "test";
  std::string copy(argument);
  char *argv[] = {program, &copy[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

#include "midi/MidiService.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Polls `done` until it holds; the deadline is only a safety net against a
// hang, far beyond what any run needs.
inline bool WaitUntil(const std::function<bool()> &done, int seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Threads of this process now.
inline int ThreadCount() {
  int count = 0;
  DIR *dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.') count++;
  closedir(dir);
  return count;
}

// An installed MidiService whose only port counts the queues it is sent,
// opened as a player start would; "MIDIDELAY" 0, so that every buffer that
// starts playing flushes one queue.
struct CountingMidi {
  CountingMidi() {
    SetConfig("MIDIDELAY=0");
    service.reset(new MidiService());
    port = new CountingMidiOut();
    service->AddOutputDevice(port);
    service->SetDevice("Counter");
    service->Start();
    service->OnPlayerStart();
    MidiService::Install(service.get());
  }
  ~CountingMidi() { MidiService::Install(nullptr); }
  std::unique_ptr<MidiService> service;
  CountingMidiOut *port;
};

// What reached a device: silence (at least the four 500-frame pre-buffers),
// then what `source` rendered, in order and unchanged, then silence.
// Returns the number of rendered bytes that were played.
//
// A device side that finds the ring empty plays silence and goes on; a
// loaded machine can make that happen at any moment, so such gaps are taken
// out before comparing. Each must be whole frames: a gap that split a frame
// would swap left and right from there on.
inline size_t CheckPlayedStream(const std::string &bytes, const NumberedSource &source) {
  const size_t first = bytes.find_first_not_of('\0');
  EXPECT_NE(std::string::npos, first);
  if (first == std::string::npos) return 0;
  EXPECT_EQ(0u, first % 4);
  EXPECT_GE(first, 4u * 2000);
  const size_t end = bytes.find_last_not_of('\0') + 1;
  std::string played;
  int splitFrames = 0;
  for (size_t at = first; at < end;) {
    const size_t gap = std::min(bytes.find('\0', at), end);
    played.append(bytes, at, gap - at);
    if (gap == end) break;
    const size_t resume = bytes.find_first_not_of('\0', gap);
    if ((gap - first) % 4 != 0 || (resume - gap) % 4 != 0) splitFrames++;
    at = resume;
  }
  EXPECT_EQ(0, splitFrames) << "silence that does not fall between frames";
  EXPECT_LE(played.size(), source.expected.size());
  EXPECT_TRUE(source.expected.compare(0, played.size(), played) == 0)
      << "the played stream differs from the rendered one";
  return played.size();
}

// How many rendered buffers began within the first `played` bytes.
inline int BuffersStarted(const NumberedSource &source, size_t played) {
  int started = 0;
  for (size_t at : source.starts)
    if (at < played) started++;
  return started;
}
