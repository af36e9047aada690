// The sample import dialog over a generated project and sample library.
#include "foundation/Path.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"
#include "support/ui/WindowHarness.h"
#include "ui/ImportSampleDialog.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

// Screen places: the content origin is (6, 2).
const int LIST_ROW = 3;
// With that origin, the list begins at content cell (1, 1) and the buttons sit on content row 17.
// Moving the dialog's layout means changing these constants with it.
const int LIST_COLUMN = 7;
const int BUTTON_ROW = 19;

// A WAV header alone is 44 bytes, so this file is longer than the 20 bytes the broken-copy case
// lets through.
const std::string WAV = WavFixture().Samples16({100, -100, 200, -200}).Bytes();

// Files opened for writing take `limit` bytes and then refuse, as a full
// card would.
class FullCard : public ForwardingFileSystem {
public:
  explicit FullCard(int limit) : limit_(limit) {}
  // Only modes starting with 'w' are limited, so reading the library file still works. The limit
  // counts per opened file, not for the card as a whole. A failed open passes through as null,
  // unwrapped.
  I_File *Open(const char *path, const char *mode) override {
    I_File *file = real_->Open(path, mode);
    return file && mode[0] == 'w' ? new ShortWrites(file, limit_) : file;
  }

private:
  class ShortWrites : public I_File {
  public:
    // The wrapper owns the wrapped file and deletes it with itself.
    ShortWrites(I_File *file, int limit) : file_(file), left_(limit) {}
    ~ShortWrites() override { delete file_; }
    int Read(void *buffer, int size, int count) override { return file_->Read(buffer, size, count); }
    // Takes whole items and returns how many, as fwrite does, so a caller sees a short count
    // instead of an error. With 20 bytes left, 6 items of 4 bytes become 5; the next call finds 0
    // left and returns 0 without touching the file.
    int Write(const void *buffer, int size, int count) override {
      int n = count * size <= left_ ? count : left_ / size;
      left_ -= n * size;
      return n > 0 ? file_->Write(buffer, size, n) : 0;
    }
    // Refused whatever room is left, so formatted output cannot slip past the byte count.
    int Printf(const char *, ...) override { return -1; }
    int Seek(long offset, int origin) override { return file_->Seek(offset, origin); }
    long Tell() override { return file_->Tell(); }
    void Close() override { file_->Close(); }

  private:
    I_File *file_;
    int left_;
  };
  int limit_;
};

class ImportSampleDialogTest : public ::testing::Test {
protected:
  // The browse folder is static and outlives a dialog, so it is reset here; otherwise a test would
  // start in the folder the previous one left.
  void SetUp() override {
    InstallHeadlessPlatform();
    ImportSampleDialog::ResetLibrary();
    Path::SetAlias("root", root.Path().c_str());
    mkdir(root.File("lib").c_str(), 0700);
    config.Set("SAMPLELIB", root.File("lib"));
  }

  // A project whose instruments 00 .. samples-1 hold a sample each (the
  // defaults of a project without a save file), opened in the window with
  // any start-up message closed.
  void OpenProject(WindowHarness &h, int samples) {
    std::string folder = root.File("zntr_p");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/samples").c_str(), 0700);
    for (int i = 0; i < samples; ++i) root.Write("zntr_p/samples/s" + std::to_string(i) + ".wav", WAV);
    h.Window().LoadProject(Path(folder));
    while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
  }

  // The instrument is set before the dialog is built, because the dialog takes its import target
  // from the context. The redraw puts the list on the screen before any key is pressed. The
  // returned pointer is for use while the dialog is open.
  ImportSampleDialog *Open(WindowHarness &h, int currentInstrument = 0) {
    View *view = h.Window().GetCurrentView();
    view->GetViewContext()->currentInstrument = currentInstrument;
    ImportSampleDialog *dialog = new ImportSampleDialog(*view);
    view->DoModal(dialog);
    h.Window().Redraw();
    return dialog;
  }
  static bool IsOpen(WindowHarness &h) { return h.Window().GetCurrentView()->GetModal() != nullptr; }

