// MIDI input devices as controller sources: channel names, the conversion
// of every message kind, the two ways a driver delivers messages, the
// bounded queue, the merger "all" and the start-up activation.
#include "MidiInFakes.h"
#include "PseudoTerminal.h"

#include "input/core/ControllerService.h"
#include "midi/I_MidiInputWake.h"
#include "midi/MidiInMerger.h"
#include "platform/HeadlessPlatform.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// ON_MESSAGE handles the message inside the call; QUEUE_AND_POLL stores it and handles it at the
// next Poll. Both must end in the same channel values.
enum Delivery { ON_MESSAGE, QUEUE_AND_POLL };

void Deliver(MidiInDevice &device, Delivery how, const MidiMessage &m) {
  if (how == ON_MESSAGE) {
    device.OnMessage(m);
  } else {
    // A fatal assertion here leaves only Deliver, not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(device.Queue(m));
    device.Poll();
  }
}

class MidiInDeviceTest : public ::testing::TestWithParam<Delivery> {
protected:
  void SetUp() override { InstallHeadlessPlatform(); }
};

struct Step {
  MidiMessage message;
  float expected;  // the channel's value after the message
};
// The steps run in order on one channel, so each expected value builds on the one before it.
struct ConversionCase {
  const char *spec;
  float start;
  std::vector<Step> steps;
};

// One count of a relative controller. For "cc+", 1 to 64 go up by that many counts and 65 to 127
// go down by 128 minus the value, so 127 is one count down. "cc-" takes 66 as two down, "cc_" is
// its mirror image, and "cc=" counts from 64, with 0 ignored. Results stop at 0 and 1 unless the
// channel wraps.
const float STEP = 1.0f / 127.0f;

