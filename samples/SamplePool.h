#pragma once

#include "foundation/LoadResult.h"
#include "foundation/Observable.h"
#include "foundation/T_Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

class Path;
class SoundSource;

// What the pool tells its observers after ImportSample and PurgeSample.
struct SamplePoolEvent {
  enum { INSERTED = 0, DELETED = 1 };
  int type;   // 0 = an entry was inserted, 1 = an entry was deleted
  int index;  // the entry concerned
};

// What Load made of the samples folder: every file that did not come into
// the pool with why, and every SoundFont bank with its slot or why it has
// none. Both lists are in name order.
struct SamplePoolLoad {
  struct File {
    std::string name;  // the file's name in the folder
    LoadResult result;
  };
  struct Bank {
    std::string name;
    int slot;     // its SoundFont bank number, -1 when refused
    int presets;  // entries its presets took in the pool
    LoadResult result;
  };
  std::vector<File> failedSamples;
  std::vector<Bank> banks;
};

// The named sound sources of the open project: every WAV file and every
// preset of the SoundFont banks of its "samples:" folder,
// loaded into memory when the project opens. Entries 0..count-1 are used
// and contiguous, sorted by name in byte order after Load.
//
// Runs on the user-interface thread. The sample instruments read the
// sources on the audio thread without a lock, so an entry must not be
// purged while an instrument plays it.
class SamplePool : public T_Singleton<SamplePool>, public Observable {
public:
  static const int MAX_SAMPLES = 128;
  // The most sample data (16-bit, in bytes) the pool holds unless the
  // configuration key "SAMPLEMEMORYLIMIT" gives another positive number of
  // bytes: a sample that would pass it is refused, with a message naming
  // it, and the rest of the project still loads.
  static const int64_t DEFAULT_MEMORY_LIMIT = 1024ll * 1024 * 1024;

  SamplePool();
  ~SamplePool();

  // The folder the import dialog browses: "SAMPLELIB", else "root:samplelib".
  static const char *GetSampleLib();

  // Empties the pool, then fills it from the project's "samples:" folder:
  // the names are sorted first and the limits (128 entries, three banks,
  // the memory bound) applied in that order, so a folder gives the same
  // pool on every file system.
  SamplePoolLoad Load();
  bool LoadSample(const Path &path, LoadResult *result = nullptr);
  // The bank's slot, presets and result go into `bank` when given.
  bool LoadSoundFontBank(const Path &path, SamplePoolLoad::Bank *bank = nullptr);
  // Copies a file into "samples:" (under a free name, never over an existing
  // file) and loads it. A file the engine holds only converted (24 or 32
  // bits, float, an extensible header) is written there as the 16-bit PCM
  // it is held as; the source is never changed. Returns the new entry's
  // index, or -1 with nothing left in the folder and, when result is
  // given, why.
  int ImportSample(const Path &source, LoadResult *result = nullptr);
  // Removes entry i and, when the entry came from its own file in the
  // project's "samples:" folder, deletes that file.
  void PurgeSample(int i);
  void Reset();

  SoundSource *GetSource(int i);
  char **GetNames();
  int GetNameListSize();

  // With true, WAV entries are read up to their headers only: they tell
  // their length, rate and channels but hold no sample data (null buffer),
  // and count against the memory limit as if loaded, so that a tool that
  // only describes a project sees the same entries as a player would. Kept
  // across Reset.
  void SetHeadersOnly(bool headersOnly);
  // Bytes of sample data the WAV entries and the SoundFont banks hold (or
  // would hold, headers only).
  int64_t GetMemoryUsed() const;

private:
  LoadResult AddWav(const Path &path, bool ownFile);
  // Whether bytes more sample data stay within the bound; traces the
  // refusal of `name` when not and adds it to result.
  bool Fits(const std::string &name, int64_t bytes, LoadResult &result);
  // Writes the 16-bit PCM form of a converted file to dest.
  bool WriteConverted(const std::string &source, const std::string &dest, LoadResult &result);
  void ReadMemoryLimit();
  void Clear();
  void Sort();
  void Swap(int a, int b);

  int count_;
  char *names_[MAX_SAMPLES];
  SoundSource *sources_[MAX_SAMPLES];
  // True for an entry loaded from the file "samples:" + its name: only such
  // an entry may delete a file when purged.
  bool ownFile_[MAX_SAMPLES];
  // Sample data bytes of each entry, and their sum.
  int64_t bytes_[MAX_SAMPLES];
  int64_t memoryUsed_;
  int64_t memoryLimit_;
  bool headersOnly_;
};
