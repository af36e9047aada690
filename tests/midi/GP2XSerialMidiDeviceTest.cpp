#include "PseudoTerminal.h"

#include "midi/GP2XSerialMidiDevice.h"
#include "platform/HeadlessPlatform.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

int OpenDescriptors() {
  int count = 0;
  DIR *dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.') count++;
  closedir(dir);
  return count;
}

class GP2XSerialMidiDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    SetConfig("GP2X_SERIAL=" + pty.SlaveName());
  }
  PseudoTerminal pty;
  GP2XSerialMidiDevice port;
};

TEST_F(GP2XSerialMidiDeviceTest, PortIsRawAtB38400WhileOpenAndGetsItsOwnSettingsBackOnClose) {
  EXPECT_STREQ("GP2X Serial", port.GetName());
  struct termios before;
  ASSERT_EQ(0, tcgetattr(pty.Slave(), &before));
  // A terminal in the state a login leaves it: cooked, echoing.
  before.c_iflag |= ICRNL | IXON;
  before.c_oflag |= OPOST | ONLCR;
  before.c_lflag |= ICANON | ECHO | ISIG;
  ASSERT_EQ(0, tcsetattr(pty.Slave(), TCSANOW, &before));

  ASSERT_TRUE(port.Init());
  struct termios open;
  ASSERT_EQ(0, tcgetattr(pty.Slave(), &open));
  EXPECT_EQ(static_cast<tcflag_t>(IGNPAR), open.c_iflag);
  EXPECT_EQ(0u, open.c_oflag);
  EXPECT_EQ(0u, open.c_lflag);
  EXPECT_EQ(static_cast<tcflag_t>(B38400 | CS8 | CREAD | CLOCAL), open.c_cflag);

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  struct termios after;
  ASSERT_EQ(0, tcgetattr(pty.Slave(), &after));
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
}

TEST_F(GP2XSerialMidiDeviceTest, EachMessageGoesOutAsItsWireBytes) {
  struct Case {
    MidiMessage message;
    const char *bytes;
  };
  const Case cases[] = {
      {MidiMessage(0x92, 0x3C, 0x7F), "92 3C 7F"},  // note-on
      {MidiMessage(0x80, 0x3C, 0x00), "80 3C 00"},  // a data byte of 0 is sent
      {MidiMessage(0xC5, 0x05), "C5 05"},           // program change: two bytes
      {MidiMessage(0xF8), "F8"},                    // clock, start, stop: the status alone
      {MidiMessage(0xFA, 0x01, 0x02), "FA"},        // system messages never carry data here
      {MidiMessage(0xF0, 0x7E, 0x7F), "F0"},
  };
  ASSERT_TRUE(port.Init());
  for (const Case &c : cases) {
    port.SendMessage(c.message);
    std::string bytes;
    const size_t expected = (std::strlen(c.bytes) + 1) / 3;
    ASSERT_TRUE(pty.ReadUntil(bytes, [&](const std::string &b) { return b.size() >= expected; }));
    EXPECT_EQ(c.bytes, Hex(bytes));
  }
  const MidiMessage queue[] = {MidiMessage(0xF8), MidiMessage(0xB0, 7, 64), MidiMessage(0x90, 1, 2)};
  port.SendQueue(queue, 3);
  std::string bytes;
  ASSERT_TRUE(pty.ReadUntil(bytes, [](const std::string &b) { return b.size() >= 7; }));
  EXPECT_EQ("F8 B0 07 40 90 01 02", Hex(bytes));
}

TEST_F(GP2XSerialMidiDeviceTest, PortsThatCannotBeUsedAreRefusedAndLeaveNothingOpen) {
  struct Case {
    const char *path;
    const char *error;
  };
  const Case cases[] = {
      {"/nonexistent/ttyMIDI", "[*ERROR*] Failed to open /nonexistent/ttyMIDI"},
      {"/dev/null", "[*ERROR*] Failed to set attributes"},  // opens, but is no terminal
  };
  for (const Case &c : cases) {
    SetConfig(std::string("GP2X_SERIAL=") + c.path);
    const int descriptors = OpenDescriptors();
    TraceCapture log;
    EXPECT_FALSE(port.Init()) << c.path;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(1, log.Count(c.error)) << c.path;
    EXPECT_EQ(1, log.Errors());
    EXPECT_EQ(descriptors, OpenDescriptors()) << c.path;
    port.SendMessage(MidiMessage(0x90, 1, 2));  // closed: nothing happens
    port.Close();
  }
}

// Descriptor 0 is a port like any other (a program started without
// standard input gets it for the first file it opens).
TEST_F(GP2XSerialMidiDeviceTest, PortOnDescriptorZeroIsOpenAndSends) {
  const int savedInput = dup(0);
  ASSERT_GE(savedInput, 0);
  close(0);
  const bool opened = port.Init();
  port.SendMessage(MidiMessage(0xFA));
  port.Close();
  dup2(savedInput, 0);
  close(savedInput);
  ASSERT_TRUE(opened);
  std::string bytes;
  EXPECT_TRUE(pty.ReadUntil(bytes, [](const std::string &b) { return !b.empty(); }));
  EXPECT_EQ("FA", Hex(bytes));
}

// A port that takes no more bytes (nobody reads the other end) costs the
// flushing thread the send budget, not a hang; a hung-up line fails at
// once. Either is reported once per playback, and the port goes on with
// the next message.
TEST_F(GP2XSerialMidiDeviceTest, FailedSendsAreReportedOncePerPlaybackAndNeverHang) {
  ASSERT_TRUE(port.Init());
  // Fill the line until the kernel takes nothing more, even once it has
  // moved what it holds on to the reading side's buffer.
  fcntl(pty.Slave(), F_SETFL, fcntl(pty.Slave(), F_GETFL) | O_NONBLOCK);
  const std::string block(4096, '\x42');
  bool full = false;
  for (int round = 0; round < 200 && !full; ++round) {
    bool took = false;
    while (write(pty.Slave(), block.data(), block.size()) > 0) took = true;
    full = !took;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(full);
  std::vector<MidiMessage> queue(64, MidiMessage(0x90, 0x3C, 0x7F));
  TraceCapture log;
  const std::string stuck = "[*ERROR*] Failed to send MIDI to GP2X Serial: the port takes no more bytes";
  for (int playback = 0; playback < 2; ++playback) {
    port.OnPlaybackStart();
    for (int flush = 0; flush < 3; ++flush) {
      std::atomic<bool> done(false);
      std::thread flusher([&] {
        port.SendQueue(queue.data(), static_cast<int>(queue.size()));
        done = true;
      });
      // The bound here only stops a hang; the budget is milliseconds.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_TRUE(done.load()) << "the flush hangs on a full port";
      flusher.join();
    }
    EXPECT_EQ(playback + 1, log.Count(stuck));
  }

  // The cable is pulled: every write fails at once.
  pty.CloseMaster();
  port.OnPlaybackStart();
  port.SendQueue(queue.data(), static_cast<int>(queue.size()));
  port.SendMessage(MidiMessage(0xF8));
  EXPECT_EQ(1, log.Count("[*ERROR*] Failed to send MIDI to GP2X Serial: Input/output error"));
  EXPECT_EQ(3, log.Errors());
}

}  // namespace
