#pragma once

// Tells the main thread's event loop that a MIDI input driver has queued
// messages, so that it wakes and polls the devices. Called from the
// drivers' own threads, once after each message they queue: it must not
// block, and may coalesce calls until the loop has polled.
class I_MidiInputWake {
public:
  virtual ~I_MidiInputWake() {}
  virtual void WakeUp() = 0;
};
