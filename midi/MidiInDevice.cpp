/*
 * Turns received MIDI messages into channel value changes. GetChannel parses a channel text and
 * fills one slot of the per-type tables; Process indexes the same tables with the message's
 * channel and data byte, so a message whose slot is empty changes no channel. Messages reach
 * Process in two ways: a driver thread puts them in the ring with Queue and Poll takes them out on
 * the main thread, or OnMessage passes one straight on after telling the observers.
 */
#include "midi/MidiInDevice.h"

#include "foundation/Config.h"
#include "foundation/Trace.h"
#include "input/core/ChannelSpec.h"
#include "midi/I_MidiInputWake.h"
#include "midi/I_MidiNoteTaker.h"

#include <cstring>
#include <string>

bool MidiInDevice::dumpEvents_ = false;
std::atomic<I_MidiInputWake *> MidiInDevice::wake_(nullptr);
I_MidiNoteTaker *MidiInDevice::noteTaker_ = nullptr;

namespace {

// The conversion a controller type's third character asks for.
struct ControllerKind {
  char modifier;
  int mode;
  bool circular;
};
const ControllerKind CONTROLLER_KINDS[] = {
    {'|', 1, false}, {'+', 2, false}, {'*', 2, true}, {'-', 3, false}, {'_', 4, false}, {'=', 5, false},
};

}  // namespace

MidiInDevice::MidiInDevice(const char *name)
    : ControllerSource("midi", name), running_(false), controllers_(), notes_(), keyPressure_(), pitchBend_(),
      channelPressure_(), programChange_(), dropped_(0), dropLogged_(false) {
  // Present with any value; the empty text is how a cleared key reads.
  const char *dump = Config::GetInstance()->GetValue("DUMPEVENT");
  // The flag is shared by the devices: each one constructed sets it again from the configuration.
  dumpEvents_ = dump && dump[0];
}

// Channels handed out by GetChannel die here, so nothing may use them once the device is gone.
MidiInDevice::~MidiInDevice() {
  for (MidiChannel *channel : made_) delete channel;
}

void MidiInDevice::SetWake(I_MidiInputWake *wake) {
  // Release: a driver that finds the pointer finds the object made.
  wake_.store(wake, std::memory_order_release);
}

// The reference lets a new channel land in the caller's table entry. An existing channel keeps the
// name of the request that made it.
MidiChannel *MidiInDevice::Slot(MidiChannel *&slot, const char *spec) {
  if (!slot) {
    slot = new MidiChannel(spec);
    made_.push_back(slot);
  }
  return slot;
}

Channel *MidiInDevice::GetChannel(const char *spec) {
  if (!spec) return nullptr;
  const char *first = std::strchr(spec, ':');
  if (!first) return nullptr;
  const char *second = std::strchr(first + 1, ':');
  if (!second) return nullptr;
  int ch = 0;
  int number = 0;
  if (!ChannelSpec::ReadIndex(spec, static_cast<size_t>(first - spec), MIDI_CHANNELS - 1, &ch)) return nullptr;
  if (!ChannelSpec::ReadIndex(second + 1, std::strlen(second + 1), SLOTS - 1, &number)) return nullptr;
  const std::string type(first + 1, static_cast<size_t>(second - first - 1));

  // The fourth character itself is not examined: "cc+x" gives mode 2 and circular, the same as
  // "cc*".
  if (type.compare(0, 2, "cc") == 0 && type.size() <= 4) {
    int mode = 0;
    bool circular = false;
    if (type.size() >= 3) {
      const ControllerKind *kind = nullptr;
      for (const ControllerKind &k : CONTROLLER_KINDS)
        if (k.modifier == type[2]) kind = &k;
      if (!kind) return nullptr;
      mode = kind->mode;
      circular = kind->circular || type.size() == 4;
    }
    MidiChannel *channel = Slot(controllers_[ch][number], spec);
    // Set again on every request, and callers share the slot: asking for "0:cc-:10" after
    // "0:cc+:10" moves both to mode 3.
    channel->SetMode(mode);
    channel->SetCircular(circular);
    channel->SetFine(mode == 1);
    return channel;
  }
  if (type == "note" || type == "note+") {
    // Read before Slot fills the entry; afterwards a new channel and an old one look alike.
    const bool made = notes_[ch][number] != nullptr;
    MidiChannel *channel = Slot(notes_[ch][number], spec);
    if (!made) channel->SetToggle(type == "note+");
    return channel;
  }
  if (type == "at") return Slot(keyPressure_[ch][number], spec);
  if (type == "pb") return Slot(pitchBend_[ch], spec);
  if (type == "cat") return Slot(channelPressure_[ch], spec);
  if (type == "pc") return Slot(programChange_[ch], spec);
  // Among them "activity": no channel stands behind it.
  return nullptr;
}

