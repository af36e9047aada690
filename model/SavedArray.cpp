/*
 * Maps named arrays to DATA-chunk elements and back, letting each entry's kind pick the codec call
 * and the pointer type that its untyped data is cast to.
 */
#include "model/SavedArray.h"

#include "foundation/DataChunkCodec.h"

#include <tinyxml.h>

void SaveArrays(TiXmlNode *parent, const SavedArray *arrays, int arrayCount) {
  for (int i = 0; i < arrayCount; ++i) {
    const SavedArray &a = arrays[i];
    switch (a.kind) {
      case SavedArray::BYTES:
        DataChunkCodec::Save(parent, a.name, static_cast<const uint8_t *>(a.data), a.count);
        break;
      case SavedArray::COMMANDS:
        DataChunkCodec::SaveCommands(parent, a.name, static_cast<const uint32_t *>(a.data), a.count);
        break;
      case SavedArray::PARAMS:
        DataChunkCodec::SaveParams(parent, a.name, static_cast<const uint16_t *>(a.data), a.count);
        break;
    }
  }
}

bool RestoreArray(const TiXmlElement *element, const SavedArray *arrays, int arrayCount) {
  const std::string &name = element->ValueStr();
  for (int i = 0; i < arrayCount; ++i) {
    const SavedArray &a = arrays[i];
    // The first entry with an equal name wins, so names within one list must be distinct for each
    // array to be reachable on load.
    if (name != a.name) continue;
    switch (a.kind) {
      case SavedArray::BYTES:
        DataChunkCodec::Restore(element, static_cast<uint8_t *>(a.data), a.count);
        break;
      case SavedArray::COMMANDS:
        DataChunkCodec::RestoreCommands(element, static_cast<uint32_t *>(a.data), a.count);
        break;
      case SavedArray::PARAMS:
        DataChunkCodec::RestoreParams(element, static_cast<uint16_t *>(a.data), a.count);
        break;
    }
    // True means only that the name was found; what the codec made of the element's content is not
    // reported.
    return true;
  }
  return false;
}
