#pragma once

#include "midi/MidiOutDevice.h"

#include <termios.h>
#include <time.h>
#include <string>

// The handheld's serial MIDI port, "GP2X Serial": the tty named by the
// configuration key "GP2X_SERIAL" (default "/dev/ttyS0"), read when the port
// is opened, set raw at the B38400 setting the handheld's MIDI cable
// expects. The port's own terminal settings are saved when it is opened and
// put back when it is closed.
//
// Sending never waits long for a port that does not take bytes (a pulled
// cable, a full output buffer): one queue gets at most SEND_BUDGET_NS, then
// what is left of it is dropped and the failure is reported once per
// playback.
class GP2XSerialMidiDevice : public MidiOutDevice {
public:
  // Within the shortest tick the program plays (400 BPM: 275 frames, about
  // 6.2 ms), so the thread that flushes never falls a buffer behind.
  static const long SEND_BUDGET_NS = 5000000;

  GP2XSerialMidiDevice();
  virtual ~GP2XSerialMidiDevice();

  virtual bool Init();
  virtual void Close();
  virtual bool Start() { return true; }
  virtual void Stop() {}
  virtual void SendQueue(const MidiMessage *messages, int count);
  virtual void SendMessage(const MidiMessage &message);

  bool IsOpen() const { return fd_ >= 0; }

private:
  GP2XSerialMidiDevice(const GP2XSerialMidiDevice &) = delete;
  GP2XSerialMidiDevice &operator=(const GP2XSerialMidiDevice &) = delete;

  // One write of the message's bytes, waiting for the port until `deadline`
  // (CLOCK_MONOTONIC) at most.
  void Write(const MidiMessage &message, const timespec &deadline);
  static timespec DeadlineFromNow();

  std::string path_;
  struct termios saved_;
  int fd_;  // -1 while closed: 0 is a valid descriptor for the port
};
