#pragma once

#include "midi/MidiOutDevice.h"

class I_AlsaSequencer;

// A port of the desktop's MIDI sequencer as an output device, named
// "ALSA: " and the port's name. It sends through the sequencer it is given
// (not owned; it outlives the device's open time).
class AlsaMidiOutDevice : public MidiOutDevice {
public:
  AlsaMidiOutDevice(I_AlsaSequencer *sequencer, int client, int port, const std::string &portName);
  virtual ~AlsaMidiOutDevice() {}

  // Connects to the port; a port that went away since the list was built
  // fails with "Failed to connect to %s".
  virtual bool Init();
  virtual void Close();
  virtual bool Start() { return true; }
  virtual void Stop() {}
  virtual void SendMessage(const MidiMessage &message);

  static std::string NameFor(const std::string &portName) { return "ALSA: " + portName; }

private:
  I_AlsaSequencer *sequencer_;
  int client_;
  int port_;
  bool connected_;
};
