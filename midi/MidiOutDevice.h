#pragma once

#include "midi/MidiMessage.h"

#include <string>

// A MIDI output port. SendQueue and SendMessage run on the audio thread that
// flushes the MIDI queues when a tick's audio starts playing.
class MidiOutDevice {
public:
  explicit MidiOutDevice(const char *name) : name_(name) {}
  virtual ~MidiOutDevice() {}

  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;

  // Sends every message of the queue in order.
  virtual void SendQueue(const MidiMessage *messages, int count) {
    for (int i = 0; i < count; ++i)
      SendMessage(messages[i]);
  }
  virtual void SendMessage(const MidiMessage &message) = 0;

  const char *GetName() const { return name_.c_str(); }

private:
  std::string name_;
};
