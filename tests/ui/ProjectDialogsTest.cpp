// The project selection and the new project dialog, driven through the
// window on generated folders.
#include "foundation/Path.h"
#include "platform/HeadlessPlatform.h"
#include "session/ViewContext.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/ui/WindowHarness.h"
#include "ui/FolderListing.h"
#include "ui/MessageBox.h"
#include "ui/NewProjectDialog.h"
#include "ui/NullView.h"
#include "ui/SelectProjectDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Screen places of the selection dialog (content origin (4, 2)) and of
// the name dialog above it (content origin (10, 8)).
const int LIST_ROW = 3;
// The row reads "Load" from column 10, "New" from column 19 and "Exit" from column 26. The tests
// look at the first letter of each to see which button is selected.
const int SELECT_BUTTON_ROW = 24;
const int NAME_ROW = 10;
// First cell of the typed name: 11 blanks and the five letters of "zntr_" fill columns 0 to 15.
const int NAME_COLUMN = 16;
// "Ok" starts at column 15 here and "Cancel" at column 19.
const int NAME_BUTTON_ROW = 12;

// Each test gets its own empty folder as "root:". Tests fill it before they build the
// WindowHarness, because the first screen already shows the listing.
class ProjectDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    Path::SetAlias("root", root.Path().c_str());
    // The dialog's last folder and index outlive a window, so without this a test would start
    // where an earlier one left off.
    SelectProjectDialog::ResetLastPlace();
  }

  // A failed ASSERT here leaves this helper but not the test that called it. mkdir makes one level
  // at a time, so parents have to come first: "sub" before "sub/zntr_inner".
  void Folder(const std::string &name) { ASSERT_EQ(mkdir(root.File(name).c_str(), 0700), 0) << name; }

  // Gives null when the view has no modal or a modal of another type, which tests use as the sign
  // that the selection is closed.
  static SelectProjectDialog *Selection(WindowHarness &h) {
    return dynamic_cast<SelectProjectDialog *>(h.Window().GetCurrentView()->GetModal());
  }
  // Casting the address rather than the reference gives null, not an exception, when the top view
  // is no message box. The result is then an empty text.
  static std::string TopMessage(WindowHarness &h) {
    MessageBox *box = dynamic_cast<MessageBox *>(&h.Window().GetCurrentView()->TopView());
    return box ? box->GetMessage() : "";
  }
  // The list rows as drawn, without the frame's columns.
  static std::vector<std::string> ListRows(WindowHarness &h, int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
      std::string cells = h.Cells(5, LIST_ROW + i, 31);
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
      // erased and "" comes back. Leading blanks stay: they tell the project " Song" from a folder
      // such as "[Drums]".
      cells.erase(cells.find_last_not_of(' ') + 1);
      rows.push_back(cells);
    }
    return rows;
  }
  // From the selection: "New", then A on the first blank, the given steps.
  static void OpenNameDialog(WindowHarness &h) {
    // Counts on "Load" being selected, as in a newly opened dialog. Starting from "New", the same
    // RIGHT would reach "Exit" and A would choose that.
    h.Tap(BUTTON_RIGHT);
    h.Tap(BUTTON_A);
  }
  // Types `name` (characters of the name set) from the cursor on.
  static void Type(WindowHarness &h, const std::string &name) {
    for (size_t i = 0; i < name.size(); ++i) {
      // No move before the first character, so the cursor ends on the last one typed and not one
      // past it.
      if (i > 0) h.Tap(BUTTON_RIGHT);
      // A blank is typed by leaving the cell alone, which holds as long as the cell has not been
      // written before.
      if (name[i] == ' ') continue;
      h.Tap(BUTTON_A);  // puts the last letter
      char c = h.Cells(NAME_COLUMN + static_cast<int>(i), NAME_ROW, 1)[0];
      // The letter that A puts depends on what was entered before, so the cell is read back from
      // the screen and stepped up until it matches. For "AB" the second cell starts as 'A' and
      // needs one step. The set has 66 characters, so 80 steps cover a full turn; a character
      // outside it ends the loop with the wrong letter in the cell.
      for (int guard = 0; c != name[i] && guard < 80; ++guard) {
        h.Chord(EPBM_A, BUTTON_UP);
        c = h.Cells(NAME_COLUMN + static_cast<int>(i), NAME_ROW, 1)[0];
      }
    }
  }
  static void ChooseOk(WindowHarness &h) {
    // Reaches "Ok" from the name, so the focus must still be on the name.
    h.Tap(BUTTON_DOWN);
    h.Tap(BUTTON_A);
  }

  TempDir root;
};

