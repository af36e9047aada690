// SoundFont banks in a project's sample folder: presets as pool entries,
// banks the pool refuses, the three bank slots over reopened projects, a
// preset played through a sample instrument, and a real General MIDI bank.
#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Variable.h"
#include "model/SampleInstrument.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "samples/SoundFontManager.h"
#include "samples/SoundFontPreset.h"
#include "samples/SoundSource.h"
#include "support/Sf2Fixture.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef Sf2Fixture F;

const char *const kGeneralMidiBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const int kPoolSize = SamplePool::MAX_SAMPLES;

// One instrument over one sample (a ramp of step 100 at 44100 Hz, root 60)
// on keys 36..72, under presets of the given names.
std::string Bank(const std::vector<std::string> &presets, int frames = 16, uint32_t loopStart = 0, uint32_t loopEnd = 0,
                 int modes = 0) {
  Sf2Fixture f;
  int s = f.AddSample("ramp", F::Ramp(frames, 100), 44100, loopStart, loopEnd, 60);
  int inst = f.AddInstrument("ramp");
  f.AddInstrumentZone(inst, {F::KeyRange(36, 72), F::Modes(modes), F::SampleId(s)});
  for (size_t i = 0; i < presets.size(); i++) {
    f.AddPresetZone(f.AddPreset(presets[i], static_cast<uint16_t>(i), 0), {F::Instrument(inst)});
  }
  return f.Bytes();
}

// Passes everything to the real file system, except that a SoundFont bank
// opens only once: the second open, for its sample data, fails.
class SecondOpenFails : public FileSystem {
public:
  explicit SecondOpenFails(FileSystem *real) : real_(real) {}
  I_File *Open(const char *path, const char *mode) override {
    std::string p = path;
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".sf2") == 0 && opened_++ > 0) return nullptr;
    return real_->Open(path, mode);
  }
  I_Dir *OpenDir(const char *path) override { return real_->OpenDir(path); }
  Result MakeDir(const char *path) override { return real_->MakeDir(path); }
  int Delete(const char *path) override { return real_->Delete(path); }
  int GetFileType(const char *path) override { return real_->GetFileType(path); }
  Kind GetKind(const char *path) override { return real_->GetKind(path); }
  bool Rename(const char *from, const char *to) override { return real_->Rename(from, to); }
  bool SyncFolder(const char *path) override { return real_->SyncFolder(path); }
  std::string ResolveLinks(const char *path) override { return real_->ResolveLinks(path); }
  int GetMode(const char *path) override { return real_->GetMode(path); }
  bool SetMode(const char *path, int mode) override { return real_->SetMode(path, mode); }

private:
  FileSystem *real_;
  int opened_ = 0;
};

class SoundFontPoolTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InstallHeadlessPlatform(); }

  void SetUp() override {
    ASSERT_EQ(0, mkdir(project.File("samples").c_str(), 0700));
    Path::SetAlias("project", project.Path().c_str());
    Path::SetAlias("samples", "project:samples");
    pool()->Reset();
    SampleEngineState::Get().Reset();
    SyncMaster::GetInstance()->SetTableRatio(1);
    SyncMaster::GetInstance()->SetTempo(120);
  }
  void TearDown() override { pool()->Reset(); }

  static SamplePool *pool() { return SamplePool::GetInstance(); }

  bool Write(const std::string &name, const std::string &bytes) { return project.Write("samples/" + name, bytes); }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < pool()->GetNameListSize(); i++) out.push_back(pool()->GetNames()[i]);
    return out;
  }

  // An instrument playing source with "volume" 128 and "pan" 254, where the
  // left value of a whole-frame position is the sample times 16384.
  static std::unique_ptr<SampleInstrument> Play(SoundSource *source) {
    std::unique_ptr<SampleInstrument> inst(new SampleInstrument());
    inst->AssignSource(source);
    inst->FindVariable("volume")->SetInt(128, true);
    inst->FindVariable("pan")->SetInt(254, true);
    return inst;
  }

  // The left values of n rendered frames, divided back to samples.
  static std::vector<int> Render(SampleInstrument &inst, int n, bool *rendered = nullptr) {
    std::vector<fixed> buffer(static_cast<size_t>(n) * 2, 0);
    bool ok = inst.Render(0, buffer.data(), n, false);
    if (rendered) *rendered = ok;
    std::vector<int> out;
    for (int i = 0; i < n; i++) out.push_back(buffer[2 * i] / 16384);
    return out;
  }

  TempDir project;
};

