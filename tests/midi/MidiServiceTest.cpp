#include "foundation/Config.h"
#include "midi/MidiClock.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what is sent, one string per queue ("F8 90,40,7F |").
class FakeOut : public MidiOutDevice {
public:
  explicit FakeOut(const char *name, bool initOk = true) : MidiOutDevice(name), initOk_(initOk) {}
  bool Init() override {
    inits++;
    return initOk_;
  }
  void Close() override { closes++; }
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage *messages, int count) override {
    std::string text;
    for (int i = 0; i < count; ++i) text += Format(messages[i]) + " ";
    sent.push_back(text + "|");
  }
  void SendMessage(const MidiMessage &) override {}

  static std::string Format(const MidiMessage &m) {
    char buf[16];
    if (m.data1 == MidiMessage::UNUSED_BYTE)
      snprintf(buf, sizeof(buf), "%02X", m.status);
    else if (m.data2 == MidiMessage::UNUSED_BYTE)
      snprintf(buf, sizeof(buf), "%02X,%02X", m.status, m.data1);
    else
      snprintf(buf, sizeof(buf), "%02X,%02X,%02X", m.status, m.data1, m.data2);
    return buf;
  }

  std::vector<std::string> sent;
  int inits = 0;
  int closes = 0;

private:
  bool initOk_;
};

