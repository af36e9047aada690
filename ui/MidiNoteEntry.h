#pragma once

#include "midi/I_MidiNoteTaker.h"

class AppWindow;

// Notes played on a MIDI keyboard, entered into the phrase the way the
// desktop's note keys enter them, when the configuration asks for it
// ("MIDINOTEENTRY"; off by default, so that notes mapped onto buttons keep
// working as they do). While it lives it is the MIDI input devices' note
// taker: a note the current screen takes goes no further, any other goes
// on to its mapped channels.
//
// Threads: the main thread, where the devices process their messages.
class MidiNoteEntry : public I_MidiNoteTaker {
public:
  // Whether "MIDINOTEENTRY" is set: present, and neither empty, "NO" nor
  // "0".
  static bool IsWanted();

  explicit MidiNoteEntry(AppWindow &window);
  ~MidiNoteEntry() override;

  bool TakeNote(int note) override;

private:
  MidiNoteEntry(const MidiNoteEntry &) = delete;
  MidiNoteEntry &operator=(const MidiNoteEntry &) = delete;

  AppWindow &window_;
};
