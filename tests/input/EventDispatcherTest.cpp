/*
 * Drives the dispatcher by calling Execute with a command and a value, then checks what comes out:
 * the events the recording window collected, the pressed mask and the state of the fake timer. The
 * fixture tests share one dispatcher, window, clock and timer for the whole process, so each must
 * start with no button held and an empty record. The settings test builds dispatchers of its own,
 * since the configuration is read on construction. The last test starts further out, at keys and
 * pad buttons, and follows them through the installed mapping to the window or the mixer volume.
 */
#include "audio/Audio.h"
#include "audio/AudioOut.h"
#include "foundation/Config.h"
#include "input/ButtonControllerSource.h"
#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
#include "input/InputCommands.h"
#include "input/KeyboardControllerSource.h"

#include "InputFakes.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An audio system with nothing but the device mixer's volume.
class VolumeAudio : public Audio {
public:
  void Init() override {}
  void Close() override {}
  int GetMixerVolume() override { return volume; }
  // Stores the value unclamped, so the limit of 100 seen in the volume test comes from the caller
  // and not from this fake.
  void SetMixerVolume(int v) override { volume = v; }
  int volume = 50;
};

// The platform the dispatcher runs on, installed once for the process
// before the dispatcher is made: a clock and a timer the test drives.
struct Platform {
  FakeSystem system;
  FakeTimerService timers;
  FakeEventManager events;
  VolumeAudio audio;
  RecordingWindow window;
  FakeTimer *timer = nullptr;
  // The services go in before the first GetInstance call, because constructing the dispatcher
  // already asks the timer service for its timer.
  Platform() {
    System::Install(&system);
    TimerService::Install(&timers);
    EventManager::SetInstance(&events);
    Audio::Install(&audio);
    EventDispatcher::GetInstance()->SetWindow(&window);
    // Kept now because the settings test builds more dispatchers, and each of them moves
    // timers.last on to a new timer.
    timer = timers.last;
  }
};
Platform &ThePlatform() {
  // Never deleted: the installed services and the dispatcher hold pointers into it until the
  // process ends.
  static Platform *platform = new Platform;
  return *platform;
}

struct Event {
  uint32_t type;
  uint32_t value;
  uint32_t time;
  bool operator==(const Event &o) const { return type == o.type && value == o.value && time == o.time; }
};
// Lets gtest print events readably when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Event &e) {
  return out << "{" << e.type << "," << e.value << "," << e.time << "}";
}
// Empties the window's record as it reads it, so each call returns only what arrived since the one
// before.
std::vector<Event> Events(RecordingWindow &window) {
  std::vector<Event> out;
  for (const WindowEvent &e : window.Take()) out.push_back({e.type, e.value, e.time});
  return out;
}

class EventDispatcherTest : public ::testing::Test {
protected:
  Platform &p = ThePlatform();
  EventDispatcher *dispatcher = EventDispatcher::GetInstance();
  void SetUp() override {
    ASSERT_NE(p.timer, nullptr);
    // A button still held from an earlier test would turn the next press of it into no change, and
    // no event would be sent.
    ASSERT_EQ(dispatcher->GetPressedMask(), 0u);
    // Drops the release events that the previous TearDown may have caused.
    p.window.Take();
    p.system.clock = 0;
  }
  void TearDown() override {
    const uint32_t buttons[] = {CMD_EVENT_A,         CMD_EVENT_B,         CMD_EVENT_UP,
                                CMD_EVENT_DOWN,      CMD_EVENT_LEFT,      CMD_EVENT_RIGHT,
                                CMD_EVENT_LSHOULDER, CMD_EVENT_RSHOULDER, CMD_EVENT_START};
    // Releasing a button that isn't held sends nothing, so all nine can be released blindly. The
    // repeat test relies on this, as it ends with A still held.
    for (uint32_t b : buttons) dispatcher->Execute(b, 0.0f);
  }
};

TEST_F(EventDispatcherTest, APressAndReleaseAreOneEventEachAndNeverRepeat) {
  // The timer is shared and its count grows across tests, so only the difference from here means
  // anything.
  const int starts = p.timer->starts;
  p.system.clock = 1234;
  dispatcher->Execute(CMD_EVENT_A, 1.0f);
  // A is bit 6, and 1 << 6 is 0x40.
  EXPECT_EQ(dispatcher->GetPressedMask(), 0x40u);
  p.system.clock = 1300;
  dispatcher->Execute(CMD_EVENT_A, 0.0f);
  // Type 9 is a press and 8 a release; the value is the button's bit number and the time is the
  // clock when Execute ran.
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 6, 1234}, {8, 6, 1300}}));
  EXPECT_EQ(dispatcher->GetPressedMask(), 0u);
  EXPECT_EQ(p.timer->starts, starts);
  EXPECT_FALSE(p.timer->running);
}

