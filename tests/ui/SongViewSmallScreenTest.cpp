// The song view on a window narrower than 320 pixels: 16 rows from screen
// row 7, the status column at column 25 from row 0. The first view built
// in a process fixes the screen size, hence a program of its own.
#include "engine/SyncMaster.h"
#include "model/Song.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/SongView.h"

#include <gtest/gtest.h>

namespace {

TEST(SongViewSmallScreen, SixteenRowsAndTheStatusAtTheTop) {
  WindowHarness h(CellRect(0, 0, 240, 240));
  Song song;
  ViewContext context(nullptr);
  context.song = &song;
  song.data[0] = 0x12;
  SongView view(h.Window(), &context, "tiny");
  h.Show(view, VT_SONG);

  EXPECT_EQ(h.Row(7), "       00 12 -- -- -- -- -- -- --") << h.Dump();
  EXPECT_EQ(h.Row(22).substr(7, 2), "0F");
  EXPECT_EQ(h.Row(23), "");
  EXPECT_EQ(h.Row(4), "") << "no map on a small screen";

  for (int i = 0; i < 300; ++i) h.Tap(BUTTON_DOWN);
  EXPECT_EQ(context.songRow, 15);
  EXPECT_EQ(context.songTop, 232);
  // Widening down to the screen's last row stays on it.
  h.Chord(EPBM_B, BUTTON_L);
  h.Tap(BUTTON_UP);
  h.Chord(EPBM_L, BUTTON_B);
  h.Chord(EPBM_L, BUTTON_B);
  EXPECT_GE(context.songRow, 0);
  EXPECT_LE(context.songRow, 15);

  FakePlayerState &player = h.Player();
  player.running = true;
  player.bufferPercentage = 7;
  player.playTime = 61;
  SyncMaster::GetInstance()->Reset();
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(25, 0, 5), "---- ");
  EXPECT_EQ(h.Cells(25, 1, 5), "007% ");
  EXPECT_EQ(h.Cells(25, 2, 5), "01:01");
}

}  // namespace
