#include "samples/SoundFontReader.h"

#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "samples/FileByteReader.h"
#include "samples/SoundFontBank.h"

#include <string>

SoundFontReader::SoundFontReader() {
  for (int i = 0; i < MAX_BANKS; i++) banks_[i] = nullptr;
}

SoundFontReader::~SoundFontReader() {
  for (int i = 0; i < MAX_BANKS; i++) ReleaseBank(i);
}

int SoundFontReader::LoadBank(const Path &path) {
  std::string name = path.GetName();
  FileSystem *fs = FileSystem::GetInstance();
  I_File *file = fs ? fs->Open(path.GetPath().c_str(), "r") : nullptr;
  if (!file) {
    Trace::Error("Failed to open soundfont %s", name.c_str());
    return -1;
  }
  FileByteReader in(file);
  return LoadBank(in, name.c_str());
}

int SoundFontReader::LoadBank(I_ByteReader &in, const char *name) {
  int slot = -1;
  for (int i = 0; i < MAX_BANKS && slot < 0; i++) {
    if (!banks_[i]) slot = i;
  }
  if (slot < 0) {
    Trace::Error("No free soundfont bank for %s", name);
    return -1;
  }
  char error[128];
  SoundFontBank *bank = SoundFontBank::Parse(in, error, sizeof error);
  if (!bank) {
    Trace::Error("Bad soundfont %s: %s", name, error);
    return -1;
  }
  banks_[slot] = bank;
  return slot;
}

void SoundFontReader::ReleaseBank(int bank) {
  if (bank < 0 || bank >= MAX_BANKS) return;
  delete banks_[bank];
  banks_[bank] = nullptr;
}

SoundFontBank *SoundFontReader::GetBank(int bank) { return bank >= 0 && bank < MAX_BANKS ? banks_[bank] : nullptr; }

uint64_t SoundFontReader::GetSampleDataOffset(int bank) {
  SoundFontBank *b = GetBank(bank);
  return b ? b->GetSampleDataOffset() : 0;
}

SoundFontSampleHeader *SoundFontReader::GetSampleHeaders(int bank, int &count) {
  SoundFontBank *b = GetBank(bank);
  count = b ? b->GetSampleCount() : 0;
  return b && count > 0 ? b->GetSampleHeaders() : nullptr;
}

const SoundFontPresetHeader *SoundFontReader::GetPresetHeaders(int bank, int &count) {
  SoundFontBank *b = GetBank(bank);
  count = b ? b->GetPresetCount() : 0;
  return b && count > 0 ? b->GetPresetHeaders() : nullptr;
}
