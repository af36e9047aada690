/*
 * Runs the MIDI output service through whole playbacks and checks what arrives at the far end,
 * either a fake sequencer's list of calls or the reading side of a pseudo terminal. The playback
 * tests call Init, SetDevice and Start, then play the audio driver's part: OnTick begins a tick,
 * QueueMessage adds to it and Trigger sends what is due. The fixture points the serial setting at
 * the pseudo terminal, and tests that need other settings change them before they make the
 * service. Failures are counted in the captured log.
 */
#include "PseudoTerminal.h"

#include "midi/GP2XMidiService.h"
#include "midi/I_AlsaSequencer.h"
#include "platform/HeadlessPlatform.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

// Stands in for the desktop's sequencer: offers ports, notes what the
// devices ask of it.
class FakeSequencer : public I_AlsaSequencer {
public:
  void ListOutputPorts(std::vector<AlsaPortInfo> &list) override { list = ports; }
  // The attempt is noted before the answer is given, so a refused connection shows up in calls
  // too.
  bool Connect(int client, int port) override {
    calls.push_back("connect " + std::to_string(client) + ":" + std::to_string(port));
    return connectOk;
  }
  void Disconnect(int client, int port) override {
    calls.push_back("disconnect " + std::to_string(client) + ":" + std::to_string(port));
  }
  bool Send(int client, int port, const unsigned char *bytes, int count) override {
    // The length is passed explicitly because a MIDI data byte may be 0, which would end a C
    // string early. Bytes C1 05 for client 130, port 2 are noted as "send 130:2 C1 05".
    calls.push_back("send " + std::to_string(client) + ":" + std::to_string(port) + " " +
                    Hex(std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(count))));
    return sendOk;
  }
  std::vector<AlsaPortInfo> ports;
  std::vector<std::string> calls;
  bool connectOk = true;
  bool sendOk = true;
};

// The platform's service with the fake in place of the sequencer.
class DesktopService : public GP2XMidiService {
public:
  explicit DesktopService(FakeSequencer *sequencer) : sequencer_(sequencer) {}

protected:
  I_AlsaSequencer *OpenSequencer() override { return sequencer_; }

private:
  FakeSequencer *sequencer_;
};

// Keeps index order, so comparing the result with a list checks order and count as well as the
// names.
std::vector<std::string> DeviceNames(const MidiService &service) {
  std::vector<std::string> names;
  for (int i = 0; i < service.GetOutputDeviceCount(); ++i) names.push_back(service.GetOutputDeviceName(i));
  return names;
}

class GP2XMidiServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    SetConfig("MIDIDELAY=0");
    SetConfig("MIDISENDSYNC=YES");
    SetConfig("GP2X_SERIAL=" + pty.SlaveName());
  }
  // gtest makes a new fixture for each test, so no bytes are left over from an earlier one. As a
  // member it exists before SetUp asks for its name.
  PseudoTerminal pty;
};

TEST_F(GP2XMidiServiceTest, WithoutSoundDevicesTheOnlyDeviceIsTheSerialPortAndOneLineSaysSo) {
  struct stat st;
  // The real OpenSequencer runs in this test, so the expected list only holds on a machine without
  // the sequencer node.
  if (stat("/dev/snd/seq", &st) == 0) GTEST_SKIP() << "this machine has a sequencer";
  GP2XMidiService service;
  TraceCapture log;
  service.Init();
  EXPECT_EQ(std::vector<std::string>{"GP2X Serial"}, DeviceNames(service));
  // Fatal on purpose: lines[0] is read below.
  ASSERT_EQ(1u, log.lines.size());
  EXPECT_EQ(0, log.Errors());
  EXPECT_EQ(0u, log.lines[0].find("[MIDI] ")) << log.lines[0];
  // A second Init lists the same and does not try the sequencer again.
  service.Init();
  EXPECT_EQ(std::vector<std::string>{"GP2X Serial"}, DeviceNames(service));
  EXPECT_EQ(1u, log.lines.size());
}

TEST_F(GP2XMidiServiceTest, SequencerPortsFollowTheSerialPortAndSendTheirMessagesAsBytes) {
  FakeSequencer *sequencer = new FakeSequencer();  // the service owns it
  sequencer->ports = {{128, 0, "Synth A"}, {130, 2, "Synth B"}};
  DesktopService service(sequencer);
  service.Init();
  EXPECT_EQ((std::vector<std::string>{"GP2X Serial", "ALSA: Synth A", "ALSA: Synth B"}), DeviceNames(service));

  service.SetDevice("ALSA: Synth B");
  service.Start();
  service.OnTick();  // the audio renders from the mixer's start on
  service.OnPlayerStart();
  service.OnTick();
  service.QueueMessage(MidiMessage(0xC1, 5));
  service.OnPlayerStop();
  // Two ticks were rendered, so two Triggers empty them: the first sends FA, the second F8, C1 05
  // and FC.
  service.Trigger();
  service.Trigger();
  service.Stop();
  const std::vector<std::string> expected = {"connect 130:2",    "send 130:2 FA", "send 130:2 F8",
                                             "send 130:2 C1 05", "send 130:2 FC", "disconnect 130:2"};
  EXPECT_EQ(expected, sequencer->calls);
  EXPECT_EQ("", pty.ReadAll());  // the serial port was never opened
}

