#pragma once

#include <cstddef>
#include <cstdint>

class TiXmlElement;
class TiXmlNode;

// One array of the save file in the DATA-chunk form, by the name of its
// element: a byte array, a column of command codes or a column of 16-bit
// parameters. The song and the tables describe their arrays with a list of
// these, so that saving (in list order) and loading (by element name) read
// the same list.
struct SavedArray {
  enum Kind { BYTES, COMMANDS, PARAMS };

  SavedArray() : name(""), kind(BYTES), data(nullptr), count(0) {}
  SavedArray(const char *name, unsigned char *bytes, size_t count)
      : name(name), kind(BYTES), data(bytes), count(count) {}
  SavedArray(const char *name, uint32_t *codes, size_t count) : name(name), kind(COMMANDS), data(codes), count(count) {}
  SavedArray(const char *name, uint16_t *params, size_t count) : name(name), kind(PARAMS), data(params), count(count) {}

  const char *name;
  Kind kind;
  void *data;
  size_t count;  // elements of the kind, not bytes
};

// Appends one element per array to `parent`, in list order.
void SaveArrays(TiXmlNode *parent, const SavedArray *arrays, int arrayCount);

// Decodes `element` into the array whose name it has (exact comparison);
// false, with nothing changed, when no array has that name.
bool RestoreArray(const TiXmlElement *element, const SavedArray *arrays, int arrayCount);
