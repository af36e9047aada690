/*
 * Connects the program to the ALSA sequencer, or supplies stubs where the library is absent.
 * Output shares one client and port: Open creates them, Connect subscribes a destination, and Send
 * encodes bytes into an event addressed to it. Input takes a separate client for each opened port,
 * whose Read waits for an event and decodes it back into a message. The output encoder is shared
 * state without a lock, so calls to Send must not overlap.
 */
#include "midi/AlsaSequencerClient.h"

#include "foundation/Trace.h"

#ifdef ZINTOR_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <poll.h>
#include <cerrno>

namespace {

// The library prints its own errors to standard error (a missing
// /dev/snd/seq on every start); the program logs what it needs itself.
void QuietAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

// Both bits are needed: the port must allow the access itself and also allow others to subscribe
// to it.
const unsigned int WRITABLE = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
const unsigned int READABLE = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

// A sequencer client subscribed to one port of another, read without
// blocking longer than a read's timeout.
class AlsaInputPort : public I_AlsaInputPort {
public:
  // Takes ownership of both the handle and the decoder.
  AlsaInputPort(snd_seq_t *handle, snd_midi_event_t *decoder) : handle_(handle), decoder_(decoder) {}
  ~AlsaInputPort() override {
    snd_midi_event_free(decoder_);
    // Closing the client also removes its port and subscription, so there is no separate
    // disconnect.
    snd_seq_close(handle_);
  }

  ReadResult Read(MidiMessage &message, int timeoutMs) override {
    // One read from the sequencer can bring several events into the library's buffer, where poll
    // does not see them. Waiting is therefore right only when nothing is pending; otherwise a
    // buffered message would sit until the timeout or the next event.
    if (snd_seq_event_input_pending(handle_, 1) == 0) {
      struct pollfd fds[4];
      int count = snd_seq_poll_descriptors_count(handle_, POLLIN);
      // Keeps the count within the fds array.
      if (count > 4) count = 4;
      count = snd_seq_poll_descriptors(handle_, fds, static_cast<unsigned int>(count), POLLIN);
      const int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
      // A timeout and a wait interrupted by a signal both count as nothing read, so the caller
      // simply tries again.
      if (ready == 0 || (ready < 0 && errno == EINTR)) return READ_NOTHING;
      if (ready < 0) return READ_FAILED;
    }
    snd_seq_event_t *event = nullptr;
    const int err = snd_seq_event_input(handle_, &event);
    // Nothing after all, or the sequencer's queue overran (events lost,
    // the connection still good).
    if (err == -EAGAIN || err == -ENOSPC) return READ_NOTHING;
    if (err < 0 || !event) return READ_FAILED;
    unsigned char bytes[16];
    // Drops any state left by the previous event, so that each one decodes independently.
    snd_midi_event_reset_decode(decoder_);
    const long size = snd_midi_event_decode(decoder_, bytes, sizeof(bytes), event);
    // Channel messages only: system exclusive and the like map onto no
    // channel.
    if (size < 2 || size > 3 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return READ_NOTHING;
    // Two-byte messages have no second data byte: 0xC0 0x05 decodes with size 2, and the third
    // byte becomes UNUSED_BYTE.
    message = MidiMessage(bytes[0], bytes[1], size == 3 ? bytes[2] : MidiMessage::UNUSED_BYTE);
    return READ_MESSAGE;
  }

private:
  snd_seq_t *handle_;
  snd_midi_event_t *decoder_;
};

}  // namespace

AlsaSequencerClient *AlsaSequencerClient::Open() {
  // Set before the open, because a failing open is what would print. The handler applies to the
  // whole process, so it also covers the clients that OpenInput creates.
  snd_lib_error_set_handler(QuietAlsaErrors);
  snd_seq_t *handle = nullptr;
  int err = snd_seq_open(&handle, "default", SND_SEQ_OPEN_OUTPUT, 0);
  if (err < 0) {
    Trace::Log("MIDI", "No ALSA sequencer (%s): no desktop MIDI ports", snd_strerror(err));
    return nullptr;
  }
  snd_seq_set_client_name(handle, "Zintor");
  // Capabilities are stated from the other clients' side: they read from this port, so an output
  // port carries the READ bits.
  const int port = snd_seq_create_simple_port(handle, "MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_midi_event_t *encoder = nullptr;
  // The encoder is created only if the port was, so on either failure the handle is the only thing
  // to release.
  if (port < 0 || snd_midi_event_new(16, &encoder) < 0) {
    Trace::Log("MIDI", "No ALSA sequencer port: no desktop MIDI ports");
    snd_seq_close(handle);
    return nullptr;
  }
  // The new object takes over the handle and the encoder, and the caller owns the object.
  return new AlsaSequencerClient(handle, port, encoder);
}

AlsaSequencerClient::AlsaSequencerClient(_snd_seq *handle, int ownPort, snd_midi_event *encoder)
    : handle_(handle), ownPort_(ownPort), encoder_(encoder) {}

AlsaSequencerClient::~AlsaSequencerClient() {
  snd_midi_event_free(encoder_);
  snd_seq_close(handle_);
}

void AlsaSequencerClient::ListOutputPorts(std::vector<AlsaPortInfo> &ports) { ListPorts(WRITABLE, ports); }

void AlsaSequencerClient::ListInputPorts(std::vector<AlsaPortInfo> &ports) { ListPorts(READABLE, ports); }

void AlsaSequencerClient::ListPorts(unsigned int capabilities, std::vector<AlsaPortInfo> &ports) {
  ports.clear();
  const int self = snd_seq_client_id(handle_);
  snd_seq_client_info_t *client;
  snd_seq_port_info_t *port;
  // Both records live on the stack and vanish when the function returns, so nothing is freed here.
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // Starting from -1 makes the first query return the lowest client number; the port loop below
  // starts afresh in the same way for each client.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(handle_, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // The system client (timer, announcements) and the program itself.
    if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(handle_, port) >= 0) {
      const unsigned int caps = snd_seq_port_info_get_capability(port);
      // All the requested bits must be present, not just one: a port that can be written but not
      // subscribed to is left out. Ports marked as not for export are skipped too.
      if ((caps & capabilities) != capabilities || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
      AlsaPortInfo info;
      info.client = id;
      info.port = snd_seq_port_info_get_port(port);
      info.name = snd_seq_port_info_get_name(port);
      ports.push_back(info);
    }
  }
}

bool AlsaSequencerClient::Connect(int client, int port) {
  return snd_seq_connect_to(handle_, ownPort_, client, port) >= 0;
}

void AlsaSequencerClient::Disconnect(int client, int port) { snd_seq_disconnect_to(handle_, ownPort_, client, port); }

bool AlsaSequencerClient::Send(int client, int port, const unsigned char *bytes, int count) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  // Discards an incomplete message or running status from an earlier call, so the bytes must form
  // a message by themselves.
  snd_midi_event_reset_encode(encoder_);
  const long used = snd_midi_event_encode(encoder_, bytes, count, &event);
  // Exactly one complete message must use up all the bytes. 0x90 0x3C 0x40 yields an event with
  // used at 3, while 0x90 0x3C alone leaves the type at NONE and returns false.
  if (used != count || event.type == SND_SEQ_EVENT_NONE) return false;
  snd_seq_ev_set_source(&event, ownPort_);
  snd_seq_ev_set_dest(&event, client, port);
  // Direct delivery bypasses the sequencer's queues, and the output call below bypasses the
  // library's buffer, so no drain is needed.
  snd_seq_ev_set_direct(&event);
  return snd_seq_event_output_direct(handle_, &event) >= 0;
}

