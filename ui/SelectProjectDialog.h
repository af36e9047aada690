#pragma once

#include "foundation/Path.h"
#include "foundation/T_SimpleList.h"
#include "ui/ModalView.h"

// Lists the folders under the current folder, shows the project folders
// (names starting with "zntr") by their short names, and ends with 1 and
// the chosen folder, or with 0 on "Exit".
class SelectProjectDialog : public ModalView {
public:
  explicit SelectProjectDialog(View &parent);
  ~SelectProjectDialog() override {}

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;

  // The folder chosen; valid once the dialog ended with 1.
  const Path &GetSelectedProject() const { return selectedProject_; }

private:
  void ListFolder(const Path &folder);
  void MoveSelection(int by);
  void Load();

  T_SimpleList<Path> entries_;
  int top_;
  int selected_;
  int button_;
  Path folder_;
  Path selectedProject_;
};