TEST_P(MidiInDeviceTest, EachMessageKindSetsItsChannel) {
  // An absolute controller gives (value + 1) / 128, except that 0 stays 0: 63 becomes 64 / 128 =
  // 0.5. The 14-bit form gives (coarse * 128 + fine + 1) / 16384 and remembers both halves: coarse
  // 64 with fine 127 is 8320 / 16384, and a later coarse 0 still has fine 127, which leaves 128 /
  // 16384. A toggling note flips on each note-on with a velocity above 0 and ignores releases,
  // including a note-on with velocity 0.
  const ConversionCase cases[] = {
      {"0:cc:7",
       0.0f,
       {{{0xB0, 7, 127}, 1.0f}, {{0xB0, 7, 0}, 0.0f}, {{0xB0, 7, 63}, 0.5f}, {{0xB0, 7, 1}, 2 / 128.0f}}},
      // Another MIDI channel, another controller: not this slot.
      {"0:cc:7", 0.25f, {{{0xB1, 7, 127}, 0.25f}, {{0xB0, 8, 127}, 0.25f}}},
      {"0:cc+:10", 0.5f, {{{0xB0, 10, 1}, 0.5f + STEP}, {{0xB0, 10, 127}, 0.5f}, {{0xB0, 10, 127}, 0.5f - STEP}}},
      {"0:cc+:10", 0.5f, {{{0xB0, 10, 32}, 0.5f + 32 * STEP}, {{0xB0, 10, 64}, 1.0f}, {{0xB0, 10, 1}, 1.0f}}},
      {"0:cc+:10", 0.1f, {{{0xB0, 10, 65}, 0.0f}, {{0xB0, 10, 0}, 0.0f}}},
      {"0:cc*:10", 0.5f, {{{0xB0, 10, 64}, 0.5f + 64 * STEP - 1.0f}}},
      {"0:cc*:10", 0.0f, {{{0xB0, 10, 127}, 1.0f - STEP}}},
      // Any fourth character wraps too.
      {"0:cc+w:10", 0.5f, {{{0xB0, 10, 64}, 0.5f + 64 * STEP - 1.0f}}},
      {"0:cc-:10", 0.5f, {{{0xB0, 10, 2}, 0.5f + 2 * STEP}, {{0xB0, 10, 66}, 0.5f}}},
      {"0:cc_:10", 0.5f, {{{0xB0, 10, 2}, 0.5f - 2 * STEP}, {{0xB0, 10, 66}, 0.5f}}},
      {"0:cc=:10", 0.5f, {{{0xB0, 10, 66}, 0.5f + 2 * STEP}, {{0xB0, 10, 62}, 0.5f}, {{0xB0, 10, 0}, 0.5f}}},
      // 14 bits: coarse 64 then fine 0, then fine 127; the fine controller
      // (33) is the coarse channel's other half.
      {"0:cc|:1",
       0.0f,
       {{{0xB0, 1, 64}, 8193 / 16384.0f},
        {{0xB0, 33, 0}, 8193 / 16384.0f},
        {{0xB0, 33, 127}, 8320 / 16384.0f},
        {{0xB0, 1, 127}, 1.0f},
        {{0xB0, 1, 0}, 128 / 16384.0f}}},
      // Data bytes are read as seven bits.
      {"0:cc:7", 0.0f, {{{0xB0, 7 | 0x80, 127 | 0x80}, 1.0f}}},
      {"3:note+:60",
       0.0f,
       {{{0x93, 60, 100}, 1.0f},
        {{0x83, 60, 0}, 1.0f},
        {{0x93, 60, 0}, 1.0f},
        {{0x93, 60, 1}, 0.0f},
        {{0x83, 60, 64}, 0.0f},
        {{0x93, 61, 100}, 0.0f}}},
      {"3:note:60",
       0.0f,
       {{{0x93, 60, 100}, 1.0f}, {{0x93, 60, 0}, 0.0f}, {{0x93, 60, 1}, 1.0f}, {{0x83, 60, 0}, 0.0f}}},
      {"0:pb:0", 0.0f, {{{0xE0, 0, 64}, 0.5f}, {{0xE0, 127, 127}, 1.0f}, {{0xE0, 0, 0}, 0.0f}}},
      {"1:at:5", 0.0f, {{{0xA1, 5, 127}, 1.0f}, {{0xA1, 6, 0}, 1.0f}, {{0xA1, 5, 64}, 64 / 127.0f}}},
      {"2:cat:0", 0.0f, {{{0xD2, 64}, 64 / 127.0f}}},
      {"2:pc:0", 0.0f, {{{0xC2, 127}, 1.0f}, {{0xC1, 0}, 1.0f}}},
      // System messages set nothing.
      {"0:cc:7", 0.5f, {{{0xF8}, 0.5f}, {{0xF0, 7, 127}, 0.5f}}},
  };
  for (const ConversionCase &c : cases) {
    // A new device per case: several cases use the same slot, and a slot keeps its channel and
    // value for as long as its device lives.
    FakeMidiIn device("keys");
    Channel *channel = device.GetChannel(c.spec);
    ASSERT_NE(channel, nullptr) << c.spec;
    // The channel's name is the spec it was asked for, without the device's name in front.
    EXPECT_EQ(channel->GetName(), c.spec);
    channel->SetValue(c.start, false);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Deliver(device, GetParam(), c.steps[i].message);
      // Compared with a small tolerance, because steps of 1 / 127 add up with rounding.
      EXPECT_FLOAT_EQ(channel->GetValue(), c.steps[i].expected) << c.spec << " step " << i;
    }
  }
}

// Observers hear a change once, when it happens.
TEST_P(MidiInDeviceTest, ObserversOfAChannelHearEachChangeOnce) {
  struct Counter : I_Observer {
    void Update(Observable &, void *) override { count++; }
    int count = 0;
  } counter;
  FakeMidiIn device("keys");
  Channel *channel = device.GetChannel("0:cc:7");
  channel->AddObserver(counter);
  Deliver(device, GetParam(), MidiMessage(0xB0, 7, 127));
  // The value is already 1.0, so this message changes nothing and must not be announced: three
  // messages, two updates.
  Deliver(device, GetParam(), MidiMessage(0xB0, 7, 127));
  Deliver(device, GetParam(), MidiMessage(0xB0, 7, 0));
  EXPECT_EQ(counter.count, 2);
}

