#pragma once

// A desktop sequencer without a machine behind it, for the MIDI input
// tests: each port it opens hands over the messages the test gave it (then
// nothing, or a failure), read by the device's own reader thread as a real
// port's are.
#include "midi/GP2XMidiService.h"
#include "midi/I_AlsaSequencer.h"
#include "midi/MidiMessage.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A port that gives the messages it holds, then nothing (or a failure).
class FakeInputPort : public I_AlsaInputPort {
public:
  FakeInputPort(std::vector<MidiMessage> messages, bool failAtEnd, std::atomic<int> &alive)
      : messages_(messages), failAtEnd_(failAtEnd), alive_(alive) {
    alive_++;
  }
  ~FakeInputPort() override { alive_--; }
  ReadResult Read(MidiMessage &message, int timeoutMs) override {
    if (next_ < messages_.size()) {
      message = messages_[next_++];
      return READ_MESSAGE;
    }
    if (failAtEnd_) return READ_FAILED;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return READ_NOTHING;
  }

private:
  std::vector<MidiMessage> messages_;
  size_t next_ = 0;
  bool failAtEnd_;
  std::atomic<int> &alive_;
};

class FakeInputSequencer : public I_AlsaSequencer {
public:
  void ListOutputPorts(std::vector<AlsaPortInfo> &list) override { list.clear(); }
  bool Connect(int, int) override { return false; }
  void Disconnect(int, int) override {}
  bool Send(int, int, const unsigned char *, int) override { return false; }
  void ListInputPorts(std::vector<AlsaPortInfo> &list) override { list = ports; }
  I_AlsaInputPort *OpenInput(int client, int port) override {
    opened.push_back(std::to_string(client) + ":" + std::to_string(port));
    if (client == refusedClient) return nullptr;
    return new FakeInputPort(messages, failAtEnd, *alive);
  }
  std::vector<AlsaPortInfo> ports;
  std::vector<std::string> opened;
  std::vector<MidiMessage> messages;
  bool failAtEnd = false;
  int refusedClient = -1;
  // Ports not yet closed; outlives the sequencer, which the service owns.
  std::atomic<int> *alive = nullptr;
};

class DesktopService : public GP2XMidiService {
public:
  explicit DesktopService(I_AlsaSequencer *sequencer) : sequencer_(sequencer) {}

protected:
  I_AlsaSequencer *OpenSequencer() override { return sequencer_; }

private:
  I_AlsaSequencer *sequencer_;
};
