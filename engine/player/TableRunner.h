#pragma once

#include "model/Groove.h"

#include <cstdint>

class I_Instrument;
struct Table;

static const int TABLE_RUNNER_COLUMNS = 3;
static const int TABLE_RUNNER_ROWS = 16;

// Plays one table (three command columns of 16 rows) beside the notes of one
// song channel: resolves the "HOP " loops and the "KILL", "GROV" and "IRTG"
// rows, and hands every row's three commands to the channel's instrument.
// It moves one row per call of Tick unless its own groove (set by a "GROV"
// row) slows it down.
//
// An automated runner advances once per note instead of once per tick, and
// keeps its position in the instrument between notes, so that every channel
// playing the same automated instrument shares one table position.
//
// Threads: audio thread only, inside the sequencer tick.
class TableRunner {
public:
  TableRunner();

  // The song channel given to the instrument with every command.
  void SetChannel(int channel);

  // No table any more; rows back to 0, hop marks cleared. The hop counters,
  // instrument and groove are kept (SetTable decides about them).
  void Reset();

  // Plays table `table` (0-127) with `instrument`. A full reset happens
  // unless the runner is already automated, stays automated, already has a
  // table and plays the same instrument: re-triggering an automated
  // instrument keeps its running state. A table number outside 0-127 leaves
  // the runner without a table.
  void SetTable(I_Instrument *instrument, int table, bool automated);

  bool IsAutomated() const;

  // Drops the instrument (and with it the table) when it is `instrument`:
  // called before that instrument object is deleted.
  void Forget(I_Instrument *instrument);

  // Back to the state after construction: no table, no instrument.
  void Clear();

  // One sequencer tick. killCount is the channel's kill countdown, set when
  // a "KILL" row is reached; retrigger is set to the note offset of an
  // "IRTG" row (the caller passes -1 and keeps it when nothing sets it).
  void Tick(int &killCount, int &retrigger);

  // The table played (-1 for none), and the row of each column whose
  // commands were sent on the latest step (the table view's play marker).
  int GetTableNumber() const;
  int GetLastRow(int column) const;
  int GetRow(int column) const;
  I_Instrument *GetInstrument() const;

private:
  void FullReset(I_Instrument *instrument, bool automated);
  void ResolveColumn(int column, int &killCount, int &retrigger);
  uint32_t Command(int column, int row) const;
  unsigned short Parameter(int column, int row) const;
  void LoadState();
  void SaveState();

  Table *table_;
  int tableNumber_;
  int rows_[TABLE_RUNNER_COLUMNS];
  int lastRows_[TABLE_RUNNER_COLUMNS];
  unsigned char hopTaken_[TABLE_RUNNER_COLUMNS];
  I_Instrument *instrument_;
  int channel_;
  bool automated_;
  // A repeat counter for each row and column, at row * 3 + column.
  unsigned char hopCounters_[TABLE_RUNNER_ROWS * TABLE_RUNNER_COLUMNS];
  GrooveState grooveState_;
};
