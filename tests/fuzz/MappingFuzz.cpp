// Any bytes as "mapping.xml", read into a control tree of the program's
// nodes over a keyboard and one joystick's sources; then every source
// channel is pressed and released, so that whatever was attached fires.
#include "input/ButtonControllerSource.h"
#include "input/CommandExecuter.h"
#include "input/CommandTrigger.h"
#include "input/ControlRoom.h"
#include "input/HatControllerSource.h"
#include "input/JoystickControllerSource.h"
#include "input/KeyboardControllerSource.h"
#include "platform/EventManager.h"
#include "platform/HeadlessPlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stands in for the platform's event loop and supplies only key names, so mappings can name keys
// without a real keyboard.
class KeyNames : public EventManager {
public:
  int MainLoop() override { return 0; }
  void PostQuitMessage() override {}
  int GetKeyCode(const char *name) override {
    // Paired by position with codes, so both arrays must change together; left is 276 and right is
    // 275. An unknown name gives -1.
    static const char *const names[] = {"return", "a", "s", "x", "z", "up", "down", "left", "right"};
    static const int codes[] = {13, 97, 115, 120, 122, 273, 274, 276, 275};
    for (size_t i = 0; i < sizeof(codes) / sizeof(codes[0]); i++)
      if (std::strcmp(names[i], name) == 0) return codes[i];
    return -1;
  }
};

class Counter : public CommandExecuter {
public:
  void Execute(uint32_t, float value) override { total += value; }
  float total = 0;
};

struct Devices {
  KeyNames names;
  KeyboardControllerSource keyboard{"keyboard"};
  ButtonControllerSource buttons{"buttonJoy0"};
  JoystickControllerSource axes{"axisJoy0"};
  HatControllerSource hats{"hatJoy0"};
};

const char *const kNodes[] = {"/mixer/volume/increase",
                              "/mixer/volume/decrease",
                              "/event/a",
                              "/event/b",
                              "/event/up",
                              "/event/down",
                              "/event/left",
                              "/event/right",
                              "/event/lshoulder",
                              "/event/rshoulder",
                              "/event/start",
                              "/tempo/tap",
                              "/sequencer/current/all/queue"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Built once and never freed: EventManager keeps a pointer to names, and the sources outlive
  // every room.
  static Devices *devices = nullptr;
  if (!devices) {
    InstallHeadlessPlatform();
    devices = new Devices;
    EventManager::SetInstance(&devices->names);
  }
  // A tree of its own per input, so that mappings do not pile up.
  ControlRoom room;
  Counter counter;
  std::vector<std::unique_ptr<CommandTrigger>> triggers;
  for (const char *path : kNodes) {
    triggers.emplace_back(new CommandTrigger(0, &counter));
    // The nodes exist, with a trigger on each, before the text is loaded, so a mapping onto one of
    // them has something to fire.
    triggers.back()->SetNode(room.GetOrCreateNode(path));
  }
  room.LoadMappingText(reinterpret_cast<const char *>(data), size, "fuzz");

  // The same codes that GetKeyCode can return, so every key a mapping can name gets pressed.
  const int keys[] = {13, 97, 115, 120, 122, 273, 274, 275, 276};
  // The first pass presses everything, with axes at -1 and all four hat bits set; the second lets
  // go. The release also matters for the next input, because the devices are shared and would
  // otherwise start it with everything still held.
  for (int pressed = 1; pressed >= 0; pressed--) {
    for (int b = 0; b < ButtonControllerSource::BUTTON_COUNT; b++) devices->buttons.SetButton(b, pressed);
    for (int k : keys) devices->keyboard.SetKey(k, pressed);
    for (int a = 0; a < JoystickControllerSource::AXIS_COUNT; a++) devices->axes.SetAxis(a, pressed ? -1.0f : 0.0f);
    for (int h = 0; h < HatControllerSource::HAT_COUNT; h++) devices->hats.SetHat(h, pressed ? 0xF : 0);
  }
  // The triggers refer to nodes of room and to counter, so they go first, while both still exist.
  triggers.clear();
  return 0;
}
