#pragma once

#include "foundation/Observable.h"
#include "foundation/T_SimpleList.h"
#include "input/core/ControllerSource.h"
#include "input/core/MultiChannelAdapter.h"
#include "midi/MidiInDevice.h"

#include <map>
#include <string>

// Every MIDI input device's channels merged, as the source "all" of class
// "midi": a merged channel follows the last change of the channel of the
// same name on any device, started or not. The devices are not owned; the
// merged channels are, and live as long as the merger (its map only
// grows). Main thread only.
class MidiInMerger : public Observable, public ControllerSource, public T_SimpleList<MidiInDevice> {
public:
  MidiInMerger();
  ~MidiInMerger() override;

  // The merged channel of a name, made on the first request over every
  // device that has a channel for it; null when none has.
  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

private:
  std::map<std::string, MultiChannelAdapter *> merged_;
};
