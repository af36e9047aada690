#pragma once

#include "midi/MidiMessage.h"

#include <string>
#include <vector>

// A port another program offers on the desktop's MIDI sequencer.
struct AlsaPortInfo {
  int client;
  int port;
  std::string name;
};

// Messages from one port of another client, read on a sequencer connection
// of their own. Used by one reader thread at a time.
class I_AlsaInputPort {
public:
  enum ReadResult { READ_MESSAGE, READ_NOTHING, READ_FAILED };
  virtual ~I_AlsaInputPort() {}
  // Waits at most `timeoutMs` for the next channel message from the port.
  // READ_NOTHING when none came (or only what is no channel message);
  // READ_FAILED when the connection is broken and will give no more.
  virtual ReadResult Read(MidiMessage &message, int timeoutMs) = 0;
};

// The few sequencer operations the desktop MIDI output and input need, so that the
// devices built on them can be driven without a sound card.
//
// Threads: ListOutputPorts, ListInputPorts, Connect, Disconnect and
// OpenInput run on the user-interface thread; Send on the thread that
// flushes the MIDI queues.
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

  // The ports of other clients that send MIDI (readable, open to
  // subscription), in the sequencer's order.
  virtual void ListInputPorts(std::vector<AlsaPortInfo> &ports) { ports.clear(); }
  // A reader subscribed to that port (owned by the caller), or null when
  // the port cannot be read.
  virtual I_AlsaInputPort *OpenInput(int, int) { return nullptr; }
};
