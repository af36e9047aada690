#include "ui/SelectProjectDialog.h"

#include "platform/FileSystem.h"

#include <cctype>
#include <string>

namespace {

const int LIST_ROWS = 20;
const int LIST_WIDTH = 31;
const int BUTTON_ROW = 22;
const char *const BUTTONS[] = {"Load", "New", "Exit"};
const int BUTTON_CENTRES[] = {8, 16, 24};

// Kept for the next selection after a project is closed.
Path lastFolder("root:");
int lastIndex = 0;

bool IsProjectName(const std::string &name) {
  if (name.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (tolower(static_cast<unsigned char>(name[i])) != "zntr"[i]) return false;
  return true;
}

std::string DisplayText(const Path &entry) {
  std::string name = entry.GetName();
  if (IsProjectName(name) && name.size() >= 5) {
    bool keepFifth = isalnum(static_cast<unsigned char>(name[4])) != 0;
    return " " + name.substr(keepFifth ? 4 : 5);
  }
  return "[" + name + "]";
}

}  // namespace

SelectProjectDialog::SelectProjectDialog(View &parent)
    : ModalView(parent), entries_(true), top_(0), selected_(0), button_(0) {}

void SelectProjectDialog::OnFocus() {
  ListFolder(lastFolder);
  selected_ = lastIndex;
}

void SelectProjectDialog::ListFolder(const Path &folder) {
  button_ = 0;
  folder_ = folder;
  entries_.Empty();
  FileSystem *fs = FileSystem::GetInstance();
  I_Dir *dir = fs ? fs->OpenDir(folder_.GetPath().c_str()) : nullptr;
  if (dir) {
    dir->GetContent("*");
    // Insertion sort by the full texts, equal names keeping their order.
    T_SimpleList<Path> sorted(false);
    I_Iterator<Path> *it = dir->GetIterator();
    for (it->Begin(); !it->IsDone(); it->Next()) {
      Path *entry = it->CurrentItem();
      if (!entry->IsDirectory()) continue;
      std::string name = entry->GetName();
      if (name.size() > 0 && name[0] == '.' && !(name.size() > 1 && name[1] == '.')) continue;
      sorted.Insert(entry);
    }
    delete it;
    // Few entries: a selection by repeated minimum keeps it simple.
    while (sorted.Size() > 0) {
      I_Iterator<Path> *walk = sorted.GetIterator();
      Path *smallest = nullptr;
      for (walk->Begin(); !walk->IsDone(); walk->Next())
        if (!smallest || walk->CurrentItem()->Compare(*smallest) < 0) smallest = walk->CurrentItem();
      delete walk;
      entries_.Insert(new Path(*smallest));
      sorted.Remove(smallest);
    }
    delete dir;
  }
  isDirty_ = true;
  selected_ = 0;
  top_ = 0;
}

void SelectProjectDialog::DrawView() {
  SetWindow(32, 23);
  SetColorIndex(CI_NORMAL);
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + LIST_ROWS) top_ = selected_ - (LIST_ROWS - 1);
  I_Iterator<Path> *it = entries_.GetIterator();
  int index = 0;
  for (it->Begin(); !it->IsDone(); it->Next(), ++index) {
    if (index < top_ || index >= top_ + LIST_ROWS) continue;
    std::string text = DisplayText(*it->CurrentItem()).substr(0, LIST_WIDTH);
    bool selected = index == selected_;
    SetColorIndex(selected ? CI_HILITE2 : CI_NORMAL);
    DrawString(1, 1 + index - top_, text.c_str(), TextStyle(selected));
  }
  delete it;
  SetColorIndex(CI_NORMAL);
  for (int i = 0; i < 3; ++i) {
    int x = BUTTON_CENTRES[i] - static_cast<int>(std::string(BUTTONS[i]).size()) / 2;
    DrawString(x, BUTTON_ROW, BUTTONS[i], TextStyle(i == button_));
  }
}

void SelectProjectDialog::MoveSelection(int by) {
  int count = entries_.Size();
  if (count == 0) return;
  int oldSelected = selected_;
  selected_ = (selected_ + by) % count;
  if (selected_ < 0) selected_ += count;
  if (by > 1 || by < -1) {
    top_ = selected_ + top_ - oldSelected;
    if (top_ < 0) top_ = 0;
  }
  isDirty_ = true;
}

void SelectProjectDialog::Load() {
  if (selected_ < 0 || selected_ >= entries_.Size()) return;
  I_Iterator<Path> *it = entries_.GetIterator();
  int index = 0;
  Path *entry = nullptr;
  for (it->Begin(); !it->IsDone(); it->Next(), ++index)
    if (index == selected_) entry = it->CurrentItem();
  delete it;
  if (!entry) return;
  std::string name = entry->GetName();
  if (!IsProjectName(name)) {
    Path next = name == ".." ? folder_.GetParent() : *entry;
    ListFolder(next);
    return;
  }
  selectedProject_ = *entry;
  lastFolder = folder_;
  lastIndex = selected_;
  EndModal(1);
}

void SelectProjectDialog::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  if (mask & EPBM_B) {
    if (mask & EPBM_UP) MoveSelection(-LIST_ROWS);
    if (mask & EPBM_DOWN) MoveSelection(LIST_ROWS);
    return;
  }
  if (mask & EPBM_A) {
    if (button_ == 0) Load();
    if (button_ == 2) EndModal(0);
    isDirty_ = true;
    return;
  }
  if (mask & EPBM_R) return;
  switch (mask) {
    case EPBM_UP: MoveSelection(-1); break;
    case EPBM_DOWN: MoveSelection(1); break;
    case EPBM_LEFT: button_ = button_ == 0 ? 2 : button_ - 1; isDirty_ = true; break;
    case EPBM_RIGHT: button_ = button_ == 2 ? 0 : button_ + 1; isDirty_ = true; break;
    default: break;
  }
}