  static std::vector<std::string> ListRows(WindowHarness &h, int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
      std::string cells = h.Cells(LIST_COLUMN, LIST_ROW + i, 27);
      // On a blank row nothing is found: npos + 1 is 0, so the whole string is erased and the row
      // reads "".
      cells.erase(cells.find_last_not_of(' ') + 1);
      rows.push_back(cells);
    }
    return rows;
  }
  // Gives "" when something other than a message box is on top.
  static std::string TopMessage(WindowHarness &h) {
    MessageBox *box = dynamic_cast<MessageBox *>(&h.Window().GetCurrentView()->TopView());
    return box ? box->GetMessage() : "";
  }
  static int SampleOf(WindowHarness &h, int instrument) {
    Project *project = h.Window().GetViewContext()->project;
    return project->GetInstrumentBank()->GetInstrument(instrument)->FindVariable("sample")->GetInt();
  }
  // Moves to the entry showing `text` (from the top) and presses A.
  static void ActOn(WindowHarness &h, const std::string &text) {
    // The search runs DOWN from the highlighted entry and gives up after 20 steps, so a missing
    // entry fails the test instead of hanging it. The A press runs whichever button is selected,
    // so callers choose the button first.
    for (int i = 0; i < 20; ++i) {
      for (int y = 0; y < ImportSampleDialog::LIST_ROWS; ++y) {
        std::string row = ListRows(h, y + 1)[y];
        // The text alone is not enough: A acts on the highlighted entry, which may be another row.
        if (row == text && h.Inverted(LIST_COLUMN, LIST_ROW + y)) {
          h.Tap(BUTTON_A);
          return;
        }
      }
      h.Tap(BUTTON_DOWN);
    }
    ADD_FAILURE() << "no entry " << text << h.Dump();
  }

  // Members are destroyed in reverse order, so config goes while the folder it points into still
  // exists.
  TempDir root;
  ConfigOverride config;
};

TEST_F(ImportSampleDialogTest, ListsFoldersThenWavFilesInAnyCase) {
  for (const char *name : {"lib/drums", "lib/.hidden", "lib/Bass"}) mkdir(root.File(name).c_str(), 0700);
  for (const char *name : {"KICK.WAV", "kick.wav", ".x.wav", "notes.txt", "b.Wav", "a.wav.txt"})
    root.Write(std::string("lib/") + name, WAV);
  WindowHarness h;
  OpenProject(h, 0);
  Open(h);
  // Names sort by character code, capitals first: "KICK.WAV", "b.Wav", "kick.wav". Dot names and
  // other extensions are left out, and the blank seventh row shows that nothing follows.
  EXPECT_EQ(ListRows(h, 7),
            (std::vector<std::string>{"[..]", "[Bass]", "[drums]", "KICK.WAV", "b.Wav", "kick.wav", ""}))
      << h.Dump();
  EXPECT_EQ(h.Row(BUTTON_ROW), "          Listen Import  Exit");
  EXPECT_TRUE(h.Inverted(10, BUTTON_ROW));
  EXPECT_TRUE(h.Inverted(LIST_COLUMN, LIST_ROW));
  EXPECT_EQ(h.Slot(LIST_COLUMN, LIST_ROW), CI_HILITE2);
  // UP wraps to the last entry; B + UP pages by 15, wrapping as well.
  h.Tap(BUTTON_UP);
  EXPECT_TRUE(h.Inverted(LIST_COLUMN, LIST_ROW + 5));
  // With six entries, 5 - 15 is -10, and adding 6 twice gives 2.
  h.Chord(EPBM_B, BUTTON_UP);  // 5 - 15 wraps to 2
  EXPECT_TRUE(h.Inverted(LIST_COLUMN, LIST_ROW + 2));
}

