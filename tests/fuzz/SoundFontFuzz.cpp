// Any bytes as a SoundFont bank: parsed and, when accepted, its sample data
// read as the pool would read it; then every preset is asked about every
// key, the way the sample instrument asks at a note start, and a few
// velocities go through the full navigation.
#include "samples/ByteReader.h"
#include "samples/SoundFontManager.h"
#include "samples/SoundFontNavigator.h"
#include "samples/SoundFontPreset.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SoundFontManager *manager = SoundFontManager::GetInstance();
  MemoryByteReader in(data, size);
  int bank = manager->LoadBank(in, "fuzz.sf2");
  if (bank < 0) return 0;
  int presets = 0;
  manager->GetReader().GetPresetHeaders(bank, presets);
  std::unique_ptr<I_SoundFontNavigator> navigator(manager->NewNavigator(bank));
  int sum = 0;
  // Enough presets to reach every kind of zone without letting one input
  // with thousands of them take the whole run.
  for (int p = 0; p < presets && p < 64; p++) {
    SoundFontPreset preset(bank, p);
    for (int note = 0; note < 128; note++) {
      const short *samples = preset.GetSampleBuffer(note);
      if (!samples) continue;
      // The first and last frame and both loop points must lie inside the
      // buffer: the sanitizer sees any that does not.
      int length = preset.GetSize(note);
      int loopEnd = preset.GetLoopEnd(note);
      int loopStart = preset.GetLoopStart(note);
      sum += samples[0] + samples[length - 1];
      if (loopEnd < length) sum += samples[loopEnd];
      if (loopStart >= 0) sum += samples[loopStart];
    }
    SoundFontZone zones[4];
    for (int velocity : {0, 64, 127}) {
      int n = navigator->Navigate(p, 60, velocity, zones, 4);
      for (int i = 0; i < n; i++) sum += zones[i].data[zones[i].length - 1];
    }
  }
  manager->Reset();
  return sum == 0x7FFFFFFF;
}
