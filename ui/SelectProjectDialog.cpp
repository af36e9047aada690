/*
 * Lets the user walk through folders and pick or create a project. ListFolder fills entries_ from
 * folder_ and resets the selection, DrawView scrolls so that the selection is visible, and
 * ProcessButtonMask moves the selection or runs the chosen button. Load enters a plain folder but
 * ends the dialog on a project folder; New opens a name dialog whose completion, CreateProject,
 * makes the folders inside folder_. The last place is kept in static members, so it outlives each
 * dialog.
 */
#include "ui/SelectProjectDialog.h"

#include "foundation/FileSystem.h"
#include "foundation/Trace.h"
#include "ui/FolderListing.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/NewProjectDialog.h"

#include <cctype>

namespace {

const int LIST_WIDTH = 31;
// The last of the 23 rows DrawView asks for, counted from 0.
const int BUTTON_ROW = 22;
// The labels, their centres and the Button values share one index; a new button needs an entry in
// each and a higher BUTTON_COUNT.
const char *const BUTTONS[] = {"Load", "New", "Exit"};
const int BUTTON_CENTRES[] = {8, 16, 24};
const int BUTTON_COUNT = 3;
enum Button { BUTTON_LOAD = 0, BUTTON_NEW = 1, BUTTON_EXIT = 2 };

const char PROJECT_PREFIX[] = "zntr_";
const char SAMPLES_FOLDER[] = "samples";

// Hides "." and names such as ".cache", but keeps "..", the entry that leads to the parent folder.
// Any other name starting with two dots is kept as well.
bool IsHidden(const std::string &name) {
  return !name.empty() && name[0] == '.' && !(name.size() > 1 && name[1] == '.');
}

// What the name dialog's stepping cannot produce is refused here again: the
// name becomes a folder next to the other projects.
bool IsSafeFolderName(const std::string &name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!NewProjectDialog::IsNameCharacter(c)) return false;
  return true;
}

}  // namespace

// The index is a position in the listing of this folder, so the two are only meaningful when set
// together.
Path SelectProjectDialog::lastFolder_("root:");
int SelectProjectDialog::lastIndex_ = 0;

void SelectProjectDialog::ResetLastPlace() {
  lastFolder_ = Path("root:");
  lastIndex_ = 0;
}

bool SelectProjectDialog::IsProjectName(const std::string &name) {
  // The loop below reads four characters, so shorter names have to be turned away first.
  if (name.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (tolower(static_cast<unsigned char>(name[i])) != "zntr"[i]) return false;
  return true;
}

// "zntr_demo" shows as " demo" and "zntrDemo" as " Demo": a fifth character is dropped only when
// it is no letter or digit. A bare "zntr" has no short name to show and appears in brackets.
std::string SelectProjectDialog::DisplayText(const Path &entry) {
  std::string name = entry.GetName();
  if (IsProjectName(name) && name.size() >= 5) {
    bool keepFifth = isalnum(static_cast<unsigned char>(name[4])) != 0;
    return " " + name.substr(keepFifth ? 4 : 5);
  }
  return "[" + name + "]";
}

SelectProjectDialog::SelectProjectDialog(View &parent)
    : ModalView(parent), entries_(true), top_(0), selected_(0), button_(BUTTON_LOAD) {}

void SelectProjectDialog::OnFocus() {
  ListFolder(lastFolder_);
  // Set after ListFolder, which puts the selection back to 0. The folder may have changed since,
  // so the index is not certain to name an entry; Load checks that.
  selected_ = lastIndex_;
}

void SelectProjectDialog::ListFolder(const Path &folder) {
  button_ = BUTTON_LOAD;
  folder_ = folder;
  entries_.Empty();
  FolderListing listing(folder_);
  // When the listing gives no list, the entries simply stay empty.
  if (T_SimpleList<Path> *found = listing.GetEntries()) {
    for (T_SimpleList<Path>::Node *node = found->FirstNode(); node; node = node->next) {
      Path *entry = node->item;
      if (!entry->IsDirectory() || IsHidden(entry->GetName())) continue;
      // Copied, because the listing is local and ends with this function.
      entries_.Insert(new Path(*entry));
    }
  }
  isDirty_ = true;
  selected_ = 0;
  top_ = 0;
}

void SelectProjectDialog::DrawView() {
  SetWindow(32, 23);
  SetColorIndex(CI_NORMAL);
  if (selected_ < top_) top_ = selected_;
  // Puts the selection on the last visible row: with 20 rows, entry 25 gives a top of 6, which
  // shows entries 6 to 25.
  if (selected_ >= top_ + LIST_ROWS) top_ = selected_ - (LIST_ROWS - 1);
  DrawEntries(entries_, top_, LIST_ROWS, selected_, LIST_WIDTH, [](Path &entry) { return DisplayText(entry); });
  DrawButtons(BUTTONS, BUTTON_CENTRES, BUTTON_COUNT, BUTTON_ROW, button_);
}

void SelectProjectDialog::MoveSelection(int by) {
  int count = entries_.Size();
  if (count == 0) return;
  int oldSelected = selected_;
  selected_ = WrapIndex(selected_, by, count);
  // A page move shifts the top by the same distance, so the highlight keeps its screen row: from
  // entry 3 with top 0, 20 down gives entry 23 with top 20. Single steps leave the scrolling to
  // DrawView.
  if (by > 1 || by < -1) {
    top_ = selected_ + top_ - oldSelected;
    // Moving from entry 22 to 2 with top 5 would give -15.
    if (top_ < 0) top_ = 0;
  }
  isDirty_ = true;
}

void SelectProjectDialog::Load() {
  Path *entry = EntryAt(entries_, selected_);
  // A remembered index may point past the end of a folder that shrank.
  if (!entry) return;
  std::string name = entry->GetName();
  if (!IsProjectName(name)) {
    // Copied first: listing empties the entries.
    Path next = name == ".." ? folder_.GetParent() : Path(*entry);
    ListFolder(next);
    return;
  }
  // Only choosing a project records the place; entering a folder does not.
  selectedProject_ = *entry;
  lastFolder_ = folder_;
  lastIndex_ = selected_;
  EndModal(1);
}

void SelectProjectDialog::DescribeKeys(KeyPage &page) {
  page.SetTitle("Projects");
  page.Add(BrowseKeys());
}

void SelectProjectDialog::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  const KeyRow *row = BrowseKeys().Find(mask);
  // A press without a row counts as KA_NOTHING and ends in the default case.
  switch (row ? row->action : KA_NOTHING) {
    case BA_PAGE:
      if (mask & EPBM_UP) MoveSelection(-LIST_ROWS);
      if (mask & EPBM_DOWN) MoveSelection(LIST_ROWS);
      break;
    case BA_ACT:
      switch (button_) {
        case BUTTON_LOAD:
          Load();
          break;
        case BUTTON_NEW:
          // This only opens the name dialog; the folders are made in CreateProject once it has
          // been answered.
          DoModal(new NewProjectDialog(*this), CreateProject);
          break;
        case BUTTON_EXIT:
          EndModal(0);
          break;
        default:
          break;
      }
      isDirty_ = true;
      break;
    case BA_LIST: {
      const int step = ListMove(mask, button_, BUTTON_COUNT);
      if (step != 0) MoveSelection(step);
      break;
    }
    default:
      break;
  }
}

