// The mapping side of the platform's event manager: binding the eleven
// application buttons' channels to the control tree lives with the tree.
#include "platform/EventManager.h"

#include "foundation/Trace.h"
#include "input/ControlRoom.h"

// Works in two passes: the first hands each index's configured key to MapKey, the second attaches
// the channel named in keyMapping_ to the node of the same index. Attach creates no nodes, so
// these must already exist as assignable ones; CommandDispatcher::Init makes all of them.
void EventManager::InstallMapping() {
  // The position is the index shared with ConfigKey and keyMapping_: entry 2, for example, ties
  // keyMapping_[2] to /event/left.
  static const char *const nodes[MAPPING_COUNT] = {"/event/a",
                                                   "/event/b",
                                                   "/event/left",
                                                   "/event/right",
                                                   "/event/up",
                                                   "/event/down",
                                                   "/event/lshoulder",
                                                   "/event/rshoulder",
                                                   "/event/start",
                                                   "/mixer/volume/increase",
                                                   "/mixer/volume/decrease"};
  Trace::Debug("Mapping config");
  for (int i = 0; i < MAPPING_COUNT; i++) MapKey(i, ConfigKey(i));
  ControlRoom *room = ControlRoom::GetInstance();
  // An empty channel name attaches nothing.
  for (int i = 0; i < MAPPING_COUNT; i++) room->Attach(nodes[i], keyMapping_[i].c_str());
}
