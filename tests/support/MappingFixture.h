#pragma once

#include <string>
#include <utility>
#include <vector>

// Builds the text of a mapping file entry by entry:
//   MappingFixture().Map("key:0:x", "/event/a").Text()
// Root() renames the root element; Entry() adds an element with the raw
// attribute text given, for entries that lack "src" or "dst".
class MappingFixture {
public:
  MappingFixture &Root(const std::string &name) {
    root_ = name;
    return *this;
  }
  MappingFixture &Map(const std::string &src, const std::string &dst) {
    return Entry("src=\"" + src + "\" dst=\"" + dst + "\"");
  }
  MappingFixture &Entry(const std::string &attributes) {
    entries_.push_back(attributes);
    return *this;
  }
  std::string Text() const;
  // The same text with its last tag cut short, which the XML reader
  // refuses.
  std::string Truncated() const {
    std::string t = Text();
    return t.substr(0, t.size() - 2);
  }

  // The bundled desktop layout's shape: a game pad on the first joystick.
  static MappingFixture GamePad();

private:
  std::string root_ = "MAPPINGS";
  std::vector<std::string> entries_;
};
