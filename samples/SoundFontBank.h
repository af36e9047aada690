#pragma once

#include "samples/SoundFontRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class I_ByteReader;

// The parsed "pdta" of one SoundFont 2 bank, checked whole when it is read:
// a bank that parses holds only indices that stay inside their lists, so
// nothing after Parse needs to distrust it. Every zone a preset can play is
// resolved at parse time (preset and instrument ranges intersected, global
// zones applied, address offsets bounded to the sample), and a table gives,
// for every preset and key, the first zone at full velocity, so that the
// audio thread finds a note's zone by one read, without allocating.
//
// The sample data itself is not read here: "smpl" is only located.
class SoundFontBank {
public:
  // Structural limits: a file that would need more zones than this is
  // refused rather than allowed to take unbounded time and memory.
  static const int MAX_ZONES = 1 << 18;

  // Null, with the reason written into error (cut to errorSize), when the
  // bytes are not a SoundFont bank the program can use.
  static SoundFontBank *Parse(I_ByteReader &in, char *error, size_t errorSize);

  // Offset in the source of the first byte of "smpl", and its frames.
  uint64_t GetSampleDataOffset() const { return sampleDataOffset_; }
  uint32_t GetSampleFrames() const { return sampleFrames_; }

  // The terminal records are not counted.
  int GetPresetCount() const { return static_cast<int>(presets_.size()); }
  const SoundFontPresetHeader *GetPresetHeaders() const { return presets_.data(); }
  int GetSampleCount() const { return static_cast<int>(samples_.size()); }
  SoundFontSampleHeader *GetSampleHeaders() { return samples_.data(); }

  // Whether a sample can be played: its header passed the checks at parse
  // time and nothing has marked it unusable since.
  bool IsSampleUsable(int sample) const;
  // Takes a sample out of play (its data could not be read); the key table
  // follows at the next RebuildKeyTable.
  void MarkSampleUnusable(int sample);
  void RebuildKeyTable();

  // The zones of preset that answer key and velocity, in the bank's order,
  // without data pointers. Writes at most max of them into zones and
  // returns how many were written.
  int FindZones(int preset, int key, int velocity, SoundFontZone *zones, int max) const;
  // The first zone of preset for key at velocity 127, or null.
  const SoundFontZone *FirstZone(int preset, int key) const;

private:
  SoundFontBank();
  bool Playable(const SoundFontZone &zone, int key, int velocity) const;

  uint64_t sampleDataOffset_;
  uint32_t sampleFrames_;
  std::vector<SoundFontPresetHeader> presets_;
  std::vector<SoundFontSampleHeader> samples_;
  std::vector<bool> usable_;
  std::vector<SoundFontZone> zones_;
  // zones_[zoneBegin_[p]] .. zones_[zoneBegin_[p + 1] - 1] belong to preset p.
  std::vector<int> zoneBegin_;
  // 128 entries per preset: index in zones_, or -1.
  std::vector<int> keyTable_;

  friend class SoundFontParser;
};
