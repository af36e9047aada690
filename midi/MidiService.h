#pragma once

#include "foundation/Observable.h"
#include "foundation/T_Factory.h"
#include "midi/MidiMessage.h"
#include "midi/MidiOutDevice.h"
#include "midi/MidiSendThread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class MidiClock;
class MidiInDevice;
class MidiInMerger;

static const int MIDI_QUEUE_COUNT = 20;
// Messages one tick may queue; more are dropped (and logged once): the queues
// are fixed so that the audio thread never allocates.
static const int MIDI_QUEUE_CAPACITY = 256;

// The MIDI service: the output and input devices. Messages produced during
// a tick (on the audio thread) are collected in that tick's queue and sent
// when the tick's audio starts playing, so MIDI stays aligned with the
// sound despite the audio pre-buffering.
//
// Calling order, per tick: the Player calls OnTick at the beginning of every
// tick (playing or not) and the instruments call QueueMessage; when a
// rendered buffer starts playing the audio driver calls TriggerAt with the
// moment the buffer's first frame reaches the output, and the service's
// sending thread sends the queue due then at that moment (Trigger). Install
// one instance with MidiService::Install at start-up (tests install their
// own); GetInstance is null before that, so callers test for it.
//
// Threads: OnTick and QueueMessage run on the audio thread under the mixer
// lock; TriggerAt on the driver's thread that sees a buffer start playing
// (it takes no lock); Trigger on the sending thread, which takes no lock
// either. The two sides touch different queues and meet only through the
// queue indices and counts: the audio buffer hand-over orders a queue's
// filling before its sending, the count of queues sent orders its sending
// before the queue is filled again. OnPlayerStart,
// OnPlayerStop, SetDevice run on the user-interface thread (under the mixer
// lock for the first two); Start/Stop while the audio output is stopped.
// The input side (the device list, the merger, activation and polling)
// belongs to the user-interface thread; the devices' drivers hand their
// messages over on their own (MidiInDevice).
class MidiService : public T_Factory<MidiService>, public I_Observer {
public:
  // `clock` times the sends (null: the monotonic clock); not owned.
  explicit MidiService(MidiClock *clock = nullptr);
  virtual ~MidiService();

  // Builds the device lists (BuildDriverList); called once at start-up.
  // The input devices and their merger are built by the first call only:
  // mappings hold their channels until exit.
  void Init();

  // The output devices in their order, owned by the service. The project
  // copies their names for its "midi" setting.
  int GetOutputDeviceCount() const { return static_cast<int>(outDevices_.size()); }
  const char *GetOutputDeviceName(int index) const;
  // Appends (and takes ownership of) an output device.
  void AddOutputDevice(MidiOutDevice *device) { outDevices_.push_back(device); }

  // The input devices in their order, owned by the service, and the
  // merger "all" over them (null before Init). Main thread.
  int GetInputDeviceCount() const { return static_cast<int>(inDevices_.size()); }
  MidiInDevice *GetInputDevice(int index) const;
  // Appends (and takes ownership of) an input device.
  void AddInputDevice(MidiInDevice *device) { inDevices_.push_back(device); }
  MidiInMerger *GetMerger() const { return merger_; }
  // Opens and starts every input device whose name begins with `prefix`
  // (case-sensitive), logging each one started; one that fails to open is
  // skipped, one that fails to start is closed again. Null or empty: none.
  void ActivateControlDevices(const char *prefix);
  // The event loop: every device processes its queued messages.
  void PollInputDevices();

  // The device the project asks for; it is opened at the next player start.
  void SetDevice(const char *name);
  MidiOutDevice *GetOpenDevice() const { return device_.load(std::memory_order_acquire); }

  // With the MixerService: resets the queues (and starts the sending
  // thread) / sends at once what is due at a later moment, then closes the
  // open device. Stop comes after the audio output has stopped.
  bool Start();
  void Stop();

  // Playback starts (opens the requested device, queues MIDI start when sync
  // is on; the open device reports a failed send again) / stops (queues
  // MIDI stop).
  void OnPlayerStart();
  void OnPlayerStop();

  // Beginning of a tick: a fresh queue, with a timing clock when sync is on
  // and a device is open.
  void OnTick();
  // Appends to this tick's queue; dropped when no device is open.
  void QueueMessage(const MidiMessage &message);

  // A rendered buffer starts playing; its first frame reaches the output at
  // `when` (nanoseconds on the service's clock). Trigger runs at that
  // moment on the sending thread. No lock, no allocation: fit for the audio
  // device's own thread (one such thread at a time).
  void TriggerAt(int64_t when);

  // The moment a played buffer reaches the output. The first "MIDIDELAY"
  // calls after Start only count; from then on every call sends one queue,
  // so the MIDI of a tick goes out that many played buffers after the
  // tick's audio starts (0: with it). Run by the sending thread; called
  // directly only where nothing calls TriggerAt.
  void Trigger();

  // Observer of the audio output; nothing in its notifications needs acting
  // on (the drivers call Trigger directly).
  virtual void Update(Observable &o, void *data);

  bool IsSendingSync() const { return sendSync_; }
  int GetDelay() const { return delay_; }

protected:
  // Fills the device lists for the platform (the platform's service,
  // GP2XMidiService); a bare service has no devices of its own.
  virtual void BuildDriverList() {}
  // Fills the input device list (AddInputDevice); called by the first Init.
  virtual void BuildInputDriverList() {}
  // Stops, closes and deletes the input devices and the merger (a
  // platform's service calls it before it frees what its drivers use).
  void ReleaseInputDevices();

private:
  MidiService(const MidiService &) = delete;
  MidiService &operator=(const MidiService &) = delete;

  void Flush();
  // Logs the drops the audio thread marked, each kind once; sending side.
  void LogDrops();
  void CloseDevice();
  static void SendDue(void *self);

  struct Queue {
    MidiMessage messages[MIDI_QUEUE_CAPACITY];
    int count;
  };

  std::vector<MidiOutDevice *> outDevices_;
  std::vector<MidiInDevice *> inDevices_;
  MidiInMerger *merger_;
  std::string deviceName_;
  std::atomic<MidiOutDevice *> device_;
  std::atomic<bool> flushing_;  // a flush is sending on the device it read
  Queue queues_[MIDI_QUEUE_COUNT];
  int writeIndex_;
  int readIndex_;
  bool firstTick_;  // the next tick is the first since Start: it keeps queue 0
  // Ticks begun since Start (the first is tick 0, in queue 0) and queues
  // sent since Start. Tick t fills queue t mod 20, which was sent for tick
  // t - 20 by send number t - 20: only once that is done may it be filled
  // again (`writable_`). Written under the mixer lock / by the sending side.
  uint32_t tickCount_;
  bool writable_;
  std::atomic<uint32_t> flushCount_;
  MidiClock *clock_;
  MidiSendThread sender_;
  int delay_;
  int startsToSkip_;
  bool sendSync_;
  // Set by the audio thread when a tick's messages are dropped; logged
  // (once each) by the sending side.
  std::atomic<bool> droppedBehind_;
  std::atomic<bool> droppedOverflow_;
  bool overflowLogged_;
  bool behindLogged_;
};
