#pragma once

#include "input/core/Channel.h"

// A channel fed by MIDI messages, named after the channel text it was made for
// ("0:cc+:10"). Its settings say how a received controller value becomes
// the channel's value in 0..1:
//   mode 0  absolute: (v + 1) / 128, 0 for 0;
//   mode 1  absolute 14-bit, this channel being the coarse half and
//           controller number + 32 the fine half (`fine` is set);
//   mode 2  relative, v < 65 adds v, otherwise v - 128;
//   mode 3  relative, v < 65 adds v, otherwise 64 - v;
//   mode 4  relative, v < 65 adds -v, otherwise v - 64;
//   mode 5  relative, adds v - 64.
// Relative steps are 1/127 each; they stop at 0 and 1, or wrap round when
// `circular`. `toggle` makes a note channel flip on each note-on.
class MidiChannel : public Channel {
public:
  static constexpr int DEFAULT_RANGE = 256;

  explicit MidiChannel(const char *name)
      : Channel(name), mode_(0), toggle_(false), circular_(false), fine_(false), range_(DEFAULT_RANGE) {}

  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  bool IsToggle() const { return toggle_; }
  void SetToggle(bool toggle) { toggle_ = toggle; }
  bool IsCircular() const { return circular_; }
  void SetCircular(bool circular) { circular_ = circular; }
  bool IsFine() const { return fine_; }
  void SetFine(bool fine) { fine_ = fine; }

  // A controller value (0..127) for this channel: the coarse half when it
  // is `fine`. Sets the value with notification; the caller triggers.
  void ReceiveController(int v);
  // The fine half (controller number + 32) of a 14-bit pair.
  void ReceiveFine(int v);

private:
  void SetFourteenBits(int coarse, int fine);

  int mode_;
  bool toggle_;
  bool circular_;
  bool fine_;
  int range_;
};
