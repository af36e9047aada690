#include "session/EditHistory.h"

#include <cstring>

namespace {

// Equal bytes between two changes that still go into one run: fewer runs
// for a block edit, whose rows lie a few bytes apart.
const size_t JOIN_GAP = 16;

}  // namespace

const int EditHistory::MAX_STEPS;
const size_t EditHistory::MAX_BYTES;

size_t EditHistory::Step::Bytes() const {
  return sizeof(Step) + runs.capacity() * sizeof(Run) + before.capacity() + after.capacity();
}

EditHistory::EditHistory()
    : position_(0), bytes_(0), open_(false), forget_(false), nextSerial_(1), baseSerial_(0), savedSerial_(0),
      changes_(0) {}

EditHistory::~EditHistory() {}

void EditHistory::Attach(Project *project) {
  Clear();
  image_.reset(project ? new EditImage(*project) : nullptr);
  baseline_.assign(image_ ? image_->Size() : 0, 0);
  scratch_.assign(baseline_.size(), 0);
  open_ = false;
  forget_ = false;
  baseSerial_ = nextSerial_++;
  savedSerial_ = baseSerial_;
}

void EditHistory::Clear() {
  steps_.clear();
  position_ = 0;
  bytes_ = 0;
}

void EditHistory::Begin(const EditPlace &place) {
  if (!image_) return;
  image_->Capture(baseline_.data());
  openPlace_ = place;
  open_ = true;
}

bool EditHistory::End() {
  if (!image_ || !open_) return false;
  open_ = false;
  if (forget_) {
    forget_ = false;
    ++changes_;
    Clear();
    // No state kept or reached later is the saved one.
    baseSerial_ = nextSerial_++;
    return true;
  }
  image_->Capture(scratch_.data());
  const uint8_t *was = baseline_.data();
  const uint8_t *now = scratch_.data();
  const size_t size = scratch_.size();

  Step step;
  size_t i = 0;
  while (i < size) {
    // Equal stretches are skipped a word at a time.
    while (i + 8 <= size && std::memcmp(was + i, now + i, 8) == 0) i += 8;
    while (i < size && was[i] == now[i]) ++i;
    if (i >= size) break;
    size_t end = i + 1;
    size_t last = i;
    while (end < size && end - last <= JOIN_GAP) {
      if (was[end] != now[end]) last = end;
      ++end;
    }
    const size_t length = last + 1 - i;
    step.runs.push_back(Run{static_cast<uint32_t>(i), static_cast<uint32_t>(length)});
    step.before.insert(step.before.end(), was + i, was + i + length);
    step.after.insert(step.after.end(), now + i, now + i + length);
    i = last + 1;
  }
  if (step.runs.empty()) return false;

  // Flags a screen sets after the edit that caused them belong to that
  // edit's step (when it is the last one made and not undone).
  bool bookkeeping = true;
  for (const Run &run : step.runs)
    bookkeeping = bookkeeping && image_->IsBookkeeping(run.offset, run.offset + run.length);
  if (bookkeeping && position_ > 0 && position_ == steps_.size()) {
    Step &last = steps_.back();
    bytes_ -= last.Bytes();
    last.runs.insert(last.runs.end(), step.runs.begin(), step.runs.end());
    last.before.insert(last.before.end(), step.before.begin(), step.before.end());
    last.after.insert(last.after.end(), step.after.begin(), step.after.end());
    // A state of its own: a save made before it is not this state.
    last.serial = nextSerial_++;
    bytes_ += last.Bytes();
    ++changes_;
    return true;
  }
  step.runs.shrink_to_fit();
  step.before.shrink_to_fit();
  step.after.shrink_to_fit();
  step.place = openPlace_;
  step.serial = nextSerial_++;

  // A new edit ends what could be redone.
  while (steps_.size() > position_) {
    bytes_ -= steps_.back().Bytes();
    steps_.pop_back();
  }
  bytes_ += step.Bytes();
  steps_.push_back(std::move(step));
  position_ = steps_.size();
  ++changes_;
  Trim();
  return true;
}

void EditHistory::Exclude() {
  if (!image_) return;
  if (open_) image_->Capture(baseline_.data());
  MarkUnsaved();
  ++changes_;
}

void EditHistory::Trim() {
  while (steps_.size() > 1 && (steps_.size() > static_cast<size_t>(MAX_STEPS) || bytes_ > MAX_BYTES)) {
    bytes_ -= steps_.front().Bytes();
    baseSerial_ = steps_.front().serial;
    steps_.pop_front();
    --position_;
  }
}

void EditHistory::Apply(const Step &step, bool forward) {
  // The image now, with the step's side laid over it: variables are set
  // from whole cells.
  image_->Capture(scratch_.data());
  // Runs merged into a step may touch the same bytes: redo lays them in
  // the order they were made, undo in the reverse order.
  const std::vector<uint8_t> &bytes = forward ? step.after : step.before;
  std::vector<size_t> starts(step.runs.size());
  size_t at = 0;
  for (size_t r = 0; r < step.runs.size(); ++r) {
    starts[r] = at;
    at += step.runs[r].length;
  }
  for (size_t k = 0; k < step.runs.size(); ++k) {
    const size_t r = forward ? k : step.runs.size() - 1 - k;
    std::memcpy(scratch_.data() + step.runs[r].offset, bytes.data() + starts[r], step.runs[r].length);
  }
  for (const Run &run : step.runs) image_->Apply(scratch_.data(), run.offset, run.offset + run.length);
}

bool EditHistory::Undo(EditPlace &place) { return Travel(false, place); }

bool EditHistory::Redo(EditPlace &place) { return Travel(true, place); }

bool EditHistory::Travel(bool forward, EditPlace &place) {
  if (!image_) return false;
  const bool wasOpen = open_;
  if (wasOpen) End();
  const bool done = forward ? CanRedo() : CanUndo();
  if (done) {
    const Step &step = forward ? steps_[position_++] : steps_[--position_];
    Apply(step, forward);
    place = step.place;
    ++changes_;
  }
  if (wasOpen) Begin(openPlace_);
  return done;
}

uint64_t EditHistory::CurrentSerial() const { return position_ > 0 ? steps_[position_ - 1].serial : baseSerial_; }

void EditHistory::MarkSaved() { savedSerial_ = CurrentSerial(); }

void EditHistory::MarkUnsaved() { savedSerial_ = 0; }

bool EditHistory::IsModified() const { return image_ && CurrentSerial() != savedSerial_; }
