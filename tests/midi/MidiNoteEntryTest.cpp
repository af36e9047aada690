// Notes played on a MIDI keyboard go into the phrase on the phrase screen
// when MIDINOTEENTRY asks for it: a sequencer port's reader thread hands
// the messages over, the main thread's poll enters them.
#include "AlsaInputFakes.h"
#include "PseudoTerminal.h"

#include "input/core/Channel.h"
#include "input/core/ControllerService.h"
#include "midi/MidiInDevice.h"
#include "model/Project.h"
#include "model/Song.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/ui/WindowHarness.h"
#include "ui/MidiNoteEntry.h"
#include "ui/PhraseView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const int PHRASE = 0x0A;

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

TEST(MidiNoteEntryTest, IsWantedWhenSetToAnythingButNo) {
  const struct {
    const char *value;
    bool wanted;
  } cases[] = {{"", false}, {"NO", false}, {"0", false}, {"YES", true}, {"1", true}};
  for (const auto &c : cases) {
    ConfigOverride config;
    config.Set("MIDINOTEENTRY", c.value);
    EXPECT_EQ(MidiNoteEntry::IsWanted(), c.wanted) << c.value;
  }
}

// The notes go into the phrase and press no button mapped to them; a
// note-on of velocity 0 is a release and enters nothing. Off the note
// column, and without the setting, a note reaches its mapped channel as
// it always did.
TEST(MidiNoteEntryTest, NotesFromTheKeyboardGoIntoThePhraseInsteadOfTheirChannels) {
  PseudoTerminal pty;
  ConfigOverride config;
  config.Set("GP2X_SERIAL", pty.SlaveName());
  config.Set("MIDINOTEENTRY", "YES");
  FakeInputSequencer *sequencer = new FakeInputSequencer();  // the service owns it
  sequencer->ports = {{20, 0, "Keyboard"}};
  sequencer->messages = {MidiMessage(0x90, 64, 100), MidiMessage(0x80, 64, 0), MidiMessage(0x91, 67, 0),
                         MidiMessage(0x92, 67, 90)};
  std::atomic<int> alive(0);
  sequencer->alive = &alive;
  {
    DesktopService service(sequencer);
    MidiService::Install(&service);
    {
      WindowHarness h;  // its window builds the device lists
      ASSERT_EQ(service.GetInputDeviceCount(), 1);
      ProjectSession::ResetProcessState();
      ViewContext context(new Project());
      context.currentPhrase = PHRASE;
      PhraseView view(h.Window(), &context);
      h.Show(view, VT_PHRASE);
      Channel *mapped = ControllerService::GetInstance()->GetChannel("midi:all:0:note:64");
      ASSERT_NE(mapped, nullptr);

      service.ActivateControlDevices("ALSA: Key");
      PhraseBank &phrases = context.song->phrases;
      const int step = PHRASE * STEPS_PER_PHRASE;
      EXPECT_TRUE(PollUntil(service, [&] { return phrases.note[step + 1] != EMPTY_VALUE; }));
      EXPECT_EQ(phrases.note[step], 64);
      EXPECT_EQ(phrases.instr[step], 0x00);
      EXPECT_EQ(phrases.note[step + 1], 67);
      EXPECT_EQ(phrases.note[step + 2], EMPTY_VALUE) << "velocity 0 entered a note";
      EXPECT_EQ(view.CursorRow(), 2);
      EXPECT_EQ(h.Cells(10, 4, 4), "E  3") << h.Dump();
      EXPECT_EQ(mapped->GetValue(), 0.0f) << "the entered note also pressed its mapped channel";

      h.Tap(BUTTON_RIGHT);
      MidiInDevice *keyboard = service.GetInputDevice(0);
      keyboard->OnMessage(MidiMessage(0x90, 64, 100));
      EXPECT_EQ(mapped->GetValue(), 1.0f);
      EXPECT_EQ(phrases.note[step + 2], EMPTY_VALUE);
      keyboard->OnMessage(MidiMessage(0x80, 64, 0));
      ProjectSession::ResetProcessState();
    }
    EXPECT_EQ(MidiInDevice::GetNoteTaker(), nullptr) << "the window's note entry outlived it";
    config.Set("MIDINOTEENTRY", "NO");
    {
      WindowHarness h;
      EXPECT_EQ(MidiInDevice::GetNoteTaker(), nullptr);
    }
    MidiService::Install(nullptr);
  }
  EXPECT_EQ(alive.load(), 0);
}

}  // namespace
