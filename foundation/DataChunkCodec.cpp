/*
 * Stores byte arrays as XML child elements of at most 64 bytes each and reads them back. Save cuts
 * the input, asks IsRun about each chunk and writes either attributes or the text from EncodeHex.
 * Restore walks the children and hands each one to FillRun or DecodeHex with the space that is
 * left. The command and parameter methods pack their values into a byte vector and then go through
 * the same Save and Restore.
 */
#include "foundation/DataChunkCodec.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both a real 0 and a text without a number return 0; ok tells them apart, because strtoll leaves
// end at the start when it finds no digits. Trailing characters are ignored, so "12abc" gives 12,
// and a number beyond the long long range comes back as the nearest limit.
long long ParseLeadingInt(const char *text, bool *ok) {
  *ok = false;
  if (!text) return 0;
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (end == text) return 0;
  *ok = true;
  return v;
}

int HexValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : static_cast<unsigned char>(c) - 55; }

}  // namespace

// A single byte counts as a run, since the loop has nothing to compare.
bool DataChunkCodec::IsRun(const uint8_t *bytes, size_t n) {
  if (n == 0) return false;
  for (size_t i = 1; i < n; i++)
    if (bytes[i] != bytes[0]) return false;
  return true;
}

void DataChunkCodec::EncodeHex(const uint8_t *bytes, size_t n, char *text) {
  static const char digits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; i++) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 0xF];
  }
  text[2 * n] = 0;
}

size_t DataChunkCodec::DecodeHex(const char *text, uint8_t *dst, size_t capacity) {
  if (!text) return 0;
  size_t written = 0;
  // text[0] is tested first, so text[1] is not read beyond the terminator. "4F" gives (4 << 4) +
  // 15 = 79.
  while (written < capacity && text[0] && text[1]) {
    // Non-digits have negative values; the arithmetic is done unsigned so
    // that the byte is the same low eight bits without a negative shift.
    unsigned high = static_cast<unsigned>(HexValue(text[0]));
    unsigned low = static_cast<unsigned>(HexValue(text[1]));
    dst[written++] = static_cast<uint8_t>((high << 4) + low);
    text += 2;
  }
  return written;
}

size_t DataChunkCodec::FillRun(uint8_t value, long long length, uint8_t *dst, size_t capacity) {
  if (length <= 0) return 0;
  // Compared before narrowing, so a length too large for size_t is cut to capacity instead of
  // wrapping.
  size_t n = static_cast<unsigned long long>(length) < capacity ? static_cast<size_t>(length) : capacity;
  if (n) memset(dst, value, n);
  return n;
}

void DataChunkCodec::Save(TiXmlNode *parent, const char *name, const uint8_t *bytes, size_t size) {
  if (!parent || !name) return;
  TiXmlElement holder(name);
  // InsertEndChild stores a copy and returns it, so the chunks must go into node; added to holder
  // at this point, they would not reach the document.
  TiXmlNode *node = parent->InsertEndChild(holder);
  if (!node) return;
  char text[2 * CHUNK_SIZE + 1];
  for (size_t offset = 0; offset < size; offset += CHUNK_SIZE) {
    // 150 bytes are cut into chunks of 64, 64 and 22.
    size_t n = size - offset < static_cast<size_t>(CHUNK_SIZE) ? size - offset : CHUNK_SIZE;
    TiXmlElement data("DATA");
    if (IsRun(bytes + offset, n)) {
      data.SetAttribute("VALUE", bytes[offset]);
      data.SetAttribute("LENGTH", static_cast<int>(n));
    } else {
      EncodeHex(bytes + offset, n, text);
      TiXmlText content(text);
      data.InsertEndChild(content);
    }
    node->InsertEndChild(data);
  }
}

bool DataChunkCodec::IntAttribute(const TiXmlElement *element, const char *name, int *value) {
  if (!element) return false;
  bool ok = false;
  long long v = ParseLeadingInt(element->Attribute(name), &ok);
  if (!ok) return false;
  // Clamped before the cast, so "3000000000" gives 2147483647. When the method returns false,
  // *value is untouched and a preset default survives.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *value = static_cast<int>(v);
  return true;
}

size_t DataChunkCodec::Restore(const TiXmlElement *element, uint8_t *dst, size_t size) {
  if (!element || !dst) return 0;
  size_t pos = 0;
  for (const TiXmlElement *child = element->FirstChildElement(); child && pos < size;
       child = child->NextSiblingElement()) {
    if (child->Attribute("VALUE")) {
      bool okValue = false, okLength = false;
      long long value = ParseLeadingInt(child->Attribute("VALUE"), &okValue);
      long long length = ParseLeadingInt(child->Attribute("LENGTH"), &okLength);
      // Without a usable LENGTH pos does not move, so the next child writes to the same place.
      if (!okLength) continue;
      pos += FillRun(static_cast<uint8_t>(value), length, dst + pos, size - pos);
      continue;
    }
    const char *text = child->GetText();
    if (text) pos += DecodeHex(text, dst + pos, size - pos);
  }
  return pos;
}

namespace {

// The file's byte order of command codes (their four characters in reading
// order) and 16-bit parameters (low byte first), whatever the host.
std::vector<uint8_t> PackCommands(const uint32_t *codes, size_t count) {
  // Shifts instead of a memory copy give the same order on any host: 0x44434241 becomes 41 42 43
  // 44.
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; i++)
    for (size_t k = 0; k < 4; k++) bytes[4 * i + k] = static_cast<uint8_t>(codes[i] >> (8 * k));
  return bytes;
}

void UnpackCommands(const std::vector<uint8_t> &bytes, uint32_t *codes, size_t count) {
  for (size_t i = 0; i < count; i++) {
    codes[i] = 0;
    for (size_t k = 0; k < 4; k++) codes[i] |= static_cast<uint32_t>(bytes[4 * i + k]) << (8 * k);
  }
}

std::vector<uint8_t> PackParams(const uint16_t *params, size_t count) {
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; i++) {
    bytes[2 * i] = static_cast<uint8_t>(params[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(params[i] >> 8);
  }
  return bytes;
}

void UnpackParams(const std::vector<uint8_t> &bytes, uint16_t *params, size_t count) {
  for (size_t i = 0; i < count; i++) params[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

}  // namespace

void DataChunkCodec::SaveCommands(TiXmlNode *parent, const char *name, const uint32_t *codes, size_t count) {
  const std::vector<uint8_t> bytes = PackCommands(codes, count);
  Save(parent, name, bytes.data(), bytes.size());
}

// The destination is packed first so that the bytes the element does not
// reach keep their previous values.
size_t DataChunkCodec::RestoreCommands(const TiXmlElement *element, uint32_t *codes, size_t count) {
  std::vector<uint8_t> bytes = PackCommands(codes, count);
  const size_t written = Restore(element, bytes.data(), bytes.size());
  UnpackCommands(bytes, codes, count);
  return written;
}

void DataChunkCodec::SaveParams(TiXmlNode *parent, const char *name, const uint16_t *params, size_t count) {
  const std::vector<uint8_t> bytes = PackParams(params, count);
  Save(parent, name, bytes.data(), bytes.size());
}

// The result counts bytes, not parameters. After 3 bytes params[0] is new, while params[1] has a
// new low byte and its old high byte.
size_t DataChunkCodec::RestoreParams(const TiXmlElement *element, uint16_t *params, size_t count) {
  std::vector<uint8_t> bytes = PackParams(params, count);
  const size_t written = Restore(element, bytes.data(), bytes.size());
  UnpackParams(bytes, params, count);
  return written;
}
