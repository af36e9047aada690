#pragma once

#include "foundation/Observable.h"
#include "ui/UIIntVarField.h"

#include <cstdint>

class WatchedVariable;

// The tempo: an integer field that also taps the tempo (B alone) and nudges
// it (B + LEFT slower, B + RIGHT faster) on the open project, and tells its
// observers, with a pointer to its id, whenever the tempo variable changes
// (a tap changes it without the field being edited).
class UITempoField : public UIIntVarField, public Observable, public I_Observer {
public:
  UITempoField(uint32_t id, const CellPoint &position, WatchedVariable &variable, const char *format, int min, int max,
               int small, int big);
  ~UITempoField() override;

  void OnBClick() override;
  void ProcessBArrow(unsigned short direction) override;
  // The variable changed.
  void Update(Observable &o, void *data) override;

  uint32_t GetID() const { return id_; }

private:
  uint32_t id_;
  WatchedVariable &watched_;
};
