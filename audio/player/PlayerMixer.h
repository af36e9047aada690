#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/Observable.h"
#include "foundation/T_Singleton.h"
#include "model/InstrumentBank.h"
#include "samples/stream/AudioFileStreamer.h"

#include <string>

class AudioOut;
class I_Instrument;
class PlayerChannel;
class Project;

static const unsigned char PLAYER_NO_NOTE = 255;

// The glue between the sequencer and the audio graph: eight channel nodes,
// the pre-listen streamer, and the per-channel memory of the last
// instrument and note started.
//
// Per buffer (audio thread, mixer lock held): the MixerService notifies this
// object, which notifies its own observers (the Player runs one tick and
// starts or stops instruments through StartInstrument / StopInstrument),
// then re-attaches every channel to its bus from the Mixer, applies the
// project's master volume and reads the output's clip flag.
//
// Calls from the user-interface thread that change channel state hold a
// MixerLock (the MixerService's recursive mutex).
//
// Instruments that are deleted (InstrumentBank clone or a load that changes
// an instrument's kind): this object listens to the bank's release
// notification and forgets every reference to the instrument under the
// mixer lock; ForgetInstrument does the same for any other caller.
class PlayerMixer : public T_Singleton<PlayerMixer>,
                    public Observable,
                    public I_Observer,
                    public I_InstrumentReleaseListener {
public:
  PlayerMixer();
  virtual ~PlayerMixer();

  bool Init(Project *project);
  void Start();
  void Stop();
  void Close();

  // Starts the instrument on the channel (stopping what sounds there first);
  // the last instrument and note of the channel are remembered even when
  // the start fails. Returns the instrument now sounding, or null.
  I_Instrument *StartInstrument(int channel, I_Instrument *instrument, unsigned char note, bool retrigger);
  void StopInstrument(int channel);
  // StopInstrument, then the channel is no longer active.
  void StopChannel(int channel);

  void SetChannelActive(int channel);
  bool IsChannelActive(int channel);

  // The last instrument started on the channel (kept after the note stops).
  I_Instrument *GetInstrument(int channel);
  // The instrument sounding on the channel now, or null.
  I_Instrument *GetPlayingInstrument(int channel);

  // Clears every reference to `instrument` under the mixer lock: where it
  // sounds it is stopped first (a MIDI instrument sends its note-off), then
  // it is forgotten as the remembered and as the sounding instrument of
  // every channel. Call before deleting an instrument object that may have
  // played; the bank's release notification does so.
  void ForgetInstrument(I_Instrument *instrument);
  virtual void OnInstrumentRelease(I_Instrument *instrument);

  void SetChannelMute(int channel, bool mute);
  bool IsChannelMuted(int channel);

  unsigned char GetLastNote(int channel);
  // Two-character texts for the views; both share one static buffer,
  // overwritten by each call.
  const char *GetPlayedNote(int channel);
  const char *GetPlayedOctive(int channel);

  void StartStreaming(const Path &path);
  void StopStreaming();

  AudioOut *GetAudioOut();
  void OnPlayerStart();
  void OnPlayerStop();

  int GetPlayedBufferPercentage();
  // The previous output buffer saturated.
  bool Clipped() { return clipped_; }

  // Observer of the MixerService: the per-buffer step described above.
  virtual void Update(Observable &o, void *data);

  PlayerChannel *GetChannel(int channel) { return channels_[channel]; }

private:
  Project *project_;
  bool clipped_;
  I_Instrument *instruments_[SONG_CHANNEL_COUNT];
  bool channelActive_[SONG_CHANNEL_COUNT];
  AudioFileStreamer streamer_;
  PlayerChannel *channels_[SONG_CHANNEL_COUNT];
  unsigned char lastNote_[SONG_CHANNEL_COUNT];
};
