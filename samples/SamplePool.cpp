#include "samples/SamplePool.h"

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Status.h"
#include "foundation/Trace.h"
#include "samples/FileByteReader.h"
#include "samples/Pcm16WavWriter.h"
#include "samples/SoundFontManager.h"
#include "samples/SoundFontPreset.h"
#include "samples/WavFile.h"
#include "samples/WavHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kSamplesFolder = "samples:";

char *CopyName(const std::string &name) {
  char *copy = static_cast<char *>(malloc(name.size() + 1));
  if (copy) memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// A name that can stand for one file inside "samples:" and nothing else.
bool IsPlainFileName(const char *name) {
  return name && name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && strchr(name, '/') == nullptr;
}

std::string SamplesPath(const std::string &name) { return Path(std::string(kSamplesFolder) + name).GetPath(); }

bool FileExists(FileSystem *fs, const std::string &resolved) { return fs->GetFileType(resolved.c_str()) != 0; }

// "kick.wav", "kick_2.wav", "kick_3.wav", ...: the first name that no entry
// of the folder uses yet, or "" when a sane number of tries finds none.
std::string FreeName(FileSystem *fs, const std::string &name) {
  if (!FileExists(fs, SamplesPath(name))) return name;
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
  for (int k = 2; k < 10000; k++) {
    std::string candidate = stem + "_" + std::to_string(k) + extension;
    if (!FileExists(fs, SamplesPath(candidate))) return candidate;
  }
  return "";
}

std::string PoolFullReason() {
  return "not read: the pool holds " + std::to_string(SamplePool::MAX_SAMPLES) + " samples at most";
}

// The resolved paths of the folder's files that match the pattern, in byte
// order of their names.
std::vector<std::string> SortedFiles(I_Dir *dir, const char *pattern) {
  std::vector<std::string> files;
  dir->GetContent(pattern);
  I_Iterator<Path> *it = dir->GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Path *entry = it->CurrentItem();
    if (entry->IsFile()) files.push_back(entry->GetPath());
  }
  delete it;
  std::sort(files.begin(), files.end(), [](const std::string &a, const std::string &b) {
    return strcmp(Path::BaseName(a).c_str(), Path::BaseName(b).c_str()) < 0;
  });
  return files;
}

}  // namespace

SamplePool::SamplePool() : count_(0), memoryUsed_(0), memoryLimit_(DEFAULT_MEMORY_LIMIT), headersOnly_(false) {
  for (int i = 0; i < MAX_SAMPLES; i++) {
    names_[i] = nullptr;
    sources_[i] = nullptr;
    ownFile_[i] = false;
    bytes_[i] = 0;
  }
}

SamplePool::~SamplePool() { Clear(); }

const char *SamplePool::GetSampleLib() {
  const char *lib = Config::GetInstance()->GetValue("SAMPLELIB");
  return lib ? lib : "root:samplelib";
}

void SamplePool::Clear() {
  for (int i = 0; i < MAX_SAMPLES; i++) {
    delete sources_[i];
    sources_[i] = nullptr;
    free(names_[i]);
    names_[i] = nullptr;
    ownFile_[i] = false;
    bytes_[i] = 0;
  }
  count_ = 0;
  memoryUsed_ = 0;
}

void SamplePool::ReadMemoryLimit() {
  const char *value = Config::GetInstance()->GetValue("SAMPLEMEMORYLIMIT");
  const long long limit = value ? strtoll(value, nullptr, 10) : 0;
  memoryLimit_ = limit > 0 ? limit : DEFAULT_MEMORY_LIMIT;
}

void SamplePool::SetHeadersOnly(bool headersOnly) { headersOnly_ = headersOnly; }

int64_t SamplePool::GetMemoryUsed() const { return memoryUsed_; }

