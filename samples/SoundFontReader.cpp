/*
 * Parses banks into a fixed set of slots and owns them until they are released. Loading picks a
 * free slot, lets SoundFontBank::Parse build the bank and stores it under that number, which the
 * other methods take to find it again. A null entry marks a free slot.
 */
#include "samples/SoundFontReader.h"

#include "foundation/FileSystem.h"
#include "foundation/LoadResult.h"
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

namespace {

int Refuse(LoadResult *result, const std::string &reason) {
  Trace::Error("%s", reason.c_str());
  if (result) result->Fail(reason);
  return -1;
}

}  // namespace

int SoundFontReader::LoadBank(const Path &path, LoadResult *result) {
  std::string name = path.GetName();
  FileSystem *fs = FileSystem::GetInstance();
  I_File *file = fs ? fs->Open(path.GetPath().c_str(), "r") : nullptr;
  if (!file) return Refuse(result, "Failed to open soundfont " + name);
  FileByteReader in(file);
  return LoadBank(in, name.c_str(), result);
}

int SoundFontReader::LoadBank(I_ByteReader &in, const char *name, LoadResult *result) {
  int slot = -1;
  // The search stops at the lowest free slot: with 0 and 2 taken it gives 1. It comes before
  // Parse, so a full reader refuses without reading the source.
  for (int i = 0; i < MAX_BANKS && slot < 0; i++) {
    if (!banks_[i]) slot = i;
  }
  if (slot < 0) return Refuse(result, std::string("No free soundfont bank for ") + name);
  char error[128];
  SoundFontBank *bank = SoundFontBank::Parse(in, error, sizeof error);
  if (!bank) return Refuse(result, std::string("Bad soundfont ") + name + ": " + error);
  banks_[slot] = bank;
  return slot;
}

void SoundFontReader::ReleaseBank(int bank) {
  if (bank < 0 || bank >= MAX_BANKS) return;
  delete banks_[bank];
  // Nulling the entry frees the slot for LoadBank and makes a second release harmless.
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
  // A bank with an empty list gives null as well, so callers can test either value.
  return b && count > 0 ? b->GetSampleHeaders() : nullptr;
}

const SoundFontPresetHeader *SoundFontReader::GetPresetHeaders(int bank, int &count) {
  SoundFontBank *b = GetBank(bank);
  count = b ? b->GetPresetCount() : 0;
  return b && count > 0 ? b->GetPresetHeaders() : nullptr;
}
