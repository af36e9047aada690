#pragma once

// Takes the notes played on MIDI input devices before their mapped
// channels see them (the phrase screen's note entry). Called on the main
// thread, as the devices process their messages, for every note-on with a
// velocity above 0: true when the note was taken, and then no channel of
// the note changes.
class I_MidiNoteTaker {
public:
  virtual ~I_MidiNoteTaker() {}
  virtual bool TakeNote(int note) = 0;
};
