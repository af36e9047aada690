#include "session/EditImage.h"

#include "foundation/Variable.h"
#include "foundation/VariableContainer.h"
#include "model/Groove.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"

#include <cstring>

namespace {

const size_t CELL = 4;

void AddVariables(VariableContainer &container, std::vector<Variable *> &out) {
  I_Iterator<Variable> *it = container.GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Variable *variable = it->CurrentItem();
    if (variable->GetType() != Variable::STRING) out.push_back(variable);
  }
  delete it;
}

// A variable's value as four bytes, and back; a FLOAT keeps its bits.
uint32_t CellOf(const Variable &variable) {
  if (variable.GetType() == Variable::FLOAT) {
    const float value = variable.GetFloat();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  return static_cast<uint32_t>(variable.GetInt());
}

void SetCell(Variable &variable, uint32_t cell) {
  if (variable.GetType() == Variable::FLOAT) {
    float value;
    std::memcpy(&value, &cell, sizeof value);
    variable.SetFloat(value);
  } else if (variable.GetType() == Variable::BOOL) {
    variable.SetBool(cell != 0);
  } else {
    variable.SetInt(static_cast<int>(cell));
  }
}

}  // namespace

EditImage::EditImage(Project &project) : bank_(project.GetInstrumentBank()), rawSize_(0), instrumentsAt_(0), size_(0) {
  Song &song = *project.song;
  auto add = [this](void *data, size_t size, bool bookkeeping = false) {
    regions_.push_back(Region{static_cast<uint8_t *>(data), size, bookkeeping});
    rawSize_ += size;
  };
  add(song.data, sizeof song.data);
  add(song.chains.data, sizeof song.chains.data);
  add(song.chains.transpose, sizeof song.chains.transpose);
  add(song.chains.isUsed, sizeof song.chains.isUsed, true);
  add(song.phrases.note, sizeof song.phrases.note);
  add(song.phrases.instr, sizeof song.phrases.instr);
  add(song.phrases.cmd1, sizeof song.phrases.cmd1);
  add(song.phrases.param1, sizeof song.phrases.param1);
  add(song.phrases.cmd2, sizeof song.phrases.cmd2);
  add(song.phrases.param2, sizeof song.phrases.param2);
  add(song.phrases.isUsed, sizeof song.phrases.isUsed, true);
  TableHolder *tables = TableHolder::GetInstance();
  add(tables->Tables(), sizeof(Table) * TABLE_COUNT);
  add(tables->UsedFlags(), TABLE_COUNT, true);
  add(Groove::GetInstance()->GetGroove(0), GROOVE_COUNT * STEPS_PER_GROOVE);

  AddVariables(project, variables_);
  instrumentsAt_ = rawSize_ + CELL * variables_.size();
  size_ = instrumentsAt_ + (bank_ ? INSTRUMENT_COUNT * MAX_INSTRUMENT_CELLS * CELL : 0);
}

void EditImage::Capture(uint8_t *out) const {
  for (const Region &region : regions_) {
    std::memcpy(out, region.data, region.size);
    out += region.size;
  }
  for (const Variable *variable : variables_) {
    const uint32_t cell = CellOf(*variable);
    std::memcpy(out, &cell, CELL);
    out += CELL;
  }
  for (int i = 0; bank_ && i < INSTRUMENT_COUNT; ++i) {
    uint32_t cells[MAX_INSTRUMENT_CELLS] = {};
    I_Instrument *instrument = bank_->GetInstrument(i);
    if (instrument) {
      cells[0] = static_cast<uint32_t>(instrument->GetType());
      size_t n = 1;
      I_Iterator<Variable> *it = instrument->GetIterator();
      for (it->Begin(); !it->IsDone() && n < MAX_INSTRUMENT_CELLS; it->Next())
        if (it->CurrentItem()->GetType() != Variable::STRING) cells[n++] = CellOf(*it->CurrentItem());
      delete it;
    }
    std::memcpy(out, cells, sizeof cells);
    out += sizeof cells;
  }
}

void EditImage::ApplyInstrument(const uint8_t *slot, int index) const {
  uint32_t cells[MAX_INSTRUMENT_CELLS];
  std::memcpy(cells, slot, sizeof cells);
  bank_->SetKind(index, cells[0] == IT_MIDI ? IT_MIDI : IT_SAMPLE);
  I_Instrument *instrument = bank_->GetInstrument(index);
  if (!instrument) return;
  size_t n = 1;
  I_Iterator<Variable> *it = instrument->GetIterator();
  for (it->Begin(); !it->IsDone() && n < MAX_INSTRUMENT_CELLS; it->Next()) {
    Variable *variable = it->CurrentItem();
    if (variable->GetType() == Variable::STRING) continue;
    if (cells[n] != CellOf(*variable)) SetCell(*variable, cells[n]);
    ++n;
  }
  delete it;
}

void EditImage::Apply(const uint8_t *image, size_t begin, size_t end) const {
  if (end > size_) end = size_;
  size_t offset = 0;
  for (const Region &region : regions_) {
    const size_t from = begin > offset ? begin : offset;
    const size_t to = end < offset + region.size ? end : offset + region.size;
    if (from < to) std::memcpy(region.data + (from - offset), image + from, to - from);
    offset += region.size;
  }
  if (end <= rawSize_) return;
  const size_t first = (begin > rawSize_ ? begin - rawSize_ : 0) / CELL;
  const size_t last = (end - rawSize_ + CELL - 1) / CELL;
  for (size_t v = first; v < last && v < variables_.size(); ++v) {
    uint32_t cell;
    std::memcpy(&cell, image + rawSize_ + v * CELL, CELL);
    if (cell != CellOf(*variables_[v])) SetCell(*variables_[v], cell);
  }
  if (end <= instrumentsAt_ || !bank_) return;
  // A touched slot is applied whole: its kind first, then its variables.
  const size_t slotSize = MAX_INSTRUMENT_CELLS * CELL;
  const size_t from = (begin > instrumentsAt_ ? begin - instrumentsAt_ : 0) / slotSize;
  const size_t to = (end - instrumentsAt_ + slotSize - 1) / slotSize;
  for (size_t i = from; i < to && i < static_cast<size_t>(INSTRUMENT_COUNT); ++i)
    ApplyInstrument(image + instrumentsAt_ + i * slotSize, static_cast<int>(i));
}

bool EditImage::IsBookkeeping(size_t begin, size_t end) const {
  size_t offset = 0;
  for (const Region &region : regions_) {
    if (begin >= offset && end <= offset + region.size) return region.bookkeeping;
    offset += region.size;
  }
  return false;
}