bool MidiInDevice::Start() {
  running_ = true;
  // A driver that did not start leaves the device out of channel lookups,
  // as one never started.
  if (!StartDriver()) running_ = false;
  return running_;
}

void MidiInDevice::Stop() {
  running_ = false;
  StopDriver();
}

void MidiInDevice::OnMessage(const MidiMessage &message) {
  // Observers get a non-const pointer to this copy, so what they write to it does not reach
  // Process.
  MidiMessage raw = message;
  SetChanged();
  NotifyObservers(&raw);
  Process(message);
}

bool MidiInDevice::Queue(const MidiMessage &message) {
  const bool queued = queue_.Push(message);
  if (!queued) dropped_.fetch_add(1, std::memory_order_relaxed);
  // Woken even after a drop: the loop has a full queue to empty.
  WakeEventLoop();
  return queued;
}

void MidiInDevice::WakeEventLoop() {
  I_MidiInputWake *wake = wake_.load(std::memory_order_acquire);
  if (wake) wake->WakeUp();
}

void MidiInDevice::Poll() {
  MidiMessage message;
  while (queue_.Pop(message)) Process(message);
  // dropLogged_ is not reset, so later drops are only counted.
  if (!dropLogged_ && GetDroppedCount() > 0) {
    dropLogged_ = true;
    Trace::Error("MIDI input %s: more than %d messages waiting, the rest are dropped", GetName().c_str(),
                 QUEUE_CAPACITY);
  }
  for (MidiChannel *channel : made_) channel->Trigger();
}

void MidiInDevice::Set(MidiChannel *channel, float value) {
  channel->SetValue(value);
  channel->Trigger();
}

void MidiInDevice::Process(const MidiMessage &message) {
  // The masks keep the indexes inside the tables: channel 0 to 15, number 0 to 127. An absent data
  // byte, 255, becomes 127.
  const int ch = message.status & 0x0F;
  const int d1 = message.data1 & 0x7F;
  const int d2 = message.data2 & 0x7F;
  // range / 2 - 1 of a fresh channel: the largest data byte.
  const float top = 127.0f;
  switch (message.status & 0xF0) {
    case 0xB0: {
      if (dumpEvents_) Trace::Log("EVENT", "midi:cc:%d:%d", d1, d2);
      if (d1 > 31) {
        // Controller 42 is first tried as the fine half of controller 10; only when that channel
        // is missing or not fine does 42 reach its own slot.
        MidiChannel *coarse = controllers_[ch][d1 - 32];
        if (coarse && coarse->IsFine()) {
          coarse->ReceiveFine(d2);
          coarse->Trigger();
          return;
        }
      }
      MidiChannel *channel = controllers_[ch][d1];
      if (channel) {
        channel->ReceiveController(d2);
        channel->Trigger();
      }
      return;
    }
    case 0x90: {
      if (dumpEvents_) Trace::Log("EVENT", "midi:note:%d", d1);
      // Only the note-on is offered to the taker; the release that follows still goes to the
      // note's channel.
      if (d2 > 0 && noteTaker_ && noteTaker_->TakeNote(d1)) return;
      MidiChannel *channel = notes_[ch][d1];
      if (!channel) return;
      // Velocity 0 counts as a release. A toggle flips around 0.5 on a press and ignores releases.
      if (d2 > 0)
        Set(channel, channel->IsToggle() ? (channel->GetValue() > 0.5f ? 0.0f : 1.0f) : 1.0f);
      else if (!channel->IsToggle())
        Set(channel, 0.0f);
      return;
    }
    case 0x80: {
      MidiChannel *channel = notes_[ch][d1];
      if (channel && !channel->IsToggle()) Set(channel, 0.0f);
      return;
    }
    case 0xA0:
      if (keyPressure_[ch][d1]) Set(keyPressure_[ch][d1], static_cast<float>(d2) / top);
      return;
    case 0xC0:
      if (programChange_[ch]) Set(programChange_[ch], static_cast<float>(d1) / top);
      return;
    case 0xD0:
      if (channelPressure_[ch]) Set(channelPressure_[ch], static_cast<float>(d1) / top);
      return;
    // The wheel at rest sends d1 0 and d2 64: 64 * 127 = 8128, and 8128 / 16256 is exactly 0.5.
    case 0xE0:
      // d2 counts 127 steps of d1, not 128, so that both ends of the wheel
      // are exactly 0 and 1 (127 + 127 * 127 = 16256).
      if (pitchBend_[ch]) Set(pitchBend_[ch], static_cast<float>(d1 + d2 * 127) / 16256.0f);
      return;
    default:
      return;
  }
}
