/*
 * Checks how byte, command and parameter arrays become XML children of at most 64 bytes each and
 * how they are read back. The save calls append a named element to a parent, and the tests walk
 * its children through TinyXML. A chunk of equal bytes becomes a VALUE and LENGTH pair, a mixed
 * one becomes hex text. Reading takes such an element and fills a destination whose size bounds
 * the result, whatever the file claims. The last test covers the two-digit IDs.
 */
#include "model/DataChunkXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses one element from text; the document keeps it alive.
TiXmlElement *ParseElement(TiXmlDocument &doc, const std::string &xml) {
  doc.Parse(xml.c_str());
  // A parse error is only recorded here and the function still returns, so callers must check the
  // pointer before they use it.
  EXPECT_FALSE(doc.Error()) << xml;
  return doc.RootElement();
}

struct ChunkLayout {
  int size;
  unsigned char fill;
  int chunks;
  // Bytes left for the last chunk: 4080 is 63 * 64 + 48, which gives 64 chunks and a last length
  // of 48.
  int lastLength;
};

}  // namespace

TEST(DataChunkXmlTest, UniformArraysAreWrittenAsRunsOfSixtyFour) {
  const ChunkLayout layouts[] = {
      {2048, 0xFF, 32, 64},   // song grid
      {4080, 0xFF, 64, 48},   // chain and phrase columns
      {16320, 0x2D, 255, 64}, // a command column of "----"
      {8160, 0x00, 128, 32},  // a parameter column
  };
  for (const ChunkLayout &layout : layouts) {
    std::vector<unsigned char> bytes(layout.size, layout.fill);
    TiXmlElement parent("PARENT");
    SaveDataChunks(&parent, "ARRAY", bytes.data(), layout.size);
    TiXmlElement *array = parent.FirstChildElement("ARRAY");
    ASSERT_TRUE(array);
    int count = 0;
    const TiXmlElement *last = nullptr;
    for (const TiXmlElement *data = array->FirstChildElement(); data; data = data->NextSiblingElement()) {
      EXPECT_EQ(std::string("DATA"), data->ValueStr());
      EXPECT_EQ(std::to_string(layout.fill), data->Attribute("VALUE"));
      // A run carries everything in its attributes, so the element must have no text.
      EXPECT_EQ(nullptr, data->GetText());
      last = data;
      ++count;
    }
    EXPECT_EQ(layout.chunks, count) << layout.size;
    ASSERT_TRUE(last);
    EXPECT_EQ(std::to_string(layout.lastLength), last->Attribute("LENGTH"));
    // VALUE comes before LENGTH.
    EXPECT_EQ(std::string("VALUE"), last->FirstAttribute()->Name());
  }
}

TEST(DataChunkXmlTest, ChunkWithOneDifferentByteIsWrittenAsUpperCaseHex) {
  std::vector<unsigned char> bytes(64, 0xFF);
  // Changing only the two end bytes is enough to rule out a run, and it also shows that the text
  // keeps the byte order.
  bytes[0] = 0x0A;
  bytes[63] = 0xB1;
  TiXmlElement parent("PARENT");
  SaveDataChunks(&parent, "ARRAY", bytes.data(), 64);
  const TiXmlElement *data = parent.FirstChildElement("ARRAY")->FirstChildElement("DATA");
  ASSERT_TRUE(data);
  EXPECT_EQ(nullptr, data->FirstAttribute());
  const std::string text = data->GetText();
  // Two digits per byte: 64 bytes give 128 characters, so offset 124 is where byte 62 starts.
  ASSERT_EQ(128u, text.size());
  EXPECT_EQ("0AFF", text.substr(0, 4));
  EXPECT_EQ("FFB1", text.substr(124, 4));
}

TEST(DataChunkXmlTest, CommandsAndParametersTravelLittleEndian) {
  const uint32_t codes[2] = {0x4C424154u /* "TABL" */, 0x2D2D2D2Du};
  const unsigned short params[2] = {0x0185, 0x0000};
  TiXmlElement parent("PARENT");
  SaveCommandChunks(&parent, "CMD", codes, 2);
  SaveParamChunks(&parent, "PARAM", params, 2);
  // The low byte goes first: 0x4C424154 is written as 54 41 42 4C, which spells "TABL" in the
  // file.
  EXPECT_STREQ("5441424C2D2D2D2D", parent.FirstChildElement("CMD")->FirstChildElement()->GetText());
  EXPECT_STREQ("85010000", parent.FirstChildElement("PARAM")->FirstChildElement()->GetText());

  uint32_t codesBack[2] = {0, 0};
  unsigned short paramsBack[2] = {0, 0};
  // The last argument counts array entries, not bytes: two codes take eight bytes of hex, two
  // parameters take four.
  RestoreCommandChunks(parent.FirstChildElement("CMD"), codesBack, 2);
  RestoreParamChunks(parent.FirstChildElement("PARAM"), paramsBack, 2);
  EXPECT_EQ(codes[0], codesBack[0]);
  EXPECT_EQ(codes[1], codesBack[1]);
  EXPECT_EQ(params[0], paramsBack[0]);
}

