#pragma once

#include "ui/UIField.h"

#include <string>

// A label among the fields: never focused, always in the foreground colour.
class UIStaticField : public UIField {
public:
  UIStaticField(const CellPoint &position, const char *text);
  ~UIStaticField() override {}

  void Draw(AppWindow &window, int rowOffset = 0) override;
  void OnClick() override {}
  void ProcessArrow(unsigned short) override {}
  bool IsStatic() override { return true; }

private:
  std::string text_;
};
