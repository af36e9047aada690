/*
 * Keeps a group of channels and the adapter itself at one value, whichever of them is set.
 */
#include "input/core/MultiChannelAdapter.h"

MultiChannelAdapter::MultiChannelAdapter(const char *name) : T_SimpleList<Channel>(false), Channel(name) {}

MultiChannelAdapter::~MultiChannelAdapter() {
  T_SimpleListIterator<Channel> it(*this);
  // The channels are not owned, so they must still exist here; afterwards none of them points at
  // the dead adapter.
  for (it.Begin(); !it.IsDone(); it.Next()) it.CurrentItem()->RemoveObserver(this);
}

void MultiChannelAdapter::AddChannel(Channel *channel) {
  if (!channel) return;
  Insert(channel);
  channel->AddObserver(this);
}

void MultiChannelAdapter::Update(Observable &o, void *) {
  Channel *source = static_cast<Channel *>(&o);
  Follow(source->GetValue(), source, true);
}

void MultiChannelAdapter::SetValue(float value, bool notify) { Follow(value, nullptr, notify); }

void MultiChannelAdapter::Follow(float value, Channel *source, bool notify) {
  Channel::SetValue(value, true);
  T_SimpleListIterator<Channel> it(*this);
  // Setting the others with notify false marks no change in them, so they do not call back into
  // Update.
  for (it.Begin(); !it.IsDone(); it.Next())
    if (it.CurrentItem() != source) it.CurrentItem()->SetValue(value, false);
  if (notify)
    Trigger();
  else
    ClearChanged();
}
