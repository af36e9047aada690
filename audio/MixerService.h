#pragma once

#include "audio/MixBus.h"
#include "foundation/ChannelCount.h"
#include "foundation/Observable.h"
#include "foundation/T_Singleton.h"

#include <cstdint>
#include <mutex>

class AudioOut;

// Render modes, from the configuration key "RENDER" (compared
// case-sensitively in the order "FILERT", "FILE", "FILESPLIT",
// "FILESPLITRT"; anything else plays to the audio device).
enum MixerServiceMode {
  MSM_AUDIO = 0,       // first output of the Audio factory, no file
  MSM_FILE = 1,        // silent output, "project:mixdown.wav"
  MSM_FILESPLIT = 2,   // silent output, "project:channel%d.wav" for 0..7
  MSM_FILERT = 3,      // audio device, "project:mixdown.wav"
  MSM_FILESPLITRT = 4  // audio device, "project:channel%d.wav"
};

// One bus per song channel, then the pre-listen bus and one spare.
static const int MIXER_BUS_COUNT = 10;
static const int MIXER_PRELISTEN_BUS = SONG_CHANNEL_COUNT;

// Owns the buses and the output at the root of the audio graph, and runs the
// per-buffer cycle: the output tells it (event code 1) that a buffer is
// about to be rendered; it takes the lock, tells its observers (the
// PlayerMixer, which runs one sequencer tick), has the output render and
// queue the buffer, and unlocks.
//
// Graph after Init: out -> master -> bus 0..9; bus i (0..7) holds the
// channels assigned to it, bus 8 the pre-listen streamer, bus 9 nothing.
//
// Lock contract: Lock/Unlock guard a recursive mutex that the audio thread
// holds for the whole per-buffer cycle; the user-interface thread takes it
// while a view handles a button and while playback starts or stops. Init,
// Close, Start and Stop run on the user-interface thread WITHOUT the lock
// held: Stop waits for a cycle in progress to end.
class MixerService : public T_Singleton<MixerService>, public Observable, public I_Observer {
public:
  MixerService();
  virtual ~MixerService();

  bool Init();
  void Close();
  bool Start();
  // Stops the output (waiting for a cycle in progress to end), then the
  // MidiService, which closes the MIDI port the device thread sends on.
  void Stop();

  MixBus *GetBus(int index) { return &buses_[index]; }
  MixBus *GetMasterBus() { return &master_; }
  AudioOut *GetAudioOut() { return out_; }

  // Percent of the project's master volume, applied to buses 0..7 only as
  // percent * 327 (so 100 is 32700/32768 and the volume pass always runs).
  void SetMasterVolume(int percent);

  // Render-to-file switched with the player: each start creates (or
  // overwrites) the file or files of the current mode, each stop finalises
  // them. In the file modes the output's frame remainder is reset at the
  // start, so that a rendered file does not depend on what was rendered
  // before it.
  void OnPlayerStart();
  void OnPlayerStop();

  void Lock();
  void Unlock();

  // The master-volume commands "VLUP" / "VLDN" (the mapped events
  // "/mixer/volume/increase" and "/mixer/volume/decrease"); a value of 0.5 or
  // less (the button release) does nothing.
  void Execute(uint32_t id, float value);

  // Observer of the output: event code 1 runs the per-buffer cycle.
  virtual void Update(Observable &o, void *data);

  int GetRenderMode() const { return renderMode_; }
  // Replaces the mode read from "RENDER" (tests and tools; only while the
  // service is closed).
  void SetRenderMode(int mode);

  // Offline rendering driven by the caller (the headless renderer, tests).
  // Call SetOfflineThread(false) before Init: in the modes "FILE" and
  // "FILESPLIT" the silent output then starts no render thread, and every
  // RenderOfflineBuffer call runs one per-buffer cycle (one sequencer tick,
  // one buffer rendered and written to the files) on the calling thread,
  // without any pause. Returns false when the service has no started output.
  // With the thread on (the default) the silent output renders by itself,
  // pausing 1 ms between buffers.
  void SetOfflineThread(bool enabled) { offlineThread_ = enabled; }
  bool RenderOfflineBuffer();

private:
  bool IsFileMode() const { return renderMode_ != MSM_AUDIO; }
  bool OwnsOutput() const { return renderMode_ == MSM_FILE || renderMode_ == MSM_FILESPLIT; }
  bool SplitsChannels() const { return renderMode_ == MSM_FILESPLIT || renderMode_ == MSM_FILESPLITRT; }

  AudioOut *out_;
  MixBus master_;
  MixBus buses_[MIXER_BUS_COUNT];
  int renderMode_;
  // Lives as long as the service: destroying a mutex that another thread
  // might be about to take is never safe.
  std::recursive_mutex lock_;
  bool offlineThread_;
  bool started_;
};