// Runs every TEST_P of the suite twice, once for each way of delivery.
INSTANTIATE_TEST_SUITE_P(Delivery, MidiInDeviceTest, ::testing::Values(ON_MESSAGE, QUEUE_AND_POLL));

TEST(MidiInChannelSpec, MalformedSpecsGiveNoChannelAndASlotHasOneChannel) {
  InstallHeadlessPlatform();
  FakeMidiIn device("keys");
  // MIDI channels run from 0 to 15 and numbers from 0 to 127, so 16 and 128 are the first values
  // out of range. The others have an unknown type, a missing or non-numeric part, an unknown mode
  // character or one character too many. "0:pb" fails because the number must be there even where
  // its value is ignored.
  for (const char *spec : {"16:cc:1", "0:cc:128", "0:xx:1", "0:cc", "0", "", ":cc:1", "0:cc:", "0:cc:-1", "x:cc:1",
                           "0:ccx:1", "0:cc+ww:1", "0:activity:1", "0:notes:1", "0:pb"})
    EXPECT_EQ(device.GetChannel(spec), nullptr) << spec;

  // One slot, one channel; the latest controller settings count.
  MidiChannel *absolute = static_cast<MidiChannel *>(device.GetChannel("0:cc:7"));
  MidiChannel *fine = static_cast<MidiChannel *>(device.GetChannel("0:cc|:7"));
  // Asking again for a slot returns the same object and changes its settings, so the earlier
  // pointer sees the change too.
  ASSERT_EQ(absolute, fine);
  EXPECT_TRUE(fine->IsFine());
  EXPECT_EQ(fine->GetMode(), 1);
  // This request turns wrapping on and the 14-bit mode off again, for everyone who holds the
  // channel.
  EXPECT_EQ(device.GetChannel("0:cc*:7"), absolute);
  EXPECT_FALSE(absolute->IsFine());
  EXPECT_TRUE(absolute->IsCircular());
  // The name stays that of the first request, even though the settings have changed twice since.
  EXPECT_EQ(absolute->GetName(), "0:cc:7");

  // A note slot stays what it was made as.
  MidiChannel *plain = static_cast<MidiChannel *>(device.GetChannel("5:note:60"));
  // Unlike a controller slot, a note slot ignores the mode of later requests, so whichever spec
  // comes first decides whether it toggles.
  EXPECT_EQ(device.GetChannel("5:note+:60"), plain);
  EXPECT_FALSE(plain->IsToggle());
  MidiChannel *toggle = static_cast<MidiChannel *>(device.GetChannel("5:note+:61"));
  EXPECT_EQ(device.GetChannel("5:note:61"), toggle);
  EXPECT_TRUE(toggle->IsToggle());

  // The per-channel types ignore the number.
  EXPECT_EQ(device.GetChannel("2:pb:0"), device.GetChannel("2:pb:99"));
  // The MIDI channel and the type still separate the slots; only the number is ignored.
  EXPECT_NE(device.GetChannel("2:pb:0"), device.GetChannel("3:pb:0"));
  EXPECT_NE(device.GetChannel("2:cat:0"), device.GetChannel("2:pc:0"));
}

TEST(MidiInDeviceRaw, ObserversHearTheRawMessageBeforeItIsProcessed) {
  InstallHeadlessPlatform();
  struct Raw : I_Observer {
    void Update(Observable &, void *data) override {
      const MidiMessage *m = static_cast<const MidiMessage *>(data);
      seen.push_back({m->status, m->data1, m->data2});
      // Read inside the callback to show whether the channel has been set at that moment.
      valueThen.push_back(channel->GetValue());
    }
    Channel *channel = nullptr;
    std::vector<std::vector<int>> seen;
    std::vector<float> valueThen;
  } raw;
  FakeMidiIn device("keys");
  // Must be set before the first message, because Update reads through this pointer.
  raw.channel = device.GetChannel("0:cc:7");
  device.AddObserver(raw);
  device.OnMessage(MidiMessage(0xB0, 7, 127));
  device.OnMessage(MidiMessage(0xF8));
  // A message made from a status alone carries 255 in both data bytes.
  EXPECT_EQ(raw.seen, (std::vector<std::vector<int>>{{0xB0, 7, 127}, {0xF8, 255, 255}}));
  // The first entry is the value from before the controller message took effect. The second, noted
  // at the clock message, shows that it was applied afterwards.
  EXPECT_EQ(raw.valueThen, (std::vector<float>{0.0f, 1.0f}));
}

