#pragma once

#include "engine/ChannelFilter.h"
#include "engine/RenderState.h"
#include "foundation/ChannelCount.h"
#include "foundation/Fixed.h"
#include "model/I_Instrument.h"

#include <memory>

class SoundSource;
class Variable;
class WatchedVariable;
class SampleVariable;

// An instrument that plays a sample of the sample pool on up to eight song
// channels at once: pitch from note, root note and fine tune, four loop
// modes, feedback delay, drive and bit crusher, volume, a resonant filter
// with three variants and a constant-power panner, all in 32-bit fixed point
// with 64-bit products.
//
// Parameters, in container order (name, id): "sample" SMPL, "volume" VOLM,
// "interpol" INTP, "crush" CRSH, "crushdrive" CRSV, "downsample" DSPL,
// "root note" ROOT, "fine tune" FNTN, "pan" PAN_, "filter cut" FCUT,
// "filter res" FRES, "filter type" FMIX, "filter mode" FIMO, "start" STRT,
// "loopmode" LMOD, "loopstart" LSTA, "end" END_, "table" TABL,
// "table automation" TBLA, "feedback tune" FBTU, "feedback mix" FBMX.
//
// Threads: Start, Stop, Render and ProcessCommand run on the audio thread
// under the mixer lock; the user-interface thread edits the variables under
// the same lock. A sample chosen while the instrument is running is held
// back until the next Start, so the data a note reads is never swapped
// underneath it.
class SampleInstrument : public I_Instrument, public I_Observer {
public:
  static const int PAN_TABLE_SIZE = 255;

  // Values of the list variables.
  enum Interpolation { INTERPOL_LINEAR = 0, INTERPOL_NONE = 1 };
  enum FilterMode { FILTER_ORIGINAL = 0, FILTER_BASSY = 1, FILTER_SCREAM = 2 };
  enum LoopMode { LOOP_NONE = 0, LOOP_LOOP = 1, LOOP_OSCILLATOR = 2, LOOP_LOOPER_SYNC = 3 };

  SampleInstrument();
  virtual ~SampleInstrument();

  // After a project load: fetches the source of the selected sample only;
  // the loaded "start", "loopstart" and "end" are kept. Clears the table
  // state.
  virtual bool Init();
  virtual bool Start(int channel, unsigned char note, bool retrigger = true);
  virtual void Stop(int channel);
  virtual void OnStart();
  virtual bool Render(int channel, fixed *buffer, int size, bool tableTick);
  // The same pass, with the bus's gain and sum taken in (needs no scratch).
  virtual bool RenderMix(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add, fixed *scratch);
  virtual bool IsInitialized();
  virtual bool IsEmpty();
  virtual InstrumentType GetType();
  virtual const char *GetName();
  virtual void ProcessCommand(int channel, uint32_t cmd, unsigned short param);
  // Every variable back to its default without notification; the source
  // is dropped with the sample choice.
  virtual void Purge();
  virtual int GetTable();
  virtual bool GetTableAutomation();
  virtual void GetTableState(TableSaveState &state);
  virtual void SetTableState(const TableSaveState &state);

  // I_Observer: reacts to the "sample" variable only.
  virtual void Update(Observable &o, void *data);

  // The per-channel state all sample instruments share (filters, feedback
  // rings, previous notes) is the engine's SampleEngineState.

  // panTable[i] = floor(32768 * sqrt(i / 254)).
  static const fixed *GetPanTable();

  // Plays `source` as if it had been chosen in the pool (the sample change
  // rules apply: "end" = its length, "loopstart" = "start" = 0) and tells
  // the observers. For tools and tests that render without a pool; the
  // caller keeps the source alive while the instrument uses it.
  void AssignSource(SoundSource *source);

  // --- Inspection, for the views and tests ---
  SoundSource *GetSource() { return source_; }
  bool IsRunning() const { return running_; }
  // A fresh state for an instrument that never had a sample.
  const RenderState &GetRenderState(int channel) const;

private:
  // Takes the pool's source for the selected index and resets "end",
  // "loopstart" and "start" to the new sample (with notification).
  void ChangeSample();
  // Only fetches the source for the selected index (none while the
  // instrument has no note states).
  void FetchSource();
  // Makes the note states unless they are there. Main thread only: the
  // audio thread allocates nothing.
  void MakeStates();
  void SetSource(SoundSource *source);
  // Ends the notes still reading another source than `source`: once the
  // instrument has let go of a sample, the pool may delete it.
  void EndNotesNotOn(const SoundSource *source);
  // A retriggered Start's filter, crush, drive, downsample and retrigger
  // values, and every updater disabled.
  void PrepareRetriggered(RenderState &rs);
  // Feedback set-up: fbReadPos and fbMode from fbTune, fbMix and the loop
  // mode.
  static void SetupFeedback(RenderState &rs, int channel, int loopMode);
  bool RenderVoice(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add);
  // Runs one pass of Trigger and Apply and takes over volume, pan and speed.
  RenderParams ApplyUpdaters(RenderState &rs, bool tableTick);
  // speed / baseSpeed, or 1.0 for a note whose base speed is 0.
  static float SpeedRatio(const RenderState &rs);
  void RampCommand(int channel, uint32_t cmd, unsigned short param);

  Variable *volume_;
  Variable *interpol_;
  Variable *crush_;
  Variable *crushDrive_;
  Variable *downsample_;
  Variable *rootNote_;
  Variable *fineTune_;
  Variable *pan_;
  Variable *filterCut_;
  Variable *filterRes_;
  Variable *filterType_;
  Variable *filterMode_;
  Variable *loopMode_;
  Variable *table_;
  Variable *tableAutomation_;
  Variable *feedbackTune_;
  Variable *feedbackMix_;
  SampleVariable *sample_;
  WatchedVariable *start_;
  WatchedVariable *loopStart_;
  WatchedVariable *end_;

  SoundSource *source_;
  bool running_;
  bool sampleChanged_;
  TableSaveState tableState_;
  // One note state per song channel, made when the instrument first gets
  // a sample to play (of a project's many instruments most never do, and
  // each set is several kilobytes) and kept until the instrument goes, so
  // that the audio thread never sees them go. A source is only ever set
  // once they are there.
  std::unique_ptr<RenderState[]> states_;
};
