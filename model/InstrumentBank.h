#pragma once

#include "foundation/Persistent.h"
#include "model/I_Instrument.h"

#include <string>

static const int INSTRUMENT_COUNT = 144;         // 0x00-0x8F
static const int SAMPLE_INSTRUMENT_COUNT = 128;  // 0x00-0x7F, then 16 MIDI
// What GetNextFreeSampleInstrument and Clone return when nothing is free.
static const int NO_MORE_INSTRUMENT = 256;

// Told about every instrument object the bank is about to delete, so that no
// pointer to it survives anywhere (the mixer's channels remember the last
// instrument started on them, even when that start failed).
//
// OnInstrumentRelease runs on the thread that replaces the instrument (the
// main thread: Clone, a load that changes an instrument's kind, the bank's
// destruction). The listener must take the mixer lock (it is recursive, so
// a caller that already holds it is fine) and drop every reference to the
// instrument before returning; the bank deletes the object afterwards.
class I_InstrumentReleaseListener {
public:
  virtual ~I_InstrumentReleaseListener() {}
  virtual void OnInstrumentRelease(I_Instrument *instrument) = 0;
};

// The 144 instruments of a project (128 sample instruments, then 16 MIDI
// instruments on channels 0-15), saved as "INSTRUMENTBANK".
//
// Threads: main thread only. An instrument object is replaced (Clone across
// kinds, a load that changes a kind) under the mixer lock, so the audio
// thread sees the old object alive or the new one; Clone copies into an
// instrument of the same kind in place, as the views call it with the mixer
// lock held.
class InstrumentBank : public Persistent {
public:
  InstrumentBank();
  virtual ~InstrumentBank();

  // The instrument at `index` (0-143); null outside that range, so that a
  // hand-edited phrase naming 0x90-0xFE can never reach past the bank.
  I_Instrument *GetInstrument(int index);

  void InitAll();
  // Playback is starting: OnStart on every instrument, and the sample
  // engine's channel filters set up afresh.
  void OnStartAll();

  // For a project without a save file: sample instrument i gets sample i
  // when the pool has more than i samples, else none.
  void AssignDefaultSamples();

  // Lowest of 0x00-0x7F whose "sample" is -1; NO_MORE_INSTRUMENT if none.
  int GetNextFreeSampleInstrument();

  // Copies instrument `index` into the lowest free sample instrument and
  // returns its number; NO_MORE_INSTRUMENT (nothing changes) when none is
  // free, the free one is the source itself, or `index` is out of range.
  int Clone(int index);
  // Makes instrument `index` one of `type`: a fresh object of that kind in
  // its place when the kind differs (so undoing a clone across kinds brings
  // the old kind back), nothing otherwise. Same threading as Clone.
  void SetKind(int index, InstrumentType type);

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);

  // The sample name the loaded save file gave instrument `index` when the
  // pool held no sample of that name (the instrument is left without one);
  // empty otherwise.
  const std::string &GetMissingSample(int index) const;

  // Process-wide: the listeners are told about every deletion of every bank.
  static void AddReleaseListener(I_InstrumentReleaseListener *listener);
  static void RemoveReleaseListener(I_InstrumentReleaseListener *listener);

private:
  static I_Instrument *Create(InstrumentType type, int index);
  // Deletes the instrument at `index` (after telling the listeners) and puts
  // a new one of `type` in its place.
  void Replace(int index, InstrumentType type);
  static void Release(I_Instrument *instrument);
  // Every variable of `source` into the variable of `target` with the same
  // id, with notification.
  static void CopyVariables(I_Instrument *source, I_Instrument *target);

  I_Instrument *instruments_[INSTRUMENT_COUNT];
  std::string missingSamples_[INSTRUMENT_COUNT];
};
