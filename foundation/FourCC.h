#pragma once

#include <cstdint>

// A four-character code (variable ids, service codes, effect commands, RIFF
// chunk ids) as a 32-bit value whose bytes in memory spell the characters:
// the first character is the least significant byte.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}