// Stops at the first step that fails and returns a short message with the cause nested inside it.
// Trailing spaces are dropped first, so "demo  " becomes "zntr_demo".
Result SelectProjectDialog::MakeProjectFolders(const std::string &name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed[trimmed.size() - 1] == ' ') trimmed.erase(trimmed.size() - 1);
  // "zntr_" alone would list as a blank line nobody can tell apart.
  if (trimmed.empty()) return Result("Failed to create project dir", Result("The project has no name"));
  std::string folderName = PROJECT_PREFIX + trimmed;
  if (!IsSafeFolderName(folderName))
    return Result("Failed to create project dir", Result("Not a project name: " + folderName));

  std::string path = folder_.GetPath();
  // The listed folder's path may or may not end in a slash; exactly one must stand before the
  // name.
  if (path.empty() || path[path.size() - 1] != '/') path += '/';
  path += folderName;
  Trace::Log("TMP", "creating project at %s", path.c_str());
  // Set before anything exists on disk; it counts only once CreateProject ends the dialog with 1.
  selectedProject_ = Path(path);

  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return Result("Failed to create project dir", Result("No file system"));
  Result made = fs->MakeDir(path.c_str());
  if (made.Failed()) return Result("Failed to create project dir", made);

  std::string samples = path + "/" + SAMPLES_FOLDER;
  Trace::Log("TMP", "creating samples dir at %s", samples.c_str());
  made = fs->MakeDir(samples.c_str());
  if (made.Failed()) return Result("Failed to create samples dir", made);
  return Result::NoError;
}

void SelectProjectDialog::CreateProject(View &view, ModalView &dialog) {
  // A return code below 1 means no name was given, and the selection dialog just stays open.
  if (dialog.GetReturnCode() < 1) return;
  SelectProjectDialog &selection = static_cast<SelectProjectDialog &>(view);
  Result result = selection.MakeProjectFolders(static_cast<NewProjectDialog &>(dialog).GetName());
  if (result.Failed()) {
    Trace::Error("%s", result.GetDescription().c_str());
    // The dialog stays open, its listing as it was: the musician reads why
    // and can try another name.
    selection.DoModal(new MessageBox(selection, result.GetMessage().c_str(), MBBF_OK));
    return;
  }
  // Ends like a loaded project, with selectedProject_ already set by MakeProjectFolders.
  selection.EndModal(1);
}
