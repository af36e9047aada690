/*
 * Sends MIDI messages to one sequencer port as raw bytes, between a successful Init and the next
 * Close. The connected_ flag guards both sending and disconnecting.
 */
#include "midi/AlsaMidiOutDevice.h"

#include "foundation/Trace.h"
#include "midi/I_AlsaSequencer.h"

AlsaMidiOutDevice::AlsaMidiOutDevice(I_AlsaSequencer *sequencer, int client, int port, const std::string &portName)
    : MidiOutDevice(NameFor(portName).c_str()), sequencer_(sequencer), client_(client), port_(port), connected_(false) {
}

bool AlsaMidiOutDevice::Init() {
  Close();
  if (!sequencer_->Connect(client_, port_)) {
    Trace::Error("Failed to connect to %s", GetName());
    return false;
  }
  connected_ = true;
  return true;
}

void AlsaMidiOutDevice::Close() {
  // Only a connection that was made is undone, so Close can be repeated and Init can call it
  // first.
  if (!connected_) return;
  sequencer_->Disconnect(client_, port_);
  connected_ = false;
}

void AlsaMidiOutDevice::SendMessage(const MidiMessage &message) {
  if (!connected_) return;
  // The buffer is on the stack, so sending allocates nothing here.
  unsigned char bytes[MidiMessage::MAX_BYTES];
  const int size = message.ToBytes(bytes);
  if (!sequencer_->Send(client_, port_, bytes, size)) ReportSendFailure("the sequencer refused the event");
}
