#include "foundation/Config.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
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
    for (int i = 0; i < count; ++i)
      text += Format(messages[i]) + " ";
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
  const std::vector<std::string> expected = {"F8 90,40,7F |", "F8 C0,05 |", "F8 |"};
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
  EXPECT_EQ("F8 90,01,02 |", s.out->sent[0]);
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
  for (int i = 0; i < MIDI_QUEUE_CAPACITY + 10; ++i)
    s.service.QueueMessage(MidiMessage(0xB0, 7, 1));
  s.service.Trigger();
  s.service.Trigger();
  ASSERT_EQ(2u, s.out->sent.size());
  // The clock and the capacity's worth of messages; the rest dropped.
  size_t count = 0;
  for (size_t at = s.out->sent[0].find("B0"); at != std::string::npos; at = s.out->sent[0].find("B0", at + 1))
    count++;
  EXPECT_EQ(static_cast<size_t>(MIDI_QUEUE_CAPACITY - 1), count);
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
