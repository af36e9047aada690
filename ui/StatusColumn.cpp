/*
 * Writes the playback status as plain text cells into whichever view is passed in, reading the
 * player and the system afresh on each call. Clear and Draw take their top left cell from Origin,
 * so both work on the same place for either screen size. The blink phase is the one thing kept
 * between calls.
 */
#include "ui/StatusColumn.h"

#include "foundation/System.h"
#include "ui/PlayerState.h"
#include "ui/View.h"

#include <cstdio>

namespace {

const int STATUS_COLUMN = 35;
const int SMALL_STATUS_COLUMN = 25;
// The battery level up to which it is drawn blinking.
const int LOW_BATTERY = 89;
const int STATUS_WIDTH = 5;
// The tallest layout: clip flag, load, battery, time and dropped count.
const int STATUS_ROWS = 5;

}  // namespace

// A small screen has no room beside the grid: the column goes up into the
// title row instead.
void StatusColumn::Origin(View &view, int &x, int &y) {
  x = View::SmallScreen() ? SMALL_STATUS_COLUMN : STATUS_COLUMN;
  y = View::SmallScreen() ? 0 : view.GetAnchor().y;
}

void StatusColumn::Clear(View &view) {
  int x, y;
  Origin(view, x, y);
  view.ClearRect(x, y, STATUS_WIDTH, STATUS_ROWS);
}

void StatusColumn::Draw(View &view, bool withTime) {
  I_PlayerState &player = I_PlayerState::Current();
  int x, y;
  Origin(view, x, y);
  char text[16];

  view.SetColorIndex(CI_NORMAL);
  view.DrawString(x, y, player.Clipped() ? "clip" : "----");
  snprintf(text, sizeof(text), "%3.3d%%", player.GetPlayedBufferPercentage());
  view.DrawString(x, y + 1, text);

  int timeRow = y + 2;
  System *system = System::GetInstance();
  int level = system ? system->GetBatteryLevel() : -1;
  // A negative level, also used when there is no system object, leaves the battery row out, and
  // the time moves up into it.
  if (level >= 0) {
    snprintf(text, sizeof(text), "%3.3d", level);
    if (level > LOW_BATTERY) {
      view.DrawString(x, y + 2, text);
    } else {
      // The phase flips once per call, so the blink rate follows how often the owner draws.
      batteryBlink_ = !batteryBlink_;
      view.SetColorIndex(CI_HILITE2);
      view.DrawString(x, y + 2, text, TextStyle(batteryBlink_));
      view.SetColorIndex(CI_NORMAL);
    }
    timeRow = y + 3;
  }
  if (!withTime) return;
  int seconds = static_cast<int>(player.GetPlayTime());
  if (seconds < 0) seconds = 0;
  // 205 seconds show as 03:25.
  snprintf(text, sizeof(text), "%2.2d:%2.2d", seconds / 60, seconds % 60);
  view.DrawString(x, timeRow, text);
  unsigned dropped = player.GetDroppedBuffers();
  if (dropped == 0) return;
  if (dropped > 999) dropped = 999;
  snprintf(text, sizeof(text), "!%3.3u", dropped);
  view.DrawString(x, timeRow + 1, text);
}
