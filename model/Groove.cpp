/*
 * Moves each song channel through a looping list of step lengths counted in ticks. Trigger
 * advances one state by one call; ticks counts down in channel mode and up in table mode, so the
 * same field means different things in the two. TickChannels runs the countdown for every channel,
 * and IsStepTick reads the result without changing it.
 */
#include "model/Groove.h"

#include "foundation/DataChunkCodec.h"

#include <tinyxml.h>
#include <cstring>

Groove::Groove() : Persistent("GROOVES") { Reset(); }

unsigned char *Groove::GetGroove(int g) {
  if (g < 0 || g >= GROOVE_COUNT) return nullptr;
  return data_ + g * STEPS_PER_GROOVE;
}

void Groove::Reset() {
  memset(data_, GROOVE_EMPTY, sizeof(data_));
  for (int g = 0; g < GROOVE_COUNT; ++g) {
    // Two steps of 6 followed by an empty one: positions run 0, 1, 0, 1, because an empty step
    // sends Trigger back to 0.
    data_[g * STEPS_PER_GROOVE] = 6;
    data_[g * STEPS_PER_GROOVE + 1] = 6;
  }
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    channels_[c].groove = 0;
    channels_[c].position = 0;
    channels_[c].ticks = 6;
  }
}

// A length of 0 would make IsStepTick divide by zero and the countdown's reload wrap to 255.
unsigned char Groove::StepLength(unsigned char value) { return value == 0 ? 1 : value; }

unsigned char Groove::StepValue(const GrooveState &state, int position) const {
  if (state.groove >= GROOVE_COUNT) return GROOVE_EMPTY;
  return data_[state.groove * STEPS_PER_GROOVE + (position & 0x0F)];
}

void Groove::ResetChannels() {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    channels_[c].position = 0;
    channels_[c].ticks = StepLength(StepValue(channels_[c], 0));
  }
}

void Groove::SetChannelGroove(int channel, int g) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT || g < 0 || g >= GROOVE_COUNT) return;
  GrooveState &state = channels_[channel];
  state.groove = static_cast<unsigned char>(g);
  state.position = 0;
  state.ticks = StepLength(StepValue(state, 0));
}

void Groove::GetChannelData(int channel, int *groove, int *position) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) {
    *groove = 0;
    *position = 0;
    return;
  }
  *groove = channels_[channel].groove;
  *position = channels_[channel].position;
}

bool Groove::Trigger(GrooveState &state, bool tableMode) {
  if (!tableMode) {
    if (state.ticks != 0) {
      state.ticks--;
      return false;
    }
    state.position = (state.position + 1) & 0x0F;
    if (StepValue(state, state.position) == GROOVE_EMPTY) state.position = 0;
    // The reloading call is itself the step's first tick: length 6 loads 5, five calls bring it to
    // 0 and the sixth moves on.
    state.ticks = static_cast<unsigned char>(StepLength(StepValue(state, state.position)) - 1);
    return true;
  }

  state.ticks++;  // 8-bit: wraps after 255
  if (state.groove >= GROOVE_COUNT) {
    // No groove: every call triggers.
    if (state.ticks == 1) {
      state.ticks = 0;
      return true;
    }
    // Reached when ticks was not 0 on entry; calls then return false until the count wraps round
    // to 1.
    return false;
  }
  if (state.ticks == StepLength(StepValue(state, state.position))) {
    state.position = (state.position + 1) & 0x0F;
    if (StepValue(state, state.position) == GROOVE_EMPTY) state.position = 0;
    state.ticks = 0;
    return true;
  }
  return false;
}

void Groove::TickChannels() {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) Trigger(channels_[c], false);
}

bool Groove::IsStepTick(int channel) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return false;
  const GrooveState &state = channels_[channel];
  // True at 0 and also right after a reset, when ticks holds the full length (6 % 6 is 0).
  return state.ticks % StepLength(StepValue(state, state.position)) == 0;
}

void Groove::SaveContent(TiXmlNode *node) { DataChunkCodec::Save(node, "DATA", data_, sizeof(data_)); }

void Groove::RestoreContent(TiXmlElement *element) {
  // Only the first child is read; without one the grooves stay as they were. Channel states are
  // not part of the saved data.
  TiXmlElement *first = element->FirstChildElement();
  if (first) DataChunkCodec::Restore(first, data_, sizeof(data_));
}
