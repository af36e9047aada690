/*
 * Shows the build banner on an otherwise empty screen.
 */
#include "ui/NullView.h"

#include "ui/AppWindow.h"
#include "ui/KeyPage.h"

#include <cstring>

NullView::NullView(AppWindow &window, ViewContext *viewContext) : View(window, viewContext) {}

void NullView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_HILITE2);
  const char *banner = AppWindow::BuildBanner();
  // Half the free columns go before the banner; an odd one is left on the right.
  DrawString((SCREEN_COLUMNS - static_cast<int>(strlen(banner))) / 2, 28, banner);
}

void NullView::DescribeKeys(KeyPage &page) { page.SetTitle("Zintor"); }
