// The project screen over a generated project: its form, its commands and
// their questions, and saving.
#include "foundation/FourCC.h"
#include "foundation/PersistencyService.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "platform/GPSDLSystem.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/FakeSystem.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"
#include "support/ui/WindowHarness.h"
#include "ui/MessageBox.h"
#include "ui/NullView.h"
#include "ui/ProjectView.h"
#include "ui/SelectProjectDialog.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Rows of the form under the anchor (10, 4).
const int TEMPO_ROW = 4;
// Both are absolute screen rows, as h.Row and h.Inverted take them: the tempo lies on the anchor's
// own row and "Exit" 12 rows below it.
const int EXIT_ROW = 16;

// The same bytes go into a.wav and b.wav, so tests can tell the two apart only by file name or by
// sample index.
const std::string WAV = WavFixture().Samples16({1000, -1000, 2000, -2000, 3000, -3000}).Bytes();

// Kept at file scope because the quit handler is a free function that cannot reach the fixture.
// SetUp zeroes it, or a quit in one test would count in the next.
int quitMessages = 0;
void CountQuit() { quitMessages++; }

// A test declares its own WindowHarness and passes it to the static helpers. As a local it is
// destroyed before TearDown runs and before `root` goes, so the window never outlives the project
// folder's owner.
class ProjectViewTest : public ::testing::Test {
protected:
  // What is set here belongs to the process, not to the fixture, so it has to be set again for
  // each test; the alias in particular must point at this test's own folder.
  void SetUp() override {
    InstallHeadlessPlatform();
    Path::SetAlias("root", root.Path().c_str());
    SelectProjectDialog::ResetLastPlace();
    quitMessages = 0;
    GPSDLSystem::SetQuitHandler(CountQuit);
  }
  void TearDown() override { GPSDLSystem::SetQuitHandler(nullptr); }

  // "zntr_p" with the samples a.wav and b.wav (instruments 00 and 01 take
  // them) and the save file text when given, opened in the window, any
  // start-up message closed, and the project screen shown.
  void Open(WindowHarness &h, const char *saveText = nullptr) {
    // The results are ignored on purpose of repetition: a folder that is already there makes mkdir
    // fail and stays as it is, which lets a test create "zntr_p" beforehand or call Open several
    // times. Parents come before children.
    mkdir(root.File("zntr_p").c_str(), 0700);
    mkdir(root.File("zntr_p/samples").c_str(), 0700);
    root.Write("zntr_p/samples/a.wav", WAV);
    root.Write("zntr_p/samples/b.wav", WAV);
    // The save file must be in place before LoadProject reads the folder. With null the project
    // has no save file, and tests rely on that to see whether something was written.
    if (saveText) root.Write("zntr_p/zntrsav.dat", saveText);
    h.Window().LoadProject(Path(root.File("zntr_p")));
    while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
    // The message loop has to come first, since an open message takes the buttons and R + UP would
    // not reach the screen below it.
    h.Chord(EPBM_R, BUTTON_UP);
  }
  // Valid only while a project is open: the view context is null once the project has been closed,
  // as after "Yes" to loading another song.
  static Project &TheProject(WindowHarness &h) { return *h.Window().GetViewContext()->project; }
  // Gives the live variable of the project, so SetInt on it changes the setting without going
  // through the form's field, its steps or its limits.
  static Variable &Setting(WindowHarness &h, uint32_t code) { return *TheProject(h).FindVariable(code); }
  // The result is an index into the project's samples, or -1 when the instrument has none.
  static int SampleOf(WindowHarness &h, int instrument) {
    return TheProject(h).GetInstrumentBank()->GetInstrument(instrument)->FindVariable("sample")->GetInt();
  }
  // Returns an empty text when the top view is no message box, so a comparison fails with a
  // readable difference instead of crashing. To check that a message has closed, tests look at
  // GetModal() instead.
  static std::string TopMessage(WindowHarness &h) {
    MessageBox *box = dynamic_cast<MessageBox *>(&h.Window().GetCurrentView()->TopView());
    return box ? box->GetMessage() : "";
  }
  // Looks at the current view and not at TopView(), so a message lying over the project screen
  // does not change the answer.
  static bool OnProjectView(WindowHarness &h) {
    return dynamic_cast<ProjectView *>(h.Window().GetCurrentView()) != nullptr;
  }
  // The focus moves UP from the tempo, wrapping past "Render Stems" and
  // "Render Mix" (the rows below the form): then 1 "Exit", 2 "midi",
  // 3 "Save Song", 4 "Load Song", 5 "Compact Instruments", 6 "Compact
  // Sequencer".
  static void FocusUp(WindowHarness &h, int times) {
    // Counts from the tempo and is wrong from any other field. FocusUp(h, 1) presses UP three
    // times: "Render Stems", "Render Mix", "Exit".
    for (int i = 0; i < times + RENDER_ROWS; ++i) h.Tap(BUTTON_UP);
  }
  // Must match the number of focusable rows below "Exit"; otherwise the FocusUp calls land on the
  // wrong command.
  static const int RENDER_ROWS = 2;
  // Collects the names as readdir gives them, including ".", ".." and hidden files, so a leftover
  // temporary file shows up in a comparison. A folder that cannot be opened gives an empty set.
  std::set<std::string> FolderContents(const std::string &name) {
    std::set<std::string> names;
    DIR *dir = opendir(root.File(name).c_str());
    while (dir) {
      struct dirent *entry = readdir(dir);
      if (!entry) break;
      names.insert(entry->d_name);
    }
    if (dir) closedir(dir);
    return names;
  }

