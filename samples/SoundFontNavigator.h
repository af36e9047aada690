#pragma once

#include "samples/SoundFontRecords.h"

class SoundFontBank;

// Finds the zones a preset of one loaded bank plays for a key and velocity,
// with the data pointer of each zone set to the zone's first frame in
// memory. Neither lookup allocates or takes a lock, so both may run on the
// audio thread.
class I_SoundFontNavigator {
public:
  virtual ~I_SoundFontNavigator() {}
  // Writes at most max zones, in the bank's order, and returns how many.
  virtual int Navigate(int preset, int key, int velocity, SoundFontZone *zones, int max) = 0;
  // The first zone at velocity 127: one read of the table the bank built
  // when it loaded. False, zone untouched, when the key has none.
  virtual bool FirstZone(int preset, int key, SoundFontZone &zone) = 0;
};

class SoundFontNavigator : public I_SoundFontNavigator {
public:
  // buffers[i], i < bufferCount, is sample i's data in memory, null when it
  // has none; the table and the bank outlive the navigator. A null bank
  // finds nothing, and a sample beyond the table has no data.
  SoundFontNavigator(const SoundFontBank *bank, const short *const *buffers, int bufferCount);
  int Navigate(int preset, int key, int velocity, SoundFontZone *zones, int max) override;
  bool FirstZone(int preset, int key, SoundFontZone &zone) override;

private:
  bool Attach(SoundFontZone &zone) const;

  const SoundFontBank *bank_;
  const short *const *buffers_;
  int bufferCount_;
};
