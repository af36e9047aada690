#include "samples/SoundFontNavigator.h"

#include "samples/SoundFontBank.h"

SoundFontNavigator::SoundFontNavigator(const SoundFontBank *bank, const short *const *buffers, int bufferCount)
    : bank_(bank), buffers_(buffers), bufferCount_(buffers ? bufferCount : 0) {}

bool SoundFontNavigator::Attach(SoundFontZone &zone) const {
  const short *data = zone.sample >= 0 && zone.sample < bufferCount_ ? buffers_[zone.sample] : nullptr;
  zone.data = data ? data + zone.offset : nullptr;
  return zone.data != nullptr;
}

int SoundFontNavigator::Navigate(int preset, int key, int velocity, SoundFontZone *zones, int max) {
  if (!bank_ || !zones || max <= 0) return 0;
  int found = bank_->FindZones(preset, key, velocity, zones, max);
  // The bank only hands out zones of samples it counts as usable, and every
  // one of those has its buffer; a zone without one is dropped all the same.
  int kept = 0;
  for (int i = 0; i < found; i++) {
    if (Attach(zones[i])) zones[kept++] = zones[i];
  }
  return kept;
}

bool SoundFontNavigator::FirstZone(int preset, int key, SoundFontZone &zone) {
  const SoundFontZone *first = bank_ ? bank_->FirstZone(preset, key) : nullptr;
  if (!first) return false;
  SoundFontZone found = *first;
  if (!Attach(found)) return false;
  zone = found;
  return true;
}