SamplePoolLoad SamplePool::Load() {
  // Whatever an earlier project left is released rather than overwritten,
  // its SoundFont banks included: they would hold on to bank slots.
  Reset();
  ReadMemoryLimit();
  SamplePoolLoad report;
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return report;
  std::string folder = Path(kSamplesFolder).GetPath();
  I_Dir *dir = fs->OpenDir(folder.c_str());
  if (!dir) return report;

  // Directory order differs between file systems (a tmpfs lists the newest
  // first, ext4 in hash order): the names are sorted before any limit is
  // applied, so a folder gives the same pool everywhere.
  const std::vector<std::string> wavs = SortedFiles(dir, "*.wav");
  const std::vector<std::string> banks = SortedFiles(dir, "*.sf2");
  delete dir;

  bool full = false;
  for (const std::string &wav : wavs) {
    SamplePoolLoad::File file = {Path::BaseName(wav), LoadResult()};
    if (full) {
      file.result.Fail(PoolFullReason());
    } else {
      file.result = AddWav(Path(wav), true);
      if (count_ == MAX_SAMPLES) {
        Trace::Error("Warning maximum sample count reached");
        full = true;
      }
    }
    if (!file.result) report.failedSamples.push_back(file);
  }
  for (const std::string &path : banks) {
    SamplePoolLoad::Bank bank = {Path::BaseName(path), -1, 0, LoadResult()};
    LoadSoundFontBank(Path(path), &bank);
    report.banks.push_back(bank);
  }

  Sort();
  return report;
}

bool SamplePool::LoadSample(const Path &path, LoadResult *result) {
  // Only a file that lies in the project's own folder under its own name
  // may later be deleted by a purge.
  std::string name = Path::BaseName(path.GetPath());
  bool own = IsPlainFileName(name.c_str()) && SamplesPath(name) == path.GetPath();
  ReadMemoryLimit();
  LoadResult loaded = AddWav(path, own);
  if (result) *result = loaded;
  return loaded.Succeeded();
}

LoadResult SamplePool::AddWav(const Path &path, bool ownFile) {
  LoadResult result;
  std::string name = Path::BaseName(path.GetPath());
  if (count_ >= MAX_SAMPLES) {
    result.Fail(PoolFullReason());
    return result;
  }
  Trace::Log("SAMPLEPOOL", "Loading %s", name.c_str());
  // Shown on the status line: the window is busy loading and shows nothing
  // else meanwhile.
  Status::Print("Loading %s", name.c_str());

  std::string reason;
  WavFile *wav = WavFile::Open(path, &reason);
  if (!wav) {
    Trace::Error("Failed to load samples %s", name.c_str());
    result.Fail(reason);
    return result;
  }
  // Decoded, the data takes two bytes a sample (one frame at least): known
  // from the header, before anything is allocated.
  const int64_t frames = wav->GetSize(-1) > 0 ? wav->GetSize(-1) : 1;
  const int64_t bytes = frames * wav->GetChannelCount(-1) * 2;
  if (!Fits(name, bytes, result)) {
    delete wav;
    return result;
  }
  // The whole file is read into memory now; an entry whose data could not
  // be read would hand the audio thread a buffer it cannot use.
  if (!headersOnly_ && !wav->Load(0, wav->GetSize(-1))) {
    delete wav;
    Trace::Error("Failed to load samples %s", name.c_str());
    result.Fail("its sample data could not be read");
    return result;
  }
  wav->Close();
  char *copyName = CopyName(name);
  if (!copyName) {
    delete wav;
    Trace::Error("Failed to load samples %s", name.c_str());
    result.Fail("out of memory");
    return result;
  }
  sources_[count_] = wav;
  names_[count_] = copyName;
  ownFile_[count_] = ownFile;
  bytes_[count_] = bytes;
  memoryUsed_ += bytes;
  count_++;
  return result;
}

bool SamplePool::Fits(const std::string &name, int64_t bytes, LoadResult &result) {
  if (bytes <= memoryLimit_ - memoryUsed_) return true;
  char text[256];
  snprintf(text, sizeof text, "Sample memory limit of %lld bytes reached: %s (%lld bytes) not loaded",
           static_cast<long long>(memoryLimit_), name.c_str(), static_cast<long long>(bytes));
  Trace::Error("%s", text);
  result.Fail(text);
  return false;
}

