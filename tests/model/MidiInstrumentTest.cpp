/*
 * Plays MidiInstrument objects into a MidiService whose selected output port writes messages down
 * as hex text. Tick asks the service for a new queue and then runs the calls a player would make
 * in that tick, such as Start, ProcessCommand, Render or Stop. Sent afterwards triggers the queues
 * and returns one line per tick, so a test can compare what went out and when.
 */
#include "model/MidiInstrument.h"

#include "midi/MidiService.h"
#include "model/PhraseBank.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An output port that writes what it is sent as text, one tick per line:
// every tick's queue starts with a timing clock, which starts a new line.
class RecordingPort : public MidiOutDevice {
public:
  RecordingPort() : MidiOutDevice("Recorder") {}
  bool Init() override { return true; }
  void Close() override {}
  bool Start() override { return true; }
  void Stop() override {}
  void SendMessage(const MidiMessage &m) override {
    if (m.status == 0xF8) {
      ticks.push_back("");
      return;
    }
    // System messages are left out, and so is anything before the first clock, when there is no
    // line to add to.
    if (m.status >= 0xF0 || ticks.empty()) return;
    char text[16];
    // Messages with a single data byte get two hex pairs, such as C305 for a program change, the
    // others three.
    if (m.data2 == MidiMessage::UNUSED_BYTE)
      snprintf(text, sizeof(text), "%02X%02X ", m.status, m.data1);
    else
      snprintf(text, sizeof(text), "%02X%02X%02X ", m.status, m.data1, m.data2);
    ticks.back() += text;
  }
  std::vector<std::string> ticks;
};

class MidiInstrumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    previous = MidiService::GetInstance();
    port = new RecordingPort();
    service = new MidiService();
    service->AddOutputDevice(port);
    MidiService::Install(service);
    service->Start();
    // The name has to equal the one RecordingPort passes to its base class.
    service->SetDevice("Recorder");
    service->OnPlayerStart();
    ASSERT_EQ(port, service->GetOpenDevice());
  }
  void TearDown() override {
    // The earlier service is installed again before this one is deleted, so the global pointer
    // does not name a dead object.
    MidiService::Install(previous);
    service->Stop();
    delete service;
  }

  // Runs one tick: the service's fresh queue, then what the test does.
  template <class F>
  void Tick(F work) {
    service->OnTick();
    work();
    ++ticks;
  }

  std::vector<std::string> Sent() {
    // Queues go out later than they are filled, so the extra triggers flush those still waiting.
    for (int i = 0; i < ticks + MIDI_QUEUE_COUNT; ++i) service->Trigger();
    return port->ticks;
  }

  MidiService *previous = nullptr;
  MidiService *service = nullptr;
  RecordingPort *port = nullptr;
  int ticks = 0;
};

}  // namespace

TEST_F(MidiInstrumentTest, NoteLengthEndsTheNoteOnTheThirdRender) {
  MidiInstrument midi;
  midi.SetChannel(2);
  midi.FindVariable("note length")->SetInt(3, true);
  // Volume is halved for MIDI: 254 / 2 = 127, sent as 7F with controller 7 before the note.
  midi.FindVariable("volume")->SetInt(254, true);
  Tick([&] {
    EXPECT_TRUE(midi.Start(0, 60, true));
    EXPECT_FALSE(midi.Render(0, nullptr, 0, true));
  });
  Tick([&] { midi.Render(0, nullptr, 0, true); });
  Tick([&] { midi.Render(0, nullptr, 0, true); });
  Tick([&] { midi.Render(0, nullptr, 0, true); });
  // The render in the starting tick counts as the first, so a length of 3 ends the note in the
  // third tick.
  EXPECT_EQ((std::vector<std::string>{"B2077F 923C7F ", "", "823C00 ", ""}), Sent());
}

TEST_F(MidiInstrumentTest, NoteLengthZeroNeverEndsTheNoteByItself) {
  MidiInstrument midi;
  Tick([&] {
    midi.Start(3, 0x30, true);
    midi.Render(3, nullptr, 0, true);
  });
  // Longer than the longest note length; played as it goes, since the
  // queues hold only twenty ticks ahead.
  for (int i = 0; i < 300; ++i) {
    Tick([&] { midi.Render(3, nullptr, 0, true); });
    service->Trigger();
  }
  const std::vector<std::string> sent = Sent();
  // One line for the starting tick and 300 for the loop.
  ASSERT_EQ(301u, sent.size());
  EXPECT_EQ("B0077F 90307F ", sent[0]);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ("", sent[i]) << "tick " << i;
}

TEST_F(MidiInstrumentTest, RetriggerRepeatsTheNoteUntilStopped) {
  MidiInstrument midi;
  midi.FindVariable("volume")->SetInt(1, true);
  Tick([&] {
    midi.Start(1, 0x40, true);
    midi.ProcessCommand(1, FourCC("RTRG"), 0x0002);
    midi.Render(1, nullptr, 0, true);
  });
  Tick([&] { midi.Render(1, nullptr, 0, true); });
  Tick([&] { midi.Render(1, nullptr, 0, true); });
  Tick([&] { midi.Render(1, nullptr, 0, true); });
  Tick([&] {
    midi.ProcessCommand(1, FourCC("RTRG"), 0x0000);
    midi.Render(1, nullptr, 0, true);
    midi.Stop(1);
  });
  // Parameter 2 repeats the note every second render, in ticks 2 and 4, each time with a note off
  // before the note on. Volume 1 halves to 0, yet the note keeps velocity 7F.
  EXPECT_EQ((std::vector<std::string>{"B00700 90407F ", "804000 90407F ", "", "804000 90407F ", "804000 "}), Sent());
}

TEST_F(MidiInstrumentTest, CommandsBecomeMessagesOnTheInstrumentsChannel) {
  MidiInstrument midi;
  // A file can hold any channel number; the status byte keeps its kind.
  midi.FindVariable("channel")->SetInt(0x13, true);
  Tick([&] {
    midi.ProcessCommand(0, FourCC("MDCC"), 0x0740);
    midi.ProcessCommand(0, FourCC("MDPG"), 0x0005);
    midi.ProcessCommand(0, FourCC("VOLM"), 0x00FF);
    midi.ProcessCommand(0, FourCC("VOLM"), 0x01FF);
    midi.ProcessCommand(0, FourCC("VOLM"), 0x0400);
    midi.ProcessCommand(0, FourCC("MDCC"), 0xFFFF);
    midi.ProcessCommand(0, FourCC("PTCH"), 0x0001);
  });
  // Channel 0x13 keeps its low four bits, giving status B3. MDCC splits into controller 07 and
  // value 40, and FFFF is cut to 7F7F. VOLM is halved and then capped: 0x0400 gives 512, sent as
  // 7F. PTCH sends nothing.
  EXPECT_EQ((std::vector<std::string>{"B30740 C305 B3077F B3077F B3077F B37F7F "}), Sent());
  EXPECT_STREQ("MIDI CH 04", midi.GetName());
  EXPECT_EQ(IT_MIDI, midi.GetType());
  EXPECT_FALSE(midi.IsEmpty());
  EXPECT_TRUE(midi.IsInitialized());
  midi.FindVariable("table")->SetInt(300, true);
  // 300 names no table, so it reads as none.
  EXPECT_EQ(-1, midi.GetTable());
  midi.FindVariable("table")->SetInt(12, true);
  EXPECT_EQ(12, midi.GetTable());
}
