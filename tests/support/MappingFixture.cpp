/*
 * Joins the collected entries into the text of a mapping file, one MAP element a line inside the
 * root element, and provides a ready-made game pad layout built through the same chained calls.
 */
#include "support/MappingFixture.h"

std::string MappingFixture::Text() const {
  std::string text = "<?xml version=\"1.0\"?>\n<" + root_ + ">\n";
  for (const std::string &e : entries_) text += "  <MAP " + e + "/>\n";
  return text + "</" + root_ + ">\n";
}

MappingFixture MappingFixture::GamePad() {
  return MappingFixture()
      .Map("hat:0:0:0", "/event/up")
      .Map("hat:0:0:1", "/event/right")
      .Map("hat:0:0:2", "/event/down")
      .Map("hat:0:0:3", "/event/left")
      .Map("but:0:0", "/event/a")
      .Map("but:0:1", "/event/b")
      .Map("but:0:4", "/event/lshoulder")
      .Map("but:0:5", "/event/rshoulder")
      .Map("but:0:7", "/event/start");
}