void SetConfig(const char *argument) {
  char program[] = "test";
  std::string copy(argument);
  char *argv[] = {program, &copy[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

// A service with one fake device, opened by a player start.
struct OpenService {
  MidiService service;
  FakeOut *out;
  OpenService() : out(new FakeOut("Fake")) {
    service.AddOutputDevice(out);
    service.SetDevice("Fake");
    service.Start();
    service.OnPlayerStart();
  }
};

class MidiServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    SetConfig("MIDIDELAY=0");
    SetConfig("MIDISENDSYNC=YES");
  }
};

TEST_F(MidiServiceTest, EachPlayedBufferSendsTheQueueOfItsTickBeginningWithTheClock) {
  OpenService s;
  ASSERT_EQ(s.out, s.service.GetOpenDevice());
  // Two ticks are rendered ahead of playing (as the pre-buffers make it).
  s.service.OnTick();
  s.service.QueueMessage(MidiMessage(0x90, 0x40, 0x7F));
  s.service.OnTick();
  s.service.QueueMessage(MidiMessage(0xC0, 5));
  s.service.Trigger();
  s.service.OnTick();
  s.service.Trigger();
  s.service.Trigger();
  // The start, queued before any tick, goes out with the first one.
  const std::vector<std::string> expected = {"FA F8 90,40,7F |", "F8 C0,05 |", "F8 |"};
  EXPECT_EQ(expected, s.out->sent);
}

TEST_F(MidiServiceTest, StartAndStopGoOutWithTheQueueOfTheTickTheyFollow) {
  MidiService service;
  FakeOut *out = new FakeOut("Fake");
  service.AddOutputDevice(out);
  service.SetDevice("Fake");
  service.Start();
  service.OnTick();         // the device is not open yet: no clock
  service.OnPlayerStart();  // opens it; the start joins this tick's queue
  service.Trigger();
  service.OnTick();
  service.OnPlayerStop();
  service.Trigger();
  const std::vector<std::string> expected = {"FA |", "F8 FC |"};
  EXPECT_EQ(expected, out->sent);
}

TEST_F(MidiServiceTest, DelayHoldsEachQueueBackByThatManyPlayedBuffers) {
  SetConfig("MIDIDELAY=2");
  OpenService s;
  s.service.OnTick();
  s.service.QueueMessage(MidiMessage(0x90, 1, 2));
  s.service.Trigger();
  s.service.OnTick();
  s.service.Trigger();
  EXPECT_TRUE(s.out->sent.empty());
  s.service.Trigger();
  ASSERT_EQ(1u, s.out->sent.size());
  EXPECT_EQ("FA F8 90,01,02 |", s.out->sent[0]);
}

TEST_F(MidiServiceTest, WithoutSyncNoClockStartOrStopIsQueued) {
  SetConfig("MIDISENDSYNC=no");
  OpenService s;
  s.service.OnTick();
  s.service.OnPlayerStop();
  s.service.Trigger();
  s.service.Trigger();
  const std::vector<std::string> expected = {"|", "|"};
  EXPECT_EQ(expected, s.out->sent);
}

TEST_F(MidiServiceTest, NothingIsQueuedOrSentWithoutAnOpenDevice) {
  MidiService service;
  FakeOut *out = new FakeOut("Fake", false);  // the port does not open
  service.AddOutputDevice(out);
  service.SetDevice("Fake");
  service.Start();
  service.OnPlayerStart();
  EXPECT_EQ(1, out->inits);
  EXPECT_EQ(nullptr, service.GetOpenDevice());
  service.OnTick();
  service.QueueMessage(MidiMessage(0x90, 1, 2));
  service.Trigger();
  EXPECT_TRUE(out->sent.empty());
}

TEST_F(MidiServiceTest, DeviceNameIsConsumedByOneStartAndTheDeviceClosedByStop) {
  OpenService s;
  EXPECT_EQ(1, s.out->inits);
  s.service.Stop();
  EXPECT_EQ(1, s.out->closes);
  EXPECT_EQ(nullptr, s.service.GetOpenDevice());
  s.service.Start();
  s.service.OnPlayerStart();  // no name set again: stays closed
  EXPECT_EQ(1, s.out->inits);
  EXPECT_EQ(nullptr, s.service.GetOpenDevice());
}

TEST_F(MidiServiceTest, ATickQueueIsBoundedTheRestIsDropped) {
  OpenService s;
  s.service.OnTick();
  for (int i = 0; i < MIDI_QUEUE_CAPACITY + 10; ++i) s.service.QueueMessage(MidiMessage(0xB0, 7, 1));
  s.service.Trigger();
  s.service.Trigger();
  ASSERT_EQ(2u, s.out->sent.size());
  // The start, the clock and the capacity's worth of messages; the rest
  // dropped.
  size_t count = 0;
  for (size_t at = s.out->sent[0].find("B0"); at != std::string::npos; at = s.out->sent[0].find("B0", at + 1)) count++;
  EXPECT_EQ(static_cast<size_t>(MIDI_QUEUE_CAPACITY - 2), count);
}

// Twenty ticks rendered and none played: the next tick would refill the
// first queue before it is sent. The queue is kept whole; that tick's
// messages are dropped (and logged once).
TEST_F(MidiServiceTest, ATickThatWouldRefillAQueueNotYetSentIsDroppedAndTheQueueKept) {
  OpenService s;
  TraceCapture log;
  s.service.OnTick();
  s.service.QueueMessage(MidiMessage(0x90, 1, 0x7F));
  for (int tick = 1; tick < MIDI_QUEUE_COUNT; ++tick) s.service.OnTick();
  s.service.OnTick();
  s.service.QueueMessage(MidiMessage(0x90, 2, 0x7F));
  for (int i = 0; i <= MIDI_QUEUE_COUNT; ++i) s.service.Trigger();
  ASSERT_EQ(static_cast<size_t>(MIDI_QUEUE_COUNT + 1), s.out->sent.size());
  EXPECT_EQ("FA F8 90,01,7F |", s.out->sent[0]);
  EXPECT_EQ("F8 |", s.out->sent[MIDI_QUEUE_COUNT - 1]);
  EXPECT_EQ("|", s.out->sent[MIDI_QUEUE_COUNT]);
  EXPECT_EQ(1, log.CountContaining("MIDI output fell behind"));
}

TEST_F(MidiServiceTest, DeviceNamesAreListedInOrder) {
  MidiService service;
  service.AddOutputDevice(new FakeOut("One"));
  service.AddOutputDevice(new FakeOut("Two"));
  ASSERT_EQ(2, service.GetOutputDeviceCount());
  EXPECT_STREQ("One", service.GetOutputDeviceName(0));
  EXPECT_STREQ("Two", service.GetOutputDeviceName(1));
  EXPECT_EQ(nullptr, service.GetOutputDeviceName(2));
}

}  // namespace

