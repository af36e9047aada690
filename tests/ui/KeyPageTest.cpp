// The key page of every screen and dialog: drawn from the tables the
// screen dispatches on, closed by any button, harmless to the song.
#include "foundation/Path.h"
#include "input/EventDispatcher.h"
#include "input/InputCommands.h"
#include "model/Song.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/TempDir.h"
#include "support/ui/WindowHarness.h"
#include "ui/ImportSampleDialog.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/NewProjectDialog.h"
#include "ui/SelectProjectDialog.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int WHAT_COLUMN = 20;

// A press that reaches the row: its buttons and the first of its
// alternatives.
unsigned short Example(const KeyRow &row) { return row.held | (row.any & -row.any); }

class KeyPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    ImportSampleDialog::ResetLibrary();
    mkdir(root.File("lib").c_str(), 0700);
    config.Set("SAMPLELIB", root.File("lib"));
  }
  void TearDown() override { ProjectSession::ResetProcessState(); }

  void Open() {
    std::string folder = root.File("zntr_keys");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/samples").c_str(), 0700);
    h.Window().LoadProject(Path(folder));
    while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
  }
  View &Top() { return h.Window().GetCurrentView()->TopView(); }
  Song &TheSong() { return *h.Window().GetViewContext()->song; }
  // As F1 or the handheld's page button sends it through the mapping.
  void OpenPage() {
    EventDispatcher::GetInstance()->Execute(CMD_EVENT_HELP, 1.0f);
    EventDispatcher::GetInstance()->Execute(CMD_EVENT_HELP, 0.0f);
  }

  // The page of the screen on top, line by line as its tables give it,
  // and every line's row reached by the keys it names.
  void ExpectPageOfTop(const char *title) {
    KeyPage page;
    Top().DescribeKeys(page);
    EXPECT_STREQ(page.GetTitle(), title);
    ASSERT_GT(page.LineCount(), 0) << title;
    ASSERT_LT(page.LineCount(), SCREEN_ROWS) << title << ": the page does not fit";

    h.Window().Redraw();
    std::vector<std::string> before = h.Screen();
    View *top = &Top();
    OpenPage();
    ASSERT_TRUE(h.Window().IsKeyPageOpen());
    EXPECT_EQ(h.Row(0), std::string(title) + " keys");
    for (int line = 0; line < page.LineCount(); ++line) {
      int y = line + 1;
      if (page.IsHeading(line)) {
        EXPECT_EQ(h.Row(y), page.What(line)) << title;
        continue;
      }
      std::string keys = page.Keys(line), what = page.What(line);
      EXPECT_LT(keys.size(), static_cast<size_t>(WHAT_COLUMN)) << keys;
      EXPECT_LE(what.size(), static_cast<size_t>(SCREEN_COLUMNS - WHAT_COLUMN)) << what;
      EXPECT_EQ(h.Cells(0, y, static_cast<int>(keys.size())), keys) << title << h.Dump();
      EXPECT_EQ(h.Cells(WHAT_COLUMN, y, static_cast<int>(what.size())), what) << title;
      // No earlier row of the same table takes the keys first.
      if (page.Table(line)) {
        EXPECT_EQ(page.Table(line)->Find(Example(*page.Row(line))), page.Row(line)) << title << ": " << keys;
      }
    }
    EXPECT_EQ(h.Row(page.LineCount() + 1), "") << title;

    // A closes the page and does nothing else: a dialog would end.
    h.Tap(BUTTON_A);
    EXPECT_FALSE(h.Window().IsKeyPageOpen());
    EXPECT_EQ(&Top(), top) << title;
    // Under a dialog the screen shows what the dialogs draw of themselves.
    if (!h.Window().GetCurrentView()->GetModal()) {
      EXPECT_EQ(h.Screen(), before) << title << h.Dump();
    }
  }

  TempDir root;
  ConfigOverride config;
  WindowHarness h;
};

TEST_F(KeyPageTest, EveryScreenShowsTheRowsOfItsTables) {
  Open();
  struct Case {
    ViewType type;
    const char *title;
  } cases[] = {
      {VT_SONG, "Song"},       {VT_CHAIN, "Chain"},           {VT_PHRASE, "Phrase"},
      {VT_PROJECT, "Project"}, {VT_INSTRUMENT, "Instrument"}, {VT_TABLE, "Table"},
      {VT_TABLE2, "Table"},    {VT_GROOVE, "Groove"},         {VT_MIXER, "Mixer"},
  };
  std::vector<unsigned char> song(TheSong().data, TheSong().data + sizeof(TheSong().data));
  for (const Case &c : cases) {
    h.Window().GetCurrentView()->SwitchView(c.type);
    ExpectPageOfTop(c.title);
  }
  // Opening and closing pages changed nothing of the song.
  EXPECT_EQ(std::vector<unsigned char>(TheSong().data, TheSong().data + sizeof(TheSong().data)), song);
}

TEST_F(KeyPageTest, EveryDialogShowsTheRowsOfItsTable) {
  // The window starts with the project selection open.
  ExpectPageOfTop("Projects");
  Top().DoModal(new NewProjectDialog(Top()));
  ExpectPageOfTop("New project");
  Top().DoModal(new MessageBox(Top(), "Sure ?", MBBF_YES | MBBF_NO));
  ExpectPageOfTop("Message");
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);  // Cancel
  ASSERT_NE(dynamic_cast<SelectProjectDialog *>(&Top()), nullptr);
  Open();
  Top().DoModal(new ImportSampleDialog(Top()));
  ExpectPageOfTop("Sample import");
}

TEST_F(KeyPageTest, TheClosingPressAndRepeatsDoNothingElse) {
  Open();
  h.Press(BUTTON_DOWN);
  OpenPage();
  ASSERT_TRUE(h.Window().IsKeyPageOpen());
  h.Press(BUTTON_DOWN);  // the held arrow repeating
  EXPECT_TRUE(h.Window().IsKeyPageOpen());
  h.Release(BUTTON_DOWN);
  EXPECT_TRUE(h.Window().IsKeyPageOpen());
  // The player draws nothing over the page.
  h.Player().running = true;
  std::vector<std::string> page = h.Screen();
  h.PlayerUpdate();
  EXPECT_EQ(h.Screen(), page);
  h.Player().running = false;

  // A alone on the song's empty cell would put a chain there.
  h.Tap(BUTTON_A);
  EXPECT_FALSE(h.Window().IsKeyPageOpen());
  EXPECT_EQ(h.Cells(10, 5, 2), "--") << h.Dump();
  EXPECT_EQ(TheSong().data[8], 0xFF);
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Cells(10, 5, 2), "00");
}

TEST_F(KeyPageTest, TheMappedHelpEventOpensAndClosesThePage) {
  Open();
  EventDispatcher *events = EventDispatcher::GetInstance();
  events->Execute(CMD_EVENT_HELP, 1.0f);
  EXPECT_TRUE(h.Window().IsKeyPageOpen());
  EXPECT_EQ(h.Row(0), "Song keys");
  events->Execute(CMD_EVENT_HELP, 0.0f);
  EXPECT_TRUE(h.Window().IsKeyPageOpen());
  EXPECT_EQ(events->GetPressedMask(), 0u);
  events->Execute(CMD_EVENT_HELP, 1.0f);
  EXPECT_FALSE(h.Window().IsKeyPageOpen());
  EXPECT_EQ(h.Row(0), "Song - zntr_keys");
}

}  // namespace
