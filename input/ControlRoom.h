#pragma once

#include "foundation/T_SimpleList.h"
#include "foundation/T_Singleton.h"
#include "input/ControlNode.h"
#include "input/core/MultiChannelAdapter.h"

#include <cstddef>

class AssignableControlNode;

// The root of the control tree and the place where mappings attach source
// channels to its assignable nodes. Built on the main thread at start-up;
// mappings only accumulate. The room owns the adapters it makes for its
// nodes. The program's room is the singleton; tools may make their own.
class ControlRoom : public T_Singleton<ControlRoom>, public ControlNode {
public:
  ControlRoom();
  ~ControlRoom() override;

  // The assignable node at the path, made (with plain nodes above it as
  // needed) when missing; null when the path names a plain node.
  AssignableControlNode *GetOrCreateNode(const char *path);

  // Adds a source channel to the node's adapter. False only when the node
  // is missing or plain; a channel that cannot be found attaches nothing.
  bool Attach(const char *nodePath, const char *channelName);

  // Attaches every src/dst pair of a mapping file (root "MAPPINGS"). False
  // when the file does not load or has no such root.
  bool LoadMapping(const char *pathText);
  // The same for a file's text; `name` is what the messages call it.
  bool LoadMappingText(const char *text, size_t size, const char *name);

private:
  T_SimpleList<MultiChannelAdapter> adapters_;
};
