/*
 * Answers sample queries for one preset by turning the note into a zone. The queries that depend
 * on the note share Lookup, which keeps the last result, and without a zone they return fixed
 * fallback values.
 */
#include "samples/SoundFontPreset.h"

#include "samples/SoundFontManager.h"
#include "samples/SoundFontNavigator.h"

SoundFontPreset::SoundFontPreset(int bank, int preset)
    : SoundFontPreset(bank, preset, SoundFontManager::GetInstance()->NewNavigator(bank)) {}

SoundFontPreset::SoundFontPreset(int bank, int preset, I_SoundFontNavigator *navigator)
    : navigator_(navigator), zone_(), hasZone_(false), bank_(bank), preset_(preset), lastNote_(-1) {}

SoundFontPreset::~SoundFontPreset() { delete navigator_; }

const SoundFontZone *SoundFontPreset::Lookup(int note) {
  // A miss is cached too: hasZone_ hides the older zone that FirstZone leaves in zone_. The
  // returned pointer refers to zone_, so a lookup of another note can overwrite what it points to.
  if (note != lastNote_) {
    hasZone_ = navigator_ && navigator_->FirstZone(preset_, note, zone_);
    lastNote_ = note;
  }
  return hasZone_ ? &zone_ : nullptr;
}

int SoundFontPreset::GetLoopStart(int note) {
  const SoundFontZone *z = Lookup(note);
  // 0 is a valid loop start, so -1 marks both a missing zone and one that does not loop.
  return z && z->loop ? z->loopStart : -1;
}

int SoundFontPreset::GetLoopEnd(int note) {
  const SoundFontZone *z = Lookup(note);
  return z ? z->loopEnd : -1;
}

int SoundFontPreset::GetSize(int note) {
  const SoundFontZone *z = Lookup(note);
  return z ? z->length : 0;
}

int SoundFontPreset::GetSampleRate(int note) {
  const SoundFontZone *z = Lookup(note);
  return z ? z->sampleRate : 44100;
}

int SoundFontPreset::GetChannelCount(int note) {
  Lookup(note);
  return 1;
}

short *SoundFontPreset::GetSampleBuffer(int note) {
  const SoundFontZone *z = Lookup(note);
  // The buffers are the manager's and never written after loading; the
  // interface hands out a mutable pointer for the WAV sources' sake.
  return z ? const_cast<short *>(z->data) : nullptr;
}

bool SoundFontPreset::IsMulti() { return true; }

int SoundFontPreset::GetRootNote(int note) {
  const SoundFontZone *z = Lookup(note);
  return z ? z->rootKey : 60;
}
