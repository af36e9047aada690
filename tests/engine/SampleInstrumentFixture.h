#pragma once

// Shared by the sample engine suites: a sound source held in memory (its
// buffer allocated at exactly the sample's size, so that the sanitizer build
// catches any read past it) and a fixture that drives a SampleInstrument
// directly, without player or mixer.

#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/Fixed.h"
#include "foundation/Variable.h"
#include "model/SampleInstrument.h"
#include "samples/SoundSource.h"
#include "session/ProjectSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class MemorySource : public SoundSource {
public:
  explicit MemorySource(std::vector<short> interleaved, int channels = 1, int rate = 44100)
      : data_(std::move(interleaved)), channels_(channels), rate_(rate) {}

  // Frame i of a mono ramp is 100 * (i + 1): the output tells which frame
  // was read.
  static std::vector<short> Ramp(int frames, int channels = 1) {
    std::vector<short> v(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        v[static_cast<size_t>(i) * channels + c] = static_cast<short>((c == 0 ? 1 : -1) * 100 * (i + 1));
    return v;
  }
  static std::vector<short> Constant(int frames, short value) {
    return std::vector<short>(static_cast<size_t>(frames), value);
  }

  int GetLoopStart(int note) override {
    (void)note;
    return multi ? zoneLoopStart : -1;
  }
  int GetLoopEnd(int note) override {
    (void)note;
    return multi ? zoneLoopEnd : -1;
  }
  int GetSize(int note) override {
    (void)note;
    return static_cast<int>(data_.size()) / channels_;
  }
  int GetSampleRate(int note) override {
    (void)note;
    return rate_;
  }
  int GetChannelCount(int note) override {
    (void)note;
    return channels_;
  }
  short *GetSampleBuffer(int note) override {
    (void)note;
    return data_.empty() ? nullptr : data_.data();
  }
  bool IsMulti() override { return multi; }
  int GetRootNote(int note) override {
    (void)note;
    return rootNote;
  }

  bool multi = false;
  int zoneLoopStart = -1;
  int zoneLoopEnd = -1;
  int rootNote = 60;

private:
  std::vector<short> data_;
  int channels_;
  int rate_;
};

class SampleEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProjectSession::ResetProcessState();
    SyncMaster::GetInstance()->SetTempo(120);  // 918.75 frames per tick
  }

  // An instrument playing `source`, with parameters set by name.
  std::unique_ptr<SampleInstrument> Make(MemorySource &source, std::vector<std::pair<const char *, int>> params = {}) {
    std::unique_ptr<SampleInstrument> inst(new SampleInstrument());
    inst->AssignSource(&source);
    for (auto &p : params) Set(*inst, p.first, p.second);
    return inst;
  }

  static void Set(SampleInstrument &inst, const char *name, int value) {
    Variable *v = inst.FindVariable(name);
    ASSERT_NE(v, nullptr) << name;
    v->SetInt(value, true);
  }

  // One Render call; the buffer is pre-filled with a marker so that a test
  // sees what was written.
  static std::vector<fixed> RenderFrames(SampleInstrument &inst, int channel, int frames, bool tableTick = false,
                                         bool *result = nullptr) {
    std::vector<fixed> buffer(static_cast<size_t>(frames) * 2, 0x5A5A5A5A);
    bool ok = inst.Render(channel, buffer.data(), frames, tableTick);
    if (result) *result = ok;
    return buffer;
  }

  static std::vector<fixed> Lefts(const std::vector<fixed> &b) {
    std::vector<fixed> v;
    for (size_t i = 0; i < b.size(); i += 2) v.push_back(b[i]);
    return v;
  }
  static std::vector<fixed> Rights(const std::vector<fixed> &b) {
    std::vector<fixed> v;
    for (size_t i = 1; i < b.size(); i += 2) v.push_back(b[i]);
    return v;
  }

  // With "volume" 128 and "pan" 254 at a whole-frame position, the left
  // value is the frame's sample times 16384: divide back.
  static std::vector<int> Samples(const std::vector<fixed> &b) {
    std::vector<int> v;
    for (fixed x : Lefts(b)) v.push_back(x / 16384);
    return v;
  }

  // The frames that Samples gives for a mono ramp, as frame numbers (-1 for
  // silence).
  static std::vector<int> RampFrames(const std::vector<fixed> &b) {
    std::vector<int> v;
    for (int s : Samples(b)) v.push_back(s == 0 ? -1 : s / 100 - 1);
    return v;
  }

  // 64-bit FNV-1a over the values, to pin long renders.
  static uint64_t Checksum(const std::vector<fixed> &b) {
    uint64_t h = 1469598103934665603ull;
    for (fixed x : b) {
      uint32_t u = static_cast<uint32_t>(x);
      for (int i = 0; i < 4; ++i) {
        h ^= (u >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
      }
    }
    return h;
  }
};

// Four-character command codes, first character in the lowest byte.
inline uint32_t Cmd(const char *c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c[3])) << 24);
}
