/*
 * Registers itself with the MIDI input devices when constructed and passes a note to the window,
 * whose answer tells whether it was taken.
 */
#include "ui/MidiNoteEntry.h"

#include "foundation/Config.h"
#include "midi/MidiInDevice.h"
#include "ui/AppWindow.h"

#include <cstring>

bool MidiNoteEntry::IsWanted() {
  const char *value = Config::GetInstance()->GetValue("MIDINOTEENTRY");
  return value && value[0] && strcmp(value, "NO") != 0 && strcmp(value, "0") != 0;
}

MidiNoteEntry::MidiNoteEntry(AppWindow &window) : window_(window) { MidiInDevice::SetNoteTaker(this); }

MidiNoteEntry::~MidiNoteEntry() {
  // Leaves a taker registered since then in place.
  if (MidiInDevice::GetNoteTaker() == this) MidiInDevice::SetNoteTaker(nullptr);
}

bool MidiNoteEntry::TakeNote(int note) { return window_.ProcessNote(note); }