  TempDir root;
};

TEST_F(ProjectViewTest, ShowsTheFormWithTheTempoFocused) {
  WindowHarness h;
  Open(h);
  ASSERT_TRUE(OnProjectView(h)) << h.Dump();
  EXPECT_EQ(h.Row(0), "Project - Build 1.3l_050");
  // The brackets hold the tempo in hexadecimal: 138 is 8 * 16 + 10, hence 8a. The letters on the
  // left belong to the map, which shares these rows with the form.
  EXPECT_EQ(h.Row(4), "P G       tempo: 138 [8a]");
  EXPECT_EQ(h.Row(5), "SCPI      master: 100");
  EXPECT_EQ(h.Row(6), "  TT      transpose:  00");
  EXPECT_EQ(h.Row(8), "          Compact Sequencer");
  EXPECT_EQ(h.Row(9), "          Compact Instruments");
  EXPECT_EQ(h.Row(11), "          Load Song");
  EXPECT_EQ(h.Row(12), "          Save Song");
  // Only the ten spaces and the label, 16 characters, are compared, because the rest of the row is
  // the name of the selected output device.
  EXPECT_EQ(h.Row(14).substr(0, 16), "          midi: ");
  EXPECT_EQ(h.Row(EXIT_ROW), "          Exit");
  EXPECT_TRUE(h.Inverted(10, TEMPO_ROW));
  // One past the last output device names none.
  Variable &midi = Setting(h, FourCC("MIDI"));
  midi.SetInt(midi.GetListSize());
  // The value was changed without a button press, so the screen is redrawn before the row is read.
  h.Window().Redraw();
  EXPECT_EQ(h.Row(14), "          midi: (null)");
  EXPECT_EQ(h.Slot(0, 4), CI_HILITE2);                         // the map's P
  for (int y = 27; y < 30; ++y) EXPECT_EQ(h.Row(y), "") << y;  // no channel strip
}

