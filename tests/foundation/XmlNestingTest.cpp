/*
 * Checks the element depth that XmlNesting counts in raw text, and the limit it sets on that
 * depth. Depth is the largest number of elements open at once, so siblings do not add up and a
 * self-closed element counts as one level.
 */
#include "foundation/XmlNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested(2) gives <a><a></a></a>. Each opening tag takes 3 bytes, so the first 3 * levels bytes
// hold only openings; the limit test uses this to cut a text at an exact depth.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; i++) text += "<a>";
  for (int i = 0; i < levels; i++) text += "</a>";
  return text;
}

}  // namespace

// The scan must never see less nesting than the XML library would build:
// markup the library skips is skipped the same way, and nothing more.
TEST(XmlNestingTest, CountsElementsTheWayTheLibraryReadsMarkup) {
  struct Case {
    const char *what;
    std::string text;
    int depth;
  };
  // The row with the zero byte passes its length, 10, since a plain literal would end at the zero.
  // In the deep row, 300 levels report 257: the count stops there.
  const Case cases[] = {
      {"empty", "", 0},
      {"one self-closed element", "<A v=\"1\" />", 1},
      {"save-file shape", "<ZINTOR><SONG><DATA VALUE=\"255\" LENGTH=\"64\" /><DATA>00FF</DATA></SONG></ZINTOR>", 3},
      {"siblings do not add up", "<a></a><a><b/></a><a></a>", 2},
      {"unclosed elements still nest", "<a><a><a>", 3},
      {"declaration and doctype", "<?xml version=\">\"?><!DOCTYPE x><a><b/></a>", 2},
      {"comment hides tags", "<a><!-- <b><c><d> --><e/></a>", 2},
      {"CDATA hides tags", "<a><![CDATA[<b><c>]]></a>", 1},
      {"a comment's end is looked for after its opening", "<!--><![CDATA[--><a><b/></a>]]>", 2},
      {"quoted '>' and '/>' stay inside the tag", "<a v=\"x>y\" w='/>'><b c='>'/></a>", 2},
      {"tag-like text in a value", "<a v=\"<b><c><d>\"></a>", 1},
      {"unknown markup ends at its '>'", "<1 '><a><b></b></a>", 2},
      {"a closing tag at the top is no level", "</x><a></a>", 1},
      {"the library stops at a zero byte", std::string("<a>\0<b><c>", 10), 1},
      {"non-ASCII names are elements", "<\xC3\xA9t\xC3\xA9><b/></\xC3\xA9t\xC3\xA9>", 2},
      {"DEL starts an element as well", "<\x7F><\x7F>", 2},
      {"deep", Nested(300), 257},
  };
  for (const Case &c : cases) EXPECT_EQ(XmlNesting::Depth(c.text.data(), c.text.size()), c.depth) << c.what;
}

TEST(XmlNestingTest, AcceptsUpToTheLimitOnly) {
  const std::string atLimit = Nested(XmlNesting::MAX_DEPTH);
  const std::string beyond = Nested(XmlNesting::MAX_DEPTH + 1);
  EXPECT_TRUE(XmlNesting::Acceptable(atLimit.data(), atLimit.size(), "file"));
  EXPECT_FALSE(XmlNesting::Acceptable(beyond.data(), beyond.size(), "file"));
  // The size bounds the scan as well as a zero byte does.
  EXPECT_TRUE(XmlNesting::Acceptable(beyond.data(), 3 * XmlNesting::MAX_DEPTH, "file"));
  // A null pointer is accepted whatever the size says, so it must not be read.
  EXPECT_TRUE(XmlNesting::Acceptable(nullptr, 10, "file"));
}
