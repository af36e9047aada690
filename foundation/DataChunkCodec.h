#pragma once

#include <cstddef>
#include <cstdint>

class TiXmlElement;
class TiXmlNode;

// The save file's DATA-chunk form of a byte array, shared by the song, the
// tables and the grooves. Under an element named N the bytes are cut into
// chunks of 64 (the last one shorter), each a child "DATA": a chunk of one
// repeated byte gets the attributes VALUE (the byte, decimal) and LENGTH,
// any other chunk a text of two upper-case hexadecimal digits per byte.
// Multi-byte values travel in memory order as the file defines it: a
// command code as its four characters in reading order, a 16-bit parameter
// low byte first, whatever the host.
//
// Reading comes from outside and is bounded by the destination: children
// are taken in document order whatever their names, a run or a text longer
// than the rest of the array is cut at its end, a LENGTH that is negative or
// not a number writes nothing, and a missing or short element leaves the
// remaining bytes as they were.
//
// The byte-level halves (EncodeHex, DecodeHex, FillRun) are pure functions
// over buffers; the XML halves only walk elements around them.
class DataChunkCodec {
public:
  static const int CHUNK_SIZE = 64;

  // True when the n bytes (n > 0) are all the same.
  static bool IsRun(const uint8_t *bytes, size_t n);
  // Writes 2n upper-case hexadecimal digits and a terminating zero into
  // `text`, which holds 2n + 1 characters.
  static void EncodeHex(const uint8_t *bytes, size_t n, char *text);
  // Decodes the digit pairs of a zero-terminated text into dst, at most
  // `capacity` bytes; an odd last character is ignored. A digit '0'-'9' has
  // its value, any other character its code minus 55 ('A'-'F' are 10-15).
  // Returns the bytes written.
  static size_t DecodeHex(const char *text, uint8_t *dst, size_t capacity);
  // Writes min(length, capacity) copies of the byte; nothing when length is
  // not positive. Returns the bytes written.
  static size_t FillRun(uint8_t value, long long length, uint8_t *dst, size_t capacity);

  // Appends an element `name` to `parent` holding the `size` bytes.
  static void Save(TiXmlNode *parent, const char *name, const uint8_t *bytes, size_t size);
  // Decodes the children of `element` into dst[0..size); returns the bytes
  // written.
  static size_t Restore(const TiXmlElement *element, uint8_t *dst, size_t size);

  // Command codes (32-bit, bytes in memory spelling the command) and 16-bit
  // parameters, converted to and from the file's byte order.
  static void SaveCommands(TiXmlNode *parent, const char *name, const uint32_t *codes, size_t count);
  static size_t RestoreCommands(const TiXmlElement *element, uint32_t *codes, size_t count);
  static void SaveParams(TiXmlNode *parent, const char *name, const uint16_t *params, size_t count);
  static size_t RestoreParams(const TiXmlElement *element, uint16_t *params, size_t count);

  // A decimal integer attribute read the way the format reads numbers: the
  // leading integer part of the text, saturated to the int range; false
  // when the attribute is missing or does not start with a number.
  static bool IntAttribute(const TiXmlElement *element, const char *name, int *value);
};
