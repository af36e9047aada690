/*
 * Flattens the editable state of a project into one block of bytes and writes chosen parts of it
 * back, which lets EditHistory find and reverse edits by comparing bytes. The constructor fixes
 * the layout: raw arrays first, then one cell per project variable, then an equal-sized slot per
 * instrument. Capture, Apply and IsBookkeeping all walk that same layout in the same order, so a
 * change to one has to be matched in the others. Raw arrays are copied directly, whereas variables
 * go through CellOf and SetCell.
 */
#include "session/EditImage.h"

#include "foundation/T_SimpleList.h"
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

// Bytes per variable, whatever its type, so that a cell's place follows from its index alone.
const size_t CELL = 4;

// Calls `visit(index, variable)` for each variable an image holds (every
// one but the strings), in list order, until it returns false. The
// iterator lives on the stack: a capture walks all 128 instruments on every
// gesture and allocates nothing for it.
template <class Visit>
void VisitVariables(VariableContainer &container, Visit visit) {
  T_SimpleListIterator<Variable> it(container);
  size_t index = 0;
  for (it.Begin(); !it.IsDone(); it.Next()) {
    Variable *variable = it.CurrentItem();
    // Skipped before the index is counted, so indexes have no gaps: an int, a string and a bool
    // give the int 0 and the bool 1.
    if (variable->GetType() == Variable::STRING) continue;
    if (!visit(index++, *variable)) return;
  }
}

void AddVariables(VariableContainer &container, std::vector<Variable *> &out) {
  VisitVariables(container, [&out](size_t, Variable &variable) {
    out.push_back(&variable);
    return true;
  });
}