TEST_F(ProjectViewTest, FieldsStepWithinTheirRanges) {
  // focusDowns is also the offset of the field's row from TEMPO_ROW, which works because tempo,
  // master and transpose lie on rows 4, 5 and 6. The starting values sit near a limit where
  // clamping is meant: transpose moves by 12 on UP and DOWN, and -40 - 12 would be -52, so it
  // stops at -48. The spaces after the tempo texts check that a shorter value wipes the longer one
  // before it: "60 [3c]" is two characters shorter than "400 [190]".
  struct Case {
    uint32_t code;
    int focusDowns;  // from the tempo
    int before;
    unsigned short direction;
    int after;
    const char *shown;  // from column 10 of the field's row
  } cases[] = {
      {FourCC("TMPO"), 0, 395, BUTTON_UP, 400, "tempo: 400 [190]  "},
      {FourCC("TMPO"), 0, 65, BUTTON_DOWN, 60, "tempo: 60 [3c]  "},
      {FourCC("TMPO"), 0, 138, BUTTON_RIGHT, 139, "tempo: 139 [8b]  "},
      {FourCC("MSTR"), 1, 195, BUTTON_UP, 200, "master: 200"},
      {FourCC("MSTR"), 1, 10, BUTTON_LEFT, 10, "master: 10"},
      {FourCC("TRSP"), 2, 0, BUTTON_LEFT, -1, "transpose: -01"},
      {FourCC("TRSP"), 2, 0, BUTTON_UP, 12, "transpose:  12"},
      {FourCC("TRSP"), 2, -40, BUTTON_DOWN, -48, "transpose: -48"},
  };
  WindowHarness h;
  Open(h);
  for (const Case &c : cases) {
    Setting(h, c.code).SetInt(c.before);
    for (int i = 0; i < c.focusDowns; ++i) h.Tap(BUTTON_DOWN);
    h.Chord(EPBM_A, c.direction);
    EXPECT_EQ(Setting(h, c.code).GetInt(), c.after) << c.focusDowns << " " << c.before;
    std::string shown = c.shown;
    EXPECT_EQ(h.Cells(10, TEMPO_ROW + c.focusDowns, static_cast<int>(shown.size())), shown) << h.Dump();
    // Back to the tempo, since the next case counts its presses from there.
    for (int i = 0; i < c.focusDowns; ++i) h.Tap(BUTTON_UP);
  }
}

TEST_F(ProjectViewTest, TheTempoFieldTapsAndNudges) {
  WindowHarness h;
  Open(h);
  FakeSystem system;
  // Two taps 500 ms apart make 60000 / 500 = 120 beats per minute. The clock is set by hand so
  // that the result does not depend on how fast the test runs.
  for (uint32_t at : {1000u, 1500u}) {
    system.clock = at;
    h.Tap(BUTTON_B);
  }
  EXPECT_EQ(Setting(h, FourCC("TMPO")).GetInt(), 120);
  EXPECT_EQ(h.Row(TEMPO_ROW), "P G       tempo: 120 [78]");
  // A nudge changes the tempo that GetTempo reports but not the stored setting. From 120 one nudge
  // right gives 123, and two to the left go through 120 to 117, while TMPO still reads 120.
  h.Chord(EPBM_B, BUTTON_RIGHT);
  EXPECT_EQ(TheProject(h).GetTempo(), 123);
  h.Chord(EPBM_B, BUTTON_LEFT);
  h.Chord(EPBM_B, BUTTON_LEFT);
  EXPECT_EQ(TheProject(h).GetTempo(), 117);
  EXPECT_EQ(Setting(h, FourCC("TMPO")).GetInt(), 120);
  // A TMPO command sets the tempo on the audio thread: the next player
  // update shows it.
  Setting(h, FourCC("TMPO")).SetInt(150);
  h.PlayerUpdate();
  EXPECT_EQ(h.Row(TEMPO_ROW), "P G       tempo: 150 [96]");
}