TEST(DataChunkXmlTest, ReadingIsBoundedByTheDestination) {
  struct Case {
    const char *what;
    const char *xml;
    const char *expected;  // 8 destination bytes as hex; EE = untouched
    int written;
  };
  // Digits are not validated, which explains the lower case row: 'a' reads as 97 - 55 = 42 and 'b'
  // as 43, and 42 * 16 + 43 = 0x2CB, stored as CB.
  const Case cases[] = {
      {"run then hex", "<A><DATA VALUE='7' LENGTH='3'/><DATA>0102</DATA></A>", "07070701 02EEEEEE", 5},
      {"run longer than the array", "<A><DATA VALUE='1' LENGTH='100'/></A>", "01010101 01010101", 8},
      {"huge run", "<A><DATA VALUE='1' LENGTH='99999999999999'/></A>", "01010101 01010101", 8},
      {"negative LENGTH", "<A><DATA VALUE='1' LENGTH='-5'/><DATA>02</DATA></A>", "02EEEEEE EEEEEEEE", 1},
      {"non-numeric LENGTH", "<A><DATA VALUE='1' LENGTH='abc'/></A>", "EEEEEEEE EEEEEEEE", 0},
      {"missing LENGTH", "<A><DATA VALUE='1'/></A>", "EEEEEEEE EEEEEEEE", 0},
      {"hex longer than the array", "<A><DATA>00112233445566778899AABB</DATA></A>", "00112233 44556677", 8},
      {"odd last digit ignored", "<A><DATA>ABC</DATA></A>", "ABEEEEEE EEEEEEEE", 1},
      {"lower case is not hex", "<A><DATA>ab</DATA></A>", "CBEEEEEE EEEEEEEE", 1},
      {"empty child writes nothing", "<A><DATA/><DATA>01</DATA></A>", "01EEEEEE EEEEEEEE", 1},
      {"any child name", "<A><X VALUE='2' LENGTH='2'/></A>", "0202EEEE EEEEEEEE", 2},
      {"value above a byte keeps its low byte", "<A><DATA VALUE='258' LENGTH='1'/></A>", "02EEEEEE EEEEEEEE", 1},
  };
  for (const Case &c : cases) {
    TiXmlDocument doc;
    TiXmlElement *element = ParseElement(doc, c.xml);
    ASSERT_TRUE(element) << c.what;
    unsigned char dst[8];
    // The filler differs from the bytes the cases write, so a position the reader left alone shows
    // up as EE.
    memset(dst, 0xEE, sizeof(dst));
    // The return value is the number of bytes stored, not the number the file asked for: a run of
    // 100 into these 8 bytes returns 8.
    const int written = RestoreDataChunks(element, dst, sizeof(dst));
    std::string hex;
    for (int i = 0; i < 8; ++i) {
      char pair[3];
      snprintf(pair, sizeof(pair), "%02X", dst[i]);
      hex += pair;
      if (i == 3)
        hex += ' ';
    }
    EXPECT_EQ(c.expected, hex) << c.what;
    EXPECT_EQ(c.written, written) << c.what;
  }
}

TEST(DataChunkXmlTest, HexIdsAreCheckedAgainstTheirRange) {
  struct Case {
    const char *text;
    bool ok;
    int index;
  };
  const Case cases[] = {
      {"00", true, 0},  {"7F", true, 127}, {"8F", true, 143}, {"90", false, 0},
      {"7f", false, 0}, {"5", false, 0},   {"", false, 0},    {" 1", false, 0},
  };
  for (const Case &c : cases) {
    int index = -1;
    EXPECT_EQ(c.ok, ParseHexId(c.text, 144, &index)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.index, index) << c.text;
    }
  }
  int index = -1;
  EXPECT_FALSE(ParseHexId(nullptr, 144, &index));
  // The limit itself is refused: 0x80 is 128, one past the last index of a 128-entry array.
  EXPECT_FALSE(ParseHexId("80", 128, &index));
}
