#include "midi/GP2XMidiService.h"

#include "midi/AlsaMidiOutDevice.h"
#include "midi/AlsaSequencerClient.h"
#include "midi/GP2XSerialMidiDevice.h"

GP2XMidiService::GP2XMidiService() : sequencer_(nullptr), sequencerTried_(false) {}

GP2XMidiService::~GP2XMidiService() {
  // The open device may send through the sequencer: close it first.
  Stop();
  delete sequencer_;
}

I_AlsaSequencer *GP2XMidiService::OpenSequencer() { return AlsaSequencerClient::Open(); }

void GP2XMidiService::BuildDriverList() {
  AddOutputDevice(new GP2XSerialMidiDevice());
  if (!sequencerTried_) {
    sequencerTried_ = true;
    sequencer_ = OpenSequencer();
  }
  if (!sequencer_) return;
  std::vector<AlsaPortInfo> ports;
  sequencer_->ListOutputPorts(ports);
  for (size_t i = 0; i < ports.size(); ++i)
    AddOutputDevice(new AlsaMidiOutDevice(sequencer_, ports[i].client, ports[i].port, ports[i].name));
}