TEST_F(ProjectViewTest, ExitAsksAndIsRefusedWhilePlaying) {
  WindowHarness h;
  Open(h);
  FocusUp(h, 1);
  h.Player().running = true;
  h.Tap(BUTTON_A);
  EXPECT_EQ(TopMessage(h), "Duh ! Not while playing");
  // A refusal has a single button, so the A below closes it without choosing anything.
  EXPECT_EQ(static_cast<MessageBox &>(h.Window().GetCurrentView()->TopView()).GetButtonCount(), 1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);
  EXPECT_EQ(quitMessages, 0);
  // The focus is still on "Exit" after the message closes, which is why the next A asks again
  // without another FocusUp.
  EXPECT_TRUE(h.Inverted(10, EXIT_ROW)) << h.Dump();

  h.Player().running = false;
  h.Tap(BUTTON_A);
  EXPECT_EQ(TopMessage(h), "Quit and lose faith ?");
  h.Tap(BUTTON_A);  // "No" is selected first
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);
  EXPECT_TRUE(OnProjectView(h));
  EXPECT_EQ(quitMessages, 0);
  h.Tap(BUTTON_A);
  // Moves from "No" to "Yes". Confirming only raises the count, because the handler installed in
  // SetUp takes the quit.
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);
  EXPECT_EQ(quitMessages, 1);
}

TEST_F(ProjectViewTest, LoadAsksThenReturnsToTheSelection) {
  WindowHarness h;
  Open(h);
  FocusUp(h, 4);
  h.Player().running = true;
  h.Tap(BUTTON_A);
  EXPECT_EQ(TopMessage(h), "Not while playing");
  h.Tap(BUTTON_A);
  h.Player().running = false;
  h.Tap(BUTTON_A);
  EXPECT_EQ(TopMessage(h), "Load song and lose changes ?");
  // The copy is written while the question is open, so that both answers can be checked against
  // it: "No" must leave it on disk and "Yes" must remove it.
  ASSERT_TRUE(h.Window().GetSession().WriteRecoveryCopy());
  // Taken now because the path is still needed after "Yes" has closed the project.
  const std::string copy = h.Window().GetSession().GetRecoveryPath();
  h.Tap(BUTTON_A);  // "No"
  EXPECT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(0, access(copy.c_str(), F_OK)) << "the changes are kept, and so is their copy";
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);  // "Yes"
  // From here on the helpers that reach into the project cannot be used: the context is gone, and
  // an empty view carries the selection dialog as its modal.
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
  EXPECT_NE(0, access(copy.c_str(), F_OK)) << "the changes given up are not offered again";
  EXPECT_NE(dynamic_cast<NullView *>(h.Window().GetCurrentView()), nullptr);
  EXPECT_NE(dynamic_cast<SelectProjectDialog *>(h.Window().GetCurrentView()->GetModal()), nullptr);
}

TEST_F(ProjectViewTest, ButtonsSwitchBackAndStartThePlayer) {
  WindowHarness h;
  Open(h);
  h.Tap(BUTTON_START);
  // The whole list of calls is compared, so an additional call to the player would fail as well.
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(0,0)"}));
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_FALSE(OnProjectView(h));
  EXPECT_EQ(h.Row(0), "Song - zntr_p");
}

TEST_F(ProjectViewTest, SaveWritesAFileThatLoadsBackTheSame) {
  std::string first;
  {
    // The inner scope destroys the first window before the second one loads, so the values checked
    // later can come only from the file.
    WindowHarness h;
    Open(h);
    Setting(h, FourCC("TMPO")).SetInt(200);
    Setting(h, FourCC("TRSP")).SetInt(-5);
    h.Player().running = true;
    FocusUp(h, 3);
    h.Tap(BUTTON_A);
    EXPECT_EQ(TopMessage(h), "Not while playing");
    // A refused save must not even create the file; the project had none before.
    EXPECT_FALSE(root.Exists("zntr_p/zntrsav.dat"));
    h.Tap(BUTTON_A);
    h.Player().running = false;
    h.Tap(BUTTON_A);
    EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr) << TopMessage(h);
    first = root.Read("zntr_p/zntrsav.dat");
    ASSERT_NE(first.find("<ZINTOR"), std::string::npos);
    EXPECT_TRUE(h.Inverted(10, 12));  // focused again after the click
  }
  WindowHarness h;
  // Loads without Open, leaving the folder just as the first window left it.
  h.Window().LoadProject(Path(root.File("zntr_p")));
  while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
  EXPECT_EQ(Setting(h, FourCC("TMPO")).GetInt(), 200);
  EXPECT_EQ(Setting(h, FourCC("TRSP")).GetInt(), -5);
  h.Chord(EPBM_R, BUTTON_UP);
  FocusUp(h, 3);
  h.Tap(BUTTON_A);
  // Saving a freshly loaded project must give the same bytes. A value lost or altered in loading,
  // or output whose order varies, would show up here.
  EXPECT_EQ(root.Read("zntr_p/zntrsav.dat"), first);
}

