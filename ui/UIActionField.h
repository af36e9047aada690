#pragma once

#include "foundation/Observable.h"
#include "ui/UIField.h"

#include <cstdint>
#include <string>

// A labelled command: A alone notifies the observers, with a pointer to the
// field's id (a uint32_t, usually a four-character code) as data.
class UIActionField : public UIField, public Observable {
public:
  UIActionField(const char *label, uint32_t id, const CellPoint &position);
  ~UIActionField() override {}

  void Draw(AppWindow &window, int rowOffset = 0) override;
  void OnClick() override;
  void ProcessArrow(unsigned short) override {}

  uint32_t GetID() const { return id_; }

private:
  std::string label_;
  uint32_t id_;
};