TEST(MidiInDeviceRaw, DumpEventLogsNotesAndControllers) {
  InstallHeadlessPlatform();
  SetConfig("DUMPEVENT=1");
  FakeMidiIn device("keys");
  // The setting is cleared once the device exists, yet the device still logs: it is read at
  // construction. The device made below therefore stays quiet.
  SetConfig("DUMPEVENT=");
  TraceCapture log;
  device.OnMessage(MidiMessage(0xB2, 7, 100));
  device.OnMessage(MidiMessage(0x92, 60, 100));
  device.OnMessage(MidiMessage(0x82, 60, 0));
  EXPECT_EQ(log.Count("[EVENT] midi:cc:7:100"), 1);
  // The note-on accounts for this line; the release adds no second one. The text leaves out the
  // MIDI channel and the velocity.
  EXPECT_EQ(log.Count("[EVENT] midi:note:60"), 1);
  FakeMidiIn quiet("quiet");
  TraceCapture quietLog;
  quiet.OnMessage(MidiMessage(0x92, 60, 100));
  EXPECT_EQ(quietLog.CountContaining("midi:"), 0);
}

class CountingWake : public I_MidiInputWake {
public:
  void WakeUp() override { wakes.fetch_add(1); }
  // Atomic, so that a thread other than the one reading it may count.
  std::atomic<int> wakes{0};
};

TEST(MidiInQueue, AFullQueueDropsCountsAndLogsOnceAndKeepsTheOldest) {
  InstallHeadlessPlatform();
  CountingWake wake;
  // The wake is static and shared by all devices, so it is taken out again at the end of the test,
  // before the local object it points to is gone.
  MidiInDevice::SetWake(&wake);
  FakeMidiIn device("flood");
  Channel *channel = device.GetChannel("0:cc:7");
  TraceCapture log;
  for (int round = 0; round < 2; ++round) {
    int queued = 0;
    // The messages that fit carry 63 and the ten that do not carry 127. A dropped message that got
    // through would leave the channel at 1.0 instead of 0.5.
    for (int i = 0; i < MidiInDevice::QUEUE_CAPACITY + 10; ++i)
      queued += device.Queue(MidiMessage(0xB0, 7, i < MidiInDevice::QUEUE_CAPACITY ? 63 : 127));
    EXPECT_EQ(queued, MidiInDevice::QUEUE_CAPACITY);
    device.Poll();
    EXPECT_FLOAT_EQ(channel->GetValue(), 0.5f) << "a dropped message set the channel";
  }
  // Ten refusals in each of two rounds. Polling does not reset the count, and the second overflow
  // is not logged again.
  EXPECT_EQ(device.GetDroppedCount(), 20u);
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  // Each Queue call wakes the main thread, including the refused ones.
  EXPECT_EQ(wake.wakes.load(), 2 * (MidiInDevice::QUEUE_CAPACITY + 10));
  // Emptied: the queue takes a full load again.
  EXPECT_TRUE(device.Queue(MidiMessage(0xB0, 7, 0)));
  device.Poll();
  EXPECT_FLOAT_EQ(channel->GetValue(), 0.0f);
  MidiInDevice::SetWake(nullptr);
}

