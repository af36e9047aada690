/*
 * Passes button, key and player events straight to an AppWindow, with no event queue between, so
 * their effect can be read as soon as the call returns. The read methods ask the window for its
 * characters and attributes cell by cell. Row, Screen and Dump build on Cells, while Attributes
 * builds on Slot and Inverted.
 */
#include "support/ui/WindowHarness.h"

#include "platform/HeadlessPlatform.h"
#include "ui/View.h"

#include <cstdio>

WindowHarness::WindowHarness(const CellRect &rect) {
  InstallHeadlessPlatform();
  // The fake player goes in before the window exists and, in the destructor, comes out after the
  // window is gone, so the window never outlives it.
  I_PlayerState::Install(&player_);
  imp_ = new RecordingWindowImp(rect);
  window_ = new AppWindow(imp_);
}

WindowHarness::~WindowHarness() {
  delete window_;
  I_PlayerState::Install(nullptr);
}

void WindowHarness::Show(View &view, ViewType type) { window_->SetCurrentView(&view, type); }

void WindowHarness::Press(int button) {
  window_->DispatchEvent(WindowEvent(WINDOW_EVENT_BUTTON_PRESSED, static_cast<uint32_t>(button)));
}

void WindowHarness::Release(int button) {
  window_->DispatchEvent(WindowEvent(WINDOW_EVENT_BUTTON_RELEASED, static_cast<uint32_t>(button)));
}

void WindowHarness::Tap(int button) {
  Press(button);
  Release(button);
}

void WindowHarness::Chord(unsigned short held, int button) {
  // Bit b of the mask stands for button number b. Releasing runs from the highest bit down, so the
  // button held first is let go last.
  for (int b = 0; b <= BUTTON_START; ++b)
    if (held & (1 << b)) Press(b);
  Tap(button);
  for (int b = BUTTON_START; b >= 0; --b)
    if (held & (1 << b)) Release(b);
}

bool WindowHarness::Type(const char *keyName) { return window_->ProcessKey(keyName); }

void WindowHarness::RequestQuit() { window_->DispatchEvent(WindowEvent(WINDOW_EVENT_QUIT, 0)); }

void WindowHarness::PlayerUpdate(PlayerEventKind kind, unsigned int tickCount) {
  PlayerEvent event(kind, tickCount);
  window_->OnPlayerEvent(event);
}

void WindowHarness::Expose() { window_->Update(); }

std::string WindowHarness::Cells(int x, int y, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += window_->GetChar(x + i, y);
  return text;
}

std::string WindowHarness::Row(int y) const {
  std::string row = Cells(0, y, SCREEN_COLUMNS);
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::vector<std::string> WindowHarness::Screen() const {
  std::vector<std::string> rows;
  for (int y = 0; y < SCREEN_ROWS; ++y) rows.push_back(Row(y));
  return rows;
}

std::string WindowHarness::Dump() const {
  // The three leading spaces match the "00 " in front of each row, so the ruler's digits stand
  // over their columns.
  std::string text = "\n   0123456789012345678901234567890123456789\n";
  for (int y = 0; y < SCREEN_ROWS; ++y) {
    char number[8];
    snprintf(number, sizeof(number), "%02d ", y);
    text += number + Cells(0, y, SCREEN_COLUMNS) + "|" + Attributes(y) + "\n";
  }
  return text;
}

int WindowHarness::Slot(int x, int y) const { return window_->GetAttribute(x, y) & 0x7F; }

bool WindowHarness::Inverted(int x, int y) const { return (window_->GetAttribute(x, y) & 0x80) != 0; }

std::string WindowHarness::Attributes(int y) const {
  std::string text;
  for (int x = 0; x < SCREEN_COLUMNS; ++x) {
    int slot = Slot(x, y);
    // Attribute 0x82 is slot 2 with the invert bit set and gives 'c'; a slot above 5 gives '?',
    // inverted or not.
    text += slot > 5 ? '?' : static_cast<char>((Inverted(x, y) ? 'a' : '0') + slot);
  }
  return text;
}