TEST_F(ProjectDialogsTest, ListsFoldersInByteOrderWithProjectsByTheirShortNames) {
  // Byte order applies to the full names, not to the short ones shown: "Drums", "ZNTR-x", "zntr",
  // "zntr_Song", "zntrbeats", as '_' (0x5F) comes before 'b' (0x62). The prefix counts in either
  // case, and a '-' or '_' after it is dropped from the short name.
  for (const char *name : {"zntrbeats", "Drums", ".git", "zntr_Song", "ZNTR-x", "zntr"}) Folder(name);
  root.Write("zntr_file", "not a folder");
  WindowHarness h;
  // The empty seventh row proves that ".git" and the plain file "zntr_file" are not listed.
  EXPECT_EQ(ListRows(h, 7), (std::vector<std::string>{"[..]", "[Drums]", " x", "[zntr]", " Song", " beats", ""}))
      << h.Dump();
  EXPECT_TRUE(h.Inverted(5, LIST_ROW));
  EXPECT_EQ(h.Slot(5, LIST_ROW), CI_HILITE2);
  EXPECT_FALSE(h.Inverted(5, LIST_ROW + 1));
  EXPECT_EQ(h.Row(SELECT_BUTTON_ROW), "          Load     New    Exit");
  EXPECT_TRUE(h.Inverted(10, SELECT_BUTTON_ROW));
}

// The list shows this folder in brackets like an ordinary one, yet "Load" must open it as a
// project instead of entering it.
TEST_F(ProjectDialogsTest, AFolderNamedJustThePrefixLoadsAsAProject) {
  Folder("zntr");
  mkdir(root.File("zntr/samples").c_str(), 0700);
  WindowHarness h;
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);
  // The view context is null while no project is open, so it serves as the sign of a load
  // throughout these tests.
  ASSERT_NE(h.Window().GetViewContext(), nullptr) << h.Dump();
  EXPECT_EQ(h.Row(0), "Song - zntr");
}

TEST_F(ProjectDialogsTest, ANameWithBytesBeyondAsciiStillLoads) {
  // A hex escape runs on over all hex digits that follow. Here 't' and the closing quote end it; a
  // letter from a to f in that place would become part of the escape.
  const std::string name = "zntr_\xE9t\xE9";
  Folder(name);
  Folder(name + "/samples");
  WindowHarness h;
  EXPECT_EQ(ListRows(h, 2)[1], " \xE9t\xE9");
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(h.Row(0), "Song - " + name);
}

TEST_F(ProjectDialogsTest, MovesWrapAndPagesScrollWithTheSelection) {
  struct Case {
    int folders;  // besides ".."
    int downs;    // DOWN presses before the page move
    unsigned short page;
    int selected, top;
  } cases[] = {
      {24, 3, EPBM_DOWN, 23, 20},  // 25 entries: 3 -> 23, first row scrolled by 20
      {4, 2, EPBM_DOWN, 2, 0},     // 5 entries: 22 modulo 5
      {24, 0, EPBM_UP, 5, 5},      // -20 from 0 wraps to 5
      {4, 0, 0, 4, 0},             // UP on the first entry selects the last
  };
  for (const Case &c : cases) {
    TempDir folder;
    // Counting from 10 keeps every number at two digits, so byte order is also number order. With
    // single digits "f10" would sort before "f2".
    for (int i = 0; i < c.folders; ++i) mkdir(folder.File("f" + std::to_string(10 + i)).c_str(), 0700);
    Path::SetAlias("root", folder.Path().c_str());
    // Repeats what SetUp does, since every case has its own folder and must start from its first
    // entry. Both calls have to come before the window is built.
    SelectProjectDialog::ResetLastPlace();
    WindowHarness h;
    for (int i = 0; i < c.downs; ++i) h.Tap(BUTTON_DOWN);
    if (c.page)
      h.Chord(EPBM_B, c.page == EPBM_DOWN ? BUTTON_DOWN : BUTTON_UP);
    else
      h.Tap(BUTTON_UP);
    SelectProjectDialog *dialog = Selection(h);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetSelected(), c.selected) << c.folders << " " << c.downs;
    EXPECT_EQ(dialog->GetTop(), c.top) << c.folders << " " << c.downs;
    // The highlight is drawn relative to the first visible entry: for the first case 3 + 23 - 20
    // gives row 6.
    EXPECT_TRUE(h.Inverted(5, LIST_ROW + c.selected - c.top)) << h.Dump();
  }
}

