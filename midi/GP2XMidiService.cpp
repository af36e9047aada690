/*
 * Builds the MIDI device lists from the serial port and the ports of a single shared sequencer.
 * Whichever list is built first opens the sequencer, and every ALSA device then borrows that
 * pointer, so the service deletes it only after stopping and releasing the input devices.
 */
#include "midi/GP2XMidiService.h"

#include "midi/AlsaMidiInDevice.h"
#include "midi/AlsaMidiOutDevice.h"
#include "midi/AlsaSequencerClient.h"
#include "midi/GP2XSerialMidiDevice.h"

GP2XMidiService::GP2XMidiService() : sequencer_(nullptr), sequencerTried_(false) {}

GP2XMidiService::~GP2XMidiService() {
  // The open device may send through the sequencer, the input devices
  // were opened through it: they go first.
  Stop();
  ReleaseInputDevices();
  delete sequencer_;
}

I_AlsaSequencer *GP2XMidiService::OpenSequencer() { return AlsaSequencerClient::Open(); }

I_AlsaSequencer *GP2XMidiService::Sequencer() {
  if (!sequencerTried_) {
    // Recorded before the result is known, so a failed open is not retried or logged again by the
    // other list.
    sequencerTried_ = true;
    sequencer_ = OpenSequencer();
  }
  return sequencer_;
}

void GP2XMidiService::BuildDriverList() {
  // Added before the sequencer is checked, so the serial device is listed even without one.
  AddOutputDevice(new GP2XSerialMidiDevice());
  I_AlsaSequencer *sequencer = Sequencer();
  if (!sequencer) return;
  std::vector<AlsaPortInfo> ports;
  sequencer->ListOutputPorts(ports);
  for (size_t i = 0; i < ports.size(); ++i)
    AddOutputDevice(new AlsaMidiOutDevice(sequencer, ports[i].client, ports[i].port, ports[i].name));
}

void GP2XMidiService::BuildInputDriverList() {
  I_AlsaSequencer *sequencer = Sequencer();
  if (!sequencer) return;
  std::vector<AlsaPortInfo> ports;
  sequencer->ListInputPorts(ports);
  for (size_t i = 0; i < ports.size(); ++i)
    AddInputDevice(new AlsaMidiInDevice(sequencer, ports[i].client, ports[i].port, ports[i].name));
}