TEST_F(GP2XMidiServiceTest, SequencerPortThatIsGoneOrRefusesIsReportedAndPlaybackGoesOn) {
  FakeSequencer *sequencer = new FakeSequencer();
  sequencer->ports = {{128, 0, "Synth"}};
  DesktopService service(sequencer);
  service.Init();
  TraceCapture log;

  sequencer->connectOk = false;
  service.SetDevice("ALSA: Synth");
  service.Start();
  service.OnPlayerStart();
  // A refused connection leaves no device open, and Start and OnPlayerStart together log the
  // failure once.
  EXPECT_EQ(nullptr, service.GetOpenDevice());
  EXPECT_EQ(1, log.Count("[*ERROR*] Failed to connect to ALSA: Synth"));

  sequencer->connectOk = true;
  sequencer->sendOk = false;
  // Chosen again after the failure; from here the connection succeeds and only the sends are
  // refused.
  service.SetDevice("ALSA: Synth");
  for (int playback = 0; playback < 2; ++playback) {
    service.OnPlayerStart();
    for (int tick = 0; tick < 3; ++tick) {
      service.OnTick();
      service.Trigger();
    }
  }
  // Six Triggers give two lines: the error is logged once per playback, and OnPlayerStart alone
  // arms it again, as no OnPlayerStop comes between.
  EXPECT_EQ(2, log.Count("[*ERROR*] Failed to send MIDI to ALSA: Synth: the sequencer refused the event"));
  service.Stop();
}

TEST_F(GP2XMidiServiceTest, SerialPortThatDoesNotOpenLeavesPlaybackSilent) {
  SetConfig("GP2X_SERIAL=/nonexistent/ttyS0");
  GP2XMidiService service;
  service.Init();
  TraceCapture log;
  service.SetDevice("GP2X Serial");
  service.Start();
  service.OnTick();
  service.OnPlayerStart();
  EXPECT_EQ(nullptr, service.GetOpenDevice());
  // With no device open, ticks, messages and Triggers must still be accepted without adding errors
  // to the one from the failed open.
  for (int tick = 0; tick < 3; ++tick) {
    service.OnTick();
    service.QueueMessage(MidiMessage(0x90, 1, 2));
    service.Trigger();
  }
  service.OnPlayerStop();
  service.Stop();
  EXPECT_EQ(1, log.Count("[*ERROR*] Failed to open /nonexistent/ttyS0"));
  EXPECT_EQ(1, log.Errors());
}

// The service on the real serial port, called as the audio driver calls
// it: ticks are rendered from the mixer's start on and ahead of playing,
// and each buffer that starts playing is one Trigger.
TEST_F(GP2XMidiServiceTest, SerialPortGetsEachTicksQueueThatManyPlayedBuffersLate) {
  struct Case {
    const char *delay;
    const char *sync;
    // What the port received after each of five played buffers.
    std::vector<std::string> received;
  };
  // A delay of 1 puts an empty buffer in front, so FA moves from the first Trigger to the second
  // and the closing F8 FC falls outside the five. Sync off removes FA, F8 and FC but leaves each
  // note in its place.
  const std::vector<Case> cases = {
      {"0", "YES", {"FA", "F8 90 01 7F", "F8 90 02 7F", "F8 90 03 7F", "F8 FC"}},
      {"1", "YES", {"", "FA", "F8 90 01 7F", "F8 90 02 7F", "F8 90 03 7F"}},
      {"2", "YES", {"", "", "FA", "F8 90 01 7F", "F8 90 02 7F"}},
      {"0", "no", {"", "90 01 7F", "90 02 7F", "90 03 7F", ""}},
  };
  for (const Case &c : cases) {
    SetConfig(std::string("MIDIDELAY=") + c.delay);
    SetConfig(std::string("MIDISENDSYNC=") + c.sync);
    // A new service per case, since the delayed cases end with queues that were never sent.
    GP2XMidiService service;
    service.Init();
    service.SetDevice("GP2X Serial");
    service.Start();
    service.OnTick();
    service.OnPlayerStart();
    for (int tick = 1; tick <= 3; ++tick) {
      service.OnTick();
      // The first data byte is the tick's number, so the received bytes tell which tick they came
      // from.
      service.QueueMessage(MidiMessage(0x90, static_cast<unsigned char>(tick), 0x7F));
    }
    service.OnTick();
    service.OnPlayerStop();
    std::vector<std::string> received;
    for (int played = 0; played < 5; ++played) {
      service.Trigger();
      // Read after each Trigger, so that bytes are credited to the buffer that sent them; an empty
      // string means that buffer sent nothing.
      received.push_back(Hex(pty.ReadAll()));
    }
    service.Stop();
    EXPECT_EQ(c.received, received) << "MIDIDELAY " << c.delay << ", MIDISENDSYNC " << c.sync;
  }
}

}  // namespace