// A driver thread queues while the main thread polls: every message that
// got in is processed in order, and the last one sets the value.
TEST(MidiInQueue, ADriverThreadHandsOverInOrder) {
  InstallHeadlessPlatform();
  FakeMidiIn device("thread");
  struct Order : I_Observer {
    void Update(Observable &o, void *) override {
      // Turns the channel's value back into the data byte: 63 was stored as 64 / 128, so 0.5 * 128
      // + 0.5 is cut to 64, and minus 1 gives 63.
      const int v = static_cast<int>(static_cast<Channel &>(o).GetValue() * 128.0f + 0.5f) - 1;
      if (v < last) backwards++;
      last = v;
    }
    int last = -1;
    int backwards = 0;
  } order;
  Channel *channel = device.GetChannel("0:cc:7");
  channel->AddObserver(order);
  std::atomic<bool> done(false);
  std::thread driver([&] {
    // Neighbouring values always differ, also from 127 back to 1, so each message is a change the
    // observer hears. Value 0 is left out.
    for (int round = 0; round < 200; ++round)
      for (int v = 1; v < 128; ++v)
        // A full queue: wait for the poll (each refusal counts as a drop).
        while (!device.Queue(MidiMessage(0xB0, 7, static_cast<unsigned char>(v)))) std::this_thread::yield();
    // Each round restarts at 1: only the rounds' starts go backwards.
    done.store(true);
  });
  while (!done.load()) device.Poll();
  driver.join();
  // Takes what the driver queued after the loop's last Poll; without it the final 127 could still
  // be waiting.
  device.Poll();
  EXPECT_FLOAT_EQ(channel->GetValue(), 1.0f);
  // 200 rounds have 199 restarts from 127 to 1. One more step backwards would mean messages were
  // handled out of order.
  EXPECT_LE(order.backwards, 199);
}

TEST(MidiInMergerTest, AMergedChannelFollowsTheLastChangeOnAnyDevice) {
  InstallHeadlessPlatform();
  FakeMidiIn first("first");
  FakeMidiIn second("second");
  MidiInMerger merger;
  merger.Insert(first);
  merger.Insert(second);
  Channel *merged = merger.GetChannel("0:cc:7");
  ASSERT_NE(merged, nullptr);
  // The same spec gives the same merged channel again, and a malformed one is refused as on a
  // single device.
  EXPECT_EQ(merger.GetChannel("0:cc:7"), merged);
  EXPECT_EQ(merger.GetChannel("16:cc:7"), nullptr);
  // True although neither device was started.
  EXPECT_TRUE(merger.IsRunning());

  first.OnMessage(MidiMessage(0xB0, 7, 127));
  EXPECT_FLOAT_EQ(merged->GetValue(), 1.0f);
  second.OnMessage(MidiMessage(0xB0, 7, 63));
  EXPECT_FLOAT_EQ(merged->GetValue(), 0.5f);
  // The first device's channel was set along, quietly: its next real
  // change is heard.
  first.OnMessage(MidiMessage(0xB0, 7, 127));
  // Had the first device's own channel stayed at 1.0 while the merged one went to 0.5, this second
  // 127 would have been no change and the merged value would be stuck.
  EXPECT_FLOAT_EQ(merged->GetValue(), 1.0f);
  // Queued messages reach the merged channel only when their own device is polled.
  ASSERT_TRUE(second.Queue(MidiMessage(0xB0, 7, 0)));
  second.Poll();
  EXPECT_FLOAT_EQ(merged->GetValue(), 0.0f);
}

class MidiInServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    keysA = new FakeMidiIn("Keys A");
    keysB = new FakeMidiIn("Keys B");
    pads = new FakeMidiIn("Pads");
    // Offered before Init, which builds the device list in this order; the index and number checks
    // below rely on it.
    service.Offer(keysA);
    service.Offer(keysB);
    service.Offer(pads);
    service.Init();
  }
  FakeInputService service;
  FakeMidiIn *keysA, *keysB, *pads;
};