namespace {

TEST_F(MidiServiceTest, ANewDeviceNameSwitchesThePortAtTheNextPlayerStartOnly) {
  MidiService service;
  FakeOut *a = new FakeOut("A");
  FakeOut *b = new FakeOut("B");
  service.AddOutputDevice(a);
  service.AddOutputDevice(b);
  service.SetDevice("A");
  service.Start();
  service.OnPlayerStart();
  ASSERT_EQ(a, service.GetOpenDevice());

  service.SetDevice("B");
  EXPECT_EQ(a, service.GetOpenDevice());  // playing on: nothing changes yet
  service.OnPlayerStop();
  service.OnPlayerStart();
  EXPECT_EQ(b, service.GetOpenDevice());
  EXPECT_EQ(1, a->closes);

  // A name no device has (the project's "midi" field one past the last
  // device) closes the port and opens none.
  service.SetDevice("(null)");
  service.OnPlayerStart();
  EXPECT_EQ(nullptr, service.GetOpenDevice());
  EXPECT_EQ(1, b->closes);
}

// A port whose Close and sends touch the same state, so that the thread
// sanitizer sees a send that overlaps the close.
class StatefulOut : public MidiOutDevice {
public:
  explicit StatefulOut(const char *name) : MidiOutDevice(name) {}
  bool Init() override {
    open = true;
    return true;
  }
  void Close() override { open = false; }
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage *, int) override {
    if (!open) sentWhileClosed++;
  }
  void SendMessage(const MidiMessage &) override {}
  bool open = false;
  int sentWhileClosed = 0;
};

// A player start switches ports while the audio thread goes on flushing:
// no message may reach a port after (or while) it is closed.
TEST_F(MidiServiceTest, SwitchingPortsWhileQueuesAreFlushedNeverSendsToAClosedPort) {
  // No start messages: the player start then writes no queue, and the
  // flushing side may run through all of them.
  SetConfig("MIDISENDSYNC=no");
  MidiService service;
  StatefulOut *a = new StatefulOut("A");
  StatefulOut *b = new StatefulOut("B");
  service.AddOutputDevice(a);
  service.AddOutputDevice(b);
  service.SetDevice("A");
  service.Start();
  service.OnPlayerStart();
  std::atomic<bool> stop(false);
  std::thread flusher([&] {
    while (!stop.load()) service.Trigger();
  });
  for (int i = 0; i < 2000; ++i) {
    service.SetDevice(i % 2 ? "A" : "B");
    service.OnPlayerStart();
  }
  stop = true;
  flusher.join();
  service.Stop();
  EXPECT_EQ(0, a->sentWhileClosed);
  EXPECT_EQ(0, b->sentWhileClosed);
}

}  // namespace

