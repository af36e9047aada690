// The desktop's MIDI input: one device per sequencer port that sends MIDI,
// its reader thread handing messages to the main thread, and a machine
// without a sequencer.
#include "AlsaInputFakes.h"
#include "MidiInFakes.h"
#include "PseudoTerminal.h"

#include "input/core/ControllerService.h"
#include "midi/GP2XMidiService.h"
#include "midi/I_AlsaSequencer.h"
#include "midi/MidiInMerger.h"
#include "platform/HeadlessPlatform.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Polls as the event loop would until `done`, for at most five seconds.
template <class F>
bool PollUntil(MidiService &service, F done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    service.PollInputDevices();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  service.PollInputDevices();
  return done();
}

class AlsaMidiInTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    SetConfig("GP2X_SERIAL=" + pty.SlaveName());
  }
  PseudoTerminal pty;
};

TEST_F(AlsaMidiInTest, EachSendingPortIsADeviceWhoseReaderFeedsItsChannels) {
  FakeInputSequencer *sequencer = new FakeInputSequencer();  // the service owns it
  sequencer->ports = {{20, 0, "Keyboard"}, {24, 1, "Pads"}, {28, 0, "Keyboard 2"}};
  sequencer->messages = {MidiMessage(0xB0, 7, 10), MidiMessage(0x90, 60, 100), MidiMessage(0xB0, 7, 63)};
  sequencer->refusedClient = 28;
  std::atomic<int> alive(0);
  sequencer->alive = &alive;
  {
    DesktopService service(sequencer);
    service.Init();
    ASSERT_EQ(service.GetInputDeviceCount(), 3);
    EXPECT_EQ(service.GetInputDevice(0)->GetName(), "ALSA: Keyboard");
    EXPECT_EQ(service.GetInputDevice(1)->GetName(), "ALSA: Pads");
    EXPECT_TRUE(sequencer->opened.empty()) << "nothing is opened before activation";

    TraceCapture log;
    service.ActivateControlDevices("ALSA: Key");
    EXPECT_EQ(sequencer->opened, (std::vector<std::string>{"20:0", "28:0"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"[MIDI] Controlling activated for MIDI interface ALSA: Keyboard",
                                                   "[*ERROR*] Failed to open ALSA: Keyboard 2"}));
    MidiInDevice *keyboard = service.GetInputDevice(0);
    EXPECT_TRUE(keyboard->IsRunning());
    EXPECT_FALSE(service.GetInputDevice(2)->IsRunning());

    // The name holds a ':', so a mapping reaches the device by number (the
    // first running one) or through "all".
    Channel *volume = ControllerService::GetInstance()->GetChannel("midi:0:0:cc:7");
    Channel *note = ControllerService::GetInstance()->GetChannel("midi:all:0:note:60");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(PollUntil(service, [&] { return volume->GetValue() == 0.5f; }));
    EXPECT_EQ(note->GetValue(), 1.0f);
    EXPECT_EQ(alive.load(), 1);
    keyboard->Stop();
    keyboard->Close();
    EXPECT_EQ(alive.load(), 0);
    // Opened and started again: the port gives its messages again.
    ASSERT_TRUE(keyboard->Init());
    ASSERT_TRUE(keyboard->Start());
    EXPECT_EQ(alive.load(), 1);
  }
  // The service stopped and closed the running device on its way out.
  EXPECT_EQ(alive.load(), 0);
}

TEST_F(AlsaMidiInTest, ABrokenConnectionEndsTheReaderWithOneLine) {
  FakeInputSequencer *sequencer = new FakeInputSequencer();
  sequencer->ports = {{20, 0, "Keyboard"}};
  sequencer->messages = {MidiMessage(0xB0, 7, 127)};
  sequencer->failAtEnd = true;
  std::atomic<int> alive(0);
  sequencer->alive = &alive;
  DesktopService service(sequencer);
  service.Init();
  TraceCapture log;
  service.ActivateControlDevices("ALSA");
  Channel *volume = service.GetInputDevice(0)->GetChannel("0:cc:7");
  EXPECT_TRUE(PollUntil(service, [&] { return volume->GetValue() == 1.0f; }));
  // The reader said it gave up; the next polls report it once.
  EXPECT_TRUE(PollUntil(service, [&] { return log.Errors() > 0; }));
  service.PollInputDevices();
  service.GetInputDevice(0)->Stop();
  EXPECT_EQ(log.Count("[*ERROR*] MIDI input ALSA: Keyboard stopped: the sequencer connection failed"), 1);
}

TEST_F(AlsaMidiInTest, WithoutASequencerThereAreNoInputDevicesAndActivationOpensNothing) {
  struct stat st;
  if (stat("/dev/snd/seq", &st) == 0) GTEST_SKIP() << "this machine has a sequencer";
  GP2XMidiService service;
  service.Init();
  EXPECT_EQ(service.GetInputDeviceCount(), 0);
  ASSERT_NE(service.GetMerger(), nullptr);
  EXPECT_EQ(service.GetMerger()->GetChannel("0:cc:7"), nullptr);
  TraceCapture log;
  service.ActivateControlDevices("ALSA");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
