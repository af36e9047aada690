// A window narrower than 320 pixels: the views use 16 rows, the anchor
// moves down and the map and channel strip are left out. The first view of
// the process decides, so this suite is a program of its own.
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace {

class MapView : public View {
public:
  MapView(AppWindow &window, ViewContext *context) : View(window, context) {}
  void DrawView() override {
    ClearTextBuffer();
    DrawMap();
    DrawPlayerInfo();
  }
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short, bool) override {}
};

TEST(SmallScreen, SixteenRowsAndNoMarginDrawing) {
  WindowHarness h(CellRect(0, 0, 240, 240));
  ViewContext context(nullptr);
  MapView view(h.Window(), &context);
  EXPECT_TRUE(View::SmallScreen());
  EXPECT_EQ(View::ViewRows(), 16);
  EXPECT_EQ(view.GetAnchor().y, 7);
  EXPECT_EQ(context.viewRows, 16);
  h.Player().running = true;
  h.Player().Play(0, "C ", " 3", "00");
  h.Show(view);
  for (int y = 0; y < 30; ++y) EXPECT_EQ(h.Row(y), "") << y;
}

}  // namespace
