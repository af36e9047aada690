#pragma once

#include "audio/AudioModule.h"

class I_Instrument;
class MixBus;

// The graph node of one song channel: renders the instrument sounding on it
// into the bus the channel is attached to. Created and driven only by
// PlayerMixer, on the audio thread or under the mixer lock.
class PlayerChannel : public AudioModule {
public:
  explicit PlayerChannel(int channel);
  virtual ~PlayerChannel();

  // Stops the sounding instrument (if any), starts the new one and remembers
  // it only when its Start succeeded; returns what is remembered (or null).
  I_Instrument *StartInstrument(I_Instrument *instrument, unsigned char note, bool retrigger);
  void StopInstrument();
  I_Instrument *GetInstrument() const { return instrument_; }

  // Drops the instrument without calling it: for an instrument object that
  // is about to be deleted. Caller holds the mixer lock.
  void ForgetInstrument(I_Instrument *instrument);

  void SetMute(bool muted) { muted_ = muted; }
  bool IsMuted() const { return muted_; }

  // Re-attaches this node to bus `index` of the mixer service (nothing when
  // already there).
  void SetMixBus(int index);
  int GetMixBus() const { return busIndex_; }

  // Detaches from the bus, forgets the bus index and unmutes.
  void Reset();

  // A muted channel still renders (its instrument keeps advancing) but
  // reports false, so the parent mixer ignores its output.
  virtual bool Render(fixed *buffer, int samplecount);
  // The instrument mixes its own output into the bus's buffer. Muted, it
  // renders where Render would have (the buffer when storing, the scratch
  // when adding) and reports false.
  virtual bool RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch);

private:
  int channel_;
  I_Instrument *instrument_;
  bool muted_;
  int busIndex_;
  MixBus *bus_;
};
