#pragma once

#include <cstdint>

// The records of a SoundFont bank that the program reads, decoded from the
// file's little-endian fields. Names are the file's 20 bytes cut at the
// first zero and always terminated here.

// One "phdr" record.
struct SoundFontPresetHeader {
  char name[21];
  uint16_t preset;    // MIDI program number
  uint16_t bank;      // MIDI bank number
  uint16_t bagIndex;  // first of the preset's zones in "pbag"
  uint32_t library;
  uint32_t genre;
  uint32_t morphology;
};

// One "shdr" record. Positions count 16-bit frames from the first frame of
// "smpl"; end and loop end are the first frame after the range.
struct SoundFontSampleHeader {
  char name[21];
  uint32_t start;
  uint32_t end;
  uint32_t loopStart;
  uint32_t loopEnd;
  uint32_t sampleRate;
  uint8_t originalPitch;
  int8_t pitchCorrection;
  uint16_t sampleLink;
  uint16_t sampleType;
};

// What a preset plays for one key and velocity: a range of one sample with
// its loop, after the zone's address offsets. Frames and loop points count
// from `data`; 0 <= loopStart <= loopEnd <= length always holds.
struct SoundFontZone {
  const short *data;  // the zone's first frame, or null until the bank's samples are in memory
  int sample;         // index in the bank's sample headers
  int offset;         // frames from the sample's first frame to `data`
  int length;         // frames, at least 1
  int loopStart;
  int loopEnd;
  int sampleRate;  // Hz, above 0
  int rootKey;     // 0..127
  bool loop;       // bit 0 of the zone's sample modes
  // The keys and velocities the zone answers, preset and instrument ranges
  // intersected (inclusive).
  uint8_t keyLow, keyHigh, velocityLow, velocityHigh;
};
