#pragma once

#include "samples/SoundFontRecords.h"

#include <cstdint>

class I_ByteReader;
class LoadResult;
class Path;
class SoundFontBank;

// Holds the parsed SoundFont banks, up to three at once, each in a numbered
// slot (0..2). Loading parses the whole "pdta" of a bank and reads no sample
// data. Runs on the user-interface thread.
class SoundFontReader {
public:
  static const int MAX_BANKS = 3;

  SoundFontReader();
  ~SoundFontReader();

  // The bank's slot, or -1 when every slot is taken, the file cannot be
  // opened or it is not a bank the program can use (the refusal is traced
  // as an error and, when result is given, handed back there too).
  int LoadBank(const Path &path, LoadResult *result = nullptr);
  // The same over any bounded source; `name` is only for the messages.
  int LoadBank(I_ByteReader &in, const char *name, LoadResult *result = nullptr);
  // Frees the slot; nothing may use the bank afterwards.
  void ReleaseBank(int bank);

  // Null for a slot that holds no bank.
  SoundFontBank *GetBank(int bank);
  // File offset of the first byte of the bank's "smpl" data; 0 without a bank.
  uint64_t GetSampleDataOffset(int bank);
  // The bank's records, terminal records not counted; null and 0 without a bank.
  SoundFontSampleHeader *GetSampleHeaders(int bank, int &count);
  const SoundFontPresetHeader *GetPresetHeaders(int bank, int &count);

private:
  SoundFontReader(const SoundFontReader &) = delete;
  SoundFontReader &operator=(const SoundFontReader &) = delete;

  SoundFontBank *banks_[MAX_BANKS];
};