TEST_F(ImportSampleDialogTest, DotDotStopsAtTheLibraryAndClimbsBackToTheFolderLeft) {
  for (const char *name : {"lib/a", "lib/b", "lib/b/deep"}) mkdir(root.File(name).c_str(), 0700);
  WindowHarness h;
  OpenProject(h, 0);
  Open(h);
  // Each pass ends with RIGHT, so the loop leaves "Exit" selected; that is why LEFT follows it.
  for (int button : {0, 1}) {  // "Listen", "Import"
    h.Tap(BUTTON_A);
    EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", "[a]", "[b]"})) << button;
    h.Tap(BUTTON_RIGHT);
  }
  h.Tap(BUTTON_LEFT);  // "Import": a folder still opens
  ActOn(h, "[b]");
  EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", "[deep]", ""}));
  EXPECT_EQ(ImportSampleDialog::GetBrowseFolder().GetName(), "b");
  h.Tap(BUTTON_A);  // ".."
  EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", "[a]", "[b]"}));
  EXPECT_TRUE(h.Inverted(LIST_COLUMN, LIST_ROW + 2)) << h.Dump();

  // The dialog reopens where it was left, with the library still its top.
  ActOn(h, "[b]");
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);  // "Exit" on a folder closes
  EXPECT_FALSE(IsOpen(h));
  // This is a new dialog with "Listen" selected again; only the browse folder carries over.
  Open(h);
  EXPECT_EQ(ListRows(h, 2), (std::vector<std::string>{"[..]", "[deep]"}));
  h.Tap(BUTTON_A);  // up to the library, "b" highlighted
  h.Tap(BUTTON_UP);
  h.Tap(BUTTON_UP);  // ".." there
  h.Tap(BUTTON_A);
  EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", "[a]", "[b]"}));
}

TEST_F(ImportSampleDialogTest, ListenStreamsAFileAndOpensAFolder) {
  mkdir(root.File("lib/sub").c_str(), 0700);
  root.Write("lib/sub/tone.wav", WAV);
  WindowHarness h;
  OpenProject(h, 0);
  Open(h);
  ActOn(h, "[sub]");
  ActOn(h, "tone.wav");
  // The whole call list is compared, so opening the folder with "Listen" must not have started a
  // stream.
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"StartStreaming(" + root.File("lib/sub/tone.wav") + ")"}));
  EXPECT_TRUE(IsOpen(h));
}

TEST_F(ImportSampleDialogTest, ImportsGoToTheEditedInstrumentThenTheNextFreeOnes) {
  for (const char *name : {"one.wav", "two.wav", "three.wav"}) root.Write(std::string("lib/") + name, WAV);
  TraceCapture log;
  WindowHarness h;
  OpenProject(h, 5);  // instruments 00-04 hold samples
  ImportSampleDialog *dialog = Open(h, 5);
  h.Tap(BUTTON_RIGHT);  // "Import"
  ActOn(h, "one.wav");
  ActOn(h, "two.wav");
  // The five project samples fill pool places 0 to 4, so the imports become samples 5 and 6.
  EXPECT_EQ(SampleOf(h, 5), 5);
  EXPECT_EQ(SampleOf(h, 6), 6);
  EXPECT_EQ(dialog->GetTargetInstrument(), 7);
  EXPECT_EQ(h.Window().GetViewContext()->currentInstrument, 5);
  EXPECT_TRUE(root.Exists("zntr_p/samples/one.wav"));
  EXPECT_TRUE(log.Saw("[IMPORT] two.wav imported as two.wav"));
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ImportSampleDialogTest, TheSameNameTwiceLandsBesideTheFirst) {
  root.Write("lib/kick.wav", WAV);
  TraceCapture log;
  WindowHarness h;
  OpenProject(h, 0);
  Open(h, 3);
  h.Tap(BUTTON_RIGHT);
  ActOn(h, "kick.wav");
  // The highlight is still on kick.wav and "Import" is still selected, so a plain A imports it
  // again.
  h.Tap(BUTTON_A);
  EXPECT_EQ(SampleOf(h, 3), 0);
  EXPECT_EQ(SampleOf(h, 0), 1);  // the lowest free one took the second
  EXPECT_EQ(std::string(SamplePool::GetInstance()->GetNames()[1]), "kick_2.wav");
  EXPECT_EQ(root.Read("zntr_p/samples/kick_2.wav"), WAV);
  EXPECT_TRUE(log.Saw("[IMPORT] kick.wav imported as kick_2.wav"));
}

