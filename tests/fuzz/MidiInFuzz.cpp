// Any bytes as MIDI input: the lines before the first empty line are
// channel names (as a mapping file gives them), the rest is a stream of
// three-byte messages delivered to the device both directly and through its
// queue. Every channel must stay between 0 and 1 whatever arrives.
#include "midi/MidiInDevice.h"
#include "platform/HeadlessPlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PortlessDevice : public MidiInDevice {
public:
  PortlessDevice() : MidiInDevice("fuzz") {}
  bool Init() override { return true; }
  void Close() override {}
  bool StartDriver() override { return true; }
  void StopDriver() override {}
};

void CheckRange(const std::vector<Channel *> &channels) {
  for (Channel *channel : channels) {
    const float v = channel->GetValue();
    if (!(v >= 0.0f && v <= 1.0f)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InstallHeadlessPlatform();
  const std::string text(reinterpret_cast<const char *>(data), size);
  size_t end = text.find("\n\n");
  if (end == std::string::npos) end = text.size();
  PortlessDevice device;
  std::vector<Channel *> channels;
  size_t start = 0;
  while (start < end) {
    size_t line = text.find('\n', start);
    if (line == std::string::npos || line > end) line = end;
    Channel *channel = device.GetChannel(text.substr(start, line - start).c_str());
    if (channel) channels.push_back(channel);
    start = line + 1;
  }
  for (size_t i = end + 2; i + 3 <= size; i += 3) {
    const MidiMessage message(data[i], data[i + 1], data[i + 2]);
    device.OnMessage(message);
    CheckRange(channels);
    device.Queue(message);
  }
  device.Poll();
  CheckRange(channels);
  return 0;
}
