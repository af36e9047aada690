#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/Persistent.h"
#include "foundation/T_Singleton.h"

static const int GROOVE_COUNT = 32;
static const int STEPS_PER_GROOVE = 16;

// A groove step holds a tick count 1-15, or this for an empty step.
static const unsigned char GROOVE_EMPTY = 0xFF;
// A table runner's groove number when it follows no groove.
static const unsigned char NO_GROOVE = 0xFF;

// Where one channel (or one table runner) stands in its groove.
struct GrooveState {
  unsigned char groove;    // groove number 0-31, or NO_GROOVE (table runners)
  unsigned char position;  // step 0-15
  unsigned char ticks;     // counter; see Groove::Trigger
};

// The 32 grooves of the open project (step lengths in ticks) and the groove
// position of each song channel. Saved as "GROOVES".
//
// Threads: the channel states and the table runners' states advance on the
// audio thread; the groove view edits the steps under the mixer lock.
class Groove : public T_Singleton<Groove>, public Persistent {
public:
  Groove();
  virtual ~Groove() {}

  // The 16 step bytes of groove g (0-31), edited in place by the view.
  unsigned char *GetGroove(int g);

  // Every groove 6, 6 then empty; every channel on groove 0, step 0, 6 ticks.
  void Reset();

  // Every channel back to step 0 with the length of that step; the groove
  // numbers stay. Playback start calls it.
  void ResetChannels();

  // g <= 31: the channel follows groove g from its first step; larger
  // values are ignored.
  void SetChannelGroove(int channel, int g);

  void GetChannelData(int channel, int *groove, int *position);

  // Advances a state by one tick. Channel mode: true when the state moved to
  // its next step. Table mode: true when the table runner should step.
  bool Trigger(GrooveState &state, bool tableMode);

  // Trigger in channel mode for the eight channel states (once per tick).
  void TickChannels();

  // True on the first tick of the channel's current step.
  bool IsStepTick(int channel);

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);

private:
  // Length in ticks of a step byte. An empty step counts as 255; 0 can only
  // come from a hand-edited file and is taken as 1 so that no step divides
  // by zero or waits for the 8-bit counter to wrap.
  static unsigned char StepLength(unsigned char value);
  unsigned char StepValue(const GrooveState &state, int position) const;

  unsigned char data_[GROOVE_COUNT * STEPS_PER_GROOVE];
  GrooveState channels_[SONG_CHANNEL_COUNT];
};
