// Any bytes as a WAV file (plain or extensible headers, PCM of 8 to 32 bits,
// float of 32 or 64): the header is parsed, and when it is accepted
// the whole sample data is loaded as the pool would load it, then a range
// in the middle as the pre-listen streamer would.
#include "samples/ByteReader.h"
#include "samples/WavFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  WavFile *wav = WavFile::Open(new MemoryByteReader(data, size));
  if (wav == nullptr) return 0;
  int frames = wav->GetSize(-1);
  if (wav->Load(0, frames)) {
    short *samples = wav->GetSampleBuffer(-1);
    int values = frames * wav->GetChannelCount(-1);
    // Touch every value so that a short buffer shows up under the sanitizer.
    int sum = 0;
    for (int i = 0; i < values; i++) sum += samples[i];
    if (sum == 0x7FFFFFFF) return 0;
  }
  if (frames > 2) wav->Load(frames / 2, frames - frames / 2);
  wav->Close();
  delete wav;
  return 0;
}
