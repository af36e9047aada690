#include "input/ControlRoom.h"

#include "foundation/Path.h"
#include "foundation/SettingsFile.h"
#include "foundation/Trace.h"
#include "foundation/XmlNesting.h"
#include "input/AssignableControlNode.h"
#include "input/core/ControllerService.h"

#include <tinyxml.h>

#include <string>

ControlRoom::ControlRoom() : ControlNode("", nullptr), adapters_(true) {}

ControlRoom::~ControlRoom() {
  // The nodes let go of their adapters before the adapters go.
  Empty();
}

AssignableControlNode *ControlRoom::GetOrCreateNode(const char *path) {
  if (!path) return nullptr;
  ControlNode *node = FindNode(path, false);
  if (node) return node->GetKind() == ASSIGNABLE ? static_cast<AssignableControlNode *>(node) : nullptr;

  const std::string text(path);
  const size_t slash = text.rfind('/');
  const std::string head = slash == std::string::npos ? "" : text.substr(0, slash);
  const std::string tail = slash == std::string::npos ? text : text.substr(slash + 1);
  if (tail.empty()) return nullptr;
  ControlNode *parent = head.empty() ? this : FindNode(head.c_str(), true);
  if (!parent) return nullptr;
  return new AssignableControlNode(tail.c_str(), parent);
}

bool ControlRoom::Attach(const char *nodePath, const char *channelName) {
  if (!channelName || !*channelName) return true;
  ControlNode *found = nodePath ? FindNode(nodePath, false) : nullptr;
  if (!found || found->GetKind() != ASSIGNABLE) {
    Trace::Error("Trying to map unknown node %s", nodePath ? nodePath : "");
    return false;
  }
  AssignableControlNode *node = static_cast<AssignableControlNode *>(found);
  MultiChannelAdapter *adapter = node->GetAdapter();
  if (!adapter) {
    adapter = new MultiChannelAdapter((node->GetNodeName() + "-adapter").c_str());
    adapters_.Insert(adapter);
    node->SetAdapter(adapter);
  }
  Channel *channel = ControllerService::GetInstance()->GetChannel(channelName);
  if (channel) {
    adapter->AddChannel(channel);
    Trace::Log("MAPPING", "Attached %s to %s", nodePath, channelName);
  } else {
    Trace::Debug("Failed to attach %s to %s", nodePath, channelName);
  }
  return true;
}

bool ControlRoom::LoadMapping(const char *pathText) {
  const char *name = pathText ? pathText : "";
  const std::string resolved = Path(name).GetPath();
  std::string text;
  std::string reason;
  if (SettingsFile::Read(resolved, &text, &reason) != SettingsFile::READ) {
    if (!reason.empty())
      Trace::Error("%s %s: not read, only the configured and default keys are mapped", Path::BaseName(resolved).c_str(),
                   reason.c_str());
    Trace::Log("MAPPING", "No (bad?) mapping file (%s)", name);
    return false;
  }
  return LoadMappingText(text.data(), text.size(), name);
}

bool ControlRoom::LoadMappingText(const char *text, size_t size, const char *name) {
  static const size_t PARSE_PADDING = 16;
  if (!name) name = "";
  if (!text) size = 0;
  // The XML library reads a C string and recurses on nesting: measure
  // first, then parse a terminated copy. Read as UTF-8, it steps over a
  // multi-byte character whole, even one cut short by the end of the text,
  // and lands past the terminator. Channel names and node paths are
  // ASCII, so the text is read as single bytes; the zeros after it stay
  // as a second guard.
  std::string copy(text ? text : "", text ? size : 0);
  copy.append(PARSE_PADDING, '\0');
  TiXmlDocument document;
  bool loaded = XmlNesting::Acceptable(copy.c_str(), size, name);
  if (loaded) {
    document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    loaded = !document.Error();
  }
  if (!loaded) {
    Trace::Log("MAPPING", "No (bad?) mapping file (%s)", name);
    return false;
  }
  TiXmlElement *root = document.FirstChildElement("MAPPINGS");
  if (!root) {
    Trace::Error("No master node for mappings");
    return false;
  }
  for (TiXmlElement *element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
    const char *src = element->Attribute("src");
    const char *dst = element->Attribute("dst");
    if (src && dst) Attach(dst, src);
  }
  return true;
}
