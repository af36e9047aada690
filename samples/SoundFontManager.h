#pragma once

#include "foundation/T_Singleton.h"
#include "samples/SoundFontReader.h"

#include <cstdint>
#include <vector>

class I_ByteReader;
class I_SoundFontNavigator;
class LoadResult;
class Path;

// The SoundFont banks of the open project with their sample data in
// memory: each sample's 16-bit frames in a buffer of its own, kept in a
// table per bank indexed by sample. Loading and Reset run on the
// user-interface thread while nothing plays; the buffers are read on the
// audio thread through the presets' navigators.
class SoundFontManager : public T_Singleton<SoundFontManager> {
public:
  SoundFontManager();
  ~SoundFontManager();

  // Parses the bank, then reads the data of every sample it can play. The
  // bank's slot, or -1 (no slot taken) when the reader refuses the file,
  // the file cannot be opened again for its data, or not one sample of a
  // bank with presets could be read. A sample whose data cannot be read or
  // allocated is left out of play; the others still sound.
  //
  // Afterwards every sample header with data describes its own buffer:
  // start 0, end and loop points counted from the buffer's first frame.
  int LoadBank(const Path &path);
  // The same over any bounded source, read for both steps.
  int LoadBank(I_ByteReader &in, const char *name);

  // LoadBank in its two steps, for a caller that bounds memory or needs
  // the presets only. ReadBank parses the bank and reads no sample data:
  // its presets find no data until LoadSampleData has read it. That opens
  // the file again; on failure it releases the bank and returns false.
  // Both hand back why they refused in result, when given.
  int ReadBank(const Path &path, LoadResult *result = nullptr);
  bool LoadSampleData(int bank, const Path &path, LoadResult *result = nullptr);
  // The bytes LoadSampleData would take for the bank's playable samples.
  int64_t GetSampleDataBytes(int bank);
  // Frees one bank's buffers and its slot.
  void ReleaseBank(int bank);

  // Frees every sample buffer and every bank slot. The presets that refer
  // to them must be gone first.
  void Reset();

  SoundFontReader &GetReader() { return reader_; }
  // A new navigator (owned by the caller) over a bank and its buffers; one
  // over a free slot finds nothing.
  I_SoundFontNavigator *NewNavigator(int bank);
  // Sample data in memory, null when the sample has none.
  const short *GetSampleBuffer(int bank, int sample);
  // Bytes of sample data held for all banks.
  uint64_t GetLoadedBytes() const { return loadedBytes_; }

private:
  SoundFontManager(const SoundFontManager &) = delete;
  SoundFontManager &operator=(const SoundFontManager &) = delete;

  bool LoadSamples(int bank, I_ByteReader &in, const char *name, LoadResult *result);

  SoundFontReader reader_;
  std::vector<const short *> sampleBuffers_[SoundFontReader::MAX_BANKS];
  std::vector<uint64_t> bufferBytes_[SoundFontReader::MAX_BANKS];
  uint64_t loadedBytes_;
};
