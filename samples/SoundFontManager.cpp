/*
 * Keeps sample frames in memory for each parsed bank, in step with the reader's slots. The reader
 * parses a bank, then LoadSamples copies each usable sample into its own buffer and rebases its
 * header; navigators read the bank and that buffer table together. One slot number indexes the
 * reader's bank, the buffers and their sizes, so ReleaseBank clears all three. Sample data is
 * loaded once per parse, because rebased headers no longer give positions in the file.
 */
#include "samples/SoundFontManager.h"

#include "foundation/FileSystem.h"
#include "foundation/LoadResult.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "samples/FileByteReader.h"
#include "samples/SoundFontBank.h"
#include "samples/SoundFontNavigator.h"

#include <new>
#include <string>

namespace {

bool HostIsLittleEndian() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const unsigned char *>(&probe) == 1;
}

}  // namespace

SoundFontManager::SoundFontManager() : loadedBytes_(0) {}

SoundFontManager::~SoundFontManager() { Reset(); }

int SoundFontManager::LoadBank(const Path &path) {
  int bank = ReadBank(path);
  // LoadSampleData has already released the slot when it fails, so there is nothing to free here.
  if (bank < 0 || !LoadSampleData(bank, path)) return -1;
  return bank;
}

int SoundFontManager::ReadBank(const Path &path, LoadResult *result) { return reader_.LoadBank(path, result); }

bool SoundFontManager::LoadSampleData(int bank, const Path &path, LoadResult *result) {
  if (!reader_.GetBank(bank)) return false;
  std::string name = path.GetName();
  FileSystem *fs = FileSystem::GetInstance();
  I_File *file = fs ? fs->Open(path.GetPath().c_str(), "r") : nullptr;
  if (!file) {
    // The headers alone are no use: a preset over them would play nothing
    // it was promised.
    Trace::Error("Failed to reopen soundfont %s", name.c_str());
    if (result) result->Fail("Failed to reopen soundfont " + name);
    ReleaseBank(bank);
    return false;
  }
  FileByteReader in(file);
  bool ok = LoadSamples(bank, in, name.c_str(), result);
  in.Close();
  if (!ok) ReleaseBank(bank);
  return ok;
}

int64_t SoundFontManager::GetSampleDataBytes(int bank) {
  SoundFontBank *b = reader_.GetBank(bank);
  int64_t bytes = 0;
  for (int i = 0; b && i < b->GetSampleCount(); i++) {
    const SoundFontSampleHeader &h = b->GetSampleHeaders()[i];
    // The length is the same before and after loading, since rebasing shifts both ends: 1000..1500
    // and 0..500 both give 1000 bytes.
    if (b->IsSampleUsable(i)) bytes += 2 * static_cast<int64_t>(h.end - h.start);
  }
  return bytes;
}

int SoundFontManager::LoadBank(I_ByteReader &in, const char *name) {
  int bank = reader_.LoadBank(in, name);
  if (bank < 0) return -1;
  if (!LoadSamples(bank, in, name, nullptr)) {
    ReleaseBank(bank);
    return -1;
  }
  return bank;
}

bool SoundFontManager::LoadSamples(int bank, I_ByteReader &in, const char *name, LoadResult *result) {
  SoundFontBank *b = reader_.GetBank(bank);
  const int count = b->GetSampleCount();
  SoundFontSampleHeader *headers = b->GetSampleHeaders();
  const uint64_t offset = b->GetSampleDataOffset();
  std::vector<const short *> &buffers = sampleBuffers_[bank];
  std::vector<uint64_t> &sizes = bufferBytes_[bank];
  // Unusable samples keep a null entry of size 0, so sample numbers still index both tables.
  buffers.assign(count, nullptr);
  sizes.assign(count, 0);
  const bool swap = !HostIsLittleEndian();
  bool lost = false, any = false;

  for (int i = 0; i < count; i++) {
    if (!b->IsSampleUsable(i)) continue;
    SoundFontSampleHeader &h = headers[i];
    // The bank has checked start < end <= the frames of "smpl", so the
    // byte count fits in 32 bits and the range lies in the file it parsed.
    const uint32_t frames = h.end - h.start;
    const uint32_t bytes = frames * 2;
    short *data = new (std::nothrow) short[frames];
    bool read = data && in.ReadAt(offset + static_cast<uint64_t>(h.start) * 2, data, bytes);
    if (!read) {
      Trace::Error("Failed to load soundfont sample %d of %s", i, name);
      delete[] data;
      b->MarkSampleUnusable(i);
      lost = true;
      continue;
    }
    if (swap) {
      unsigned char *p = reinterpret_cast<unsigned char *>(data);
      // Both bytes of a frame are read before it is overwritten, so the swap works in place: bytes
      // 34 12 hex become 1234 hex.
      for (uint32_t k = 0; k < frames; k++) data[k] = static_cast<short>(p[2 * k] | (p[2 * k + 1] << 8));
    }
    // start is subtracted from the others before it is cleared: start 1000, end 1500, loop
    // 1100..1400 become 0, 500 and 100..400.
    h.end -= h.start;
    h.loopStart -= h.start;
    h.loopEnd -= h.start;
    h.start = 0;
    buffers[i] = data;
    sizes[i] = bytes;
    loadedBytes_ += bytes;
    any = true;
  }
  // Marking a sample does not update the key table, so one rebuild after the loop covers every
  // lost sample.
  if (lost) b->RebuildKeyTable();
  // A bank without presets passes even when nothing was read.
  if (!any && b->GetPresetCount() > 0) {
    Trace::Error("No playable sample in soundfont %s", name);
    if (result) result->Fail(std::string("No playable sample in soundfont ") + name);
    return false;
  }
  return true;
}

void SoundFontManager::ReleaseBank(int bank) {
  if (bank < 0 || bank >= SoundFontReader::MAX_BANKS) return;
  for (size_t i = 0; i < sampleBuffers_[bank].size(); i++) {
    delete[] sampleBuffers_[bank][i];
    // Null entries carry size 0, so the total drops by exactly what LoadSamples added; a second
    // release finds empty tables.
    loadedBytes_ -= bufferBytes_[bank][i];
  }
  sampleBuffers_[bank].clear();
  bufferBytes_[bank].clear();
  reader_.ReleaseBank(bank);
}

void SoundFontManager::Reset() {
  for (int bank = 0; bank < SoundFontReader::MAX_BANKS; bank++) ReleaseBank(bank);
}

I_SoundFontNavigator *SoundFontManager::NewNavigator(int bank) {
  SoundFontBank *b = reader_.GetBank(bank);
  if (!b) return new SoundFontNavigator(nullptr, nullptr, 0);
  return new SoundFontNavigator(b, sampleBuffers_[bank].data(), static_cast<int>(sampleBuffers_[bank].size()));
}

const short *SoundFontManager::GetSampleBuffer(int bank, int sample) {
  // GetBank also rejects a slot number out of range, so it has to come before sampleBuffers_ is
  // indexed.
  if (!reader_.GetBank(bank) || sample < 0 || static_cast<size_t>(sample) >= sampleBuffers_[bank].size()) {
    return nullptr;
  }
  return sampleBuffers_[bank][sample];
}