TEST_F(ProjectViewTest, AFailedSaveIsShownAndLeavesTheDiskAsItWas) {
  WindowHarness h;
  // Opened before the obstacle below exists, so loading sees an ordinary project without a save
  // file and only the save runs into it.
  Open(h);
  // A folder with something in it cannot be renamed over, even by root.
  mkdir(root.File("zntr_p/zntrsav.dat").c_str(), 0700);
  root.Write("zntr_p/zntrsav.dat/inside", "kept");
  // Taken after the obstacle is in place and before the save; comparing the names afterwards
  // reveals a temporary file left behind.
  std::set<std::string> before = FolderContents("zntr_p");
  TraceCapture log;
  FocusUp(h, 3);
  h.Tap(BUTTON_A);
  EXPECT_EQ(TopMessage(h), "Could not save the project");
  EXPECT_GE(log.Errors(), 1);
  EXPECT_EQ(FolderContents("zntr_p"), before);
  EXPECT_EQ(root.Read("zntr_p/zntrsav.dat/inside"), "kept");
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);
}

TEST_F(ProjectViewTest, TheFirstSaveOfAnUnreadableFileKeepsItAside) {
  // Markup that breaks off inside a tag, so it cannot be parsed.
  const std::string broken = "<ZINTOR><SONG";
  struct Case {
    bool olderBackup;    // a zntrsav.dat.bak is there already
    const char *keptAs;  // where the unreadable file goes
  } cases[] = {{false, "zntrsav.dat.bak"}, {true, "zntrsav.dat.bak1"}};
  for (const Case &c : cases) {
    // The older backup needs the folder before Open makes it; mkdir in Open then finds it there
    // and changes nothing.
    mkdir(root.File("zntr_p").c_str(), 0700);
    if (c.olderBackup) root.Write("zntr_p/zntrsav.dat.bak", "an older backup");
    TraceCapture log;
    WindowHarness h;
    Open(h, broken.c_str());
    // Loading has to notice the unreadable file and set this mark; without it the save below would
    // have nothing to keep aside, so the test stops here.
    ASSERT_TRUE(h.Window().GetSession().MustKeepSaveFile());
    FocusUp(h, 3);
    h.Tap(BUTTON_A);
    EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr) << TopMessage(h);
    EXPECT_EQ(root.Read(std::string("zntr_p/") + c.keptAs), broken) << c.keptAs;
    // A name already taken is passed over rather than overwritten, so the unreadable file goes to
    // the next numbered name.
    if (c.olderBackup) {
      EXPECT_EQ(root.Read("zntr_p/zntrsav.dat.bak"), "an older backup");
    }
    std::string saved = root.Read("zntr_p/zntrsav.dat");
    EXPECT_TRUE(PersistencyService::GetInstance()->LoadFrom(root.File("zntr_p/zntrsav.dat")));
    // The log line must name the full path, which is why the "project:" alias is resolved here
    // while the project is still open.
    EXPECT_EQ(log.CountContaining(std::string("kept as ") + Path("project:").GetPath() + c.keptAs), 1);
    EXPECT_FALSE(h.Window().GetSession().MustKeepSaveFile());
    // Later saves write in place.
    h.Tap(BUTTON_A);
    // The name checked is the next free one in that case, the one a second backup would have
    // taken.
    EXPECT_FALSE(root.Exists(c.olderBackup ? "zntr_p/zntrsav.dat.bak2" : "zntr_p/zntrsav.dat.bak1"));
    EXPECT_EQ(root.Read("zntr_p/zntrsav.dat"), saved);
    h.Window().CloseProject();
    // The cases share one temporary folder, so what this one made is removed. Files go before
    // "samples" because remove() deletes a directory only when it is empty; names that do not
    // exist in this case simply fail.
    for (const char *name :
         {"zntrsav.dat", "zntrsav.dat.bak", "zntrsav.dat.bak1", "samples/a.wav", "samples/b.wav", "samples", ""})
      remove(root.File(std::string("zntr_p/") + name).c_str());
  }
}