TEST_F(ProjectDialogsTest, ButtonsWrapAndExitEndsTheProgram) {
  WindowHarness h;
  h.Tap(BUTTON_LEFT);
  EXPECT_TRUE(h.Inverted(26, SELECT_BUTTON_ROW)) << h.Dump();
  h.Tap(BUTTON_RIGHT);
  EXPECT_TRUE(h.Inverted(10, SELECT_BUTTON_ROW));
  // R held, or another chord, does nothing.
  h.Chord(EPBM_R, BUTTON_RIGHT);
  // A plain RIGHT would have moved the highlight to "New" at column 19.
  EXPECT_TRUE(h.Inverted(10, SELECT_BUTTON_ROW));
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);
  // Both must be null: the dialog has closed, and no project was opened in its place.
  EXPECT_EQ(Selection(h), nullptr);
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
}

TEST_F(ProjectDialogsTest, LoadOnAFolderEntersItAndDotDotClimbs) {
  Folder("sub");
  Folder("sub/zntr_inner");
  Folder("sub/zntr_inner/samples");
  WindowHarness h;
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Selection(h)->GetFolder().GetName(), "sub");
  EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", " inner", ""}));
  // Entering a folder selects its first entry again, so A needs no DOWN before it to take "..".
  h.Tap(BUTTON_A);  // ".."
  EXPECT_EQ(ListRows(h, 2), (std::vector<std::string>{"[..]", "[sub]"}));
  // Above the root too: there is no upper limit.
  h.Tap(BUTTON_A);
  EXPECT_EQ(Selection(h)->GetFolder().GetText(), Path(root.Path()).GetParent().GetText());
}

TEST_F(ProjectDialogsTest, AfterClosingTheDialogReopensWhereTheProjectWasChosen) {
  Folder("sub");
  for (const char *name : {"sub/zntr_a", "sub/zntr_b", "sub/zntr_b/samples"}) Folder(name);
  WindowHarness h;
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);  // into sub
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);  // zntr_b
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  h.Window().CloseProject();
  // CloseProject is called directly here and not through a button, so the screen is redrawn before
  // its rows are read.
  h.Window().Redraw();
  SelectProjectDialog *dialog = Selection(h);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetFolder().GetName(), "sub");
  EXPECT_EQ(dialog->GetSelected(), 2);
  EXPECT_EQ(ListRows(h, 3), (std::vector<std::string>{"[..]", " a", " b"}));
  EXPECT_TRUE(h.Inverted(5, LIST_ROW + 2));
}

TEST_F(ProjectDialogsTest, ARememberedIndexPastAShrunkFolderLoadsNothing) {
  Folder("zntr_a");
  Folder("zntr_b");
  Folder("zntr_b/samples");
  {
    // The block ends the first window before the folder shrinks, leaving just the remembered place
    // for the second one.
    WindowHarness h;
    h.Tap(BUTTON_UP);  // zntr_b, the last
    h.Tap(BUTTON_A);
    ASSERT_NE(h.Window().GetViewContext(), nullptr);
  }
  // rmdir removes empty folders only, so the inner one goes first.
  rmdir(root.File("zntr_b/samples").c_str());
  rmdir(root.File("zntr_b").c_str());
  WindowHarness h;
  // The remembered index is 2, from "..", "zntr_a", "zntr_b", but the list now ends at index 1. A
  // has to notice that no entry is there.
  h.Tap(BUTTON_A);
  EXPECT_NE(Selection(h), nullptr);
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
}

