// Any bytes as the compressed form of an old save file: four bytes of
// declared size, then the LZ77 stream. The output buffer is exactly the
// declared size (bounded), so the sanitizer sees any write past it.
#include "foundation/Lz77Decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  uint32_t declared = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
  if (declared > (1u << 20)) declared = 1u << 20;
  std::vector<uint8_t> out(declared);
  size_t written = 0;
  Lz77Decoder::Decode(data + 4, size - 4, out.data(), out.size(), &written);
  if (written > out.size()) __builtin_trap();
  return 0;
}