TEST_F(ProjectViewTest, CompactInstrumentsAsksWhetherToRemoveTheFiles) {
  // Instrument 00 loses its sample with either answer. With "No" the files stay and b.wav keeps
  // entry 1; with "Yes" a.wav is deleted, b.wav moves to entry 0, and instrument 01 has to be
  // renumbered to follow it.
  struct Case {
    int leftPresses;  // 0 "No", 1 "Yes"
    bool aKept;
    int sampleOfOne;  // b.wav's entry after the purge
  } cases[] = {{0, true, 1}, {1, false, 0}};
  for (const Case &c : cases) {
    WindowHarness h;
    Open(h);
    // Only instrument 01 is used by a phrase.
    TheProject(h).song->phrases.instr[0] = 1;
    TheProject(h).song->phrases.note[0] = 60;
    // A note sounds on instrument 00 meanwhile: compacting is allowed while
    // playing, and must not leave the note reading a freed sample.
    I_Instrument *zero = TheProject(h).GetInstrumentBank()->GetInstrument(0);
    zero->Start(0, 60);
    h.Player().running = true;
    FocusUp(h, 5);
    h.Tap(BUTTON_A);
    EXPECT_EQ(TopMessage(h), "Purge unused samples from disk ?");
    for (int i = 0; i < c.leftPresses; ++i) h.Tap(BUTTON_LEFT);
    h.Tap(BUTTON_A);
    EXPECT_EQ(SampleOf(h, 0), -1) << c.leftPresses;
    EXPECT_EQ(SampleOf(h, 1), c.sampleOfOne) << c.leftPresses;
    EXPECT_EQ(root.Exists("zntr_p/samples/a.wav"), c.aKept) << c.leftPresses;
    EXPECT_TRUE(root.Exists("zntr_p/samples/b.wav"));
    fixed buffer[2 * 64];
    // Nothing is expected of the sound. The call itself is the check: it renders the note started
    // before the purge, 64 frames into a buffer of two values per frame.
    zero->Render(0, buffer, 64, false);
  }
}

TEST_F(ProjectViewTest, CompactSequencerClearsWhatTheSongDoesNotReach) {
  WindowHarness h;
  Open(h);
  Song &song = *TheProject(h).song;
  song.data[0] = 0x00;              // chain 00 on the first row
  song.chains.data[0] = 0x00;       // which plays phrase 00
  // A chain has 16 steps, so this is index 80, the first step of chain 05. After compacting, 0xFF
  // there marks an empty step.
  song.chains.data[16 * 5] = 0x03;  // chain 05 is not in the song
  FocusUp(h, 6);
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal(), nullptr);  // no question
  EXPECT_EQ(song.chains.data[0], 0x00);
  EXPECT_EQ(song.chains.data[16 * 5], 0xFF);
}

// "Render Mix" and "Render Stems" below the form, over stand-in renderers
// (shell scripts written here) that behave as zintor-render does on its
// pipe: progress lines, then a summary line or a reason and an exit code.
class ProjectRenderTest : public ProjectViewTest {
protected:
  static const int MIX_ROW = 18;
  static const int STEMS_ROW = 19;
  // The row after this one holds the reason when a render fails.
  static const int STATUS_ROW = 21;

