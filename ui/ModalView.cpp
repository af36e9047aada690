/*
 * Places a dialog on the screen, draws its frame and gives browsing dialogs their shared list,
 * button and selection helpers. SetWindow works out left_ and top_, which the ClearRect and
 * DrawString overrides add to the coordinates they are given, so anything drawn before it uses the
 * previous origin. EndModal only records the result for whoever checks IsFinished.
 */
#include "ui/ModalView.h"

#include <cstring>

namespace {

const int MAX_WIDTH = 36;
const int MAX_HEIGHT = 26;
const int CENTRE_COLUMN = 20;
const int CENTRE_ROW = 10;
// The frame's upper bar lies two rows above the content, so a content top of 2 puts it on screen
// row 0.
const int MIN_TOP = 2;

}  // namespace

ModalView::ModalView(View &parent)
    : View(parent.GetWindow(), parent.GetViewContext()), finished_(false), returnCode_(0), left_(0), top_(0) {}

void ModalView::ClearRect(int x, int y, int width, int height) { View::ClearRect(x + left_, y + top_, width, height); }

void ModalView::DrawString(int x, int y, const char *text, const TextStyle &style) {
  View::DrawString(x + left_, y + top_, text, style);
}

void ModalView::SetWindow(int width, int height) {
  int halfWidth, halfHeight;
  if (width > MAX_WIDTH) {
    width = MAX_WIDTH;
    halfWidth = MAX_WIDTH / 2;
  } else {
    halfWidth = width / 2;
  }
  if (height > MAX_HEIGHT) {
    height = MAX_HEIGHT;
    halfHeight = MAX_HEIGHT / 2;
  } else {
    halfHeight = height / 2;
  }
  // A 20 x 5 dialog has halves 10 and 2, so its content starts at column 10, row 8. At the full
  // height of 26, 10 - 13 gives -3, which is raised to MIN_TOP.
  left_ = CENTRE_COLUMN - halfWidth;
  top_ = CENTRE_ROW - halfHeight;
  if (top_ < MIN_TOP) top_ = MIN_TOP;

  // Must follow the new origin, which the override adds. It clears the content plus a margin of
  // one cell; the frame goes just outside that margin.
  ClearRect(-1, -1, width + 2, height + 2);

  SetColorIndex(CI_HILITE2);
  TextStyle inverted(true);
  std::string bar(static_cast<size_t>(width + 4), ' ');
  DrawString(-2, -2, bar.c_str(), inverted);
  DrawString(-2, height + 1, bar.c_str(), inverted);
  for (int row = -1; row <= height; ++row) {
    DrawString(-2, row, " ", inverted);
    DrawString(width + 1, row, " ", inverted);
  }
}

void ModalView::EndModal(int value) {
  finished_ = true;
  returnCode_ = value;
}

void ModalView::DrawEntries(T_SimpleList<Path> &entries, int top, int rows, int selected, int width,
                            std::string (*text)(Path &)) {
  int index = 0;
  for (T_SimpleList<Path>::Node *node = entries.FirstNode(); node; node = node->next, ++index) {
    // With top 10 and rows 5, entries 10 to 14 land on content rows 1 to 5.
    if (index < top) continue;
    if (index >= top + rows) break;
    std::string shown = text(*node->item).substr(0, width);
    bool isSelected = index == selected;
    SetColorIndex(isSelected ? CI_HILITE2 : CI_NORMAL);
    DrawString(1, 1 + index - top, shown.c_str(), TextStyle(isSelected));
  }
  SetColorIndex(CI_NORMAL);
}

void ModalView::DrawButtons(const char *const labels[], const int centres[], int count, int row, int current) {
  for (int i = 0; i < count; ++i) {
    int x = centres[i] - static_cast<int>(strlen(labels[i])) / 2;
    DrawString(x, row, labels[i], TextStyle(i == current));
  }
}

Path *ModalView::EntryAt(T_SimpleList<Path> &entries, int index) {
  int at = 0;
  // A negative index matches no node, so it gives null too.
  for (T_SimpleList<Path>::Node *node = entries.FirstNode(); node; node = node->next, ++at)
    if (at == index) return node->item;
  return nullptr;
}

int ModalView::WrapIndex(int index, int by, int count) {
  // The remainder keeps the sign of the sum: from 0 by -1 in a list of 3 it is -1, and adding 3
  // gives 2. A count of 0 would divide by zero.
  int wrapped = (index + by) % count;
  return wrapped < 0 ? wrapped + count : wrapped;
}

int ModalView::ListMove(unsigned short mask, int &button, int buttonCount) {
  if (mask & EPBM_R) return 0;
  // Compares the whole mask, so two arrows at once, or an arrow with another button, give 0.
  switch (mask) {
    case EPBM_UP:
      return -1;
    case EPBM_DOWN:
      return 1;
    case EPBM_LEFT:
    case EPBM_RIGHT:
      button = WrapIndex(button, mask == EPBM_LEFT ? -1 : 1, buttonCount);
      isDirty_ = true;
      return 0;
    default:
      return 0;
  }
}

namespace {

// The plain moves are ListMove's.
const KeyRow BROWSE_KEYS[] = {
    {EPBM_B, EPBM_UP | EPBM_DOWN, 0, ModalView::BA_PAGE, 0, "B + UP/DOWN", "a page up / down"},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_A, 0, 0, ModalView::BA_ACT, 0, "A", "press the button"},
    {EPBM_UP, 0, ALL_BUTTONS & ~EPBM_UP, ModalView::BA_LIST, 0, "UP/DOWN", "choose an entry"},
    {EPBM_DOWN, 0, ALL_BUTTONS & ~EPBM_DOWN, ModalView::BA_LIST, 0, nullptr, nullptr},
    {EPBM_LEFT, 0, ALL_BUTTONS & ~EPBM_LEFT, ModalView::BA_LIST, 0, "LEFT/RIGHT", "choose a button"},
    {EPBM_RIGHT, 0, ALL_BUTTONS & ~EPBM_RIGHT, ModalView::BA_LIST, 0, nullptr, nullptr},
};

}  // namespace

const KeyTable &ModalView::BrowseKeys() {
  // Built on the first call, then shared by all callers.
  static const KeyTable table = KeyTable().Add(BROWSE_KEYS);
  return table;
}
