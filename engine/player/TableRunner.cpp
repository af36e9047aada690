/*
 * Steps the three command columns of a table for one channel. SetTable picks the table and
 * instrument; each Tick then resolves hops, kills, groove changes and retriggers, hands the
 * resulting commands to the instrument and, once the groove triggers, moves the rows on. A tick
 * count of 0 in the groove state marks a new step, and calls in between only run the groove. An
 * automated runner loads its rows and hop counters from the instrument when a step starts and
 * stores them back after moving.
 */
#include "engine/player/TableRunner.h"

#include "engine/CommandList.h"
#include "model/I_Instrument.h"
#include "model/TableHolder.h"

#include <cstring>

TableRunner::TableRunner() : table_(nullptr), tableNumber_(-1), instrument_(nullptr), channel_(0), automated_(false) {
  // FullReset leaves the table, its number and the channel alone, so the initialiser list has to
  // set them.
  FullReset(nullptr, false);
}

void TableRunner::SetChannel(int channel) { channel_ = channel; }

// The last rows stay too, so GetLastRow keeps reporting the latest step until a full reset.
void TableRunner::Reset() {
  table_ = nullptr;
  tableNumber_ = -1;
  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) {
    rows_[c] = 0;
    hopTaken_[c] = 0;
  }
}

void TableRunner::FullReset(I_Instrument *instrument, bool automated) {
  instrument_ = instrument;
  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) {
    rows_[c] = 0;
    lastRows_[c] = 0;
    hopTaken_[c] = 0;
  }
  memset(hopCounters_, 0, sizeof(hopCounters_));
  grooveState_.groove = NO_GROOVE;
  grooveState_.position = 0;
  // With 0 ticks the next Tick starts a step and sends commands at once.
  grooveState_.ticks = 0;
  automated_ = automated;
}

void TableRunner::SetTable(I_Instrument *instrument, int table, bool automated) {
  // An out-of-range number clears table_, so the next valid one starts afresh even for the same
  // automated instrument.
  if (!automated || !automated_ || instrument != instrument_ || !table_) {
    FullReset(instrument, automated);
  }
  if (table < 0 || table >= TABLE_COUNT) {
    table_ = nullptr;
    tableNumber_ = -1;
    return;
  }
  table_ = &TableHolder::GetInstance()->GetTable(table);
  tableNumber_ = table;
}

bool TableRunner::IsAutomated() const { return automated_; }

void TableRunner::Forget(I_Instrument *instrument) {
  if (instrument && instrument == instrument_) Clear();
}

void TableRunner::Clear() {
  FullReset(nullptr, false);
  table_ = nullptr;
  tableNumber_ = -1;
}

int TableRunner::GetTableNumber() const { return table_ ? tableNumber_ : -1; }

int TableRunner::GetLastRow(int column) const {
  if (column < 0 || column >= TABLE_RUNNER_COLUMNS) return 0;
  return lastRows_[column];
}

int TableRunner::GetRow(int column) const {
  if (column < 0 || column >= TABLE_RUNNER_COLUMNS) return 0;
  return rows_[column];
}

I_Instrument *TableRunner::GetInstrument() const { return instrument_; }

// Needs a table and a row in 0-15; neither is checked here.
uint32_t TableRunner::Command(int column, int row) const {
  switch (column) {
    case 0:
      return table_->cmd1[row];
    case 1:
      return table_->cmd2[row];
    default:
      return table_->cmd3[row];
  }
}

unsigned short TableRunner::Parameter(int column, int row) const {
  switch (column) {
    case 0:
      return table_->param1[row];
    case 1:
      return table_->param2[row];
    default:
      return table_->param3[row];
  }
}

void TableRunner::LoadState() {
  TableSaveState state;
  instrument_->GetTableState(state);
  memcpy(hopCounters_, state.hopCount, sizeof(hopCounters_));
  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) {
    // The rows index the table's columns: whatever the instrument holds is
    // kept inside them.
    rows_[c] = static_cast<int>(state.position[c]) & (TABLE_RUNNER_ROWS - 1);
  }
}

void TableRunner::SaveState() {
  TableSaveState state;
  memcpy(state.hopCount, hopCounters_, sizeof(hopCounters_));
  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) state.position[c] = rows_[c];
  instrument_->SetTableState(state);
}

void TableRunner::ResolveColumn(int column, int &killCount, int &retrigger) {
  int row = rows_[column];
  uint32_t command = Command(column, row);
  unsigned short parameter = Parameter(column, row);

  if (command == CMD_HOP) {
    int hi = parameter >> 8;
    unsigned char &counter = hopCounters_[row * TABLE_RUNNER_COLUMNS + column];
    // With parameter 0x0204 the counter goes 0 to 2 (jump to row 4), 2 to 1 (jump), then 1 to 0
    // (go on to the following row).
    if (counter != 0) {
      --counter;
    } else {
      counter = static_cast<unsigned char>(hi);
    }
    // hi = n jumps n times, is then passed once, and the count starts again;
    // hi = 0 always jumps.
    if (counter != 0 || hi == 0) {
      row = parameter & 0xF;
    } else {
      row = (row + 1) % TABLE_RUNNER_ROWS;
    }
    rows_[column] = row;
    hopTaken_[column] = 1;
    // The landing row acts in this same step, but a second hop found there waits, so hops pointing
    // at each other cannot loop endlessly.
    command = Command(column, row);
    parameter = Parameter(column, row);
    if (command == CMD_KILL) {
      // The added 1 keeps the countdown at 1 or more: 0x00 gives 1, 0xFF gives 256.
      killCount = (parameter & 0xFF) + 1;
      return;
    }
  } else if (command == CMD_KILL) {
    killCount = (parameter & 0xFF) + 1;
    return;
  }

  if (command == CMD_GROV) {
    // The new groove already governs the Trigger call of this same tick.
    grooveState_.groove = static_cast<unsigned char>(parameter & 0x1F);
    grooveState_.position = 0;
    grooveState_.ticks = 0;
  } else if (command == CMD_IRTG) {
    // Columns resolve in order 0 to 2, so the last one naming a retrigger wins.
    retrigger = parameter & 0xFF;
  }
}

void TableRunner::Tick(int &killCount, int &retrigger) {
  if (!table_ || !instrument_) return;

  if (grooveState_.ticks == 0) {
    // The first call of a table step.
    if (automated_) LoadState();
    // All columns are resolved before any command is sent, so the instrument gets the rows left
    // after hops.
    for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) ResolveColumn(c, killCount, retrigger);
    for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) {
      instrument_->ProcessCommand(channel_, Command(c, rows_[c]), Parameter(c, rows_[c]));
    }
    // Copied before the rows advance, since rows_ will then point at the next step.
    for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) lastRows_[c] = rows_[c];
  }

  if (!Groove::GetInstance()->Trigger(grooveState_, true)) return;

  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) {
    // A column that has just jumped onto a "HOP " row stays there, so that
    // the hop is resolved on the next step.
    if (Command(c, rows_[c]) == CMD_HOP && hopTaken_[c]) continue;
    rows_[c] = (rows_[c] + 1) % TABLE_RUNNER_ROWS;
  }
  for (int c = 0; c < TABLE_RUNNER_COLUMNS; ++c) hopTaken_[c] = 0;
  // Saved after the advance, so the next load starts on the row still to be played.
  if (automated_) SaveState();
}
