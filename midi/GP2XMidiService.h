#pragma once

#include "midi/MidiService.h"

class I_AlsaSequencer;

// The platform's MIDI service. Output devices, in this order: the serial
// port "GP2X Serial" (so that a new project saves the same "midi" name on
// the handheld and the desktop), then one device per port of the desktop's
// MIDI sequencer present when the list is built. Input devices: one per
// port of the sequencer that sends MIDI, present at the first Init (none on
// the handheld, nor without a sequencer).
class GP2XMidiService : public MidiService {
public:
  GP2XMidiService();
  virtual ~GP2XMidiService();

protected:
  virtual void BuildDriverList();
  virtual void BuildInputDriverList();
  // The desktop's sequencer, or null when there is none (the opener logs
  // why). Called once, by the first BuildDriverList; the service owns it.
  virtual I_AlsaSequencer *OpenSequencer();

private:
  I_AlsaSequencer *Sequencer();

  I_AlsaSequencer *sequencer_;
  bool sequencerTried_;
};
