#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class InstrumentBank;
class Project;
class Variable;

// Everything the screens can edit in an open project, seen as one string
// of bytes: the song grid, the chains, the phrases, the tables, the grooves
// and every number the project and its instruments hold in variables. Two
// captures differ exactly where an edit changed something, whatever made
// the edit, so the edit history needs to know nothing of the screens.
//
// The layout is fixed for the life of the project: the arrays have the
// sizes the data model gives them, and each instrument has a slot of its
// kind followed by as many cells as the largest kind has variables. An
// instrument's object may be replaced by one of another kind (a clone of a
// MIDI instrument into a sample instrument), so its variables are looked up
// afresh at every capture and never remembered. Texts are not part of it
// (the screens edit none).
//
// Main thread, with the mixer lock held while Apply writes what the audio
// cycle reads.
class EditImage {
public:
  explicit EditImage(Project &project);

  size_t Size() const { return size_; }
  // Fills `out` (Size() bytes) with the project's state now.
  void Capture(uint8_t *out) const;
  // Writes bytes [begin, end) of `image`, a whole image, back into the
  // project. A variable whose cell the range touches is set from its four
  // bytes with the usual change notification, so the parts that watch it
  // (an instrument watching its sample) follow as they do after an edit.
  void Apply(const uint8_t *image, size_t begin, size_t end) const;
  // Whether [begin, end) lies wholly in the allocation flags of the
  // chains, phrases and tables: bookkeeping a screen updates after the
  // edit that caused it (a chain marked used once A is let go).
  bool IsBookkeeping(size_t begin, size_t end) const;

private:
  struct Region {
    uint8_t *data;
    size_t size;
    bool bookkeeping;
  };

  // Writes the cells of instrument `index` touched by [begin, end), or all
  // of them after its kind had to change, from `slot` (its part of a whole
  // image).
  void ApplyInstrument(int index, const uint8_t *slot, size_t begin, size_t end) const;

  std::vector<Region> regions_;
  // The project's own variables: the project object lives as long as the
  // image.
  std::vector<Variable *> projectVariables_;
  InstrumentBank *bank_;
  size_t cellsPerInstrument_;
  size_t rawSize_;
  size_t instrumentsOffset_;
  size_t size_;
};
