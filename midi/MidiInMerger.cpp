/*
 * Asks each listed device for a channel name, which may make the channel there, and joins the
 * results in one adapter cached by name.
 */
#include "midi/MidiInMerger.h"

MidiInMerger::MidiInMerger() : ControllerSource("midi", "all"), T_SimpleList<MidiInDevice>(false) {}

MidiInMerger::~MidiInMerger() {
  for (auto &entry : merged_) delete entry.second;
}

Channel *MidiInMerger::GetChannel(const char *spec) {
  if (!spec) return nullptr;
  auto found = merged_.find(spec);
  if (found != merged_.end()) return found->second;
  MultiChannelAdapter *adapter = nullptr;
  T_SimpleListIterator<MidiInDevice> it(*this);
  for (it.Begin(); !it.IsDone(); it.Next()) {
    Channel *channel = it.CurrentItem()->GetChannel(spec);
    if (!channel) continue;
    if (!adapter) adapter = new MultiChannelAdapter(spec);
    adapter->AddChannel(channel);
  }
  // A miss is not cached, so the next request asks the devices again.
  if (adapter) merged_[spec] = adapter;
  return adapter;
}
