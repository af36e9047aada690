/*
 * Turns byte arrays into XML elements cut into 64-byte chunks, and back. The command and parameter
 * functions flatten their values to bytes and pass them through the byte functions, so one encoder
 * and one decoder define the format. The decoder keeps a single write position across the
 * children, so chunks must stand in the order in which they were saved.
 */
#include "model/DataChunkXml.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

const int CHUNK_SIZE = 64;
const char HEX_DIGITS[] = "0123456789ABCDEF";

// One hexadecimal digit as the file format reads it: a decimal digit by its
// value, any other character as its code minus 55 ('A'-'F' give 10-15).
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  // Other characters give numbers outside 0..15: 'a' (97) gives 42 and a space (32) gives -23. The
  // cast keeps codes above 127 positive where char is signed.
  return static_cast<unsigned char>(c) - 55;
}

// A decimal count from an attribute; false when the text holds no number or
// a negative one. Values past what any array holds are clamped.
bool ParseCount(const char *text, long *count) {
  if (!text)
    return false;
  errno = 0;
  char *end = nullptr;
  long value = strtol(text, &end, 10);
  // end stays at text when there are no digits; whatever follows the digits is ignored, so "12x"
  // counts as 12.
  if (end == text || value < 0)
    return false;
  if (errno == ERANGE)
    value = 0x7FFFFFFF;
  *count = value;
  return true;
}

}  // namespace

void SaveDataChunks(TiXmlNode *parent, const char *name, const unsigned char *bytes, int size) {
  TiXmlElement element(name);
  char text[CHUNK_SIZE * 2 + 1];
  for (int start = 0; start < size; start += CHUNK_SIZE) {
    const int length = (size - start < CHUNK_SIZE) ? size - start : CHUNK_SIZE;
    const unsigned char *chunk = bytes + start;
    // A chunk of length 1 skips the loop and takes the VALUE form. For example, 130 bytes give
    // chunks of 64, 64 and 2.
    bool same = true;
    for (int i = 1; i < length; ++i) {
      if (chunk[i] != chunk[0]) {
        same = false;
        break;
      }
    }
    TiXmlElement data("DATA");
    if (same) {
      data.SetAttribute("VALUE", chunk[0]);
      data.SetAttribute("LENGTH", length);
    } else {
      for (int i = 0; i < length; ++i) {
        text[i * 2] = HEX_DIGITS[chunk[i] >> 4];
        text[i * 2 + 1] = HEX_DIGITS[chunk[i] & 0x0F];
      }
      text[length * 2] = 0;
      TiXmlText content(text);
      data.InsertEndChild(content);
    }
    // InsertEndChild stores a copy, so the local element and the text buffer can be reused for the
    // next chunk.
    element.InsertEndChild(data);
  }
  parent->InsertEndChild(element);
}

int RestoreDataChunks(const TiXmlElement *element, unsigned char *dst, int size) {
  int pos = 0;
  for (const TiXmlElement *child = element->FirstChildElement(); child && pos < size;
       child = child->NextSiblingElement()) {
    const char *valueText = child->Attribute("VALUE");
    if (valueText) {
      long value = 0;
      long count = 0;
      if (!ParseCount(valueText, &value) || !ParseCount(child->Attribute("LENGTH"), &count))
        continue;
      // Only the low 8 bits survive: a VALUE of 257 writes 1.
      const unsigned char byte = static_cast<unsigned char>(value);
      for (long i = 0; i < count && pos < size; ++i)
        dst[pos++] = byte;
      continue;
    }
    const char *text = child->GetText();
    if (!text)
      continue;
    // A lone last digit is ignored. The cast takes each pair modulo 256: "aa" gives 42 * 16 + 42 =
    // 714, stored as 202.
    for (const char *p = text; p[0] && p[1] && pos < size; p += 2)
      dst[pos++] = static_cast<unsigned char>(HexDigitValue(p[0]) * 16 + HexDigitValue(p[1]));
  }
  return pos;
}

void SaveCommandChunks(TiXmlNode *parent, const char *name, const uint32_t *codes, int count) {
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
  for (int i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[i * 4 + b] = static_cast<unsigned char>(codes[i] >> (8 * b));
  SaveDataChunks(parent, name, bytes.data(), static_cast<int>(bytes.size()));
}

void SaveParamChunks(TiXmlNode *parent, const char *name, const unsigned short *params, int count) {
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    bytes[i * 2] = static_cast<unsigned char>(params[i]);
    bytes[i * 2 + 1] = static_cast<unsigned char>(params[i] >> 8);
  }
  SaveDataChunks(parent, name, bytes.data(), static_cast<int>(bytes.size()));
}

void RestoreCommandChunks(const TiXmlElement *element, uint32_t *codes, int count) {
  // Start from the current content so that what the element does not cover
  // stays as it was.
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
  for (int i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[i * 4 + b] = static_cast<unsigned char>(codes[i] >> (8 * b));
  RestoreDataChunks(element, bytes.data(), static_cast<int>(bytes.size()));
  // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more shifted
  // by 24 would reach the sign bit.
  for (int i = 0; i < count; ++i)
    codes[i] = static_cast<uint32_t>(bytes[i * 4]) | (static_cast<uint32_t>(bytes[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(bytes[i * 4 + 2]) << 16) |
               (static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
}

void RestoreParamChunks(const TiXmlElement *element, unsigned short *params, int count) {
  // Loading the current values first matters even within one value: if the element ends after a
  // low byte of 0xFF, 0x1234 becomes 0x12FF.
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    bytes[i * 2] = static_cast<unsigned char>(params[i]);
    bytes[i * 2 + 1] = static_cast<unsigned char>(params[i] >> 8);
  }
  RestoreDataChunks(element, bytes.data(), static_cast<int>(bytes.size()));
  for (int i = 0; i < count; ++i)
    params[i] = static_cast<unsigned short>(bytes[i * 2] | (bytes[i * 2 + 1] << 8));
}

bool ParseHexId(const char *text, int limit, int *index) {
  if (!text || !text[0] || !text[1])
    return false;
  // Characters after the second are ignored. The number is not cut to a byte here: "aa" stays 714,
  // which a limit of 255 refuses, and *index then keeps its old value.
  const int value = HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]);
  if (value < 0 || value >= limit)
    return false;
  *index = value;
  return true;
}
