// Opening and closing generated project folders through the window, with
// the selection dialog the musician sees first.
#include "audio/sdl/SDLAudio.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "platform/GPSDLSystem.h"
#include "platform/HeadlessPlatform.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"
#include "support/ui/WindowHarness.h"
#include "ui/MessageBox.h"
#include "ui/MixerView.h"
#include "ui/NullView.h"
#include "ui/SelectProjectDialog.h"
#include "ui/UIController.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <string>

namespace {

int SampleOf(AppWindow &window, int instrument) {
  Project *project = window.GetViewContext()->project;
  Variable *sample = project->GetInstrumentBank()->GetInstrument(instrument)->FindVariable("sample");
  return sample ? sample->GetInt() : -2;
}

int quitMessages = 0;
void CountQuit() { quitMessages++; }

std::string MessageOf(View *view) {
  MessageBox *box = view ? dynamic_cast<MessageBox *>(&view->TopView()) : nullptr;
  return box ? box->GetMessage() : "";
}

// Moves the selection onto the entry that shows `name` and loads it. The
// dialog remembers its place between windows, so where it starts varies.
void LoadThroughSelection(WindowHarness &h, const std::string &name) {
  for (int tries = 0; tries < 10; ++tries) {
    for (int y = 3; y < 23; ++y) {
      if (h.Row(y) == "      " + name && h.Inverted(6, y)) {
        h.Tap(BUTTON_A);
        return;
      }
    }
    h.Tap(BUTTON_DOWN);
  }
  ADD_FAILURE() << "no entry " << name << h.Dump();
}

class ProjectLoadTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The program's own audio, on a machine without a sound device.
    unsetenv("SDL_AUDIODRIVER");
    InstallHeadlessPlatform();
    if (!Audio::GetInstance()) {
      static SDLAudio audio;
      Audio::Install(&audio);
      audio.Init();
    }
  }

  // A project folder "zntr_song" under the root with two samples, and the
  // save file text when given.
  std::string MakeProject(const char *saveText) {
    std::string folder = root.File("zntr_song");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/samples").c_str(), 0700);
    std::string wav = WavFixture().Samples16({100, 200, 300, 400}).Bytes();
    root.Write("zntr_song/samples/a.wav", wav);
    root.Write("zntr_song/samples/b.wav", wav);
    if (saveText) root.Write("zntr_song/zntrsav.dat", saveText);
    return folder;
  }

  TempDir root;
};

TEST_F(ProjectLoadTest, TheSelectionOpensTheChosenFolder) {
  MakeProject(nullptr);
  mkdir(root.File("other").c_str(), 0700);
  Path::SetAlias("root", root.Path().c_str());
  WindowHarness h;
  // Folders in name order, ".." first; a project by its short name.
  EXPECT_EQ(h.Row(3), "     [..]");
  EXPECT_EQ(h.Row(4), "     [other]");
  EXPECT_EQ(h.Row(5), "      song");
  EXPECT_EQ(h.Row(24), "          Load     New    Exit");
  LoadThroughSelection(h, "song");
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(h.Row(0), "Song - zntr_song");
  EXPECT_EQ(Path("project:").GetPath(), root.File("zntr_song") + "/");
}

TEST_F(ProjectLoadTest, WithoutASaveFileInstrumentsTakeThePoolSamplesInTurn) {
  WindowHarness h;
  h.Window().LoadProject(Path(MakeProject(nullptr)));
  EXPECT_EQ(SampleOf(h.Window(), 0), 0);
  EXPECT_EQ(SampleOf(h.Window(), 1), 1);
  EXPECT_EQ(SampleOf(h.Window(), 2), -1);
  EXPECT_FALSE(h.Window().GetSession().MustKeepSaveFile());
  // No sound device: the message over the song view, which still works.
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "Failed to initialize audio");
  EXPECT_EQ(h.Row(11), "                   Ok") << h.Dump();
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);
  h.Tap(BUTTON_A);  // chain 00 into the first cell, which R + RIGHT opens
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0).substr(0, 5), "Chain");
}

// The mixer settings are made while the project opens, not on the audio
// thread, and still save last.
TEST_F(ProjectLoadTest, TheSaveFileKeepsItsSectionOrder) {
  WindowHarness h;
  h.Window().LoadProject(Path(MakeProject(nullptr)));
  ASSERT_TRUE(PersistencyService::GetInstance()->Save());
  std::string saved = root.Read("zntr_song/zntrsav.dat");
  size_t at = 0;
  for (const char *section : {"<PROJECT", "<SONG", "<INSTRUMENTBANK", "<TABLES", "<GROOVES", "<MIXER"}) {
    size_t found = saved.find(section);
    ASSERT_NE(found, std::string::npos) << section;
    EXPECT_GT(found, at) << section;
    at = found;
  }
}

