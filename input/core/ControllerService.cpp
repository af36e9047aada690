/*
 * Finds a channel by splitting its full name at the first two colons, choosing a running source by
 * class and device, and passing the rest to that source. Later colons stay in the last part:
 * "hat:0:0:2" asks for "0:2" of the first running "hat" source.
 */
#include "input/core/ControllerService.h"

#include "input/core/ChannelSpec.h"
#include "input/core/ControllerSource.h"

#include <string>

Channel *ControllerService::GetChannel(const char *fullName) {
  if (!fullName) return nullptr;
  const std::string name(fullName);
  const size_t first = name.find(':');
  if (first == std::string::npos) return nullptr;
  const size_t second = name.find(':', first + 1);
  if (second == std::string::npos) return nullptr;
  const std::string sourceClass = name.substr(0, first);
  const std::string device = name.substr(first + 1, second - first - 1);
  const std::string spec = name.substr(second + 1);

  // Digits only (or nothing) count sources; a number too long to read
  // names none rather than wrapping round to some other source.
  int index = -1;
  bool digitsOnly = true;
  for (char c : device) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (digitsOnly) {
    index = 0;
    if (!device.empty() && !ChannelSpec::ReadIndex(device.c_str(), device.size(), 0x7fffffff, &index)) return nullptr;
  }

  ControllerSource *chosen = nullptr;
  T_SimpleListIterator<ControllerSource> it(sources_);
  for (it.Begin(); !it.IsDone() && !chosen; it.Next()) {
    ControllerSource *source = it.CurrentItem();
    if (source->GetClass() != sourceClass || !source->IsRunning()) continue;
    // A number counts down over the running sources of the class, so 2 passes over two and takes
    // the third. A name starts at -1 and never reaches 0, which leaves only the name comparison.
    if (index == 0) {
      chosen = source;
    } else {
      index--;
      if (source->GetName() == device) chosen = source;
    }
  }
  return chosen ? chosen->GetChannel(spec.c_str()) : nullptr;
}