TEST_F(ProjectDialogsTest, AnUnlistableFolderListsNothingAndNewStillWorks) {
  Path::SetAlias("root", root.File("missing").c_str());
  // Must exist before the window, because the failure is logged while the window opens.
  TraceCapture log;
  WindowHarness h;
  EXPECT_EQ(ListRows(h, 1), (std::vector<std::string>{""}));
  EXPECT_EQ(log.CountContaining("Failed to open"), 1);
  // Not even ".." is listed, so moving the selection has to cope with a count of zero.
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_A);  // "Load" on nothing
  EXPECT_NE(Selection(h), nullptr);
  OpenNameDialog(h);
  EXPECT_NE(dynamic_cast<NewProjectDialog *>(&h.Window().GetCurrentView()->TopView()), nullptr);
}

TEST_F(ProjectDialogsTest, TypingANameAndOkCreatesAndLoadsTheProject) {
  TraceCapture log;
  WindowHarness h;
  OpenNameDialog(h);
  EXPECT_EQ(h.Row(NAME_ROW), "           zntr_") << h.Dump();
  EXPECT_TRUE(h.Inverted(NAME_COLUMN, NAME_ROW));
  EXPECT_EQ(h.Cells(15, NAME_BUTTON_ROW, 10), "Ok  Cancel");
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);
  // A put 'A' again in the second cell, being the last letter used; one step up turns it into 'B'.
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(h.Cells(NAME_COLUMN, NAME_ROW, 3), "AB ");
  EXPECT_TRUE(h.Inverted(NAME_COLUMN + 1, NAME_ROW));
  ChooseOk(h);
  EXPECT_TRUE(root.Exists("zntr_AB"));
  EXPECT_TRUE(root.Exists("zntr_AB/samples"));
  // The path of an alias ends in a slash, so the folder name can follow directly.
  std::string folder = Path("root:").GetPath() + "zntr_AB";
  EXPECT_TRUE(log.Saw("[TMP] creating project at " + folder));
  EXPECT_TRUE(log.Saw("[TMP] creating samples dir at " + folder + "/samples"));
  ASSERT_NE(h.Window().GetViewContext(), nullptr);
  EXPECT_EQ(h.Row(0), "Song - zntr_AB");
  EXPECT_EQ(Path("project:").GetPath(), folder + "/");
}

TEST_F(ProjectDialogsTest, CancelReturnsToTheListingUnchanged) {
  Folder("keep");
  WindowHarness h;
  // Taken while "Load" is selected. The selection keeps "New" after the name dialog closes, so the
  // screens match only after a LEFT.
  std::vector<std::string> before = h.Screen();
  OpenNameDialog(h);
  Type(h, "AB");
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_RIGHT);  // "Cancel"
  EXPECT_TRUE(h.Inverted(19, NAME_BUTTON_ROW));
  h.Tap(BUTTON_A);
  ASSERT_NE(Selection(h), nullptr);
  // The view's modal is the selection and that one's modal is the name dialog, so null here means
  // the name dialog is gone while the selection stays.
  EXPECT_EQ(h.Window().GetCurrentView()->GetModal()->GetModal(), nullptr);
  EXPECT_FALSE(root.Exists("zntr_AB"));
  h.Tap(BUTTON_LEFT);  // back to "Load", as before
  EXPECT_EQ(h.Screen(), before) << h.Dump();
}

TEST_F(ProjectDialogsTest, InnerBlanksStayAndTrailingOnesGo) {
  WindowHarness h;
  OpenNameDialog(h);
  // The two last blanks just move the cursor on, so the name is followed by cells that were passed
  // but never written.
  Type(h, "a b  ");
  ChooseOk(h);
  EXPECT_TRUE(root.Exists("zntr_a b"));
  EXPECT_EQ(h.Row(0), "Song - zntr_a b");
}

