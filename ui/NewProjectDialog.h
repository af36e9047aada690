#pragma once

#include "ui/ModalView.h"

#include <string>

// Asks for the name of a new project, typed with the direction buttons: A on
// a blank puts the last letter used, A + UP / A + DOWN step the character
// under the cursor through the name characters, LEFT / RIGHT move the
// cursor. Ends with 1 on "Ok", 0 on "Cancel".
class NewProjectDialog : public ModalView {
public:
  // Editable positions; the name keeps one more, always blank.
  static const int NAME_LENGTH = 12;

  explicit NewProjectDialog(View &parent);
  ~NewProjectDialog() override {}

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;

  // All NAME_LENGTH + 1 characters, trailing blanks included.
  std::string GetName() const { return std::string(name_, NAME_LENGTH + 1); }

  // The characters a name may hold, in stepping order: a project folder is
  // named after it, so nothing that could leave the projects folder, hide
  // it or be impossible to type again ever gets in.
  static const char *NameCharacters();
  static bool IsNameCharacter(char c);
  // The character `steps` places after `c` in that order, wrapping round;
  // a character outside the set counts as the first one.
  static char StepNameCharacter(char c, int steps);

private:
  static const KeyTable &Keys();

  enum Focus { FOCUS_NAME = 0, FOCUS_OK = 1, FOCUS_CANCEL = 2 };

  void StepCharacter(int steps);

  int focus_;
  char lastLetter_;
  char name_[NAME_LENGTH + 1];
  int cursor_;
};
