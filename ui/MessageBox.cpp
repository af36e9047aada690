/*
 * Shows a message, optional wrapped detail lines and a row of buttons, and ends with the id of the
 * button chosen. The constructor turns the flags into buttons_, a list of ids in ascending order;
 * selected_ is an index into that list, not an id. DrawView sizes the window from the texts and
 * the buttons, and ProcessButtonMask moves selected_ or ends the box.
 */
#include "ui/MessageBox.h"

#include "ui/KeyPage.h"

#include <cstring>

namespace {

const char *const BUTTON_LABELS[] = {"Ok", "Yes", "Cancel", "No"};
const int BUTTON_CELLS = 6;   // the room one button takes in the width
const int DETAIL_WIDTH = 36;  // the widest a modal window gets

// The text cut at spaces into lines of at most `width` characters; a word
// longer than a line is cut where the line ends.
std::vector<std::string> Wrap(const std::string &text, size_t width, size_t maxLines) {
  std::vector<std::string> lines;
  size_t at = 0;
  // Text beyond maxLines is dropped.
  while (at < text.size() && lines.size() < maxLines) {
    while (at < text.size() && text[at] == ' ') at++;
    if (at >= text.size()) break;
    size_t end = at + width;
    if (end >= text.size()) {
      end = text.size();
    } else {
      // A space right at `end` counts too, so a line may use the full width. From 0 with width 36
      // and the last space at 30, the line gets 30 characters and the next pass skips the space.
      size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

}  // namespace

const char *MessageBox::ButtonLabel(int id) {
  if (id < 0 || id > MBL_NO) return "";
  return BUTTON_LABELS[id];
}

// Bit n of the flags offers button id n, so bits 0 and 2 give "Ok" and "Cancel", with the last
// one, "Cancel", selected at first.
MessageBox::MessageBox(View &parent, const char *message, int buttonFlags)
    : ModalView(parent), message_(message ? message : ""), buttonCount_(0), selected_(0) {
  for (int id = 0; id < MAX_BUTTONS; ++id)
    if (buttonFlags & (1 << id)) buttons_[buttonCount_++] = id;
  // Without a button, A would end the box with an id nobody asked for.
  if (buttonCount_ == 0) buttons_[buttonCount_++] = MBL_OK;
  selected_ = buttonCount_ - 1;
}

MessageBox::MessageBox(View &parent, const char *message, const std::string &detail, int buttonFlags)
    : MessageBox(parent, message, buttonFlags) {
  detail_ = Wrap(detail, DETAIL_WIDTH, MAX_DETAIL_LINES);
}

void MessageBox::DrawView() {
  int length = static_cast<int>(message_.size());
  int width = length;
  if (BUTTON_CELLS * buttonCount_ + 1 > width) width = BUTTON_CELLS * buttonCount_ + 1;
  for (const std::string &line : detail_)
    if (static_cast<int>(line.size()) > width) width = static_cast<int>(line.size());
  // Message on row 0, detail from row 1, then a blank row: three detail lines put the buttons on
  // row 5 of a window 6 high.
  const int buttonRow = 2 + static_cast<int>(detail_.size());
  SetWindow(width, buttonRow + 1);
  SetColorIndex(CI_NORMAL);
  DrawString(length < width ? (width - length) / 2 : 0, 0, message_.c_str());
  for (size_t i = 0; i < detail_.size(); i++) {
    const int size = static_cast<int>(detail_[i].size());
    DrawString(size < width ? (width - size) / 2 : 0, 1 + static_cast<int>(i), detail_[i].c_str());
  }
  // Centres the labels at even distances: a width of 26 with one button gives 13, and "Ok" starts
  // at 12.
  int spacing = width / (buttonCount_ + 1);
  for (int i = 0; i < buttonCount_; ++i) {
    const char *label = ButtonLabel(buttons_[i]);
    int x = spacing * (i + 1) - static_cast<int>(strlen(label)) / 2;
    DrawString(x, buttonRow, label, TextStyle(i == selected_));
  }
}

namespace {

enum MessageBoxAction { MA_ANSWER = 1, MA_PREVIOUS, MA_NEXT };

const KeyRow MESSAGE_BOX_KEYS[] = {
    {EPBM_A, 0, 0, MA_ANSWER, 0, "A", "answer"},
    {EPBM_LEFT, 0, 0, MA_PREVIOUS, 0, "LEFT/RIGHT", "choose the answer"},
    {EPBM_RIGHT, 0, 0, MA_NEXT, 0, nullptr, nullptr},
};

}  // namespace

const KeyTable &MessageBox::Keys() {
  // Static because a key page keeps pointers to the table and its rows.
  static const KeyTable table = KeyTable().Add(MESSAGE_BOX_KEYS);
  return table;
}

void MessageBox::DescribeKeys(KeyPage &page) {
  page.SetTitle("Message");
  page.Add(Keys());
}

void MessageBox::ProcessButtonMask(unsigned short mask, bool pressed) {
  const KeyRow *row = pressed ? Keys().Find(mask) : nullptr;
  switch (row ? row->action : KA_NOTHING) {
    case MA_ANSWER:
      EndModal(buttons_[selected_]);
      break;
    case MA_PREVIOUS:
      selected_ = selected_ == 0 ? buttonCount_ - 1 : selected_ - 1;
      break;
    case MA_NEXT:
      selected_ = selected_ == buttonCount_ - 1 ? 0 : selected_ + 1;
      break;
    default:
      break;
  }
  isDirty_ = true;
}
