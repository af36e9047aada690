#pragma once

class I_File;

// Writes a plain 16-bit PCM RIFF/WAVE file, the form every reader of
// project folders knows: a 16-byte "fmt " chunk and the "data" chunk.
class Pcm16WavWriter {
public:
  // The samples are interleaved when stereo. False when a write fails or
  // the data would not fit a RIFF size; the file is left to the caller.
  static bool Write(I_File &out, const short *samples, int frames, int channels, int sampleRate);
};
