// Any text as an XML element holding DATA chunks, decoded into arrays of
// the song's sizes; and the raw byte-level decoders on the same bytes.
#include "foundation/DataChunkCodec.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);

  std::vector<uint8_t> small(16), large(2048);
  DataChunkCodec::DecodeHex(text.c_str(), small.data(), small.size());

  TiXmlDocument doc;
  doc.Parse(text.c_str());
  const TiXmlElement *root = doc.RootElement();
  if (root == nullptr) return 0;
  DataChunkCodec::Restore(root, small.data(), small.size());
  DataChunkCodec::Restore(root, large.data(), large.size());
  uint32_t codes[64];
  uint16_t params[64];
  DataChunkCodec::RestoreCommands(root, codes, 64);
  DataChunkCodec::RestoreParams(root, params, 64);
  int value;
  DataChunkCodec::IntAttribute(root, "LENGTH", &value);
  return 0;
}