TEST_F(MidiInServiceTest, InitBuildsTheInputsOnceWithTheMergerOverThem) {
  ASSERT_EQ(service.GetInputDeviceCount(), 3);
  EXPECT_EQ(service.GetInputDevice(2), pads);
  // An index past the last device gives null.
  EXPECT_EQ(service.GetInputDevice(3), nullptr);
  MidiInMerger *merger = service.GetMerger();
  ASSERT_NE(merger, nullptr);
  EXPECT_EQ(merger->Size(), 3);
  service.Init();
  // A second Init keeps the merger, so merged channels handed out earlier stay in use.
  EXPECT_EQ(service.GetMerger(), merger);
  EXPECT_EQ(service.GetInputDeviceCount(), 3);
  // Not started: the devices are found through the merger only.
  ControllerService *controllers = ControllerService::GetInstance();
  // The path is "midi:", then the device's name, number or "all", then the channel spec.
  EXPECT_EQ(controllers->GetChannel("midi:Pads:0:cc:1"), nullptr);
  Channel *merged = controllers->GetChannel("midi:all:0:cc:1");
  ASSERT_NE(merged, nullptr);
  pads->OnMessage(MidiMessage(0xB0, 1, 127));
  EXPECT_FLOAT_EQ(merged->GetValue(), 1.0f);
}

TEST_F(MidiInServiceTest, APrefixActivatesEveryDeviceItBegins) {
  TraceCapture log;
  service.ActivateControlDevices("Keys");
  // Each matching device is opened first and started second, exactly once.
  EXPECT_EQ(keysA->calls, (std::vector<std::string>{"init", "start"}));
  EXPECT_EQ(keysB->calls, (std::vector<std::string>{"init", "start"}));
  EXPECT_TRUE(pads->calls.empty());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[MIDI] Controlling activated for MIDI interface Keys A",
                                                 "[MIDI] Controlling activated for MIDI interface Keys B"}));
  EXPECT_TRUE(keysB->IsRunning());
  EXPECT_FALSE(pads->IsRunning());
  // Started devices are found by name and by number.
  ControllerService *controllers = ControllerService::GetInstance();
  // The lookup must return the device's own channel, not a copy, so the pointers are compared.
  EXPECT_EQ(controllers->GetChannel("midi:Keys B:0:cc:1"), keysB->GetChannel("0:cc:1"));
  EXPECT_EQ(controllers->GetChannel("midi:0:0:cc:1"), keysA->GetChannel("0:cc:1"));
}

TEST_F(MidiInServiceTest, NoPrefixOrNoMatchOpensNothing) {
  TraceCapture log;
  // Null and empty mean no device, not all of them. Matching is case-sensitive, and a prefix
  // longer than the name does not match. The cast gives the list one element type, which a bare
  // nullptr would prevent.
  for (const char *prefix : {static_cast<const char *>(nullptr), "", "keys", "Keys AB", "Pad s"})
    service.ActivateControlDevices(prefix);
  EXPECT_TRUE(keysA->calls.empty());
  EXPECT_TRUE(keysB->calls.empty());
  EXPECT_TRUE(pads->calls.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST(MidiInActivation, ADeviceThatFailsToOpenOrStartStaysOut) {
  InstallHeadlessPlatform();
  FakeInputService service;
  // The two flags are the answers to opening and to starting: this one fails to open, the next
  // opens but does not start.
  FakeMidiIn *noOpen = new FakeMidiIn("Synth 1", false, true);
  FakeMidiIn *noStart = new FakeMidiIn("Synth 2", true, false);
  FakeMidiIn *fine = new FakeMidiIn("Synth 3");
  service.Offer(noOpen);
  service.Offer(noStart);
  service.Offer(fine);
  service.Init();
  TraceCapture log;
  service.ActivateControlDevices("Synth");
  EXPECT_EQ(noOpen->calls, (std::vector<std::string>{"init"}));
  // A device that opened but did not start is closed again, while one that never opened is neither
  // started nor closed.
  EXPECT_EQ(noStart->calls, (std::vector<std::string>{"init", "start", "close"}));
  EXPECT_FALSE(noStart->IsRunning());
  EXPECT_TRUE(fine->IsRunning());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[MIDI] Controlling activated for MIDI interface Synth 3"}));
  EXPECT_EQ(ControllerService::GetInstance()->GetChannel("midi:Synth 2:0:cc:1"), nullptr);
  // Numbers count only the started devices: "Synth 3" was offered third but answers to 0, because
  // the two before it stayed out.
  EXPECT_EQ(ControllerService::GetInstance()->GetChannel("midi:0:0:cc:1"), fine->GetChannel("0:cc:1"));
}

}  // namespace
