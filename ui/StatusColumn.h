#pragma once

class View;

// The playback status lines the song and mixer screens show while the
// player runs: the clip flag, the audio load, the battery level when the
// system knows it, the play time, and below it "!" and the count of the
// audio buffers dropped in this playback once there are any. It keeps the blink phase of a low
// battery, so each screen that shows the column owns one.
//
// Threads: drawn from OnPlayerUpdate, on the player's thread under the
// window lock.
class StatusColumn {
public:
  StatusColumn() : batteryBlink_(false) {}

  // Blanks the cells every layout of the column may use: the time moves
  // down a row once the battery is known.
  void Clear(View &view);
  // The lines from the column's top; the time only when `withTime`.
  void Draw(View &view, bool withTime);

private:
  static void Origin(View &view, int &x, int &y);

  bool batteryBlink_;
};
