#pragma once

#include "midi/MidiInDevice.h"
#include "midi/MidiService.h"

#include <string>
#include <vector>

// An input device without a port: the test delivers its messages, with
// OnMessage as a driver on the main thread would, or with Queue as a
// driver thread does. Init and Start succeed unless told otherwise.
class FakeMidiIn : public MidiInDevice {
public:
  explicit FakeMidiIn(const char *name, bool initOk = true, bool startOk = true)
      : MidiInDevice(name), initOk_(initOk), startOk_(startOk) {}
  bool Init() override {
    calls.push_back("init");
    return initOk_;
  }
  void Close() override { calls.push_back("close"); }
  bool StartDriver() override {
    calls.push_back("start");
    return startOk_;
  }
  void StopDriver() override { calls.push_back("stop"); }
  std::vector<std::string> calls;

private:
  bool initOk_;
  bool startOk_;
};

// A service whose input devices are the fakes it is given (owned by it
// once Init has run).
class FakeInputService : public MidiService {
public:
  void Offer(FakeMidiIn *device) { offered_.push_back(device); }

protected:
  void BuildInputDriverList() override {
    for (FakeMidiIn *device : offered_) AddInputDevice(device);
    offered_.clear();
  }

private:
  std::vector<FakeMidiIn *> offered_;
};
