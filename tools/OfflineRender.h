#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/Observable.h"
#include "tools/OutputMeter.h"
#include "tools/RenderEncoder.h"
#include "tools/RenderSink.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ProjectSession;
class WaveOverview;
class Song;

// One render of an open project to WAV, on the program's own engine path:
// the Player, the PlayerMixer, the MixerService in its "FILE" or
// "FILESPLIT" mode with the silent output, and the WavFileWriter of the
// output (or of buses 0-7). Instead of the offline render thread, the
// calling thread runs the per-buffer cycle in a loop, without pausing.
//
// The player is started from the request's song row in song mode, as the
// song view's start does, with the requested channels muted as the mixer's
// mute does it (the channel plays on, unheard); the first buffer of the
// file is the first tick after the start (the files are created by that
// start, with the output's frame remainder at 0). The render ends:
// - when the player stops ("STOP" in song mode), always;
// - in one-pass mode, before the tick in which the last of the channels
//   that played at the start either has gone silent or has come back to
//   the position it started from (its song row, chain step 0, phrase step
//   0: only a song row that loops back leads there) `loops` times, or
//   after `capSeconds` a pass;
// - in seconds mode, at the first tick boundary at or after that many
//   seconds; in ticks mode, after exactly that many ticks;
// - when `interrupt` is set, after the buffer being rendered.
// Either way the files end exactly at the end of the last tick written.
class OfflineRender : public I_Observer {
public:
  enum Mode { ONE_PASS, SECONDS, TICKS };
  enum End {
    END_STOP,         // the song stopped itself
    END_PASS,         // one pass of the song
    END_LIMIT,        // --seconds or --ticks reached
    END_CAP,          // the cap of a one-pass render
    END_INTERRUPTED,  // `interrupt` was set
    END_FAILED        // the output could not be opened or rendered
  };

  struct Request {
    Mode mode = ONE_PASS;
    double seconds = 0.0;
    int64_t ticks = 0;
    double capSeconds = 600.0;
    int startRow = 0;
    int loops = 1;
    // Bit c set: channel c is muted.
    unsigned mutedChannels = 0;
    bool split = false;
    // A file (mix) or a folder (split: channel0.wav ... channel7.wav, or
    // .flac). Empty: no file at all, only the length and the measures.
    std::string output;
    RenderEncoder::Container container = RenderEncoder::WAV;
    RenderEncoder::Sample sample = RenderEncoder::PCM16;
    // Applied to the mix (or each channel) before it is converted.
    double gainDb = 0.0;
    // A linear fade to silence over the last seconds written.
    double fadeSeconds = 0.0;
    // The output is a pipe: its size cannot be checked afterwards.
    bool stream = false;
    // Filled with the written values when set: one for the mix, or one per
    // channel file with `split`.
    WaveOverview *overviews = nullptr;
    // Set from a signal handler to end the render early.
    const std::atomic<bool> *interrupt = nullptr;
  };

  struct Result {
    End end = END_FAILED;
    int64_t frames = 0;
    int64_t ticks = 0;
    int peak = 0;  // 16-bit units, 0..32768
    bool clipped = false;
    // With `split`: each channel file's peak and clipping.
    int channelPeak[SONG_CHANNEL_COUNT] = {};
    bool channelClipped[SONG_CHANNEL_COUNT] = {};
    std::vector<std::string> files;
    // END_STOP: the song row the song stopped on.
    int stopRow = -1;
    // END_PASS: some channel came back to the row it started from (else
    // every channel ran out of song).
    bool returned = false;
    // The passes completed at the end by the slowest channel still
    // playing (all of them after END_PASS).
    int passes = 0;
    std::string error;
    // The file that came out short, when one did.
    std::string failedFile;
  };

  // Told every `interval` ticks while rendering (the progress bar).
  class Progress {
  public:
    virtual ~Progress() {}
    // pass: the passes the slowest channel still playing has completed.
    virtual void OnProgress(int64_t frames, int64_t ticks, int songRow, int pass) = 0;
  };

  OfflineRender();
  virtual ~OfflineRender();

  // False with result.error set when the render could not run.
  bool Run(ProjectSession &project, const Request &request, Result &result, Progress *progress = nullptr,
           int interval = 64);

  // The file names a request writes.
  static std::vector<std::string> OutputFiles(const Request &request);

  // Whether song mode from `row` starts any channel: some channel's cell at
  // the row holds a chain whose step 0 names a phrase.
  static bool SongStartsAt(const Song &song, int row);

  // Observer of the Player: the one-pass rule, checked on every tick.
  virtual void Update(Observable &o, void *data);

private:
  OfflineRender(const OfflineRender &) = delete;
  OfflineRender &operator=(const OfflineRender &) = delete;

  void CheckPass(unsigned int tickCount);

  ProjectSession *project_;
  Mode mode_;
  bool played_[SONG_CHANNEL_COUNT];
  bool done_[SONG_CHANNEL_COUNT];
  bool ranOut_[SONG_CHANNEL_COUNT];  // done by going silent
  int startRow_[SONG_CHANNEL_COUNT];
  int returns_[SONG_CHANNEL_COUNT];
  int loops_;
  bool passEnded_;
  bool stopSeen_;  // the player announced a stop during this render
  bool returned_;
  int stopRow_;
  OutputMeter meter_;
  OutputMeter busMeters_[SONG_CHANNEL_COUNT];
  RenderSink sinks_[SONG_CHANNEL_COUNT];
};
