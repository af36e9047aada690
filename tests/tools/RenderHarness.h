#pragma once

// Helpers shared by the renderer's tests: running the tool in-process with
// its messages captured, and reading back the WAV files it writes.

#include "tools/RenderTool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(FILE *f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  return text;
}

// argv[0] is added.
inline ToolRun RunTool(const std::vector<std::string> &args) {
  std::vector<const char *> argv;
  argv.push_back("zintor-render");
  for (const std::string &a : args) argv.push_back(a.c_str());
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  ToolRun run;
  run.status = RunRenderTool(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

inline std::string ReadFile(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string();
  std::string text = ReadAll(f);
  std::fclose(f);
  return text;
}

inline uint32_t Le32(const std::string &b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A rendered file: its header checked against its length, its samples
// (interleaved left, right) read back.
struct RenderedWav {
  bool valid = false;
  std::vector<int16_t> samples;
  size_t Frames() const { return samples.size() / 2; }
  int16_t Left(size_t frame) const { return samples[2 * frame]; }
  int16_t Right(size_t frame) const { return samples[2 * frame + 1]; }
};

inline RenderedWav ReadRendered(const std::string &path) {
  RenderedWav wav;
  std::string b = ReadFile(path);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data")) return wav;
  uint32_t data = Le32(b, 40);
  if (Le32(b, 4) != b.size() - 8 || data != b.size() - 44 || data % 4) return wav;
  wav.samples.resize(data / 2);
  if (data > 0) std::memcpy(wav.samples.data(), b.data() + 44, data);  // an empty vector may have no storage
  wav.valid = true;
  return wav;
}
