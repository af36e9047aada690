#include "foundation/DataChunkCodec.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The "DATA" children of the element `name` under root, as compact text.
std::vector<std::string> Chunks(TiXmlElement &root, const char *name) {
  std::vector<std::string> out;
  TiXmlElement *holder = root.FirstChildElement(name);
  if (!holder) return out;
  for (TiXmlElement *d = holder->FirstChildElement(); d; d = d->NextSiblingElement()) {
    std::string s = d->Value();
    if (d->Attribute("VALUE")) s += std::string(" V=") + d->Attribute("VALUE") + " L=" + d->Attribute("LENGTH");
    if (d->GetText()) s += std::string(" ") + d->GetText();
    out.push_back(s);
  }
  return out;
}

// Parses "<N>...</N>" and decodes it into dst.
size_t Decode(const std::string &xml, uint8_t *dst, size_t size) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  EXPECT_FALSE(doc.Error()) << xml;
  return DataChunkCodec::Restore(doc.RootElement(), dst, size);
}

}  // namespace

TEST(DataChunkCodecTest, RunsAndHexChunksOf64) {
  std::vector<uint8_t> bytes(4080, 0xFF);
  bytes[64 + 5] = 0x0A;  // a single differing byte makes the chunk hexadecimal
  TiXmlElement root("SONG");
  DataChunkCodec::Save(&root, "CHAINS", bytes.data(), bytes.size());
  std::vector<std::string> chunks = Chunks(root, "CHAINS");
  ASSERT_EQ(chunks.size(), 64u);
  EXPECT_EQ(chunks[0], "DATA V=255 L=64");
  std::string hex;
  for (int i = 0; i < 64; i++) hex += (i == 5) ? "0A" : "FF";
  EXPECT_EQ(chunks[1], "DATA " + hex);
  EXPECT_EQ(chunks[62], "DATA V=255 L=64");
  EXPECT_EQ(chunks[63], "DATA V=255 L=48");
  // VALUE is written before LENGTH.
  TiXmlPrinter p;
  root.FirstChildElement("CHAINS")->FirstChildElement()->Accept(&p);
  EXPECT_EQ(p.Str(), "<DATA VALUE=\"255\" LENGTH=\"64\" />\n");

  std::vector<uint8_t> back(4080, 0);
  EXPECT_EQ(DataChunkCodec::Restore(root.FirstChildElement("CHAINS"), back.data(), back.size()), 4080u);
  EXPECT_EQ(back, bytes);
}

TEST(DataChunkCodecTest, CommandsAndParamsTravelInFileOrder) {
  const uint32_t codes[2] = {0x4C424154u /* "TABL" */, 0x2D2D2D2Du};
  const uint16_t params[3] = {0x0085, 0x1234, 0x0000};
  TiXmlElement root("SONG");
  DataChunkCodec::SaveCommands(&root, "COMMAND1", codes, 2);
  DataChunkCodec::SaveParams(&root, "PARAM1", params, 3);
  EXPECT_EQ(Chunks(root, "COMMAND1"), (std::vector<std::string>{"DATA 5441424C2D2D2D2D"}));
  EXPECT_EQ(Chunks(root, "PARAM1"), (std::vector<std::string>{"DATA 850034120000"}));

  uint32_t codesBack[2] = {0, 0};
  uint16_t paramsBack[3] = {0, 0, 0};
  DataChunkCodec::RestoreCommands(root.FirstChildElement("COMMAND1"), codesBack, 2);
  DataChunkCodec::RestoreParams(root.FirstChildElement("PARAM1"), paramsBack, 3);
  EXPECT_EQ(codesBack[0], codes[0]);
  EXPECT_EQ(codesBack[1], codes[1]);
  EXPECT_EQ(paramsBack[1], 0x1234);

  // A short element leaves the rest as it was, down to the byte: one byte
  // of data replaces only the low byte of the first parameter.
  TiXmlDocument doc;
  doc.Parse("<P><DATA>85</DATA></P><C><DATA>54</DATA></C>");
  uint16_t kept[2] = {0x1234, 0x5678};
  EXPECT_EQ(DataChunkCodec::RestoreParams(doc.FirstChildElement("P"), kept, 2), 1u);
  EXPECT_EQ(kept[0], 0x1285);
  EXPECT_EQ(kept[1], 0x5678);
  uint32_t codeKept[1] = {0x2D2D2D2Du};
  EXPECT_EQ(DataChunkCodec::RestoreCommands(doc.FirstChildElement("C"), codeKept, 1), 1u);
  EXPECT_EQ(codeKept[0], 0x2D2D2D54u);
}

