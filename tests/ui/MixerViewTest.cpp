// The mixer screen on a bare view context with a fake player and system.
#include "session/ViewContext.h"
#include "support/FakeSystem.h"
#include "support/ui/WindowHarness.h"
#include "ui/MixerView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Row of the channel numbers, and also the first of the status lines, which are counted downwards
// from it.
const int ANCHOR_ROW = 4;
const int STATUS_COLUMN = 35;

// Keeps the target of every view switch the screen asks for, in order. Notifications without data
// or of another type are passed over, since only a switch event's data is read as a ViewType.
class SwitchRecorder : public I_Observer {
public:
  void Update(Observable &, void *data) override {
    ViewEvent *event = static_cast<ViewEvent *>(data);
    if (event && event->type == VET_SWITCH_VIEW) switches.push_back(*static_cast<ViewType *>(event->data));
  }
  std::vector<ViewType> switches;
};

class MixerViewTest : public ::testing::Test {
protected:
  MixerViewTest() : context(nullptr), view(h.Window(), &context) {
    view.AddObserver(recorder);
    h.Show(view, VT_MIXER);
  }
  int Column() const { return context.mixerColumn; }

  // The harness and the context stay declared before the view, whose constructor takes both:
  // members are built in this order.
  WindowHarness h;
  ViewContext context;
  MixerView view;
  SwitchRecorder recorder;
};

TEST_F(MixerViewTest, ShowsTheChannelBusesWithTheColumnMarked) {
  EXPECT_EQ(h.Row(0), "Song");
  EXPECT_EQ(h.Row(ANCHOR_ROW), "P G       00 01 02 03 04 05 06 07") << h.Dump();
  // Channel 0 fills columns 10 and 11, and channel 1 starts at 13, so these cells tell a marked
  // number from its neighbour.
  EXPECT_TRUE(h.Inverted(10, ANCHOR_ROW));
  EXPECT_TRUE(h.Inverted(11, ANCHOR_ROW));
  EXPECT_EQ(h.Slot(10, ANCHOR_ROW), CI_HILITE2);
  EXPECT_FALSE(h.Inverted(13, ANCHOR_ROW));
  EXPECT_EQ(h.Slot(13, ANCHOR_ROW), CI_NORMAL);
  // Setting the mode draws nothing by itself; the one tap has to bring both the new title and the
  // moved mark.
  h.Player().sequencerMode = SM_LIVE;
  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Live");
  EXPECT_TRUE(h.Inverted(13, ANCHOR_ROW));
  EXPECT_FALSE(h.Inverted(10, ANCHOR_ROW));
}

TEST_F(MixerViewTest, TheColumnMovesOnPressesOnlyWithinTheChannels) {
  h.Tap(BUTTON_LEFT);
  EXPECT_EQ(Column(), 0);
  // Seven presses reach column 7 from 0; the other two must stop at the edge.
  for (int i = 0; i < 9; ++i) h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(Column(), 7);
  // LEFT still held when another button is released: one move, on its press.
  h.Press(BUTTON_A);
  h.Press(BUTTON_LEFT);
  h.Release(BUTTON_A);
  h.Release(BUTTON_LEFT);
  EXPECT_EQ(Column(), 6);
  // With R or L held the directions do not move it.
  h.Chord(EPBM_R, BUTTON_LEFT);
  h.Chord(EPBM_L, BUTTON_LEFT);
  EXPECT_EQ(Column(), 6);
}

TEST_F(MixerViewTest, StartAndRStartDriveThePlayerOncePerPress) {
  h.Tap(BUTTON_START);
  // START still held when another button is released starts nothing again.
  h.Press(BUTTON_B);
  h.Press(BUTTON_START);
  h.Release(BUTTON_B);
  h.Release(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  // One call for each press of START and none for the release of B. The second argument is 1 only
  // for the press with R held.
  EXPECT_EQ(h.Player().calls,
            (std::vector<std::string>{"OnStartButton(0,0)", "OnStartButton(0,0)", "OnStartButton(0,1)"}));
}

TEST_F(MixerViewTest, RAndUpReturnsToTheSong) {
  h.Chord(EPBM_R, BUTTON_DOWN);
  // A held along with R must keep UP from switching.
  h.Chord(EPBM_A | EPBM_R, BUTTON_UP);
  EXPECT_TRUE(recorder.switches.empty());
  h.Chord(EPBM_R, BUTTON_UP);
  EXPECT_EQ(recorder.switches, (std::vector<ViewType>{VT_SONG}));
}

TEST_F(MixerViewTest, StatusLinesWhilePlaying) {
  FakeSystem system;
  h.Player().running = true;
  h.Player().bufferPercentage = 42;
  // 125.7 seconds show as 02:05, the fraction dropped.
  h.Player().playTime = 125.7;
  struct Case {
    int battery;
    bool clipped;
    std::vector<std::string> rows;  // from the anchor row, at the status column
  } cases[] = {
      {-1, false, {"----", "042%", "02:05", ""}},
      {95, true, {"clip", "042%", "095", "02:05"}},
  };
  // With battery -1 there is no battery line and the time moves up to the third row; with 95 it is
  // pushed to the fourth.
  for (const Case &c : cases) {
    system.battery = c.battery;
    h.Player().clipped = c.clipped;
    h.PlayerUpdate();
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string cells = h.Cells(STATUS_COLUMN, ANCHOR_ROW + static_cast<int>(i), 5);
      // Drops the padding. On a blank row find_last_not_of gives npos, which plus 1 wraps to 0, so
      // the whole string goes.
      cells.erase(cells.find_last_not_of(' ') + 1);
      EXPECT_EQ(cells, c.rows[i]) << c.battery << " row " << i << h.Dump();
    }
  }
  // A low battery blinks: inverted on every other update, in slot 3.
  system.battery = 50;
  // Neighbouring updates are compared, so it does not matter which phase the blinking starts in.
  std::vector<bool> inverted;
  for (int i = 0; i < 3; ++i) {
    h.PlayerUpdate();
    EXPECT_EQ(h.Cells(STATUS_COLUMN, ANCHOR_ROW + 2, 3), "050");
    EXPECT_EQ(h.Slot(STATUS_COLUMN, ANCHOR_ROW + 2), CI_HILITE2);
    inverted.push_back(h.Inverted(STATUS_COLUMN, ANCHOR_ROW + 2));
  }
  EXPECT_NE(inverted[0], inverted[1]);
  EXPECT_NE(inverted[1], inverted[2]);
}

TEST_F(MixerViewTest, MutedChannelsAreMarkedWhileStopped) {
  h.Player().muted[1] = h.Player().muted[7] = true;
  // Shown again so that the flags just set are drawn.
  h.Show(view, VT_MIXER);
  for (int channel = 0; channel < 8; ++channel) {
    const char *mark = channel == 1 || channel == 7 ? "--" : "  ";
    // Each channel is three columns wide: channel 7 has its mark at 10 + 21 = 31.
    EXPECT_EQ(h.Cells(10 + 3 * channel, 28, 2), mark) << channel;
    EXPECT_EQ(h.Cells(10 + 3 * channel, 29, 2), mark) << channel;
  }
}

}  // namespace
