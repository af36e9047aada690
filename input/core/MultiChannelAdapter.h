#pragma once

#include "foundation/Observable.h"
#include "foundation/T_SimpleList.h"
#include "input/core/Channel.h"

// Merges the source channels mapped onto one node into one value: the
// channel that changed last gives the value, and the others are set to it
// quietly so that each of them reports its next real change. The source
// channels are not owned.
class MultiChannelAdapter : public T_SimpleList<Channel>, public I_Observer, public Channel {
public:
  explicit MultiChannelAdapter(const char *name);
  ~MultiChannelAdapter() override;

  // Follows one more source channel.
  void AddChannel(Channel *channel);

  // A source channel changed.
  void Update(Observable &o, void *data) override;

  // Also copies the value to every source channel, quietly; with `notify`
  // the adapter's observers hear of it.
  void SetValue(float value, bool notify = true) override;

private:
  void Follow(float value, Channel *source, bool notify);
};