// Attributes from the file are read as their leading integer and kept
// inside the int range.
TEST(DataChunkCodecTest, IntAttributeTakesTheLeadingNumberSaturated) {
  struct Case {
    const char *xml;
    bool found;
    int value;
  };
  const Case cases[] = {
      {"<T ID=\"42\"/>", true, 42},
      {"<T ID=\"12abc\"/>", true, 12},
      {"<T ID=\"-7\"/>", true, -7},
      {"<T ID=\"99999999999999999999\"/>", true, 2147483647},
      {"<T ID=\"-99999999999\"/>", true, -2147483647 - 1},
      {"<T ID=\"abc\"/>", false, -1},
      {"<T ID=\"\"/>", false, -1},
      {"<T/>", false, -1},
  };
  for (const Case &c : cases) {
    TiXmlDocument doc;
    doc.Parse(c.xml);
    int value = -1;
    EXPECT_EQ(DataChunkCodec::IntAttribute(doc.RootElement(), "ID", &value), c.found) << c.xml;
    EXPECT_EQ(value, c.value) << c.xml;
  }
}

// Reading comes from the file: every form stays inside the destination.
TEST(DataChunkCodecTest, ReadingIsBoundedByTheDestination) {
  struct Case {
    const char *what;
    std::string xml;
    size_t written;
    std::vector<uint8_t> bytes;  // the 4-byte destination afterwards, from 0xEE
  };
  const Case cases[] = {
      {"run longer than the array", "<N><DATA VALUE=\"7\" LENGTH=\"1000000\"/></N>", 4, {7, 7, 7, 7}},
      {"text longer than the array", "<N><DATA>0102030405060708</DATA></N>", 4, {1, 2, 3, 4}},
      {"negative length", "<N><DATA VALUE=\"7\" LENGTH=\"-5\"/><DATA>01</DATA></N>", 1, {1, 0xEE, 0xEE, 0xEE}},
      {"length not a number", "<N><DATA VALUE=\"7\" LENGTH=\"many\"/></N>", 0, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"length missing", "<N><DATA VALUE=\"7\"/></N>", 0, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"short element keeps the rest", "<N><DATA>0A0B</DATA></N>", 2, {0x0A, 0x0B, 0xEE, 0xEE}},
      {"odd last digit ignored", "<N><DATA>0A0</DATA></N>", 1, {0x0A, 0xEE, 0xEE, 0xEE}},
      {"any child name, in order", "<N><X VALUE=\"1\" LENGTH=\"2\"/><DATA/><Y>FF</Y></N>", 3, {1, 1, 0xFF, 0xEE}},
      {"value wraps to a byte", "<N><DATA VALUE=\"258\" LENGTH=\"1\"/></N>", 1, {2, 0xEE, 0xEE, 0xEE}},
      // ('f' - 55) * 16 + ('f' - 55) = 799, whose low byte is 0x1F
      {"lower-case digits decode differently", "<N><DATA>ff</DATA></N>", 1, {0x1F, 0xEE, 0xEE, 0xEE}},
      {"empty element", "<N/>", 0, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case &c : cases) {
    uint8_t buffer[8];
    memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_EQ(Decode(c.xml, buffer + 2, 4), c.written) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(buffer + 2, buffer + 6), c.bytes) << c.what;
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(buffer[1], 0xEE);
    EXPECT_EQ(buffer[6], 0xEE) << c.what;
    EXPECT_EQ(buffer[7], 0xEE) << c.what;
  }
}

