#pragma once

#include <string>
#include <vector>

// A port another program offers on the desktop's MIDI sequencer.
struct AlsaPortInfo {
  int client;
  int port;
  std::string name;
};

// The few sequencer operations the desktop MIDI output needs, so that the
// devices built on them can be driven without a sound card.
//
// Threads: ListOutputPorts, Connect and Disconnect run on the
// user-interface thread; Send on the thread that flushes the MIDI queues.
class I_AlsaSequencer {
public:
  virtual ~I_AlsaSequencer() {}

  // The ports of other clients that take MIDI (writable, open to
  // connection), in the sequencer's order.
  virtual void ListOutputPorts(std::vector<AlsaPortInfo> &ports) = 0;
  // Connects / disconnects the program's own output port to that port.
  virtual bool Connect(int client, int port) = 0;
  virtual void Disconnect(int client, int port) = 0;
  // Sends one message given as its wire bytes to that port at once; false
  // when the sequencer did not take it.
  virtual bool Send(int client, int port, const unsigned char *bytes, int count) = 0;
};
