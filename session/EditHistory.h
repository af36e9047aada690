#pragma once

#include "session/EditImage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Where an edit was made, as the window records it (the screen, the shared
// cursor, the screen's own cursor). The history only keeps it.
struct EditPlace {
  static const int SIZE = 16;
  int values[SIZE];
  EditPlace() {
    for (int &v : values) v = 0;
  }
};

// Undo and redo for an open project. A gesture (Begin ... End) becomes one
// step holding the bytes it changed, before and after, found by comparing
// two captures of the project's EditImage; a gesture that changed nothing
// leaves no step. Steps are kept up to MAX_STEPS and MAX_BYTES, the oldest
// going first. It also knows whether the project differs from what was last
// saved: undoing back to the saved state is "saved" again.
//
// Nothing is ever freed under the audio: a step writes bytes back into the
// project's fixed arrays and variables, the same places an edit writes.
//
// Main thread, with the mixer lock held (Undo and Redo write into the
// project).
class EditHistory {
public:
  static const int MAX_STEPS = 1024;
  static const size_t MAX_BYTES = 16u * 1024u * 1024u;

  EditHistory();
  ~EditHistory();

  // Starts empty for `project`, whose state now counts as saved; null
  // forgets everything.
  void Attach(Project *project);
  bool IsAttached() const { return image_ != nullptr; }

  // A gesture begins at `place`: the state now is what it changes.
  void Begin(const EditPlace &place);
  bool IsOpen() const { return open_; }
  // The gesture is over: what it changed becomes one step. True when it
  // changed anything.
  bool End();
  // What the open gesture does cannot be undone (it deletes files, renumbers
  // samples): when it ends the history is forgotten and the project stays
  // unsaved.
  void ForgetAtEnd() { forget_ = true; }
  // What the open gesture changed so far stays out of the history (a
  // sample import): the steps before it still apply, and the project is
  // unsaved until the next save.
  void Exclude();
  // Counts every change of the project the history has seen: steps made,
  // undone, redone, forgotten or excluded.
  uint64_t GetChangeCount() const { return changes_; }

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // Puts back the state before the last step, or after the next one; the
  // place of its edit in `place`. False when there is none. An open
  // gesture is ended first and begins again after, so the undo is not
  // taken for an edit of its own.
  bool Undo(EditPlace &place);
  bool Redo(EditPlace &place);

  // The state now is the saved one.
  void MarkSaved();
  // The state now differs from any save (a recovery copy was loaded).
  void MarkUnsaved();
  bool IsModified() const;

  int GetStepCount() const { return static_cast<int>(steps_.size()); }
  // The bytes the steps hold, bookkeeping included.
  size_t GetBytes() const { return bytes_; }

private:
  struct Run {
    uint32_t offset;
    uint32_t length;
  };
  struct Step {
    EditPlace place;
    uint64_t serial;
    std::vector<Run> runs;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    size_t Bytes() const;
  };

  void Clear();
  void Trim();
  // Writes one side of `step` into the project.
  void Apply(const Step &step, bool forward);
  // Undo (backward) or Redo (forward).
  bool Travel(bool forward, EditPlace &place);
  uint64_t CurrentSerial() const;

  std::unique_ptr<EditImage> image_;
  std::vector<uint8_t> baseline_;
  std::vector<uint8_t> scratch_;
  std::deque<Step> steps_;
  size_t position_;  // steps applied: undo takes steps_[position_ - 1]
  size_t bytes_;
  bool open_;
  bool forget_;
  EditPlace openPlace_;
  uint64_t nextSerial_;
  // The state below the oldest step kept, and the saved one.
  uint64_t baseSerial_;
  uint64_t savedSerial_;
  uint64_t changes_;
};
