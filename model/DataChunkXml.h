#pragma once

#include <cstdint>

class TiXmlElement;
class TiXmlNode;

// The save file's form of a byte array: an element holding "DATA" children
// of 64 bytes each (the last one shorter). A chunk of one repeated byte is
// written as the attributes VALUE and LENGTH, any other chunk as two
// upper-case hexadecimal digits per byte.
//
// Reading is bounded by the destination: a run or a text longer than the
// rest of the array is cut at its end, a LENGTH that is negative or not a
// number writes nothing, a missing or short element leaves the remaining
// bytes as they were. Multi-byte values travel little-endian whatever the
// host (a command code as its four characters in reading order).

// Appends an element `name` to `parent` holding `size` bytes.
void SaveDataChunks(TiXmlNode *parent, const char *name, const unsigned char *bytes, int size);
void SaveCommandChunks(TiXmlNode *parent, const char *name, const uint32_t *codes, int count);
void SaveParamChunks(TiXmlNode *parent, const char *name, const unsigned short *params, int count);

// Decodes the children of `element`, whatever their names, into the
// destination; returns the number of bytes written.
int RestoreDataChunks(const TiXmlElement *element, unsigned char *dst, int size);
void RestoreCommandChunks(const TiXmlElement *element, uint32_t *codes, int count);
void RestoreParamChunks(const TiXmlElement *element, unsigned short *params, int count);

// An "ID" attribute: two hexadecimal digits read the way the format reads
// them (see above). False when the text is missing, shorter than two
// characters, or gives a number outside 0..limit-1.
bool ParseHexId(const char *text, int limit, int *index);