  // A renderer whose body runs after "-o PATH" has set $OUT.
  void Renderer(const std::string &body) {
    // The loop drops arguments until "-o" comes first, which leaves the output path in $2 wherever
    // the option stands on the command line.
    std::string script = "#!/bin/sh\nwhile [ \"$1\" != -o ]; do shift; done\nOUT=\"$2\"\n" + body;
    root.Write("renderer.sh", script);
    // Without the execute permission the script could not be started as a program.
    chmod(root.File("renderer.sh").c_str(), 0755);
    config.Set("RENDERER", root.File("renderer.sh"));
  }
  // Usable only while the project screen is the current view, since the result of the cast is
  // dereferenced at once. A message on top does not matter.
  static ProjectView &View(WindowHarness &h) { return *dynamic_cast<ProjectView *>(h.Window().GetCurrentView()); }
  // Presses A on a render row (UP from the tempo wraps to "Render Stems"),
  // then delivers the news the press posts: the render starts there,
  // outside the mixer lock.
  static void Press(WindowHarness &h, bool mix) {
    h.Tap(BUTTON_UP);
    if (mix) h.Tap(BUTTON_UP);
    h.Tap(BUTTON_A);
    // No event loop runs in the test, so without this call the posted news would stay undelivered
    // and the render would not start.
    View(h).OnBackgroundEvent();
  }
  // The news the event loop would deliver, until the render has ended.
  static void WaitForEnd(WindowHarness &h) {
    // Waits at most about 2000 * 5 ms = 10 seconds. If the time runs out it returns quietly, and
    // the caller's check of the status row fails instead of the test hanging.
    for (int i = 0; i < 2000 && View(h).GetRender().IsRunning(); ++i) {
      View(h).OnBackgroundEvent();
      usleep(5000);
    }
    h.Window().Redraw();
  }
  static void WaitForPercent(WindowHarness &h, int percent) {
    // Waits for exactly this figure, so the script must hold it after printing it; a renderer that
    // moved on at once could be missed between two looks.
    for (int i = 0; i < 2000 && View(h).GetRender().GetPercent() != percent; ++i) usleep(5000);
    View(h).OnBackgroundEvent();
    h.Window().Redraw();
  }

  ConfigOverride config;
};

TEST_F(ProjectRenderTest, TheRowsSitBelowTheFormAndAFinishedMixTakesItsName) {
  Renderer(
      "echo '50%' >&2\n"
      "printf 'RIFFdata' > \"$OUT\"\n"
      "echo \"zintor-render: $OUT: 88200 frames, 2.00 s, 90x real time, peak -3.0 dBFS, no clipping (one pass)\" "
      ">&2\n");
  WindowHarness h;
  Open(h);
  EXPECT_EQ(h.Row(EXIT_ROW), "          Exit");
  EXPECT_EQ(h.Row(MIX_ROW), "          Render Mix");
  EXPECT_EQ(h.Row(STEMS_ROW), "          Render Stems");
  EXPECT_EQ(h.Row(STATUS_ROW), "");
  Press(h, true);
  WaitForEnd(h);
  // The length comes from the "2.00 s" in the renderer's summary line, not from the file, which
  // holds just eight bytes.
  EXPECT_EQ(h.Row(STATUS_ROW), "          Wrote mixdown.wav 2.00 s") << h.Dump();
  EXPECT_EQ(root.Read("zntr_p/mixdown.wav"), "RIFFdata");
  // The renderer writes under this hidden name, and the file takes its final name only once the
  // render has succeeded.
  EXPECT_FALSE(root.Exists("zntr_p/.mixdown.wav.part"));
  // Nothing was saved: the project had no save file and still has none.
  EXPECT_FALSE(root.Exists("zntr_p/zntrsav.dat"));
}

TEST_F(ProjectRenderTest, StemsGoIntoTheirFolder) {
  Renderer(
      "mkdir -p \"$OUT\"\n"
      "for c in 0 1 2 3 4 5 6 7; do printf \"c$c\" > \"$OUT/channel$c.wav\"; done\n"
      "echo \"zintor-render: $OUT/channel0.wav ... channel7.wav: 44100 frames, 1.00 s, peak\" >&2\n");
  WindowHarness h;
  Open(h);
  Press(h, false);
  WaitForEnd(h);
  EXPECT_EQ(h.Row(STATUS_ROW), "          Wrote stems 1.00 s") << h.Dump();
  // Stems work like the mix but with a folder: $OUT is a directory that is renamed as a whole, so
  // the last channel's file must be found under the final name.
  EXPECT_EQ(root.Read("zntr_p/stems/channel7.wav"), "c7");
  EXPECT_FALSE(root.Exists("zntr_p/.stems.part"));
}

