#pragma once

#include "ui/ModalView.h"

#include <string>
#include <vector>

// The buttons of a message box, as bits of the mask it is created with.
enum MessageBoxButtonFlag { MBBF_OK = 0x01, MBBF_YES = 0x02, MBBF_CANCEL = 0x04, MBBF_NO = 0x08 };

// The ids a message box ends with (its return code).
enum MessageBoxButtonId { MBL_OK = 0, MBL_YES = 1, MBL_CANCEL = 2, MBL_NO = 3 };

// A one-line message with up to four buttons, stored in id order; the last
// one is selected first. Ends on A with the id of the selected button.
class MessageBox : public ModalView {
public:
  // An empty mask gives the single button "Ok".
  MessageBox(View &parent, const char *message, int buttonFlags = MBBF_OK);
  // With a detail under the message (such as why something failed),
  // wrapped at spaces onto as many lines as the box's width asks, at most
  // MAX_DETAIL_LINES.
  MessageBox(View &parent, const char *message, const std::string &detail, int buttonFlags = MBBF_OK);
  ~MessageBox() override {}

  void DrawView() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;

  int GetButtonCount() const { return buttonCount_; }
  // The id of the selected button.
  int GetSelectedId() const { return buttons_[selected_]; }
  const std::string &GetMessage() const { return message_; }
  // The detail's lines as drawn.
  const std::vector<std::string> &GetDetailLines() const { return detail_; }

  static const char *ButtonLabel(int id);

private:
  static const KeyTable &Keys();

  static const int MAX_BUTTONS = 4;
  static const int MAX_DETAIL_LINES = 4;
  std::string message_;
  std::vector<std::string> detail_;
  int buttonCount_;
  int buttons_[MAX_BUTTONS];
  int selected_;
};
