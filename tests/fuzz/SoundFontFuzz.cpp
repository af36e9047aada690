// Any bytes as a SoundFont bank: parsed and, when accepted, its sample data
// read as the pool would read it; then every preset is asked about every
// key, the way the sample instrument asks at a note start, a few
// velocities go through the full navigation, and one note is rendered.
#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/Fixed.h"
#include "model/SampleInstrument.h"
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
      // A loop point may also be the end itself.
      if (loopEnd < length) sum += samples[loopEnd];
      if (loopStart >= 0 && loopStart < length) sum += samples[loopStart];
    }
    SoundFontZone zones[4];
    for (int velocity : {0, 64, 127}) {
      int n = navigator->Navigate(p, 60, velocity, zones, 4);
      for (int i = 0; i < n; i++) sum += zones[i].data[zones[i].length - 1];
    }
  }
  // The first preset's middle C, played a little: whatever loop the file
  // gave it, the engine must run through it.
  if (presets > 0) {
    SampleEngineState::Get().Reset();
    SyncMaster::GetInstance()->SetTableRatio(1);
    SyncMaster::GetInstance()->SetTempo(120);
    SoundFontPreset preset(bank, 0);
    SampleInstrument instrument;
    instrument.AssignSource(&preset);
    fixed buffer[2 * 512];
    if (instrument.Start(0, 60)) {
      for (int block = 0; block < 4; block++) instrument.Render(0, buffer, 512, block == 0);
      sum += buffer[0];
    }
  }
  manager->Reset();
  if (sum == 0x7FFFFFFF) return 0;
  return 0;
}