bool SamplePool::LoadSoundFontBank(const Path &path, SamplePoolLoad::Bank *report) {
  SamplePoolLoad::Bank local;
  SamplePoolLoad::Bank &out = report ? *report : local;
  std::string name = Path::BaseName(path.GetPath());
  out.name = name;
  out.slot = -1;
  out.presets = 0;
  out.result = LoadResult();
  // A bank none of whose presets could get an entry would only hold a
  // slot that a later project folder's bank may need.
  if (count_ >= MAX_SAMPLES) {
    out.result.Fail(PoolFullReason());
    return false;
  }
  Trace::Log("SAMPLEPOOL", "Loading %s", name.c_str());
  Status::Print("Loading %s", name.c_str());
  ReadMemoryLimit();
  SoundFontManager *manager = SoundFontManager::GetInstance();
  // The bank's sample data counts against the memory bound as a whole,
  // checked from its headers before any of it is read; headers only, its
  // presets are listed and play nothing.
  int bank = manager->ReadBank(path, &out.result);
  if (bank >= 0) {
    const int64_t bytes = manager->GetSampleDataBytes(bank);
    if (!Fits(name, bytes, out.result)) {
      manager->ReleaseBank(bank);
      bank = -1;
    } else if (!headersOnly_ && !manager->LoadSampleData(bank, path, &out.result)) {
      bank = -1;
    } else {
      // Samples whose data could not be read take nothing.
      memoryUsed_ += headersOnly_ ? bytes : manager->GetSampleDataBytes(bank);
    }
  }
  if (bank < 0) {
    Trace::Error("Failed to load soundfont %s", name.c_str());
    out.result.Fail("");
    return false;
  }
  out.slot = bank;
  int presets = 0;
  const SoundFontPresetHeader *headers = manager->GetReader().GetPresetHeaders(bank, presets);
  // Presets beyond the pool's last entry are left out without a word.
  for (int i = 0; i < presets && count_ < MAX_SAMPLES; i++) {
    char *copyName = CopyName(headers[i].name);
    if (!copyName) break;
    sources_[count_] = new SoundFontPreset(bank, i);
    names_[count_] = copyName;
    // A preset shares its bank's file: purging it must not delete that.
    ownFile_[count_] = false;
    count_++;
    out.presets++;
  }
  return true;
}

void SamplePool::Swap(int a, int b) {
  char *name = names_[a];
  names_[a] = names_[b];
  names_[b] = name;
  SoundSource *source = sources_[a];
  sources_[a] = sources_[b];
  sources_[b] = source;
  bool own = ownFile_[a];
  ownFile_[a] = ownFile_[b];
  ownFile_[b] = own;
  int64_t bytes = bytes_[a];
  bytes_[a] = bytes_[b];
  bytes_[b] = bytes;
}

void SamplePool::Sort() {
  // Selection sort from the end in byte order; among equal names the first
  // one found is taken as the greatest.
  for (int m = count_; m > 1; m--) {
    int greatest = 0;
    for (int i = 1; i < m; i++) {
      if (strcmp(names_[i], names_[greatest]) > 0) greatest = i;
    }
    Swap(greatest, m - 1);
  }
}

namespace {

// Whether the file is one the engine holds only converted, told by its
// header alone and without a word in the log: a file that is no WAV at
// all is copied as it is, and its load says why it is refused.
bool HeldConverted(FileSystem *fs, const std::string &path) {
  I_File *file = fs->Open(path.c_str(), "r");
  if (!file) return false;
  FileByteReader in(file);
  WavHeader header;
  return WavHeader::Parse(in, header, nullptr, 0) && !header.IsPlainPcm();
}

// Copies the bytes of source to dest in blocks; false on any short read or
// write, or when the copy did not reach the card.
bool CopyFile(FileSystem *fs, const std::string &source, const std::string &dest) {
  I_File *in = fs->Open(source.c_str(), "r");
  if (!in) return false;
  bool copied = in->Seek(0, 2) == 0;
  const long length = copied ? in->Tell() : -1;
  copied = copied && length >= 0 && in->Seek(0, 0) == 0;
  I_File *out = copied ? fs->Open(dest.c_str(), "w") : nullptr;
  if (!out) {
    in->Close();
    delete in;
    return false;
  }
  char block[1000];
  for (long left = length; left > 0;) {
    int n = left < static_cast<long>(sizeof block) ? static_cast<int>(left) : static_cast<int>(sizeof block);
    if (in->Read(block, 1, n) != n || out->Write(block, 1, n) != n) {
      copied = false;
      break;
    }
    left -= n;
  }
  in->Close();
  delete in;
  out->Close();
  // The copy is only good once it is on the card: a failed flush or sync
  // counts like a failed write.
  if (out->HasError()) copied = false;
  delete out;
  return copied;
}

}  // namespace

