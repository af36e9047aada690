#pragma once

#include "foundation/T_SimpleList.h"
#include "foundation/T_Singleton.h"
#include "input/core/ControllerSource.h"

class Channel;

// The registered controller sources, in registration order (not owned),
// and the lookup of a channel by its full name class:device:channel. Used on
// the main thread while mappings are made.
class ControllerService : public T_Singleton<ControllerService> {
public:
  ControllerService() : sources_(false) {}

  void Register(ControllerSource *source) { sources_.Insert(source); }
  void Unregister(ControllerSource *source) { sources_.Remove(source); }

  // The device is either a decimal n, the n-th running source of the class
  // (empty reads as 0), or a source name. Null when the name is malformed,
  // no source matches or the source has no such channel.
  Channel *GetChannel(const char *fullName);

private:
  T_SimpleList<ControllerSource> sources_;
};