TEST_F(ProjectDialogsTest, FailuresAreShownAndTheSelectionStaysOpen) {
  struct Case {
    const char *prepare;  // a folder made first, or a plain file
    bool file;
    const char *name;
    const char *message;
    const char *cause;  // in the log line
  } cases[] = {
      {"zntr_AB", false, "AB", "Failed to create project dir", "Could not create path"},
      {"zntr_AB", true, "AB", "Failed to create project dir", "Could not create path"},
      {nullptr, false, "", "Failed to create project dir", "no name"},
  };
  // The third case prepares nothing and types nothing: Type returns without a key press and "Ok"
  // is chosen with an empty name.
  for (const Case &c : cases) {
    TempDir folder;
    Path::SetAlias("root", folder.Path().c_str());
    SelectProjectDialog::ResetLastPlace();
    if (c.prepare && c.file) folder.Write(c.prepare, "x");
    if (c.prepare && !c.file) mkdir(folder.File(c.prepare).c_str(), 0700);
    TraceCapture log;
    WindowHarness h;
    OpenNameDialog(h);
    Type(h, c.name);
    ChooseOk(h);
    EXPECT_EQ(TopMessage(h), c.message) << c.name;
    EXPECT_EQ(log.Errors(), 1);
    // The log holds the message shown on screen, then the cause on a second line after ">>>> ".
    EXPECT_EQ(log.CountContaining(std::string(c.message) + "\n>>>> "), 1) << c.name;
    EXPECT_EQ(log.CountContaining(c.cause), 1) << c.name;
    EXPECT_EQ(h.Window().GetViewContext(), nullptr);
    h.Tap(BUTTON_A);  // "Ok" closes the box
    EXPECT_NE(Selection(h), nullptr);
    EXPECT_EQ(h.Window().GetCurrentView()->GetModal()->GetModal(), nullptr);
    EXPECT_EQ(h.Row(SELECT_BUTTON_ROW), "          Load     New    Exit") << h.Dump();
  }
}

// A card that refuses the second folder (full, say).
class NoSamplesFolder : public ForwardingFileSystem {
public:
  Result MakeDir(const char *path) override {
    std::string text(path);
    // The length is tested first: for a shorter path size() - 8 would wrap to a huge number and
    // compare would throw. Project folders such as ".../zntr_AB" pass through, so the first step
    // succeeds and the second fails.
    if (text.size() > 8 && text.compare(text.size() - 8, 8, "/samples") == 0) return Result("card full");
    return real_->MakeDir(path);
  }
};

TEST_F(ProjectDialogsTest, ASamplesFolderThatCannotBeMadeIsShown) {
  TraceCapture log;
  WindowHarness h;
  OpenNameDialog(h);
  Type(h, "AB");
  {
    // Nothing is handed this object; it takes effect by being alive. The block therefore limits
    // the refusal to the "Ok" press.
    NoSamplesFolder full;
    ChooseOk(h);
  }
  EXPECT_EQ(TopMessage(h), "Failed to create samples dir");
  EXPECT_TRUE(log.Saw("[*ERROR*] Failed to create samples dir\n>>>> card full"));
  EXPECT_TRUE(root.Exists("zntr_AB"));  // stays on the card
  EXPECT_FALSE(root.Exists("zntr_AB/samples"));
  EXPECT_EQ(h.Window().GetViewContext(), nullptr);
}

TEST(NameCharacters, StepThroughAFixedPrintableSetAndWrap) {
  const std::string set = NewProjectDialog::NameCharacters();
  // The set is in ascending byte order, which puts '_' between 'Z' and 'a'.
  EXPECT_EQ(set, " -.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(NewProjectDialog::StepNameCharacter('z', 1), ' ');
  EXPECT_EQ(NewProjectDialog::StepNameCharacter(' ', -1), 'z');
  EXPECT_EQ(NewProjectDialog::StepNameCharacter('9', 1), 'A');
  EXPECT_EQ(NewProjectDialog::StepNameCharacter('Z', 1), '_');
  EXPECT_EQ(NewProjectDialog::StepNameCharacter('/', 1), '-');  // outside the set: from the first
  // A whole turn either way visits every character of the set once and
  // nothing else.
  for (int direction : {1, -1}) {
    std::string seen;
    char c = ' ';
    for (size_t i = 0; i < set.size(); ++i) {
      seen += c;
      c = NewProjectDialog::StepNameCharacter(c, direction);
    }
    EXPECT_EQ(c, ' ');
    std::string sorted = seen;
    // Going down yields ' ', 'z', 'y' and so on, so the order is removed before comparing. Equal
    // sorted texts mean that no character was skipped or met twice.
    std::sort(sorted.begin(), sorted.end());
    std::string expected = set;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
  }
  // From 128 on the cast gives negative values where char is signed, so those are covered too.
  // Zero must be refused, though a strchr search would match the terminator.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(NewProjectDialog::IsNameCharacter(static_cast<char>(c)),
              c != 0 && set.find(static_cast<char>(c)) != std::string::npos);
}

