#include "midi/MidiService.h"

#include "foundation/Config.h"
#include "foundation/Trace.h"
#include "midi/MidiClock.h"
#include "midi/MidiInDevice.h"
#include "midi/MidiInMerger.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
const unsigned char MIDI_CLOCK = 0xF8;
const unsigned char MIDI_START = 0xFA;
const unsigned char MIDI_STOP = 0xFC;
}  // namespace

MidiService::MidiService(MidiClock *clock)
    : merger_(nullptr), device_(nullptr), flushing_(false), writeIndex_(0), readIndex_(0), firstTick_(true),
      tickCount_(0), writable_(true), flushCount_(0), clock_(clock ? clock : &MonotonicMidiClock::Instance()),
      sender_(SendDue, this), delay_(1), startsToSkip_(0), sendSync_(true), droppedBehind_(false),
      droppedOverflow_(false), overflowLogged_(false), behindLogged_(false) {
  for (int i = 0; i < MIDI_QUEUE_COUNT; ++i) queues_[i].count = 0;
  Config *config = Config::GetInstance();
  const char *value = config->GetValue("MIDIDELAY");
  if (value) {
    delay_ = static_cast<int>(std::strtol(value, nullptr, 10));
    if (delay_ < 0) delay_ = 0;
    // Twenty queues bound how far the sent side may lag behind.
    if (delay_ > MIDI_QUEUE_COUNT - 10) delay_ = MIDI_QUEUE_COUNT - 10;
  }
  value = config->GetValue("MIDISENDSYNC");
  if (value) sendSync_ = !std::strcmp(value, "YES");
}

MidiService::~MidiService() {
  sender_.Stop();
  ReleaseInputDevices();
  CloseDevice();
  for (size_t i = 0; i < outDevices_.size(); ++i) delete outDevices_[i];
}

void MidiService::Init() {
  CloseDevice();
  for (size_t i = 0; i < outDevices_.size(); ++i) delete outDevices_[i];
  outDevices_.clear();
  BuildDriverList();
  if (merger_) return;
  BuildInputDriverList();
  merger_ = new MidiInMerger();
  for (MidiInDevice *device : inDevices_) merger_->Insert(device);
}

void MidiService::ReleaseInputDevices() {
  // The merger's channels observe the devices' channels: it goes first.
  delete merger_;
  merger_ = nullptr;
  for (MidiInDevice *device : inDevices_) {
    if (device->IsRunning()) device->Stop();
    device->Close();
    delete device;
  }
  inDevices_.clear();
}

MidiInDevice *MidiService::GetInputDevice(int index) const {
  if (index < 0 || index >= GetInputDeviceCount()) return nullptr;
  return inDevices_[static_cast<size_t>(index)];
}

void MidiService::ActivateControlDevices(const char *prefix) {
  if (!prefix || !prefix[0]) return;
  const size_t length = std::strlen(prefix);
  for (MidiInDevice *device : inDevices_) {
    const char *name = device->GetName().c_str();
    if (std::strncmp(name, prefix, length) != 0) continue;
    if (!device->Init()) continue;
    if (device->Start())
      Trace::Log("MIDI", "Controlling activated for MIDI interface %s", name);
    else
      device->Close();
  }
}

void MidiService::PollInputDevices() {
  for (MidiInDevice *device : inDevices_) device->Poll();
}

const char *MidiService::GetOutputDeviceName(int index) const {
  if (index < 0 || index >= GetOutputDeviceCount()) return nullptr;
  return outDevices_[static_cast<size_t>(index)]->GetName();
}

void MidiService::SetDevice(const char *name) { deviceName_ = name ? name : ""; }

bool MidiService::Start() {
  // What a run without a Stop left scheduled belongs to that run.
  sender_.Drain();
  if (!sender_.Start(clock_)) Trace::Error("Failed to start the MIDI output thread");
  sender_.TakeTiming();
  // Queue 0 is the first tick's and has not been sent: what is queued
  // before that tick (a player started at once, its MIDI start) goes out
  // with it instead of into a queue the read side has already passed.
  writeIndex_ = 0;
  readIndex_ = MIDI_QUEUE_COUNT - 1;
  firstTick_ = true;
  tickCount_ = 0;
  writable_ = true;
  flushCount_.store(0, std::memory_order_relaxed);
  for (int i = 0; i < MIDI_QUEUE_COUNT; ++i) queues_[i].count = 0;
  startsToSkip_ = delay_;
  return true;
}

