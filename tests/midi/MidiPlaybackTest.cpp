// The program's playback path end to end: the player plays a song with a
// MIDI instrument through the real audio driver (SDL's disk device), and
// the MIDI bytes are read from the pseudo-terminal that stands in for the
// serial port.

#include "PseudoTerminal.h"

#include "audio/MixerService.h"
#include "audio/sdl/SDLAudio.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "midi/GP2XMidiService.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char MIDI_INSTRUMENT = 0x80;

// The stream cut into one piece per queue that starts with a clock: the
// bytes before the first clock, then each clock with what follows it.
std::vector<std::string> ByClock(const std::string &bytes) {
  std::vector<std::string> pieces(1);
  for (unsigned char c : bytes) {
    if (c == 0xF8) pieces.emplace_back();
    pieces.back() += static_cast<char>(c);
  }
  std::vector<std::string> text;
  for (const std::string &piece : pieces) text.push_back(Hex(piece));
  return text;
}

size_t Count(const std::string &bytes, unsigned char byte) {
  size_t n = 0;
  for (unsigned char c : bytes) n += c == byte;
  return n;
}

class MidiPlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.File("out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "4", 1);
    SetConfig("GP2X_SERIAL=" + pty.SlaveName());
    SetConfig("MIDIDELAY=0");
    Path::SetAlias("project", dir.Path().c_str());
    Path::SetAlias("samples", dir.Path().c_str());
    PersistencyService::GetInstance();
    ProjectSession::ResetProcessState();
    MixerService::GetInstance()->SetRenderMode(MSM_AUDIO);
    Player::GetInstance()->SetSequencerMode(SM_SONG);
  }

  // Builds the service and the project as the program does (the service
  // from the sync setting given), plays the song until `enough` holds for
  // what the port received, stops, and returns everything received up to
  // the moment the mixer closed the port.
  template <class F>
  std::string Play(const char *sync, F enough) {
    SetConfig(std::string("MIDISENDSYNC=") + sync);
    GP2XMidiService midi;
    MidiService::Install(&midi);
    midi.Init();
    SDLAudio audio;
    audio.Init();
    Audio::Install(&audio);

    Project *project = new Project();
    ViewContext *context = new ViewContext(project);
    // The project's "midi" setting names the port, as a loaded save file
    // or the project view sets it.
    project->FindVariable("midi")->SetInt(0, true);
    I_Instrument *instrument = project->GetInstrumentBank()->GetInstrument(MIDI_INSTRUMENT);
    instrument->FindVariable("note length")->SetInt(3, true);
    Song *song = project->song;
    song->data[0] = 0;             // row 0, channel 0: chain 0
    song->chains.data[0] = 0;      // chain 0, step 0: phrase 0
    song->phrases.note[0] = 0x3C;  // phrase 0, step 0
    song->phrases.instr[0] = MIDI_INSTRUMENT;

    Player *player = Player::GetInstance();
    std::string bytes;
    bool started = player->Init(project, context);
    if (started) {
      player->Start(PM_SONG, false);
      EXPECT_TRUE(pty.ReadUntil(bytes, enough)) << Hex(bytes);
      player->Stop();
      if (!std::strcmp(sync, "YES")) {
        EXPECT_TRUE(pty.ReadUntil(bytes, [](const std::string &b) { return b.find('\xFC') != std::string::npos; }));
      }
      player->Close();
      pty.ReadInto(bytes);
    }
    audio.Close();
    Audio::Install(nullptr);
    MidiService::Install(nullptr);
    delete context;
    EXPECT_TRUE(started) << "the audio device did not open";
    return bytes;
  }

  TempDir dir;
  PseudoTerminal pty;
};

TEST_F(MidiPlaybackTest, NoteOnAndOffReachThePortInOrderWithOneClockPerTick) {
  const std::string bytes = Play("YES", [](const std::string &b) { return Count(b, 0xF8) >= 8; });
  const std::vector<std::string> pieces = ByClock(bytes);
  ASSERT_GE(pieces.size(), 9u) << Hex(bytes);
  // The start (played at once: before the first tick's clock), then tick by
  // tick: the volume and the note-on in the tick that starts the note, its
  // note-off in the third.
  const std::vector<std::string> head = {"FA", "F8 B0 07 7F 90 3C 7F", "F8", "F8 80 3C 00", "F8", "F8"};
  EXPECT_EQ(head, std::vector<std::string>(pieces.begin(), pieces.begin() + head.size())) << Hex(bytes);
  EXPECT_EQ(1u, Count(bytes, 0xFA));
  EXPECT_EQ(1u, Count(bytes, 0xFC));
  // Every later tick is its clock alone, but for the one the stop went out
  // with (the stop may end the note once more).
  for (size_t i = head.size(); i < pieces.size(); ++i) {
    const std::string &piece = pieces[i];
    if (piece.find("FC") == std::string::npos) {
      EXPECT_EQ("F8", piece) << Hex(bytes);
    } else {
      EXPECT_TRUE(piece == "F8 FC" || piece == "F8 80 3C 00 FC") << Hex(bytes);
    }
  }
}

TEST_F(MidiPlaybackTest, WithoutSyncOnlyTheNotesAreSent) {
  const std::string bytes = Play("no", [](const std::string &b) { return b.size() >= 9; });
  EXPECT_EQ(0u, Count(bytes, 0xF8) + Count(bytes, 0xFA) + Count(bytes, 0xFC)) << Hex(bytes);
  EXPECT_EQ("B0 07 7F 90 3C 7F 80 3C 00", Hex(bytes.substr(0, 9)));
}

}  // namespace