TEST_F(EventDispatcherTest, EachCommandPressesItsButton) {
  const struct {
    uint32_t command;
    uint32_t bit;
  } rows[] = {{CMD_EVENT_A, 6},         {CMD_EVENT_B, 5},         {CMD_EVENT_UP, 3},
              {CMD_EVENT_DOWN, 1},      {CMD_EVENT_LEFT, 0},      {CMD_EVENT_RIGHT, 2},
              {CMD_EVENT_LSHOULDER, 4}, {CMD_EVENT_RSHOULDER, 7}, {CMD_EVENT_START, 8}};
  p.system.clock = 5;
  for (const auto &r : rows) {
    dispatcher->Execute(r.command, 1.0f);
    dispatcher->Execute(r.command, 0.0f);
    EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, r.bit, 5}, {8, r.bit, 5}})) << r.bit;
  }
}

TEST_F(EventDispatcherTest, HeldArrowsRepeatAfterTheDelayThenAtTheRepeatRate) {
  p.system.clock = 10;
  dispatcher->Execute(CMD_EVENT_UP, 1.0f);
  EXPECT_TRUE(p.timer->running);
  EXPECT_EQ(p.timer->period, 500.0f);
  p.system.clock = 20;
  dispatcher->Execute(CMD_EVENT_LEFT, 1.0f);
  EXPECT_EQ(p.timer->period, 500.0f);  // a new arrow waits the delay again
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 3, 10}, {9, 0, 20}}));

  // Every tick repeats both, LEFT (bit 0) before UP (bit 3).
  p.system.clock = 520;
  p.timer->Tick();
  // The first tick ends the 500 ms delay and switches the timer to the 30 ms repeat rate.
  EXPECT_EQ(p.timer->period, 30.0f);
  p.system.clock = 550;
  p.timer->Tick();
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 0, 520}, {9, 3, 520}, {9, 0, 550}, {9, 3, 550}}));

  // A held A is no arrow: it neither repeats nor stops the repeat.
  dispatcher->Execute(CMD_EVENT_A, 1.0f);
  dispatcher->Execute(CMD_EVENT_LEFT, 0.0f);
  // UP is still held, so the timer kept running through LEFT's release and this tick repeats UP
  // alone.
  p.timer->Tick();
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 6, 550}, {8, 0, 550}, {9, 3, 550}}));
  dispatcher->Execute(CMD_EVENT_UP, 0.0f);
  EXPECT_FALSE(p.timer->running);
  // The fake timer ignores a tick once stopped, so the release is the last event.
  p.timer->Tick();
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{8, 3, 550}}));
}

TEST_F(EventDispatcherTest, OnlyAChangeOfAButtonsStateIsSent) {
  // A controller stepping below the threshold never pressed anything.
  dispatcher->Execute(CMD_EVENT_DOWN, 0.3f);
  dispatcher->Execute(CMD_EVENT_DOWN, 0.1f);
  EXPECT_EQ(dispatcher->GetPressedMask(), 0u);
  EXPECT_FALSE(p.timer->running);
  // Above it twice is one press; the first value at or below it releases.
  dispatcher->Execute(CMD_EVENT_DOWN, 0.8f);
  dispatcher->Execute(CMD_EVENT_DOWN, 1.0f);
  dispatcher->Execute(CMD_EVENT_DOWN, 0.5f);
  dispatcher->Execute(CMD_EVENT_DOWN, 0.2f);
  // Four calls give two events, because 1.0 and 0.2 each find the button already in that state.
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 1, 0}, {8, 1, 0}}));
  EXPECT_EQ(dispatcher->GetPressedMask(), 0u);
  EXPECT_FALSE(p.timer->running);
}

TEST_F(EventDispatcherTest, NothingIsSentOrHeldWithoutAWindow) {
  dispatcher->SetWindow(nullptr);
  dispatcher->Execute(CMD_EVENT_UP, 1.0f);
  EXPECT_EQ(dispatcher->GetPressedMask(), 0u);
  EXPECT_FALSE(p.timer->running);
  // Puts the shared window back for the tests that follow; the press made without it is not
  // delivered late.
  dispatcher->SetWindow(&p.window);
  EXPECT_TRUE(Events(p.window).empty());
}