void MidiService::Stop() {
  // The audio has stopped: what waits for its moment goes now, in order,
  // before the port closes.
  sender_.Drain();
  const MidiSendThread::Timing timing = sender_.TakeTiming();
  if (GetOpenDevice() && timing.sends > 0)
    Trace::Log("MIDI", "%u ticks sent, %u of them more than 1 ms after their moment, the latest by %.2f ms",
               timing.sends, timing.late, static_cast<double>(timing.latestNs) / 1e6);
  CloseDevice();
}

void MidiService::CloseDevice() {
  MidiOutDevice *device = device_.exchange(nullptr, std::memory_order_seq_cst);
  if (device) {
    // A player start switches devices while the audio runs: a flush that
    // took the device before the exchange may still be sending on it. It
    // ends within the device's send budget.
    while (flushing_.load(std::memory_order_seq_cst)) std::this_thread::yield();
    device->Stop();
    device->Close();
  }
}

void MidiService::OnPlayerStart() {
  if (!deviceName_.empty()) {
    CloseDevice();
    for (size_t i = 0; i < outDevices_.size(); ++i) {
      MidiOutDevice *candidate = outDevices_[i];
      if (deviceName_ != candidate->GetName()) continue;
      if (candidate->Init()) {
        if (candidate->Start())
          device_.store(candidate, std::memory_order_release);
        else
          candidate->Close();
      }
      break;
    }
    deviceName_.clear();
  }
  MidiOutDevice *device = GetOpenDevice();
  if (device) device->OnPlaybackStart();
  if (sendSync_) QueueMessage(MidiMessage(MIDI_START));
}

void MidiService::OnPlayerStop() {
  if (sendSync_) QueueMessage(MidiMessage(MIDI_STOP));
}

void MidiService::OnTick() {
  if (firstTick_) {
    firstTick_ = false;
  } else {
    writeIndex_ = (writeIndex_ + 1) % MIDI_QUEUE_COUNT;
    ++tickCount_;
    // Acquire: the send of the queue's previous tick (and its emptying) is
    // over before the queue is touched again. A sending side twenty ticks
    // behind (a stalled thread) still holds it: this tick's messages cannot
    // be kept.
    const uint32_t sent = flushCount_.load(std::memory_order_acquire);
    writable_ = tickCount_ < static_cast<uint32_t>(MIDI_QUEUE_COUNT) ||
                sent + static_cast<uint32_t>(MIDI_QUEUE_COUNT) > tickCount_;
    if (writable_) queues_[writeIndex_].count = 0;
  }
  if (sendSync_ && GetOpenDevice()) QueueMessage(MidiMessage(MIDI_CLOCK));
}

void MidiService::QueueMessage(const MidiMessage &message) {
  if (!GetOpenDevice()) return;
  // The audio thread touches no file: a drop is only marked here, and the
  // sending side logs it.
  if (!writable_) {
    droppedBehind_.store(true, std::memory_order_relaxed);
    return;
  }
  Queue &queue = queues_[writeIndex_];
  if (queue.count >= MIDI_QUEUE_CAPACITY) {
    droppedOverflow_.store(true, std::memory_order_relaxed);
    return;
  }
  queue.messages[queue.count++] = message;
}

void MidiService::Flush() {
  readIndex_ = (readIndex_ + 1) % MIDI_QUEUE_COUNT;
  Queue &queue = queues_[readIndex_];
  // Announced before the device is read, both sequentially consistent, so
  // that CloseDevice either finds this flush announced or this flush finds
  // no device.
  flushing_.store(true, std::memory_order_seq_cst);
  MidiOutDevice *device = device_.load(std::memory_order_seq_cst);
  if (device) device->SendQueue(queue.messages, queue.count);
  flushing_.store(false, std::memory_order_release);
  queue.count = 0;
  flushCount_.fetch_add(1, std::memory_order_release);
}

void MidiService::LogDrops() {
  if (droppedBehind_.exchange(false, std::memory_order_relaxed) && !behindLogged_) {
    Trace::Error("MIDI output fell behind: messages of a tick are dropped");
    behindLogged_ = true;
  }
  if (droppedOverflow_.exchange(false, std::memory_order_relaxed) && !overflowLogged_) {
    Trace::Error("Too many MIDI messages in one tick: the rest are dropped");
    overflowLogged_ = true;
  }
}

void MidiService::Trigger() {
  LogDrops();
  if (startsToSkip_ > 0) {
    startsToSkip_--;
    return;
  }
  Flush();
}

void MidiService::TriggerAt(int64_t when) {
  if (sender_.IsStarted()) sender_.Schedule(when);
}

void MidiService::SendDue(void *self) { static_cast<MidiService *>(self)->Trigger(); }

void MidiService::Update(Observable &, void *) {}
