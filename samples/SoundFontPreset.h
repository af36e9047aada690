#pragma once

#include "samples/SoundFontRecords.h"
#include "samples/SoundSource.h"

class I_SoundFontNavigator;

// One preset of a loaded SoundFont bank as a pool entry: every query answers
// for the zone the preset plays at the note (velocity 127). The zone of the
// last note asked about is kept, so the run of queries a note start makes
// looks the zone up once.
//
// Lookups run on the audio thread (through the sample instrument) and touch
// only this cache.
class SoundFontPreset : public SoundSource {
public:
  // Over a bank loaded by the SoundFontManager.
  SoundFontPreset(int bank, int preset);
  // Over any navigator, which the preset then owns.
  SoundFontPreset(int bank, int preset, I_SoundFontNavigator *navigator);
  ~SoundFontPreset() override;

  int GetLoopStart(int note) override;
  int GetLoopEnd(int note) override;
  int GetSize(int note) override;
  int GetSampleRate(int note) override;
  int GetChannelCount(int note) override;
  short *GetSampleBuffer(int note) override;
  bool IsMulti() override;
  int GetRootNote(int note) override;

  int GetBank() const { return bank_; }
  int GetPreset() const { return preset_; }

private:
  SoundFontPreset(const SoundFontPreset &) = delete;
  SoundFontPreset &operator=(const SoundFontPreset &) = delete;

  // The zone for note, or null.
  const SoundFontZone *Lookup(int note);

  I_SoundFontNavigator *navigator_;
  SoundFontZone zone_;
  bool hasZone_;
  int bank_;
  int preset_;
  int lastNote_;
};