TEST_F(SoundFontPoolTest, PresetsBecomeEntriesSortedAmongTheWavFiles) {
  ASSERT_TRUE(Write("bank.sf2", Bank({"Zeta", "Alpha", "b.wav"})));
  ASSERT_TRUE(Write("b.wav", WavFixture().Samples16({1, 2, 3}).Bytes()));
  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Zeta", "b.wav", "b.wav"}), Names());
  for (int i : {0, 1}) {
    ASSERT_NE(nullptr, pool()->GetSource(i));
    EXPECT_TRUE(pool()->GetSource(i)->IsMulti());
    EXPECT_EQ(16, pool()->GetSource(i)->GetSize(60));
  }
  int preset = pool()->GetSource(2)->IsMulti() ? 2 : 3;
  EXPECT_EQ(2, static_cast<SoundFontPreset *>(pool()->GetSource(preset))->GetPreset());

  // Purging a preset keeps the bank's file, even under a file's name.
  pool()->PurgeSample(preset);
  pool()->PurgeSample(0);
  EXPECT_TRUE(project.Exists("samples/bank.sf2"));
  EXPECT_TRUE(project.Exists("samples/b.wav"));
  EXPECT_EQ((std::vector<std::string>{"Zeta", "b.wav"}), Names());
}

TEST_F(SoundFontPoolTest, RefusedBanksAddNothingAndTheLoadGoesOn) {
  Sf2Fixture endBeyond;
  int s = endBeyond.AddSample("s", F::Ramp(8), 44100);
  endBeyond.SamplePositions(s, 0, 5000, 0, 0);
  int i = endBeyond.AddInstrument("i");
  endBeyond.AddInstrumentZone(i, {F::SampleId(s)});
  endBeyond.AddPresetZone(endBeyond.AddPreset("Lost", 0, 0), {F::Instrument(i)});
  const std::string good = Bank({"Good"});
  struct Bad {
    const char *name;
    std::string bytes;
  } bad[] = {
      {"empty.sf2", ""},
      {"wave.sf2", WavFixture().Samples16({1, 2}).Bytes()},
      {"cut.sf2", good.substr(0, good.size() - 10)},
      {"end.sf2", endBeyond.Bytes()},
  };
  for (const Bad &b : bad) ASSERT_TRUE(Write(b.name, b.bytes));
  ASSERT_TRUE(Write("good.wav", WavFixture().Samples16({1, 2, 3}).Bytes()));
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"good.wav"}), Names());
  for (const Bad &b : bad) EXPECT_EQ(1, trace.Count(std::string("[*ERROR*] Failed to load soundfont ") + b.name));
  // Not one of them holds on to a slot.
  for (int k = 0; k < 3; k++) EXPECT_EQ(nullptr, SoundFontManager::GetInstance()->GetReader().GetBank(k));
}

TEST_F(SoundFontPoolTest, ThreeOfFourBanksLoadAndAgainAfterReopening) {
  for (const char *name : {"a", "b", "c", "d"}) ASSERT_TRUE(Write(std::string(name) + ".sf2", Bank({name})));
  for (int open = 0; open < 3; open++) {
    SCOPED_TRACE(open);
    TraceCapture trace;
    pool()->Load();
    EXPECT_EQ(3, pool()->GetNameListSize());
    EXPECT_EQ(1, trace.CountContaining("[*ERROR*] No free soundfont bank for "));
    for (int k = 0; k < pool()->GetNameListSize(); k++) EXPECT_EQ(16, pool()->GetSource(k)->GetSize(50));
    // Closing the project releases the banks; the next open loads anew.
    if (open == 1) pool()->Reset();
  }
}

