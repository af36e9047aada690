#pragma once

#include "midi/MidiInDevice.h"
#include "platform/SysThread.h"

#include <atomic>
#include <string>

class I_AlsaInputPort;
class I_AlsaSequencer;

// A port of the desktop's MIDI sequencer that sends MIDI, as an input
// device named "ALSA: " and the port's name (as the output devices are).
// Init subscribes to the port through the sequencer (not owned; it
// outlives the device); while started, a reader thread of its own waits
// for the port's messages and queues them for the main thread's Poll.
class AlsaMidiInDevice : public MidiInDevice {
public:
  AlsaMidiInDevice(I_AlsaSequencer *sequencer, int client, int port, const std::string &portName);
  ~AlsaMidiInDevice() override;

  // "Failed to open %s" when the port went away since the list was built.
  bool Init() override;
  void Close() override;
  // False when the port is not open or the thread does not start.
  bool StartDriver() override;
  // Waits for the reader thread to end (within one read's timeout).
  void StopDriver() override;
  // Also reports, once, a connection that broke under the reader.
  void Poll() override;

  // How long one read waits, so that a stop is seen that soon.
  static constexpr int READ_TIMEOUT_MS = 20;

private:
  class Reader : public SysThread {
  public:
    explicit Reader(AlsaMidiInDevice &device) : device_(device) {}
    void Execute() override;

  private:
    AlsaMidiInDevice &device_;
  };

  I_AlsaSequencer *sequencer_;
  int client_;
  int port_;
  I_AlsaInputPort *input_;
  Reader reader_;
  bool reading_;  // the reader thread was started and not yet waited for
  // Set by the reader as it gives up; release / acquire, though nothing
  // else is handed over with it.
  std::atomic<bool> readFailed_;
  bool failureLogged_;
};