// A variable's value as four bytes, and back; a FLOAT keeps its bits.
uint32_t CellOf(const Variable &variable) {
  if (variable.GetType() == Variable::FLOAT) {
    const float value = variable.GetFloat();
    uint32_t bits;
    // Copying the bits keeps the value exact and makes later comparisons bitwise: 1.0f is stored
    // as 0x3F800000.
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

EditImage::EditImage(Project &project)
    : bank_(project.GetInstrumentBank()), cellsPerInstrument_(0), rawSize_(0), instrumentsOffset_(0), size_(0) {
  // The order of the calls below is the order of the bytes in the image. Only addresses are kept,
  // so these arrays must stay where they are for as long as the image is used.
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
  // All grooves are taken as one contiguous block starting at the first.
  add(Groove::GetInstance()->GetGroove(0), GROOVE_COUNT * STEPS_PER_GROOVE);

  AddVariables(project, projectVariables_);
  // The raw part need not end on a multiple of four, which is why cells are copied with memcpy and
  // not read through a cast pointer.
  instrumentsOffset_ = rawSize_ + CELL * projectVariables_.size();
  // Sample instruments and MIDI instruments both live in the bank from the
  // start (0x80-0x8F are always MIDI), so the largest kind is seen here.
  for (int i = 0; bank_ && i < INSTRUMENT_COUNT; ++i) {
    I_Instrument *instrument = bank_->GetInstrument(i);
    if (!instrument) continue;
    size_t count = 0;
    VisitVariables(*instrument, [&count](size_t, Variable &) {
      ++count;
      return true;
    });
    if (count > cellsPerInstrument_) cellsPerInstrument_ = count;
  }
  // One cell for the kind, then the variables.
  const size_t slotCells = bank_ ? 1 + cellsPerInstrument_ : 0;
  // With at most 20 variables per instrument a slot is 4 * 21 = 84 bytes, and 128 slots take
  // 10752.
  size_ = instrumentsOffset_ + CELL * slotCells * INSTRUMENT_COUNT;
}

void EditImage::Capture(uint8_t *out) const {
  // Absent instruments and the spare cells of smaller kinds are not written below. Without the
  // zeroes, leftovers in the buffer would show up as changes between two captures.
  std::memset(out, 0, size_);
  for (const Region &region : regions_) {
    std::memcpy(out, region.data, region.size);
    out += region.size;
  }
  for (const Variable *variable : projectVariables_) {
    const uint32_t cell = CellOf(*variable);
    std::memcpy(out, &cell, CELL);
    out += CELL;
  }
  for (int i = 0; bank_ && i < INSTRUMENT_COUNT; ++i) {
    // By now out has moved past the raw arrays and the project variables, so slots are counted
    // from the start of the instrument part.
    uint8_t *slot = out + CELL * (1 + cellsPerInstrument_) * i;
    I_Instrument *instrument = bank_->GetInstrument(i);
    if (!instrument) continue;
    const uint32_t kind = static_cast<uint32_t>(instrument->GetType());
    std::memcpy(slot, &kind, CELL);
    VisitVariables(*instrument, [this, slot](size_t v, Variable &variable) {
      // Stops at the end of the slot, so a longer variable list cannot spill into the next
      // instrument.
      if (v >= cellsPerInstrument_) return false;
      const uint32_t cell = CellOf(variable);
      std::memcpy(slot + CELL * (1 + v), &cell, CELL);
      return true;
    });
  }
}

// The image must be a complete one, even though only begin to end is applied: a range that touches
// part of a cell sets the whole variable, and an instrument's kind is read from outside the range
// if need be.
void EditImage::Apply(const uint8_t *image, size_t begin, size_t end) const {
  if (end > size_) end = size_;
  size_t offset = 0;
  for (const Region &region : regions_) {
    // Clips the range to this region. For a region at offset 100 with 50 bytes, the range 120 to
    // 170 copies bytes 120 to 150 to its data from byte 20 on.
    const size_t from = begin > offset ? begin : offset;
    const size_t to = end < offset + region.size ? end : offset + region.size;
    if (from < to) std::memcpy(region.data + (from - offset), image + from, to - from);
    offset += region.size;
  }
  if (end <= rawSize_) return;
  // The first cell is rounded down and the end rounded up, so partly covered cells count. With a
  // raw size of 1000, the range 1006 to 1009 gives first 1 and last 3: cells 1 and 2.
  const size_t first = (begin > rawSize_ ? begin - rawSize_ : 0) / CELL;
  const size_t last = (end - rawSize_ + CELL - 1) / CELL;
  for (size_t v = first; v < last && v < projectVariables_.size(); ++v) {
    uint32_t cell;
    std::memcpy(&cell, image + rawSize_ + v * CELL, CELL);
    if (cell != CellOf(*projectVariables_[v])) SetCell(*projectVariables_[v], cell);
  }
  if (end <= instrumentsOffset_ || !bank_) return;
  const size_t slotSize = CELL * (1 + cellsPerInstrument_);
  const size_t from = begin > instrumentsOffset_ ? begin - instrumentsOffset_ : 0;
  const size_t to = end - instrumentsOffset_;
  for (size_t i = from / slotSize; i < INSTRUMENT_COUNT && i * slotSize < to; ++i) {
    const size_t slotBegin = i * slotSize;
    // The range is passed relative to the slot. Its end may lie beyond the slot, which does no
    // harm because the callee stops at the last cell.
    ApplyInstrument(static_cast<int>(i), image + instrumentsOffset_ + slotBegin,
                    from > slotBegin ? from - slotBegin : 0, to - slotBegin);
  }
}

void EditImage::ApplyInstrument(int index, const uint8_t *slot, size_t begin, size_t end) const {
  uint32_t kind;
  std::memcpy(&kind, slot, CELL);
  // Any other kind value leaves the instrument as it is.
  if (kind != IT_SAMPLE && kind != IT_MIDI) return;
  I_Instrument *instrument = bank_->GetInstrument(index);
  if (!instrument) return;
  if (instrument->GetType() != static_cast<InstrumentType>(kind)) {
    // A fresh object holds its kind's defaults: every cell of the slot is
    // written, not only the ones that differed from the old kind.
    bank_->SetKind(index, static_cast<InstrumentType>(kind));
    // Fetched again because the earlier pointer belongs to the object of the old kind. A later
    // range in the same slot then finds the kinds equal and sets only the cells it covers.
    instrument = bank_->GetInstrument(index);
    begin = 0;
    end = CELL * (1 + cellsPerInstrument_);
  }
  VisitVariables(*instrument, [this, slot, begin, end](size_t v, Variable &variable) {
    if (v >= cellsPerInstrument_) return false;
    const size_t cellBegin = CELL * (1 + v);
    // Cells outside the range are passed over but the walk goes on, since later ones may be
    // inside. Variables start at byte 4, after the kind.
    if (cellBegin + CELL <= begin || cellBegin >= end) return true;
    uint32_t cell;
    std::memcpy(&cell, slot + cellBegin, CELL);
    if (cell != CellOf(variable)) SetCell(variable, cell);
    return true;
  });
}

// True only when the whole range lies inside a single region added with the flag. A range that
// crosses a region border gives false, as does one among the variables, so EditHistory keeps such
// a change as a step of its own.
bool EditImage::IsBookkeeping(size_t begin, size_t end) const {
  size_t offset = 0;
  for (const Region &region : regions_) {
    if (begin >= offset && end <= offset + region.size) return region.bookkeeping;
    offset += region.size;
  }
  return false;
}