TEST_F(ImportSampleDialogTest, AFailedImportIsShownAndChangesNothing) {
  struct Case {
    std::string bytes;
    int writeLimit;      // 0: the card takes everything
    const char *reason;  // shown under the message
  } cases[] = {
      // The copy breaks off half-way.
      {WAV, 20, "cannot copy into the project's samples folder"},
      // Not WAV: the pool refuses it.
      {"not a wave at all", 0, "Bad RIFF format 20746f6e"},
      // A codec the engine does not take, named over two lines.
      {WavFixture().Format(0x11).Bits(4).Bytes(), 0, "Unsupported compression: IMA ADPCM (format 0x0011)"},
  };
  for (const Case &c : cases) {
    root.Write("lib/bad.wav", c.bytes);
    TraceCapture log;
    WindowHarness h;
    OpenProject(h, 0);
    ImportSampleDialog *dialog = Open(h, 2);
    h.Tap(BUTTON_RIGHT);
    {
      // The block ends the card's life right after the import, before the cleanup below. 1 << 30
      // stands for no limit.
      FullCard card(c.writeLimit ? c.writeLimit : 1 << 30);
      ActOn(h, "bad.wav");
    }
    EXPECT_EQ(TopMessage(h), "failed to import sample") << c.writeLimit;
    EXPECT_TRUE(log.Saw("[*ERROR*] failed to import sample"));
    MessageBox *box = dynamic_cast<MessageBox *>(&h.Window().GetCurrentView()->TopView());
    ASSERT_NE(box, nullptr);
    std::string shown, screen;
    // Joining the lines with spaces makes the comparison independent of where the box wraps the
    // reason. The screen check then takes them one by one, since each must fit unbroken in a row.
    for (const std::string &line : box->GetDetailLines()) shown += (shown.empty() ? "" : " ") + line;
    EXPECT_EQ(shown, c.reason);
    for (const std::string &row : h.Screen()) screen += row + "\n";
    for (const std::string &line : box->GetDetailLines()) EXPECT_NE(screen.find(line), std::string::npos) << screen;
    EXPECT_EQ(SampleOf(h, 2), -1);
    // The target stays at 2, so another try goes to the same instrument.
    EXPECT_EQ(dialog->GetTargetInstrument(), 2);
    // Nothing of the failed import is left in the samples folder.
    EXPECT_FALSE(root.Exists("zntr_p/samples/bad.wav"));
    h.Tap(BUTTON_A);  // the box's "Ok"
    EXPECT_EQ(&h.Window().GetCurrentView()->TopView(), dialog);
    h.Window().CloseProject();
    // rmdir takes only empty folders, so the order is file, samples, project. The remove matters
    // when the check above has failed: a leftover file would spoil the next case.
    remove(root.File("zntr_p/samples/bad.wav").c_str());
    rmdir(root.File("zntr_p/samples").c_str());
    rmdir(root.File("zntr_p").c_str());
  }
}

TEST_F(ImportSampleDialogTest, AnUnlistableLibraryListsNothing) {
  config.Set("SAMPLELIB", root.File("none"));
  WindowHarness h;
  OpenProject(h, 0);
  Open(h);
  // Not even ".." is listed.
  EXPECT_EQ(ListRows(h, 1), (std::vector<std::string>{""}));
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_DOWN);
  EXPECT_TRUE(IsOpen(h));
  // "Listen" is the first button, so LEFT wraps round to "Exit".
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);  // "Exit" does nothing either: nothing is selected
  EXPECT_TRUE(IsOpen(h));
}

}  // namespace