I_AlsaInputPort *AlsaSequencerClient::OpenInput(int client, int port) {
  snd_seq_t *handle = nullptr;
  // Non-blocking, so that fetching an event returns -EAGAIN when there is none; the only wait is
  // the poll in Read, which has a timeout.
  if (snd_seq_open(&handle, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return nullptr;
  snd_seq_set_client_name(handle, "Zintor input");
  const int own = snd_seq_create_simple_port(handle, "MIDI in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_midi_event_t *decoder = nullptr;
  // The decoder is made last, so whichever step fails, closing the handle cleans up everything,
  // including a subscription already made.
  if (own < 0 || snd_seq_connect_from(handle, own, client, port) < 0 || snd_midi_event_new(16, &decoder) < 0) {
    snd_seq_close(handle);
    return nullptr;
  }
  // Every message with its status byte: each is read on its own.
  snd_midi_event_no_status(decoder, 1);
  return new AlsaInputPort(handle, decoder);
}

#else  // built without ALSA

// Returning null means no client object exists in this build; the definitions below only satisfy
// the linker.
AlsaSequencerClient *AlsaSequencerClient::Open() {
  Trace::Log("MIDI", "Built without ALSA: no desktop MIDI ports");
  return nullptr;
}

AlsaSequencerClient::AlsaSequencerClient(_snd_seq *handle, int ownPort, snd_midi_event *encoder)
    : handle_(handle), ownPort_(ownPort), encoder_(encoder) {}
AlsaSequencerClient::~AlsaSequencerClient() {}
void AlsaSequencerClient::ListOutputPorts(std::vector<AlsaPortInfo> &ports) { ports.clear(); }
bool AlsaSequencerClient::Connect(int, int) { return false; }
void AlsaSequencerClient::Disconnect(int, int) {}
bool AlsaSequencerClient::Send(int, int, const unsigned char *, int) { return false; }
void AlsaSequencerClient::ListInputPorts(std::vector<AlsaPortInfo> &ports) { ports.clear(); }
I_AlsaInputPort *AlsaSequencerClient::OpenInput(int, int) { return nullptr; }

#endif