namespace {

// A clock that only moves when the sending thread sleeps (to the moment it
// asked for) or the port takes time (`sendCost` per queue). It records the
// moments slept to.
class FakeClock : public MidiClock {
public:
  explicit FakeClock(int64_t start) : now(start) {}
  int64_t Now() override { return now.load(); }
  void SleepUntil(int64_t when) override {
    std::lock_guard<std::mutex> guard(mutex);
    sleeps.push_back(when);
    if (now.load() < when) now.store(when);
  }
  std::atomic<int64_t> now;
  std::mutex mutex;
  std::vector<int64_t> sleeps;
};

// Records each queue with the clock's time as it is sent.
class TimedOut : public MidiOutDevice {
public:
  TimedOut(FakeClock &clock, int64_t sendCost) : MidiOutDevice("Timed"), clock_(clock), sendCost_(sendCost) {}
  bool Init() override { return true; }
  void Close() override {}
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage *messages, int count) override {
    std::string text = std::to_string(clock_.Now()) + ":";
    for (int i = 0; i < count; ++i) text += " " + FakeOut::Format(messages[i]);
    clock_.now.fetch_add(sendCost_);
    std::lock_guard<std::mutex> guard(mutex);
    sent.push_back(text);
  }
  void SendMessage(const MidiMessage &) override {}
  std::vector<std::string> Sent(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(mutex);
        if (sent.size() >= count || std::chrono::steady_clock::now() > deadline) return sent;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::mutex mutex;
  std::vector<std::string> sent;

private:
  FakeClock &clock_;
  int64_t sendCost_;
};

// Four ticks rendered ahead, each with its clock and a note number, then
// the moments their buffers start playing.
struct TimedRun {
  FakeClock clock;
  MidiService service;
  TimedOut *out;
  TimedRun(int64_t start, int64_t sendCost) : clock(start), service(&clock), out(new TimedOut(clock, sendCost)) {
    service.AddOutputDevice(out);
    service.SetDevice("Timed");
    service.Start();
    service.OnPlayerStart();
    for (int tick = 0; tick < 4; ++tick) {
      service.OnTick();
      service.QueueMessage(MidiMessage(0x90, static_cast<unsigned char>(tick), 0x7F));
    }
  }
  std::vector<std::string> Play(const std::vector<int64_t> &moments) {
    for (int64_t when : moments) service.TriggerAt(when);
    return out->Sent(moments.size() - static_cast<size_t>(service.GetDelay()));
  }
};

TEST_F(MidiServiceTest, EachTicksQueueIsSentAtTheMomentItsBufferPlays) {
  TimedRun run(1000, 0);
  const std::vector<std::string> expected = {"5000: FA F8 90,00,7F", "7000: F8 90,01,7F", "9000: F8 90,02,7F",
                                             "11000: F8 90,03,7F"};
  EXPECT_EQ(expected, run.Play({5000, 7000, 9000, 11000}));
  EXPECT_EQ((std::vector<int64_t>{5000, 7000, 9000, 11000}), run.clock.sleeps);
}

TEST_F(MidiServiceTest, ALateSendingThreadSendsAtOnceAndInOrder) {
  // In milliseconds: the port takes 2.5 per queue, so the second and third
  // moments have passed when their turn comes (by 1.5 and 3), the fourth
  // has not. The stop logs how punctual the sends were.
  const int64_t ms = 1000000;
  TimedRun run(1 * ms, 2500000);
  TraceCapture log;
  const std::vector<std::string> expected = {"5000000: FA F8 90,00,7F", "7500000: F8 90,01,7F", "10000000: F8 90,02,7F",
                                             "20000000: F8 90,03,7F"};
  EXPECT_EQ(expected, run.Play({5 * ms, 6 * ms, 7 * ms, 20 * ms}));
  EXPECT_EQ((std::vector<int64_t>{5 * ms, 20 * ms}), run.clock.sleeps);
  run.service.Stop();
  EXPECT_EQ(1, log.Count("[MIDI] 4 ticks sent, 2 of them more than 1 ms after their moment, the latest by 3.00 ms"));
}

TEST_F(MidiServiceTest, DelayMovesEachQueueToTheMomentOfALaterBuffer) {
  SetConfig("MIDIDELAY=2");
  TimedRun run(1000, 0);
  const std::vector<std::string> expected = {"9000: FA F8 90,00,7F", "11000: F8 90,01,7F"};
  EXPECT_EQ(expected, run.Play({5000, 7000, 9000, 11000}));
}

TEST_F(MidiServiceTest, StopSendsWhatWaitsForItsMomentBeforeClosingThePort) {
  // Moments 100 ms ahead on the real clock: the stop sends them (the one
  // the thread may be sleeping for at its moment, the rest at once), in
  // order, before the port closes.
  MidiService service;
  FakeOut *out = new FakeOut("Fake");
  service.AddOutputDevice(out);
  service.SetDevice("Fake");
  service.Start();
  service.OnPlayerStart();
  service.OnTick();
  service.OnTick();
  const int64_t later = MonotonicMidiClock::NowNs() + 100000000;  // 100 ms
  service.TriggerAt(later);
  service.TriggerAt(later + 1000);
  service.Stop();
  EXPECT_EQ((std::vector<std::string>{"FA F8 |", "F8 |"}), out->sent);
  EXPECT_EQ(1, out->closes);
}

}  // namespace