TEST(EventDispatcherSettingsTest, DelayAndRepeatComeFromTheConfiguration) {
  // The services must be installed before the loop constructs its dispatchers.
  ThePlatform();
  const struct {
    const char *delay;
    const char *repeat;
    int expectedDelay;
    int expectedRepeat;
    // One error for each rejected value: "0" and "-5" give two and both fall back to the defaults,
    // while a setting that is left out gives none.
    int errors;
  } rows[] = {
      {nullptr, nullptr, 500, 30, 0}, {"250", "40", 250, 40, 0},   {"1", "60000", 1, 60000, 0},
      {"0", "-5", 500, 30, 2},        {"abc", "30ms", 500, 30, 2}, {"99999999999999", "", 500, 30, 2},
  };
  for (const auto &r : rows) {
    std::vector<std::string> args = {"zintor"};
    if (r.delay) args.push_back(std::string("KEYDELAY=") + r.delay);
    if (r.repeat) args.push_back(std::string("KEYREPEAT=") + r.repeat);
    std::vector<char *> argv;
    // These pointers lead into the strings of args, which must not grow or change from here on.
    for (std::string &a : args) argv.push_back(&a[0]);
    Config::GetInstance()->ProcessArguments(static_cast<int>(argv.size()), argv.data());
    // Capturing starts before the dispatcher exists, because its constructor is what reports bad
    // values.
    TraceCapture log;
    EventDispatcher dispatcher;
    EXPECT_EQ(dispatcher.GetKeyDelay(), r.expectedDelay) << (r.delay ? r.delay : "-");
    EXPECT_EQ(dispatcher.GetKeyRepeat(), r.expectedRepeat) << (r.repeat ? r.repeat : "-");
    EXPECT_EQ(log.Errors(), r.errors);
  }
  // Config is shared by the process, so the default values replace those of the last row.
  char program[] = "zintor", delay[] = "KEYDELAY=500", repeat[] = "KEYREPEAT=30";
  char *argv[] = {program, delay, repeat};
  Config::GetInstance()->ProcessArguments(3, argv);
}

// The start-up's mapping steps, in their order, end to end: a key and a
// button of the second pad reach the window; the volume buttons work with
// no mapping file and no configuration for them.
TEST_F(EventDispatcherTest, TheConfiguredKeysAndVolumeButtonsReachTheirCommands) {
  static KeyboardControllerSource *keyboard = new KeyboardControllerSource("keyboard");
  static ButtonControllerSource *pad0 = new ButtonControllerSource("buttonJoy0");
  static ButtonControllerSource *pad1 = new ButtonControllerSource("buttonJoy1");
  char program[] = "zintor", keyA[] = "KEY_A=a", keyB[] = "KEY_B=but:1:3";
  char *argv[] = {program, keyA, keyB};
  Config::GetInstance()->ProcessArguments(3, argv);

  CommandDispatcher::GetInstance()->Init();
  CommandDispatcher::GetInstance()->Init();  // a second one binds nothing more
  EXPECT_FALSE(ControlRoom::GetInstance()->LoadMapping("no-such-folder/mapping.xml"));
  EventManager *events = EventManager::GetInstance();
  // A and START get pad buttons first. KEY_A then replaces the one for A during InstallMapping,
  // while START has no setting and keeps its own.
  events->SetKeyMapping(EventManager::MAP_A, "but:0:12");
  events->SetKeyMapping(EventManager::MAP_START, "but:0:8");
  events->InstallMapping();
  EXPECT_EQ(events->GetKeyMapping(EventManager::MAP_A), "key:0:a");
  EXPECT_EQ(events->GetKeyMapping(EventManager::MAP_B), "but:1:3");
  ControlRoom::GetInstance()->Attach("/mixer/volume/increase", "but:0:16");
  ControlRoom::GetInstance()->Attach("/mixer/volume/decrease", "but:0:17");

  // 97 is the code the fake event manager gives for the name "a".
  keyboard->SetKey(97, true);
  keyboard->SetKey(97, false);
  pad0->SetButton(12, true);  // replaced by the configured key
  pad0->SetButton(3, true);   // the first pad's button 3 is not B
  pad1->SetButton(3, true);
  pad1->SetButton(3, false);
  pad0->SetButton(8, true);  // start stays on the pad
  pad0->SetButton(8, false);
  EXPECT_EQ(Events(p.window), (std::vector<Event>{{9, 6, 0}, {8, 6, 0}, {9, 5, 0}, {8, 5, 0}, {9, 8, 0}, {8, 8, 0}}));
  // Neither button is mapped, so their releases send nothing, which the last check confirms.
  pad0->SetButton(12, false);
  pad0->SetButton(3, false);

  // Three presses from 99: the first reaches 100 and the other two stay there.
  p.audio.volume = 99;
  for (int i = 0; i < 3; i++) {
    pad0->SetButton(16, true);
    pad0->SetButton(16, false);
  }
  EXPECT_EQ(p.audio.volume, 100);
  pad0->SetButton(17, true);
  pad0->SetButton(17, false);
  // One press is one step down from 100. A command bound twice by the second Init would have
  // landed on 98.
  EXPECT_EQ(p.audio.volume, 99);
  EXPECT_TRUE(Events(p.window).empty());
}

}  // namespace
