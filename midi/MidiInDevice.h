#pragma once

#include "foundation/Observable.h"
#include "foundation/T_SpscRing.h"
#include "input/core/ControllerSource.h"
#include "midi/MidiChannel.h"
#include "midi/MidiMessage.h"

#include <atomic>
#include <vector>

class I_MidiInputWake;
class I_MidiNoteTaker;

// A MIDI input port as a controller source of class "midi", named after
// the port. Each received note, controller, pressure, pitch bend or program
// message sets the channel its slot has, when a mapping asked for one.
//
// It lives in midi/ and builds into the MIDI library, beside the service
// that owns it, and rests only on the input layer's core (channels,
// sources, adapters), which needs nothing but the foundation. Put into
// input/ instead, it would tie the input library (which depends on audio
// and the engine, and so on midi) and the MIDI service into a cycle.
//
// The channel part of a name is midi-channel:type:number, with midi-channel 0..15 and
// number 0..127 (read but not used by the per-channel types pb, cat, pc):
//   cc[m[c]]  controller; m one of | + * - _ = picks the conversion
//             (MidiChannel), any fourth character c makes it wrap;
//   note      a note, 1 while held; note+ the same slot made as a toggle
//             (the slot keeps what it was made as);
//   at        key pressure; pb pitch bend; cat channel pressure;
//   pc        program change.
// A slot's channel is made on the first request; later requests return it
// with the controller settings of the latest request.
//
// Threads: everything but Queue runs on the main thread. A driver thread
// hands messages over with Queue, through a ring of QUEUE_CAPACITY
// messages (one producer, the driver; one consumer, Poll); a message that
// finds the ring full is dropped and counted, and the first drop is logged.
class MidiInDevice : public Observable, public ControllerSource {
public:
  static constexpr int QUEUE_CAPACITY = 1024;
  static constexpr int MIDI_CHANNELS = 16;
  static constexpr int SLOTS = 128;

  // Reads "DUMPEVENT": present with any value, every device logs the notes
  // and controllers it receives.
  explicit MidiInDevice(const char *name);
  virtual ~MidiInDevice();

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return running_; }

  // Processes the queued messages, oldest first, then triggers every
  // channel the device has.
  virtual void Poll();

  // The platform port: open / close it, start / stop receiving.
  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual bool StartDriver() = 0;
  virtual void StopDriver() = 0;

  // Running from here on, then the driver starts; false (and not running)
  // when it did not.
  bool Start();
  void Stop();

  // One message received on the main thread: the observers hear of it raw
  // (the MidiMessage as data), then its channel takes it.
  void OnMessage(const MidiMessage &message);

  // The driver's thread: queues one message for the next Poll and wakes
  // the event loop. False when the queue was full and the message dropped.
  bool Queue(const MidiMessage &message);
  unsigned GetDroppedCount() const { return dropped_.load(std::memory_order_relaxed); }

  // The event loop that polls the devices (set at start-up, before any
  // driver runs; null: nobody is woken, Poll is called some other way).
  static void SetWake(I_MidiInputWake *wake);
  // Who takes played notes before the channels do (main thread; null:
  // nobody, every note goes to its channel). The taker must outlive its
  // installation.
  static void SetNoteTaker(I_MidiNoteTaker *taker) { noteTaker_ = taker; }
  static I_MidiNoteTaker *GetNoteTaker() { return noteTaker_; }

protected:
  // A driver's thread: the event loop polls soon (Queue does this itself).
  static void WakeEventLoop();

private:
  MidiInDevice(const MidiInDevice &) = delete;
  MidiInDevice &operator=(const MidiInDevice &) = delete;

  void Process(const MidiMessage &message);
  // The slot, made on demand and remembered for Poll's trigger.
  MidiChannel *Slot(MidiChannel *&slot, const char *spec);
  static void Set(MidiChannel *channel, float value);

  bool running_;
  MidiChannel *controllers_[MIDI_CHANNELS][SLOTS];
  MidiChannel *notes_[MIDI_CHANNELS][SLOTS];
  MidiChannel *keyPressure_[MIDI_CHANNELS][SLOTS];
  MidiChannel *pitchBend_[MIDI_CHANNELS];
  MidiChannel *channelPressure_[MIDI_CHANNELS];
  MidiChannel *programChange_[MIDI_CHANNELS];
  std::vector<MidiChannel *> made_;  // every channel above, in the order made

  T_SpscRing<MidiMessage, QUEUE_CAPACITY> queue_;
  // Counted by the driver, read by Poll for the log line; nothing else is
  // ordered by it.
  std::atomic<unsigned> dropped_;
  bool dropLogged_;

  static bool dumpEvents_;
  static std::atomic<I_MidiInputWake *> wake_;
  static I_MidiNoteTaker *noteTaker_;
};