TEST_F(ProjectRenderTest, ProgressShowsAndBCancelsLeavingNoFile) {
  // The file is written before "37%" is printed, so it is sure to exist once that figure is seen.
  // The sleeps are short because a shell runs its TERM trap only after the current command ends.
  Renderer(
      "printf 'RIFF' > \"$OUT\"\n"
      "echo '37%' >&2\n"
      "trap 'exit 130' TERM\n"
      "while :; do sleep 0.05; done\n");
  WindowHarness h;
  Open(h);
  root.Write("zntr_p/mixdown.wav", "older");
  Press(h, true);
  WaitForPercent(h, 37);
  EXPECT_EQ(h.Row(STATUS_ROW), "          Rendering mix  37%  B stops") << h.Dump();
  EXPECT_TRUE(root.Exists("zntr_p/.mixdown.wav.part"));
  h.Tap(BUTTON_B);
  WaitForEnd(h);
  EXPECT_EQ(h.Row(STATUS_ROW), "          Render cancelled") << h.Dump();
  EXPECT_FALSE(root.Exists("zntr_p/.mixdown.wav.part"));
  EXPECT_EQ(root.Read("zntr_p/mixdown.wav"), "older");  // the old file stays
}

TEST_F(ProjectRenderTest, QuittingEndsTheRenderAndLeavesNoFile) {
  Renderer(
      "printf 'RIFF' > \"$OUT\"\n"
      "echo '5%' >&2\n"
      "trap 'exit 130' TERM\n"
      "while :; do sleep 0.05; done\n");
  WindowHarness h;
  Open(h);
  Press(h, true);
  WaitForPercent(h, 5);
  // One press is enough, because Press left the focus on "Render Mix", directly below "Exit".
  h.Tap(BUTTON_UP);  // "Exit"
  h.Tap(BUTTON_A);
  ASSERT_EQ(TopMessage(h), "Quit and lose faith ?");
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);
  EXPECT_EQ(quitMessages, 1);
  // There is no waiting in between: by the time the quit has been confirmed the render must be
  // over and its partial file gone.
  EXPECT_FALSE(View(h).GetRender().IsRunning());
  EXPECT_FALSE(root.Exists("zntr_p/.mixdown.wav.part"));
  EXPECT_FALSE(root.Exists("zntr_p/mixdown.wav"));
}

TEST_F(ProjectRenderTest, AFailureSaysWhy) {
  struct Case {
    const char *body;  // empty: no renderer at all
    const char *reason;
  };
  // Three sources of the reason: the renderer's own last line with its "zintor-render: " prefix
  // removed, a text chosen for exit code 5 when nothing was printed, and a program that cannot be
  // found.
  const Case cases[] = {
      {"printf 'RIFF' > \"$OUT\"\necho 'zintor-render: could not write x: No space left' >&2\nexit 1\n",
       "could not write x: No space left"},
      {"exit 5\n", "the song is empty"},
      {"", "zintor-render not found"},
  };
  for (const Case &c : cases) {
    if (*c.body)
      Renderer(c.body);
    else
      config.Set("RENDERER", root.File("missing"));
    WindowHarness h;
    Open(h);
    Press(h, true);
    WaitForEnd(h);
    EXPECT_EQ(h.Row(STATUS_ROW), "          Render failed") << h.Dump();
    EXPECT_EQ(h.Row(STATUS_ROW + 1), c.reason);
    // Matters most in the first case, where the script had already written part of the file before
    // it failed.
    EXPECT_FALSE(root.Exists("zntr_p/.mixdown.wav.part"));
    EXPECT_FALSE(root.Exists("zntr_p/mixdown.wav"));
  }
}

}  // namespace