TEST_F(ProjectLoadTest, AnUnreadableSaveFileIsKeptAndSaid) {
  WindowHarness h;
  std::string folder = MakeProject("<ZINTOR><SONG");
  h.Window().LoadProject(Path(folder));
  EXPECT_EQ(SampleOf(h.Window(), 0), 0);
  EXPECT_TRUE(h.Window().GetSession().MustKeepSaveFile());
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "zntrsav.dat could not be read");
  h.Tap(BUTTON_A);
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "Failed to initialize audio");
  EXPECT_EQ(root.Read("zntr_song/zntrsav.dat"), "<ZINTOR><SONG");
}

// A recovery copy newer than the save file is offered first; one that does
// not load is said on screen and left in place, and the saved song opens.
TEST_F(ProjectLoadTest, ADamagedRecoveryCopyIsSaidAndKept) {
  WindowHarness h;
  std::string folder = MakeProject(nullptr);
  root.Write("zntr_song/zntrsav.autosave", "<ZINTOR><SONG");
  h.Window().LoadProject(Path(folder));
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "Recover unsaved work ?");
  h.Tap(BUTTON_LEFT);  // Yes
  h.Tap(BUTTON_A);
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "zntrsav.autosave could not be read");
  EXPECT_EQ(SampleOf(h.Window(), 0), 0);
  EXPECT_EQ(root.Read("zntr_song/zntrsav.autosave"), "<ZINTOR><SONG");
  EXPECT_FALSE(root.Exists("zntr_song/zntrsav.dat"));
}

TEST_F(ProjectLoadTest, ClosingReturnsToTheSelection) {
  Path::SetAlias("root", root.Path().c_str());
  WindowHarness h;
  h.Window().LoadProject(Path(MakeProject(nullptr)));
  View *song = h.Window().GetCurrentView();
  song->TopView().ProcessButton(EPBM_A, true);  // the audio message
  ViewEvent close(VET_QUIT_PROJECT);
  song->Notify(close);
  h.Tap(BUTTON_B);  // acted on when an event ends
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
  EXPECT_NE(dynamic_cast<NullView *>(h.Window().GetCurrentView()), nullptr);
  EXPECT_NE(dynamic_cast<SelectProjectDialog *>(h.Window().GetCurrentView()->GetModal()), nullptr);
  EXPECT_EQ(UIController::GetInstance()->GetProject(), nullptr);
  EXPECT_EQ(h.Row(28), "         Nubble build 1.3l_050");
  // And the same folder opens again.
  LoadThroughSelection(h, "song");
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(SampleOf(h.Window(), 1), 1);
}

TEST_F(ProjectLoadTest, AQuitRequestWithAProjectOpenAsksFirst) {
  quitMessages = 0;
  GPSDLSystem::SetQuitHandler(CountQuit);
  WindowHarness h;
  h.Window().LoadProject(Path(MakeProject(nullptr)));
  h.Tap(BUTTON_A);  // the audio message
  h.RequestQuit();
  EXPECT_EQ(MessageOf(h.Window().GetCurrentView()), "Quit and lose faith ?");
  h.Tap(BUTTON_A);  // "No" is selected first
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);
  EXPECT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(quitMessages, 0);
  h.RequestQuit();
  h.RequestQuit();  // asked again while the box is open: quits at once
  EXPECT_EQ(quitMessages, 1);

  // "Yes" quits as well.
  h.Window().CloseProject();
  h.Window().LoadProject(Path(root.File("zntr_song")));
  h.Tap(BUTTON_A);
  h.RequestQuit();
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);
  EXPECT_EQ(quitMessages, 2);
  GPSDLSystem::SetQuitHandler(nullptr);
}

TEST_F(ProjectLoadTest, WithoutAProjectAQuitRequestQuitsAtOnce) {
  quitMessages = 0;
  GPSDLSystem::SetQuitHandler(CountQuit);
  WindowHarness h;
  h.RequestQuit();
  EXPECT_EQ(quitMessages, 1);
  GPSDLSystem::SetQuitHandler(nullptr);
}

}  // namespace