TEST_F(SoundFontPoolTest, ABankWhoseDataCannotBeReadAgainIsRefused) {
  ASSERT_TRUE(Write("bank.sf2", Bank({"One"})));
  FileSystem *real = FileSystem::GetInstance();
  SecondOpenFails failing(real);
  FileSystem::Install(&failing);
  TraceCapture trace;
  pool()->Load();
  FileSystem::Install(real);
  EXPECT_EQ(0, pool()->GetNameListSize());
  EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to reopen soundfont bank.sf2"));
  EXPECT_EQ(nullptr, SoundFontManager::GetInstance()->GetReader().GetBank(0));
}

void SetMemoryLimit(const char *bytes) {
  std::string argument = std::string("SAMPLEMEMORYLIMIT=") + bytes;
  char *argv[] = {const_cast<char *>("test"), &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

// A bank's sample data counts against the pool's bound as a whole, checked
// before any of it is read; headers only, its presets hold no data.
TEST_F(SoundFontPoolTest, BankDataIsBoundedLikeAnySample) {
  ASSERT_TRUE(Write("a.sf2", Bank({"A"}, 16)));  // 32 bytes
  ASSERT_TRUE(Write("b.sf2", Bank({"B"}, 60)));  // 120 bytes
  ASSERT_TRUE(Write("c.sf2", Bank({"C"}, 16)));
  SetMemoryLimit("100");
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names());
  EXPECT_EQ(64, pool()->GetMemoryUsed());
  EXPECT_EQ(1, trace.Count("[*ERROR*] Sample memory limit of 100 bytes reached: b.sf2 (120 bytes) not loaded"));
  EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to load soundfont b.sf2"));
  EXPECT_EQ(64u, SoundFontManager::GetInstance()->GetLoadedBytes());

  pool()->SetHeadersOnly(true);
  pool()->Load();
  pool()->SetHeadersOnly(false);
  SetMemoryLimit("");
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names());
  EXPECT_EQ(64, pool()->GetMemoryUsed());
  EXPECT_EQ(0u, SoundFontManager::GetInstance()->GetLoadedBytes());
  EXPECT_EQ(nullptr, pool()->GetSource(0)->GetSampleBuffer(60));
}

TEST_F(SoundFontPoolTest, PresetsBeyondTheLastEntryAreLeftOut) {
  std::vector<std::string> names;
  for (int k = 0; k < 130; k++) names.push_back("P" + std::to_string(1000 + k));
  ASSERT_TRUE(Write("many.sf2", Bank(names)));
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ(kPoolSize, pool()->GetNameListSize());
  EXPECT_EQ("P1127", Names().back());
  EXPECT_EQ(0, trace.Errors());
}

TEST_F(SoundFontPoolTest, APresetNotePlaysItsZoneThroughASampleInstrument) {
  ASSERT_TRUE(Write("bank.sf2", Bank({"Ramp"}, 16)));
  ASSERT_TRUE(Write("loop.sf2", Bank({"Saw"}, 8, 2, 6, 1)));
  pool()->Load();
  ASSERT_EQ((std::vector<std::string>{"Ramp", "Saw"}), Names());

  std::unique_ptr<SampleInstrument> ramp = Play(pool()->GetSource(0));
  ASSERT_TRUE(ramp->Start(0, 60));
  EXPECT_EQ((std::vector<int>{100, 200, 300, 400, 500}), Render(*ramp, 5));
  // An octave up reads every other frame.
  ASSERT_TRUE(ramp->Start(0, 72));
  EXPECT_EQ((std::vector<int>{100, 300, 500, 700, 900}), Render(*ramp, 5));

  // Outside the zones: no note, and nothing is written.
  bool rendered = true;
  EXPECT_FALSE(ramp->Start(0, 30));
  EXPECT_EQ(std::vector<int>(5, 0), Render(*ramp, 5, &rendered));
  EXPECT_FALSE(rendered);

  // A looped zone loops on its loop points (the engine's end test fires
  // one frame before the loop end).
  std::unique_ptr<SampleInstrument> saw = Play(pool()->GetSource(1));
  ASSERT_TRUE(saw->Start(0, 60));
  EXPECT_EQ((std::vector<int>{100, 200, 300, 400, 500, 300, 400, 500, 300}), Render(*saw, 9));
}

