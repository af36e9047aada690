// Many short renders with seeded random settings and commands, all inside
// their ranges, pinned by one checksum. The value was checked against a
// separate frame-by-frame model of the engine: any change to the loop that
// alters one output value in any of these configurations shows here.

#include "SampleInstrumentFixture.h"

namespace {

class RenderSweepTest : public SampleEngineTest {};

TEST_F(RenderSweepTest, SeededSettingsAndCommandsKeepTheirChecksum) {
  uint32_t seed = 2024;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  const char *const codes[] = {"ARPG", "CRSH", "FBMX", "FBTN", "FCUT", "FLTR", "FRES", "LEGA",
                               "LPOF", "PAN ", "PFIN", "PLOF", "PTCH", "RTRG", "VOLM"};
  uint64_t h = 1469598103934665603ull;
  for (int round = 0; round < 300; ++round) {
    ProjectSession::ResetProcessState();
    if (next(0, 3) == 0) SampleEngineState::Get().EnableDownsamplingLegacy();
    const int channels = next(1, 2);
    const int frames = next(200, 3000);
    std::vector<short> data(static_cast<size_t>(frames) * channels);
    for (short &x : data) x = static_cast<short>(next(-32768, 32767));
    MemorySource src(data, channels, next(0, 3) ? 44100 : next(8000, 96000));
    // Filter and feedback are off in most rounds, as in most songs.
    auto inst = Make(src, {{"loopmode", next(0, 3)},
                           {"downsample", next(0, 8)},
                           {"interpol", next(0, 1)},
                           {"crush", next(1, 16)},
                           {"crushdrive", next(0, 255)},
                           {"filter cut", next(0, 2) ? 255 : next(0, 255)},
                           {"filter res", next(0, 2) ? 0 : next(0, 255)},
                           {"filter mode", next(0, 2)},
                           {"filter type", next(0, 255)},
                           {"volume", next(0, 255)},
                           {"feedback mix", next(0, 2) ? 0 : next(0, 255)},
                           {"feedback tune", next(0, 255)},
                           {"root note", next(40, 80)},
                           {"fine tune", next(0, 255)},
                           {"pan", next(0, 254)}});
    Set(*inst, "start", next(0, frames - 2));
    Set(*inst, "loopstart", next(0, frames - 2));
    Set(*inst, "end", next(1, frames));
    const int channel = next(0, 7);
    bool started = false;
    for (int tick = 0; tick < 12; ++tick) {
      if (tick % 4 == 0) started = inst->Start(channel, static_cast<unsigned char>(next(40, 90)), next(0, 2) != 0);
      for (int c = next(0, 2); c > 0; --c)
        inst->ProcessCommand(channel, Cmd(codes[next(0, 14)]), static_cast<unsigned short>(next(0, 0xFFFF)));
      if (!started) continue;
      const int n = next(0, 1) ? 919 : 918;
      const bool tableTick = next(0, 1) == 1;
      for (fixed x : RenderFrames(*inst, channel, n, tableTick)) {
        const uint32_t u = static_cast<uint32_t>(x);
        for (int i = 0; i < 4; ++i) {
          h ^= (u >> (8 * i)) & 0xFF;
          h *= 1099511628211ull;
        }
      }
    }
  }
  EXPECT_EQ(h, 0xb53fce72b597dfb2ull) << "0x" << std::hex << h;
}

}  // namespace
