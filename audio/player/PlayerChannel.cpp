/*
 * Links one song channel's instrument to a mix bus. PlayerMixer starts and stops the instrument
 * here and picks the bus; audio is then pulled through Render or RenderMix, which return false
 * when nothing is sounding. The channel owns neither pointer, so an instrument must be stopped or
 * forgotten here before it is deleted.
 */
#include "audio/player/PlayerChannel.h"

#include "audio/MixerService.h"
#include "engine/SyncMaster.h"
#include "model/I_Instrument.h"

PlayerChannel::PlayerChannel(int channel)
    : channel_(channel), instrument_(nullptr), muted_(false), busIndex_(-1), bus_(nullptr) {}

PlayerChannel::~PlayerChannel() { Reset(); }

I_Instrument *PlayerChannel::StartInstrument(I_Instrument *instrument, unsigned char note, bool retrigger) {
  StopInstrument();
  if (instrument && instrument->Start(channel_, note, retrigger)) instrument_ = instrument;
  return instrument_;
}

void PlayerChannel::StopInstrument() {
  if (instrument_) {
    instrument_->Stop(channel_);
    instrument_ = nullptr;
  }
}

void PlayerChannel::ForgetInstrument(I_Instrument *instrument) {
  if (instrument_ == instrument) instrument_ = nullptr;
}

void PlayerChannel::SetMixBus(int index) {
  if (index == busIndex_) return;
  if (bus_) bus_->Remove(this);
  bus_ = MixerService::GetInstance()->GetBus(index);
  busIndex_ = index;
  bus_->Insert(this);
}

void PlayerChannel::Reset() {
  if (bus_) bus_->Remove(this);
  bus_ = nullptr;
  // Must go back to -1 together with the bus, or a later SetMixBus to the same index would return
  // early and leave the channel detached.
  busIndex_ = -1;
  muted_ = false;
}

bool PlayerChannel::Render(fixed *buffer, int samplecount) {
  if (!instrument_) return false;
  const bool tableTick = SyncMaster::GetInstance()->IsTableTick();
  // Called before muted_ is tested, so that muting cannot hold up the instrument.
  const bool got = instrument_->Render(channel_, buffer, samplecount, tableTick);
  return got && !muted_;
}

bool PlayerChannel::RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch) {
  if (!instrument_) return false;
  const bool tableTick = SyncMaster::GetInstance()->IsTableTick();
  if (muted_) {
    instrument_->Render(channel_, add ? scratch : buffer, samplecount, tableTick);
    return false;
  }
  return instrument_->RenderMix(channel_, buffer, samplecount, tableTick, gain, add, scratch);
}