TEST_F(SoundFontPoolTest, AGeneralMidiBankLoadsInFullAndPlaysAcrossTheKeyboard) {
  ASSERT_EQ(0, access(kGeneralMidiBank, R_OK)) << kGeneralMidiBank << " is missing: install timgm6mb-soundfont";
  ASSERT_EQ(0, symlink(kGeneralMidiBank, project.File("samples/gm.sf2").c_str()));
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ(0, trace.Errors());
  SoundFontManager *manager = SoundFontManager::GetInstance();
  int presets = 0;
  const SoundFontPresetHeader *headers = manager->GetReader().GetPresetHeaders(0, presets);
  ASSERT_NE(nullptr, headers);
  EXPECT_GT(presets, kPoolSize);

  // The pool holds the first 128 presets, by name.
  std::vector<std::string> expected;
  for (int p = 0; p < kPoolSize; p++) expected.push_back(headers[p].name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Names());

  // Every preset of the bank plays something, and every note that has a
  // zone starts and renders.
  for (int p = 0; p < presets; p++) {
    SCOPED_TRACE(headers[p].name);
    SoundFontPreset preset(0, p);
    std::unique_ptr<SampleInstrument> inst = Play(&preset);
    int playable = 0;
    for (int note = 0; note < 128; note++) {
      if (!preset.GetSampleBuffer(note)) continue;
      playable++;
      const int size = preset.GetSize(note);
      ASSERT_GT(size, 0) << note;
      ASSERT_LE(preset.GetLoopEnd(note), size) << note;
      ASSERT_LE(preset.GetLoopStart(note), preset.GetLoopEnd(note)) << note;
      ASSERT_TRUE(inst->Start(0, static_cast<unsigned char>(note))) << note;
      bool rendered = false;
      Render(*inst, 64, &rendered);
      ASSERT_TRUE(rendered) << note;
    }
    EXPECT_GT(playable, 0);
  }
}

}  // namespace

namespace {

// A fresh folder under `base`, removed with what it holds.
class FolderUnder {
public:
  explicit FolderUnder(const char *base) : saved_(getenv("TMPDIR") ? getenv("TMPDIR") : "") {
    setenv("TMPDIR", base, 1);
    dir_.reset(new TempDir());
    if (saved_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", saved_.c_str(), 1);
  }
  const TempDir &Dir() const { return *dir_; }

private:
  std::string saved_;
  std::unique_ptr<TempDir> dir_;
};

}  // namespace

// Which files get the 128 entries and which banks the three slots depends
// on the names alone, not on the order a file system lists them in: a tmpfs
// lists the newest entry first, ext4 in hash order. Each folder is made in
// both orders of creation on both kinds of file system.
TEST_F(SoundFontPoolTest, TheSameFolderGivesTheSamePoolOnEveryFileSystem) {
  TraceCapture trace;
  std::vector<const char *> bases = {getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp"};
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) bases.push_back("/dev/shm");

  const std::string wav = WavFixture().Samples16({5}).Bytes();
  std::vector<std::string> first128;
  for (int i = 0; i < kPoolSize; i++) first128.push_back("w" + std::to_string(1000 + i) + ".wav");
  for (const char *base : bases) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(base) + (reverse ? ", newest first" : ", oldest first"));
      FolderUnder wavs(base), banks(base);
      ASSERT_EQ(0, mkdir(wavs.Dir().File("samples").c_str(), 0700));
      ASSERT_EQ(0, mkdir(banks.Dir().File("samples").c_str(), 0700));
      for (int k = 0; k < kPoolSize + 2; k++) {
        int i = reverse ? kPoolSize + 1 - k : k;
        ASSERT_TRUE(wavs.Dir().Write("samples/w" + std::to_string(1000 + i) + ".wav", wav));
      }
      for (int k = 0; k < 5; k++) {
        std::string name(1, static_cast<char>(reverse ? 'e' - k : 'a' + k));
        ASSERT_TRUE(banks.Dir().Write("samples/" + name + ".sf2", Bank({"from " + name})));
      }

      Path::SetAlias("project", wavs.Dir().Path().c_str());
      pool()->Load();
      EXPECT_EQ(first128, Names());
      Path::SetAlias("project", banks.Dir().Path().c_str());
      pool()->Load();
      EXPECT_EQ((std::vector<std::string>{"from a", "from b", "from c"}), Names());
      pool()->Reset();
    }
  }
  Path::SetAlias("project", project.Path().c_str());
}
