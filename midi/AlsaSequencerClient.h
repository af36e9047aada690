#pragma once

#include "midi/I_AlsaSequencer.h"

struct _snd_seq;
struct snd_midi_event;

// The program as a client of the desktop's ALSA sequencer, with one output
// port of its own that it connects to the port a device names. Built only
// where the ALSA library was found; elsewhere Open always fails.
class AlsaSequencerClient : public I_AlsaSequencer {
public:
  // Opens the sequencer, or returns null and logs one line saying why
  // (no sound devices, a build without ALSA).
  static AlsaSequencerClient *Open();
  virtual ~AlsaSequencerClient();

  virtual void ListOutputPorts(std::vector<AlsaPortInfo> &ports);
  virtual bool Connect(int client, int port);
  virtual void Disconnect(int client, int port);
  // Encodes the bytes into a sequencer event (nothing is allocated) and
  // delivers it directly.
  virtual bool Send(int client, int port, const unsigned char *bytes, int count);
  virtual void ListInputPorts(std::vector<AlsaPortInfo> &ports);
  // A client of its own per port, so that each reader thread waits on its
  // own connection.
  virtual I_AlsaInputPort *OpenInput(int client, int port);

private:
  void ListPorts(unsigned int capabilities, std::vector<AlsaPortInfo> &ports);

  AlsaSequencerClient(_snd_seq *handle, int ownPort, snd_midi_event *encoder);
  AlsaSequencerClient(const AlsaSequencerClient &) = delete;
  AlsaSequencerClient &operator=(const AlsaSequencerClient &) = delete;

  _snd_seq *handle_;
  int ownPort_;
  snd_midi_event *encoder_;
};
