#include "audio/MixerService.h"

#include "audio/Audio.h"
#include "audio/AudioEvent.h"
#include "audio/AudioOut.h"
#include "audio/DummyAudioOut.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "foundation/FourCC.h"
#include "foundation/SafeArith.h"
#include "foundation/Trace.h"
#include "midi/MidiService.h"

#include <cstdio>
#include <cstring>

namespace {

const uint32_t CMD_VOLUME_UP = FourCC("VLUP");
const uint32_t CMD_VOLUME_DOWN = FourCC("VLDN");

int RenderModeFromConfig() {
  const char *value = Config::GetInstance()->GetValue("RENDER");
  if (!value) return MSM_AUDIO;
  if (!std::strcmp(value, "FILERT")) return MSM_FILERT;
  if (!std::strcmp(value, "FILE")) return MSM_FILE;
  if (!std::strcmp(value, "FILESPLIT")) return MSM_FILESPLIT;
  if (!std::strcmp(value, "FILESPLITRT")) return MSM_FILESPLITRT;
  return MSM_AUDIO;
}

}  // namespace

MixerService::MixerService()
    : out_(nullptr), renderMode_(RenderModeFromConfig()), offlineThread_(true), started_(false) {}

MixerService::~MixerService() {}

void MixerService::SetRenderMode(int mode) {
  // Close must see the mode Init saw: it decides who owns the output.
  if (out_) {
    Trace::Error("Render mode change refused while the audio output is open");
    return;
  }
  if (mode < MSM_AUDIO || mode > MSM_FILESPLITRT) mode = MSM_AUDIO;
  renderMode_ = mode;
}

bool MixerService::Init() {
  // An earlier Init that was never closed (its caller gave up on a failure)
  // must not leave the buses in the graph twice.
  if (out_) Close();
  master_.Empty();
  out_ = nullptr;
  // The ticks are counted in frames of the installed audio system, also
  // when the mixer renders offline.
  Audio *audio = Audio::GetInstance();
  SyncMaster::GetInstance()->SetSampleRate(audio ? audio->GetSampleRate() : 0);
  if (OwnsOutput()) {
    out_ = new DummyAudioOut(offlineThread_);
  } else if (audio) {
    out_ = audio->GetFirstOutput();
  }

  for (int i = 0; i < MIXER_BUS_COUNT; ++i) master_.Insert(&buses_[i]);

  bool result = false;
  if (out_) {
    result = out_->Init();
    if (result) out_->Insert(&master_);
    if (SplitsChannels()) {
      for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) {
        char path[64];
        std::snprintf(path, sizeof(path), "project:channel%d.wav", i);
        buses_[i].SetFileRenderer(path);
      }
    } else if (renderMode_ == MSM_FILE || renderMode_ == MSM_FILERT) {
      out_->SetFileRenderer("project:mixdown.wav");
    }
    MidiService *midi = MidiService::GetInstance();
    if (midi) out_->AddObserver(midi);
  }

  Trace::Debug(result ? "Out initialized" : "Failed to get output");
  return result;
}

void MixerService::Close() {
  if (out_) {
    MidiService *midi = MidiService::GetInstance();
    if (midi) out_->RemoveObserver(midi);
    out_->Close();
    out_->Empty();
    master_.Empty();
    if (OwnsOutput()) delete out_;
  }
  master_.Empty();
  for (int i = 0; i < MIXER_BUS_COUNT; ++i) buses_[i].Empty();
  out_ = nullptr;
  started_ = false;
}

bool MixerService::Start() {
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->Start();
  if (out_) {
    out_->AddObserver(this);
    started_ = out_->Start();
  }
  return true;
}

void MixerService::Stop() {
  // The output first: its device thread schedules the MIDI sends, so the
  // MidiService's stop (which sends what is scheduled, then closes the
  // port) comes once that thread has stopped.
  if (out_) {
    out_->Stop();
    out_->RemoveObserver(this);
  }
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->Stop();
  started_ = false;
}

void MixerService::SetMasterVolume(int percent) {
  // 0.01 is taken as 327/32768: 100 % is slightly below unity, so the
  // volume pass of the channel buses always runs.
  // Whatever a caller passes, the gain stays a gain: a product past the
  // fixed range would wrap into a phase-inverted one.
  const int64_t product = static_cast<int64_t>(percent) * 327;
  const fixed gain = product < 0 ? 0 : SatInt32(product);
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) buses_[i].SetVolume(gain);
}

void MixerService::OnPlayerStart() {
  if (!out_ || !IsFileMode()) return;
  out_->ResetFrameRemainder();
  if (SplitsChannels()) {
    for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) buses_[i].EnableRendering(true);
  } else {
    out_->EnableRendering(true);
  }
}

void MixerService::OnPlayerStop() {
  if (!out_ || !IsFileMode()) return;
  if (SplitsChannels()) {
    for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) buses_[i].EnableRendering(false);
  } else {
    out_->EnableRendering(false);
  }
}

void MixerService::Lock() { lock_.lock(); }

void MixerService::Unlock() { lock_.unlock(); }

void MixerService::Execute(uint32_t id, float value) {
  if (!(value > 0.5f)) return;
  Audio *audio = Audio::GetInstance();
  if (!audio) return;
  int volume = audio->GetMixerVolume();
  if (id == CMD_VOLUME_UP && volume < 100) volume++;
  if (id == CMD_VOLUME_DOWN && volume > 0) volume--;
  audio->SetMixerVolume(volume);
}

void MixerService::Update(Observable &, void *data) {
  const AudioEvent *event = static_cast<const AudioEvent *>(data);
  if (!event || event->type != AET_NEW_BUFFER) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  SetChanged();
  NotifyObservers();
  if (out_) out_->Trigger();
}

bool MixerService::RenderOfflineBuffer() {
  if (!out_ || !started_ || !OwnsOutput() || offlineThread_) return false;
  out_->NotifyNewBuffer();
  return true;
}