// A run or a text that ends exactly at the end of the array fills it; one
// byte longer is cut there. The array sits between guard bytes, so that a
// single byte written past its end shows (a sanitizer sees nothing inside
// one buffer). Each form also follows a first chunk, where the room left
// is what bounds it.
TEST(DataChunkCodecTest, ChunksEndingAtTheArraysEndAndOnePast) {
  struct Case {
    const char *what;
    std::string xml;
    size_t written;
    std::vector<uint8_t> bytes;  // the 4-byte destination afterwards, from 0xEE
  };
  const Case cases[] = {
      {"run, exactly", "<N><DATA VALUE=\"7\" LENGTH=\"4\"/></N>", 4, {7, 7, 7, 7}},
      {"run, one past", "<N><DATA VALUE=\"7\" LENGTH=\"5\"/></N>", 4, {7, 7, 7, 7}},
      {"text, exactly", "<N><DATA>01020304</DATA></N>", 4, {1, 2, 3, 4}},
      {"text, one past", "<N><DATA>0102030405</DATA></N>", 4, {1, 2, 3, 4}},
      {"run after a text, exactly", "<N><DATA>0102</DATA><DATA VALUE=\"9\" LENGTH=\"2\"/></N>", 4, {1, 2, 9, 9}},
      {"run after a text, one past", "<N><DATA>0102</DATA><DATA VALUE=\"9\" LENGTH=\"3\"/></N>", 4, {1, 2, 9, 9}},
      {"text after a run, exactly", "<N><DATA VALUE=\"9\" LENGTH=\"3\"/><DATA>05</DATA></N>", 4, {9, 9, 9, 5}},
      {"text after a run, one past", "<N><DATA VALUE=\"9\" LENGTH=\"3\"/><DATA>0506</DATA></N>", 4, {9, 9, 9, 5}},
      {"run after a full array", "<N><DATA>01020304</DATA><DATA VALUE=\"9\" LENGTH=\"1\"/></N>", 4, {1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    uint8_t buffer[8];
    memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_EQ(Decode(c.xml, buffer + 2, 4), c.written) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(buffer + 2, buffer + 6), c.bytes) << c.what;
    EXPECT_EQ(buffer[1], 0xEE) << c.what;
    EXPECT_EQ(buffer[6], 0xEE) << c.what;
  }
  // The byte-level halves on their own, at the capacity and one past.
  uint8_t run[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_EQ(DataChunkCodec::FillRun(5, 2, run, 2), 2u);
  EXPECT_EQ(DataChunkCodec::FillRun(6, 3, run, 2), 2u);
  EXPECT_EQ(run[1], 6);
  EXPECT_EQ(run[2], 0xEE);
  uint8_t hex[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_EQ(DataChunkCodec::DecodeHex("0A0B", hex, 2), 2u);
  EXPECT_EQ(DataChunkCodec::DecodeHex("0C0D0E", hex, 2), 2u);
  EXPECT_EQ(hex[1], 0x0D);
  EXPECT_EQ(hex[2], 0xEE);
}

TEST(DataChunkCodecTest, HexHelpers) {
  const uint8_t bytes[] = {0x00, 0x9F, 0xA0, 0xFF};
  char text[9];
  DataChunkCodec::EncodeHex(bytes, 4, text);
  EXPECT_STREQ(text, "009FA0FF");
  uint8_t back[4] = {0};
  EXPECT_EQ(DataChunkCodec::DecodeHex(text, back, 4), 4u);
  EXPECT_EQ(memcmp(back, bytes, 4), 0);
  EXPECT_EQ(DataChunkCodec::DecodeHex(text, back, 2), 2u);
  EXPECT_EQ(DataChunkCodec::DecodeHex(nullptr, back, 4), 0u);
  EXPECT_FALSE(DataChunkCodec::IsRun(bytes, 4));
  EXPECT_TRUE(DataChunkCodec::IsRun(bytes, 1));
}
