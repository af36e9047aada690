/*
 * Carries note commands from the sequencer to the channel nodes and, once per buffer, lines those
 * nodes up with the mixer. Init must succeed before Start, which subscribes to the MixerService;
 * its notifications then drive Update until Stop. Two memories run side by side: the node knows
 * what sounds now, while instruments_ and lastNote_ keep what was last asked for, and the text
 * getters read lastNote_. Instrument pointers are borrowed, so release notifications clear them.
 */
#include "audio/player/PlayerMixer.h"

#include "audio/AudioOut.h"
#include "audio/Mixer.h"
#include "audio/MixerLock.h"
#include "audio/MixerService.h"
#include "audio/player/PlayerChannel.h"
#include "model/I_Instrument.h"
#include "model/Project.h"

#include <cstdlib>

namespace {

// Two characters each, padded with a space, because GetPlayedNote copies exactly two.
const char *const NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

// Shared by GetPlayedNote and GetPlayedOctive: each call overwrites it.
char playedText[3];

}  // namespace

PlayerMixer::PlayerMixer() : project_(nullptr), clipped_(false) {
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) {
    instruments_[i] = nullptr;
    channelActive_[i] = false;
    channels_[i] = new PlayerChannel(i);
    lastNote_[i] = PLAYER_NO_NOTE;
  }
  InstrumentBank::AddReleaseListener(this);
}

PlayerMixer::~PlayerMixer() {
  // Unregistered before the channels go, since a release would reach ForgetInstrument, which uses
  // them.
  InstrumentBank::RemoveReleaseListener(this);
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) delete channels_[i];
}

bool PlayerMixer::Init(Project *project) {
  // The channels re-attach to their buses on the first buffer.
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) channels_[i]->Reset();
  MixerService *service = MixerService::GetInstance();
  // A failure returns with the streamer not inserted and project_ unchanged.
  if (!service->Init()) return false;
  service->GetBus(MIXER_PRELISTEN_BUS)->Insert(&streamer_);
  project_ = project;
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) instruments_[i] = nullptr;
  clipped_ = false;
  return true;
}

void PlayerMixer::Start() {
  MixerService *service = MixerService::GetInstance();
  // Subscribed before the service starts, so that the first buffer already reaches Update; Stop
  // undoes the two in reverse order.
  service->AddObserver(this);
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) lastNote_[i] = PLAYER_NO_NOTE;
  service->Start();
}

void PlayerMixer::Stop() {
  MixerService *service = MixerService::GetInstance();
  service->Stop();
  service->RemoveObserver(this);
}

void PlayerMixer::Close() {
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) channels_[i]->Reset();
  MixerService::GetInstance()->Close();
}

I_Instrument *PlayerMixer::StartInstrument(int channel, I_Instrument *instrument, unsigned char note, bool retrigger) {
  I_Instrument *sounding = channels_[channel]->StartInstrument(instrument, note, retrigger);
  instruments_[channel] = instrument;
  lastNote_[channel] = note;
  return sounding;
}

void PlayerMixer::StopInstrument(int channel) {
  channels_[channel]->StopInstrument();
  lastNote_[channel] = PLAYER_NO_NOTE;
}

void PlayerMixer::StopChannel(int channel) {
  StopInstrument(channel);
  channelActive_[channel] = false;
}

void PlayerMixer::SetChannelActive(int channel) { channelActive_[channel] = true; }

bool PlayerMixer::IsChannelActive(int channel) { return channelActive_[channel]; }

I_Instrument *PlayerMixer::GetInstrument(int channel) { return instruments_[channel]; }

I_Instrument *PlayerMixer::GetPlayingInstrument(int channel) { return channels_[channel]->GetInstrument(); }

void PlayerMixer::ForgetInstrument(I_Instrument *instrument) {
  if (!instrument) return;
  // Held over the whole loop, so that no buffer is rendered between the stop on one channel and
  // the clearing of the last reference.
  MixerLock lock;
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) {
    if (channels_[i]->GetInstrument() == instrument) channels_[i]->StopInstrument();
    channels_[i]->ForgetInstrument(instrument);
    if (instruments_[i] == instrument) instruments_[i] = nullptr;
  }
}

void PlayerMixer::OnInstrumentRelease(I_Instrument *instrument) { ForgetInstrument(instrument); }

void PlayerMixer::SetChannelMute(int channel, bool mute) { channels_[channel]->SetMute(mute); }

bool PlayerMixer::IsChannelMuted(int channel) { return channels_[channel]->IsMuted(); }

unsigned char PlayerMixer::GetLastNote(int channel) { return lastNote_[channel]; }

const char *PlayerMixer::GetPlayedNote(int channel) {
  const unsigned char note = lastNote_[channel];
  if (note == PLAYER_NO_NOTE) {
    playedText[0] = ' ';
    playedText[1] = ' ';
  } else {
    // The remainder picks the name: 61 % 12 is 1, so note 61 reads "C#".
    playedText[0] = NOTE_NAMES[note % 12][0];
    playedText[1] = NOTE_NAMES[note % 12][1];
  }
  playedText[2] = 0;
  return playedText;
}

const char *PlayerMixer::GetPlayedOctive(int channel) {
  const unsigned char note = lastNote_[channel];
  if (note == PLAYER_NO_NOTE) {
    playedText[0] = ' ';
    playedText[1] = ' ';
  } else if (IsChannelMuted(channel)) {
    // Muting replaces only the octave; GetPlayedNote still gives the note's name.
    playedText[0] = '-';
    playedText[1] = '-';
  } else {
    // Note 60 gives 60 / 12 - 2 = 3 and reads " 3"; note 12 gives -1 and reads "-1", the sign
    // taking the first place.
    const int octave = note / 12 - 2;
    playedText[0] = octave < 0 ? '-' : ' ';
    playedText[1] = static_cast<char>('0' + std::abs(octave));
  }
  playedText[2] = 0;
  return playedText;
}

void PlayerMixer::StartStreaming(const Path &path) { streamer_.StartStreaming(path); }

void PlayerMixer::StopStreaming() { streamer_.StopStreaming(); }

AudioOut *PlayerMixer::GetAudioOut() { return MixerService::GetInstance()->GetAudioOut(); }

void PlayerMixer::OnPlayerStart() { MixerService::GetInstance()->OnPlayerStart(); }

void PlayerMixer::OnPlayerStop() { MixerService::GetInstance()->OnPlayerStop(); }

int PlayerMixer::GetPlayedBufferPercentage() {
  AudioOut *out = GetAudioOut();
  return out ? out->GetPlayedBufferPercentage() : 0;
}

void PlayerMixer::Update(Observable &, void *) {
  // Observers run first, so a bus or volume change they make is picked up below for this same
  // buffer.
  SetChanged();
  NotifyObservers();

  MixerService *service = MixerService::GetInstance();
  Mixer *mixer = Mixer::GetInstance();
  // SetMixBus returns at once for an unchanged index, so channels move only after a change or a
  // Reset.
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) channels_[i]->SetMixBus(mixer->GetBus(i));

  if (project_) service->SetMasterVolume(project_->GetMasterVolume());

  AudioOut *out = service->GetAudioOut();
  // Without an output the flag is cleared rather than left at its last value.
  clipped_ = out ? out->Clipped() : false;
}