TEST_F(ProjectDialogsTest, NameEditingFollowsTheFocusRules) {
  WindowHarness h;
  OpenNameDialog(h);
  // The cursor stays within 0-11.
  h.Tap(BUTTON_LEFT);
  EXPECT_TRUE(h.Inverted(NAME_COLUMN, NAME_ROW));
  // More presses than there are positions: the cursor has to stop at 11, not wrap as the buttons
  // of the selection do.
  for (int i = 0; i < 14; ++i) h.Tap(BUTTON_RIGHT);
  EXPECT_TRUE(h.Inverted(NAME_COLUMN + 11, NAME_ROW));
  // A pressed first puts the last letter; DOWN then steps it back.
  h.Chord(EPBM_A, BUTTON_DOWN);
  // 'A' is put first, and the character before 'A' in the set is '9'.
  EXPECT_EQ(h.Cells(NAME_COLUMN + 11, NAME_ROW, 1), "9");
  h.Tap(BUTTON_LEFT);
  h.Tap(BUTTON_A);
  // The stepped '9' has become the last letter, so a plain A puts '9' in the next cell as well.
  EXPECT_EQ(h.Cells(NAME_COLUMN + 10, NAME_ROW, 2), "99");
  // A on a letter changes nothing; nothing happens while B is held.
  h.Tap(BUTTON_A);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_B | EPBM_A, BUTTON_UP);
  // Without B held, RIGHT would have moved the cursor to position 11 and A with UP would have
  // turned a '9' into 'A'.
  EXPECT_EQ(h.Cells(NAME_COLUMN + 10, NAME_ROW, 2), "99");
  EXPECT_TRUE(h.Inverted(NAME_COLUMN + 10, NAME_ROW));
  // UP and DOWN alternate between the name and "Ok"; LEFT / RIGHT between
  // the buttons, the cursor keeping its place meanwhile.
  h.Tap(BUTTON_UP);
  EXPECT_TRUE(h.Inverted(15, NAME_BUTTON_ROW));
  EXPECT_FALSE(h.Inverted(NAME_COLUMN + 10, NAME_ROW));
  h.Tap(BUTTON_RIGHT);
  EXPECT_TRUE(h.Inverted(19, NAME_BUTTON_ROW));
  h.Tap(BUTTON_LEFT);
  EXPECT_TRUE(h.Inverted(15, NAME_BUTTON_ROW));
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_DOWN);  // "Cancel" -> the name
  EXPECT_TRUE(h.Inverted(NAME_COLUMN + 10, NAME_ROW));
  EXPECT_EQ(h.Cells(NAME_COLUMN + 12, NAME_ROW, 1), " ");  // the thirteenth position is never drawn
}

TEST(FolderListingSort, InsertionSortKeepsEqualTextsInOrder) {
  T_SimpleList<Path> list(true);
  // Keeps the pointers in order of insertion. The two "d/b" entries have equal texts, so their
  // addresses alone tell them apart.
  std::vector<Path *> items;
  for (const char *text : {"d/z", "d/b", "d/B", "d/b", "d/a", "d/.."}) {
    items.push_back(new Path(text));
    list.Insert(items.back());
  }
  FolderListing::Sort(list);
  std::vector<Path *> order;
  for (T_SimpleList<Path>::Node *n = list.FirstNode(); n; n = n->next) order.push_back(n->item);
  // By bytes: "..", "B", "a", "b", "b", "z". Of the equal pair, items[1] was inserted before
  // items[3] and must stay ahead of it.
  EXPECT_EQ(order, (std::vector<Path *>{items[5], items[2], items[4], items[1], items[3], items[0]}));
}

}  // namespace
