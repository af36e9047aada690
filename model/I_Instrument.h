#pragma once

#include "foundation/Fixed.h"
#include "foundation/Observable.h"
#include "foundation/VariableContainer.h"

#include <cstdint>

// Instrument kinds, as returned by I_Instrument::GetType. The save file
// names them "Sample" and "Midi".
enum InstrumentType { IT_SAMPLE = 0, IT_MIDI = 1 };

static const int TABLE_STATE_ROWS = 16;
static const int TABLE_STATE_COLUMNS = 3;

// The table runner's state as an instrument keeps it between notes (used by
// automated tables). Filled and read by the table runner; an instrument only
// stores it, and clears it on Init and OnStart.
// Layout: 48 bytes of hop counters (16 rows by 3 columns, row-major), then
// the current row of each of the three columns.
struct TableSaveState {
  unsigned char hopCount[TABLE_STATE_ROWS][TABLE_STATE_COLUMNS];
  int32_t position[TABLE_STATE_COLUMNS];

  void Clear() {
    for (int r = 0; r < TABLE_STATE_ROWS; ++r)
      for (int c = 0; c < TABLE_STATE_COLUMNS; ++c) hopCount[r][c] = 0;
    for (int c = 0; c < TABLE_STATE_COLUMNS; ++c) position[c] = 0;
  }
};

// The interface shared by the sample and the MIDI instruments. The
// instrument's parameters are the variables of its container; observers are
// told when the instrument's sample changes.
//
// Threads: Start, Stop, Render and ProcessCommand run on the audio thread;
// the user-interface thread edits the variables while holding the mixer lock.
class I_Instrument : public VariableContainer, public Observable {
public:
  virtual ~I_Instrument() {}

  // Prepare after a project load (a sample instrument fetches the source of
  // its selected sample) and reset the table state.
  virtual bool Init() = 0;

  // Start a note (0-127) on a song channel; false when nothing can sound.
  virtual bool Start(int channel, unsigned char note, bool retrigger = true) = 0;

  // End the note on that channel.
  virtual void Stop(int channel) = 0;

  // Playback is starting: reset the table state.
  virtual void OnStart() = 0;

  // One tick for a channel: `size` stereo frames (2 * size fixed values,
  // left first) into buffer. `tableTick` is the sync master's table-tick flag
  // for this tick. Returns false when nothing was written.
  virtual bool Render(int channel, fixed *buffer, int size, bool tableTick) = 0;

  // Render, mixed on the way out: each value v the tick produces reaches
  // buffer as fp_mul(v, gain) (a bus's volume; unity leaves it as it is),
  // stored, or added with wrap-around when `add` is set (the bus's sum).
  // False, with the buffer untouched, when nothing was produced; scratch
  // holds 2 * size values for an instrument that renders apart first, as
  // this default does before scaling and adding. The sample instrument
  // does it all in its one pass over the frames.
  virtual bool RenderMix(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add, fixed *scratch);

  // Sample instrument: a sample source is present. MIDI: always true.
  virtual bool IsInitialized() = 0;

  // Sample instrument: no sample selected. MIDI: never.
  virtual bool IsEmpty() = 0;

  virtual InstrumentType GetType() = 0;

  // Sample instrument: the selected sample's name; MIDI: "MIDI CH %2.2d".
  // The text belongs to the instrument (or the pool) and stays valid until
  // the next call or the next change of sample.
  virtual const char *GetName() = 0;

  // Apply an effect command (a four-character code, first character in the
  // lowest byte) with its 16-bit parameter.
  virtual void ProcessCommand(int channel, uint32_t cmd, unsigned short param) = 0;

  // Back to defaults (sample: every variable to its default value without
  // notification; MIDI: nothing).
  virtual void Purge() = 0;

  // The "table" variable: a table number, or -1 for none.
  virtual int GetTable() = 0;

  // The "table automation" variable.
  virtual bool GetTableAutomation() = 0;

  virtual void GetTableState(TableSaveState &state) = 0;
  virtual void SetTableState(const TableSaveState &state) = 0;
};
