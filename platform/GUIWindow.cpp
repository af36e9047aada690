/*
 * Passes each drawing call on to the window implementation it was given. A null implementation is
 * allowed: drawing then does nothing.
 */
#include "platform/GUIWindow.h"

GUIWindow::GUIWindow(I_GUIWindowImp *imp) : imp_(imp) {
  // This back pointer is how the event loop gets from the implementation to its window.
  if (imp_) imp_->window = this;
}

// The implementation ends with the window, so nobody else may delete it.
GUIWindow::~GUIWindow() { delete imp_; }

void GUIWindow::Clear(const RGBColor &color, bool overlay) {
  if (imp_) imp_->Clear(color, overlay);
}
void GUIWindow::SetColor(const RGBColor &color) {
  if (imp_) imp_->SetColor(color);
}
void GUIWindow::ClearRect(const CellRect &rect) {
  if (imp_) imp_->ClearRect(rect);
}
void GUIWindow::DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool overlay) {
  if (imp_) imp_->DrawString(text, position, style, overlay);
}
void GUIWindow::DrawChar(char c, const CellPoint &position, const TextStyle &style) {
  if (imp_) imp_->DrawChar(c, position, style);
}
CellRect GUIWindow::GetRect() {
  // Without an implementation the full 320x240 logical screen is reported.
  return imp_ ? imp_->GetRect() : CellRect(0, 0, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT);
}
void GUIWindow::Invalidate() {
  if (imp_) imp_->Invalidate();
}
void GUIWindow::Lock() {
  if (imp_) imp_->Lock();
}
void GUIWindow::Unlock() {
  if (imp_) imp_->Unlock();
}
void GUIWindow::Flush() {
  if (imp_) imp_->Flush();
}
