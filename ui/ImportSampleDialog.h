#pragma once

#include "foundation/Path.h"
#include "foundation/T_SimpleList.h"
#include "ui/ModalView.h"

// Browses the sample library (folders, then WAV files), pre-listens a file
// and imports it into the project's samples. The first import goes to the
// instrument being edited, later ones to the lowest sample instruments that
// have no sample yet. Ends with 0 on "Exit".
class ImportSampleDialog : public ModalView {
public:
  static const int LIST_ROWS = 15;

  // Opened on the instrument view: shares its window and view context.
  explicit ImportSampleDialog(View &parent);
  ~ImportSampleDialog() override {}

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;

  int GetSelected() const { return selected_; }
  int GetTop() const { return top_; }
  // The instrument the next import goes to; 256 when none.
  int GetTargetInstrument() const { return targetInstrument_; }

  // Where the dialog reopens, and the folder above which it cannot climb;
  // both follow the sample library the first dialog of the run found.
  static const Path &GetBrowseFolder() { return browseFolder_; }
  static const Path &GetLibraryRoot() { return libraryRoot_; }
  // For tests: as at the start of a program run.
  static void ResetLibrary();

private:
  void ListFolder(const Path &folder);
  void MoveSelection(int by);
  void Act();
  void Import(const Path &file);

  T_SimpleList<Path> entries_;
  int selected_;
  int top_;
  int targetInstrument_;
  int button_;

  static Path libraryRoot_;
  static Path browseFolder_;
  static bool librarySet_;
};
