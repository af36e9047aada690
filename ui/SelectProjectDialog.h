#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"
#include "foundation/T_SimpleList.h"
#include "ui/ModalView.h"

#include <string>

// Lists the folders under the current folder, shows the project folders
// (names starting with "zntr", any case) by their short names, and ends
// with 1 and the chosen or newly created folder, or with 0 on "Exit".
class SelectProjectDialog : public ModalView {
public:
  static const int LIST_ROWS = 20;

  explicit SelectProjectDialog(View &parent);
  ~SelectProjectDialog() override {}

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;

  // The folder chosen; valid once the dialog ended with 1.
  const Path &GetSelectedProject() const { return selectedProject_; }
  const Path &GetFolder() const { return folder_; }
  int GetSelected() const { return selected_; }
  int GetTop() const { return top_; }

  // Whether a folder name names a project: its first four characters,
  // folded to lower case, are "zntr".
  static bool IsProjectName(const std::string &name);
  // The text an entry shows: a project's short name after a space, any
  // other folder in brackets.
  static std::string DisplayText(const Path &entry);

  // Where the next selection dialog opens; "Load" sets them. For tests:
  // the start of a program run.
  static void ResetLastPlace();

private:
  void ListFolder(const Path &folder);
  void MoveSelection(int by);
  void Load();
  // Makes "zntr_" + name and its samples folder in the listed folder.
  Result MakeProjectFolders(const std::string &name);

  // The completion of the name dialog.
  static void CreateProject(View &view, ModalView &dialog);

  T_SimpleList<Path> entries_;
  int top_;
  int selected_;
  int button_;
  Path folder_;
  Path selectedProject_;

  // Kept for the next selection after a project is closed.
  static Path lastFolder_;
  static int lastIndex_;
};
