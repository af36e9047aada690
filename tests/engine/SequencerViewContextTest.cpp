// The cursor record the views share with the player.

#include "session/ViewContext.h"

#include <gtest/gtest.h>

namespace {

// The screen shows rows 0 to 21. A move past either edge pins the row there and scrolls by the
// rest: from row 21 a move of 2 gives row 21 and top 2.
TEST(SequencerViewContextTest, CursorMovesScrollAndClamp) {
  struct Case {
    const char *name;
    int column, row, top;  // before
    int dx, dy;
    int expectedColumn, expectedRow, expectedTop;
  };
  const Case cases[] = {
      {"inside the screen", 3, 5, 10, 1, 1, 4, 6, 10},
      {"column stays in 0-7", 7, 0, 0, 1, 0, 7, 0, 0},
      {"column never below 0", 0, 0, 0, -1, 0, 0, 0, 0},
      {"above the first row scrolls up", 0, 0, 10, 0, -3, 0, 0, 7},
      {"past the top of the song", 0, 0, 1, 0, -5, 0, 0, 0},
      {"below the last row scrolls down", 0, 21, 0, 0, 2, 0, 21, 2},
      {"the top stops at 232", 0, 21, 231, 0, 5, 0, 21, 232},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Cursor movement needs no project, so a null one is enough here.
    ViewContext context(nullptr);
    context.songColumn = c.column;
    context.songRow = c.row;
    context.songTop = c.top;
    context.MoveCursor(c.dx, c.dy);
    EXPECT_EQ(c.expectedColumn, context.songColumn);
    EXPECT_EQ(c.expectedRow, context.songRow);
    EXPECT_EQ(c.expectedTop, context.songTop);
  }
  ViewContext context(nullptr);
  // Scrolling clamps in the same way: 300 ends at 232, and -500 ends at 0.
  context.ScrollBy(300);
  EXPECT_EQ(232, context.songTop);
  context.songRow = 21;
  // The absolute row is top plus screen row, 232 + 21 = 253.
  EXPECT_EQ(253, context.GetSongAbsoluteRow());
  context.ScrollBy(-500);
  EXPECT_EQ(0, context.songTop);
  // A new context reports no play position until a player publishes one.
  EXPECT_EQ(PLAY_POSITION_NONE, context.playChain[4]);
  EXPECT_EQ(PLAY_POSITION_NONE, context.playPhrase[4]);
}

}  // namespace
