#pragma once

#include "midi/MidiMessage.h"

#include <atomic>
#include <string>

// A MIDI output port. SendQueue and SendMessage run on the MidiService's
// sending thread, at the moment a tick's audio reaches the output; Init,
// Close, Start and Stop on the user-interface thread while nothing is sent.
class MidiOutDevice {
public:
  explicit MidiOutDevice(const char *name) : name_(name), failureReported_(false) {}
  virtual ~MidiOutDevice() {}

  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;

  // Sends every message of the queue in order.
  virtual void SendQueue(const MidiMessage *messages, int count) {
    for (int i = 0; i < count; ++i) SendMessage(messages[i]);
  }
  virtual void SendMessage(const MidiMessage &message) = 0;

  const char *GetName() const { return name_.c_str(); }

  // A playback starts: the next failed send is reported again. Called on
  // the user-interface thread while the flushing thread may be sending.
  void OnPlaybackStart() { failureReported_.store(false, std::memory_order_relaxed); }

protected:
  // A message could not be sent (`reason` says why). A pulled cable fails
  // every message from then on: one line per playback is enough to tell
  // the musician, and the flushing thread must not fill the log.
  void ReportSendFailure(const char *reason);

private:
  std::string name_;
  std::atomic<bool> failureReported_;
};