bool SamplePool::WriteConverted(const std::string &source, const std::string &dest, LoadResult &result) {
  FileSystem *fs = FileSystem::GetInstance();
  std::string reason;
  std::unique_ptr<WavFile> wav(WavFile::Open(Path(source), &reason));
  if (!wav) {
    result.Fail(reason);
    return false;
  }
  const std::string name = Path::BaseName(source);
  const int frames = wav->GetSize(-1);
  const int channels = wav->GetChannelCount(-1);
  // Held twice for a moment (here and in the entry): the bound is checked
  // for the entry's copy before anything is decoded.
  if (!Fits(name, static_cast<int64_t>(frames > 0 ? frames : 1) * channels * 2, result)) return false;
  if (!wav->Load(0, frames)) {
    result.Fail("its sample data could not be read");
    return false;
  }
  wav->Close();
  I_File *out = fs->Open(dest.c_str(), "w");
  if (!out) {
    result.Fail("cannot write into the project's samples folder");
    return false;
  }
  bool written = Pcm16WavWriter::Write(*out, wav->GetSampleBuffer(-1), frames, channels, wav->GetSampleRate(-1));
  out->Close();
  if (out->HasError()) written = false;
  delete out;
  if (!written) result.Fail("cannot write into the project's samples folder");
  Trace::Log("SAMPLEPOOL", "%s: %s written as 16-bit PCM", name.c_str(), wav->GetDescription().c_str());
  return written;
}

int SamplePool::ImportSample(const Path &source, LoadResult *result) {
  LoadResult local;
  LoadResult &out = result ? *result : local;
  out = LoadResult();
  if (count_ >= MAX_SAMPLES) {
    out.Fail("the pool holds " + std::to_string(MAX_SAMPLES) + " samples at most");
    return -1;
  }
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) {
    out.Fail("no file system");
    return -1;
  }
  ReadMemoryLimit();

  std::string srcText = source.GetPath();
  std::string name = Path::BaseName(srcText);
  I_File *probe = IsPlainFileName(name.c_str()) ? fs->Open(srcText.c_str(), "r") : nullptr;
  if (!probe) {
    Trace::Error("Failed to open input file %s", srcText.c_str());
    out.Fail("cannot be opened");
    return -1;
  }
  probe->Close();
  delete probe;

  // Never over a file the project already has, the source itself included.
  std::string freeName = FreeName(fs, name);
  if (freeName.empty()) {
    Trace::Error("Failed to import %s", name.c_str());
    out.Fail("no free name in the project's samples folder");
    return -1;
  }
  std::string destText = SamplesPath(freeName);
  // The name was free: whatever is written under it is this import's own,
  // and goes again when the import fails.
  bool written;
  if (HeldConverted(fs, srcText)) {
    written = WriteConverted(srcText, destText, out);
  } else {
    written = CopyFile(fs, srcText, destText);
    if (!written) out.Fail("cannot copy into the project's samples folder");
  }
  if (!written) {
    // A half-written copy is worse than none: the next Load would refuse it
    // or, worse, play a cut sample.
    Trace::Error("Failed to copy %s", name.c_str());
    fs->Delete(destText.c_str());
    return -1;
  }

  out = AddWav(Path(destText), true);
  if (!out) fs->Delete(destText.c_str());
  SamplePoolEvent event = {SamplePoolEvent::INSERTED, count_ - 1};
  SetChanged();
  NotifyObservers(&event);
  return out ? count_ - 1 : -1;
}

void SamplePool::PurgeSample(int i) {
  if (i < 0 || i >= count_) return;
  if (ownFile_[i] && IsPlainFileName(names_[i])) {
    FileSystem *fs = FileSystem::GetInstance();
    if (fs) fs->Delete(SamplesPath(names_[i]).c_str());
  }
  delete sources_[i];
  free(names_[i]);
  memoryUsed_ -= bytes_[i];
  for (int k = i; k < count_ - 1; k++) {
    sources_[k] = sources_[k + 1];
    names_[k] = names_[k + 1];
    ownFile_[k] = ownFile_[k + 1];
    bytes_[k] = bytes_[k + 1];
  }
  sources_[count_ - 1] = nullptr;
  names_[count_ - 1] = nullptr;
  ownFile_[count_ - 1] = false;
  bytes_[count_ - 1] = 0;
  count_--;

  SamplePoolEvent event = {SamplePoolEvent::DELETED, i};
  SetChanged();
  NotifyObservers(&event);
}

void SamplePool::Reset() {
  Clear();
  // After the presets, which refer to the banks' buffers.
  SoundFontManager::GetInstance()->Reset();
}

SoundSource *SamplePool::GetSource(int i) { return i >= 0 && i < count_ ? sources_[i] : nullptr; }

char **SamplePool::GetNames() { return names_; }

int SamplePool::GetNameListSize() { return count_; }
