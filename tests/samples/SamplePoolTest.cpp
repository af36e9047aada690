#include "foundation/LoadResult.h"
#include "samples/SamplePool.h"
#include "samples/SoundSource.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Records every notification of the pool, and keeps one selected index in
// step with it the way an instrument's sample variable does.
class PoolWatcher : public I_Observer {
public:
  explicit PoolWatcher(int selected = -1) : selected(selected) { SamplePool::GetInstance()->AddObserver(this); }
  ~PoolWatcher() override { SamplePool::GetInstance()->RemoveObserver(this); }
  void Update(Observable &, void *data) override {
    SamplePoolEvent *e = static_cast<SamplePoolEvent *>(data);
    events.push_back(*e);
    if (e->type == SamplePoolEvent::DELETED && e->index < selected) selected--;
  }
  std::vector<SamplePoolEvent> events;
  int selected;
};

// Passes everything to the real file system, except that files opened for
// reading give out after `readLimit` bytes, as a failing card would.
class FailingReads : public FileSystem {
public:
  explicit FailingReads(FileSystem *real, int readLimit) : real_(real), limit_(readLimit) {}
  I_File *Open(const char *path, const char *mode) override {
    I_File *file = real_->Open(path, mode);
    return file && mode[0] == 'r' ? new ShortFile(file, limit_) : file;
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
  class ShortFile : public I_File {
  public:
    ShortFile(I_File *file, int limit) : file_(file), left_(limit) {}
    ~ShortFile() override { delete file_; }
    int Read(void *buffer, int size, int count) override {
      int n = count * size <= left_ ? count : left_ / size;
      left_ -= n * size;
      return n > 0 ? file_->Read(buffer, size, n) : 0;
    }
    int Write(const void *buffer, int size, int count) override { return file_->Write(buffer, size, count); }
    int Printf(const char *, ...) override { return -1; }
    int Seek(long offset, int origin) override { return file_->Seek(offset, origin); }
    long Tell() override { return file_->Tell(); }
    void Close() override { file_->Close(); }

  private:
    I_File *file_;
    int left_;
  };

  FileSystem *real_;
  int limit_;
};

// A project folder with its "samples" subfolder, registered as the
// "project" and "samples" aliases; the pool is emptied before and after.
class SamplePoolTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InstallHeadlessPlatform(); }

  void SetUp() override {
    ASSERT_EQ(0, mkdir(project.File("samples").c_str(), 0700));
    ASSERT_EQ(0, mkdir(library.File("lib").c_str(), 0700));
    Path::SetAlias("project", project.Path().c_str());
    Path::SetAlias("samples", "project:samples");
    pool()->Reset();
  }
  void TearDown() override { pool()->Reset(); }

  SamplePool *pool() { return SamplePool::GetInstance(); }

  std::string Sample(const std::string &name) const { return project.File("samples/" + name); }
  std::string Lib(const std::string &name) const { return library.File("lib/" + name); }

  // A mono file of `frames` frames, so that entries can be told apart.
  static bool WriteWav(const std::string &path, int frames) {
    return WavFixture().Samples16(WavFixture::Ramp16(frames, 1)).WriteTo(path);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < pool()->GetNameListSize(); i++) out.push_back(pool()->GetNames()[i]);
    return out;
  }

  static bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }

  TempDir project;
  TempDir library;
};

TEST_F(SamplePoolTest, LoadSortsByNameInByteOrderWithTheirSources) {
  ASSERT_TRUE(WriteWav(Sample("b.wav"), 3));
  ASSERT_TRUE(WriteWav(Sample("A.wav"), 1));
  ASSERT_TRUE(WriteWav(Sample("a.wav"), 2));
  ASSERT_TRUE(WriteWav(Sample("C.WAV"), 4));
  ASSERT_TRUE(project.Write("samples/notes.txt", "not a sample"));
  pool()->Load();

  EXPECT_EQ((std::vector<std::string>{"A.wav", "C.WAV", "a.wav", "b.wav"}), Names());
  const int frames[] = {1, 4, 2, 3};
  for (int i = 0; i < 4; i++) {
    ASSERT_NE(nullptr, pool()->GetSource(i));
    EXPECT_EQ(frames[i], pool()->GetSource(i)->GetSize(-1)) << i;
  }
  EXPECT_EQ(nullptr, pool()->GetSource(4));
  EXPECT_EQ(nullptr, pool()->GetNames()[4]);
}

TEST_F(SamplePoolTest, MalformedFilesAreRefusedAndTheLoadGoesOn) {
  const std::string good = WavFixture().Samples16({1, 2, 3, 4}).Bytes();
  struct Bad {
    const char *name;
    std::string bytes;
  } bad[] = {
      {"empty.wav", ""},
      {"nodata.wav", WavFixture().NoData().Bytes()},
      {"runaway.wav", WavFixture().ChunkBefore("LIST", "INFO").Bytes().substr(0, 46)},
      {"mute.wav", WavFixture().Channels(0).Samples16({1, 2}).Bytes()},
      {"surround.wav", WavFixture().Channels(6).Samples16({1, 2, 3, 4, 5, 6}).Bytes()},
      {"huge.wav", WavFixture().Samples16({1, 2}).DataSize(0x7FFFFFF0).Bytes()},
      {"cut.wav", WavFixture::Truncated(good, good.size() - 1)},
  };
  for (const Bad &b : bad) ASSERT_TRUE(project.Write(std::string("samples/") + b.name, b.bytes));
  ASSERT_TRUE(project.Write("samples/good.wav", good));

  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"good.wav"}), Names());
  for (const Bad &b : bad) {
    EXPECT_EQ(1, trace.Count(std::string("[*ERROR*] Failed to load samples ") + b.name)) << b.name;
  }
}

namespace {

void SetMemoryLimit(const char *bytes) {
  std::string argument = std::string("SAMPLEMEMORYLIMIT=") + bytes;
  char *argv[] = {const_cast<char *>("test"), &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

}  // namespace

// The decoded data (two bytes a sample) is bounded: a sample that would
// pass the bound is refused by name before anything of it is allocated,
// and what a purge gives back can be used again.
TEST_F(SamplePoolTest, SampleMemoryIsBounded) {
  SetMemoryLimit("1000");
  ASSERT_TRUE(WriteWav(Sample("a.wav"), 200));  // 400 bytes
  ASSERT_TRUE(WavFixture().Channels(2).Bits(8).Samples8(std::vector<uint8_t>(600, 128)).WriteTo(Sample("big.wav")));
  ASSERT_TRUE(WriteWav(Sample("c.wav"), 250));  // 500 bytes
  ASSERT_TRUE(WriteWav(Lib("d.wav"), 100));     // 200 bytes
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"a.wav", "c.wav"}), Names());
  EXPECT_EQ(900, pool()->GetMemoryUsed());
  EXPECT_EQ(1, trace.Count("[*ERROR*] Sample memory limit of 1000 bytes reached: big.wav (1200 bytes) not loaded"));

  LoadResult refused;
  EXPECT_EQ(-1, pool()->ImportSample(Path(Lib("d.wav").c_str()), &refused));
  EXPECT_EQ(1, trace.Count("[*ERROR*] Sample memory limit of 1000 bytes reached: d.wav (200 bytes) not loaded"));
  EXPECT_EQ("Sample memory limit of 1000 bytes reached: d.wav (200 bytes) not loaded", refused.Reason());
  EXPECT_EQ(2, pool()->GetNameListSize());
  EXPECT_FALSE(Exists(Sample("d.wav")));  // the refused copy went again
  pool()->PurgeSample(0);
  EXPECT_EQ(500, pool()->GetMemoryUsed());
  EXPECT_EQ(1, pool()->ImportSample(Path(Lib("d.wav").c_str())));
  EXPECT_EQ((std::vector<std::string>{"c.wav", "d.wav"}), Names());
  EXPECT_EQ(700, pool()->GetMemoryUsed());
  pool()->Reset();
  EXPECT_EQ(0, pool()->GetMemoryUsed());

  // Not a positive number: the default bound.
  SetMemoryLimit("-5");
  pool()->Load();
  EXPECT_EQ(3, pool()->GetNameListSize());
  SetMemoryLimit("");
}

// Headers only: the same entries and the same accounting, no data.
TEST_F(SamplePoolTest, HeadersOnlyReadsNoSampleData) {
  SetMemoryLimit("1000");
  ASSERT_TRUE(WriteWav(Sample("a.wav"), 200));
  ASSERT_TRUE(WavFixture().Channels(2).Samples16(WavFixture::Ramp16(300, 2)).WriteTo(Sample("big.wav")));
  pool()->SetHeadersOnly(true);
  pool()->Load();
  pool()->SetHeadersOnly(false);
  SetMemoryLimit("");
  EXPECT_EQ((std::vector<std::string>{"a.wav"}), Names());
  SoundSource *a = pool()->GetSource(0);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(200, a->GetSize(-1));
  EXPECT_EQ(1, a->GetChannelCount(-1));
  EXPECT_EQ(44100, a->GetSampleRate(-1));
  EXPECT_EQ(nullptr, a->GetSampleBuffer(-1));
  EXPECT_EQ(400, pool()->GetMemoryUsed());
}

TEST_F(SamplePoolTest, TheHundredAndTwentyNinthFileIsNotLoaded) {
  const std::string wav = WavFixture().Samples16({5}).Bytes();
  for (int i = 0; i < 129; i++) {
    char name[32];
    snprintf(name, sizeof name, "samples/s%03d.wav", i);
    ASSERT_TRUE(project.Write(name, wav));
  }
  TraceCapture trace;
  pool()->Load();
  EXPECT_EQ(128, pool()->GetNameListSize());
  EXPECT_EQ(1, trace.Count("[*ERROR*] Warning maximum sample count reached"));

  // A full pool refuses imports and leaves the folder as it was.
  ASSERT_TRUE(WriteWav(Lib("extra.wav"), 2));
  LoadResult full;
  EXPECT_EQ(-1, pool()->ImportSample(Path(Lib("extra.wav").c_str()), &full));
  EXPECT_EQ("the pool holds 128 samples at most", full.Reason());
  EXPECT_FALSE(Exists(Sample("extra.wav")));
}

TEST_F(SamplePoolTest, ImportCopiesUnderAFreeNameAndNotifies) {
  ASSERT_TRUE(WriteWav(Lib("kick.wav"), 7));
  ASSERT_TRUE(WriteWav(Sample("kick.wav"), 3));
  const std::string before = project.Read("samples/kick.wav");
  pool()->Load();
  PoolWatcher watcher;

  EXPECT_EQ(1, pool()->ImportSample(Path(Lib("kick.wav").c_str())));
  EXPECT_EQ(2, pool()->ImportSample(Path(Lib("kick.wav").c_str())));
  EXPECT_EQ((std::vector<std::string>{"kick.wav", "kick_2.wav", "kick_3.wav"}), Names());
  EXPECT_EQ(before, project.Read("samples/kick.wav"));
  EXPECT_EQ(library.Read("lib/kick.wav"), project.Read("samples/kick_3.wav"));
  EXPECT_EQ(7, pool()->GetSource(2)->GetSize(-1));
  ASSERT_EQ(2u, watcher.events.size());
  EXPECT_EQ(SamplePoolEvent::INSERTED, watcher.events[1].type);
  EXPECT_EQ(2, watcher.events[1].index);

  // Importing a file of the project's own folder copies it too, rather
  // than truncating the source by opening it for writing.
  EXPECT_EQ(3, pool()->ImportSample(Path(Sample("kick.wav").c_str())));
  EXPECT_EQ(before, project.Read("samples/kick.wav"));
  EXPECT_EQ(before, project.Read("samples/kick_4.wav"));
}

TEST_F(SamplePoolTest, ImportFailures) {
  TraceCapture trace;
  PoolWatcher watcher;
  EXPECT_EQ(-1, pool()->ImportSample(Path(Lib("missing.wav").c_str())));
  EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to open input file " + Lib("missing.wav")));
  EXPECT_TRUE(watcher.events.empty());

  // A copy that does not load leaves no entry and goes again, with the
  // reason handed back; a file that had the name before stays as it was.
  ASSERT_TRUE(library.Write("lib/bad.wav", WavFixture().Format(7).Bits(8).Bytes()));
  ASSERT_TRUE(project.Write("samples/bad.wav", "someone else's"));
  LoadResult result;
  EXPECT_EQ(-1, pool()->ImportSample(Path(Lib("bad.wav").c_str()), &result));
  EXPECT_EQ("Unsupported compression: mu-law (format 0x0007)", result.Reason());
  EXPECT_EQ(0, pool()->GetNameListSize());
  EXPECT_FALSE(Exists(Sample("bad_2.wav")));
  EXPECT_EQ("someone else's", project.Read("samples/bad.wav"));
  EXPECT_EQ(1u, watcher.events.size());

  // No folder to copy into: nothing written anywhere, no entry.
  Path::SetAlias("samples", "project:nowhere");
  ASSERT_TRUE(WriteWav(Lib("ok.wav"), 2));
  EXPECT_EQ(-1, pool()->ImportSample(Path(Lib("ok.wav").c_str())));
  EXPECT_EQ(0, pool()->GetNameListSize());
}

// A file the engine holds converted is written into the project as the
// 16-bit PCM it is held as, under its own name; the library's file stays
// as it was, and a file of the project in such a format is converted in
// memory and left as it is on disk.
TEST_F(SamplePoolTest, ImportWritesConvertedFilesAsSixteenBitPcm) {
  const std::string wide =
      WavFixture().Channels(2).SampleRate(48000).SamplesInt(24, {0x12347F, -0x100, 0x80, 0}).Bytes();
  ASSERT_TRUE(library.Write("lib/wide.wav", wide));
  const std::string floats = WavFixture().SamplesFloat({0.5f, -0.25f}).Extensible().Bytes();
  ASSERT_TRUE(project.Write("samples/float.wav", floats));
  pool()->Load();
  ASSERT_EQ(1, pool()->GetNameListSize());
  EXPECT_EQ(floats, project.Read("samples/float.wav"));

  EXPECT_EQ(1, pool()->ImportSample(Path(Lib("wide.wav").c_str())));
  EXPECT_EQ(wide, library.Read("lib/wide.wav"));
  EXPECT_EQ(WavFixture().Channels(2).SampleRate(48000).Samples16({0x1234, -1, 1, 0}).Bytes(),
            project.Read("samples/wide.wav"));
  SoundSource *source = pool()->GetSource(1);
  ASSERT_NE(nullptr, source);
  EXPECT_EQ(48000, source->GetSampleRate(-1));
  const short *s = source->GetSampleBuffer(-1);
  EXPECT_EQ((std::vector<int16_t>{0x1234, -1, 1, 0}), std::vector<int16_t>(s, s + 4));

  pool()->Load();
  EXPECT_EQ((std::vector<std::string>{"float.wav", "wide.wav"}), Names());
  s = pool()->GetSource(0)->GetSampleBuffer(-1);
  EXPECT_EQ((std::vector<int16_t>{16384, -8192}), std::vector<int16_t>(s, s + 2));
}

TEST_F(SamplePoolTest, ACopyThatFailsPartWayIsRemoved) {
  ASSERT_TRUE(WriteWav(Lib("long.wav"), 3000));  // 6044 bytes: several blocks
  FileSystem *real = FileSystem::GetInstance();
  FailingReads failing(real, 2500);
  FileSystem::Install(&failing);
  PoolWatcher watcher;
  int index = pool()->ImportSample(Path(Lib("long.wav").c_str()));
  FileSystem::Install(real);

  EXPECT_EQ(-1, index);
  EXPECT_FALSE(Exists(Sample("long.wav")));
  EXPECT_EQ(0, pool()->GetNameListSize());
  EXPECT_TRUE(watcher.events.empty());
}

TEST_F(SamplePoolTest, PurgeDeletesTheFileAndRenumbersTheRest) {
  for (const char *name : {"a.wav", "b.wav", "c.wav", "d.wav"}) ASSERT_TRUE(WriteWav(Sample(name), 2));
  pool()->Load();
  PoolWatcher onD(3), onA(0);

  pool()->PurgeSample(1);
  EXPECT_EQ((std::vector<std::string>{"a.wav", "c.wav", "d.wav"}), Names());
  EXPECT_FALSE(Exists(Sample("b.wav")));
  EXPECT_TRUE(Exists(Sample("c.wav")));
  ASSERT_EQ(1u, onD.events.size());
  EXPECT_EQ(SamplePoolEvent::DELETED, onD.events[0].type);
  EXPECT_EQ(1, onD.events[0].index);
  EXPECT_EQ(2, onD.selected);  // still d.wav
  EXPECT_EQ(0, onA.selected);

  pool()->PurgeSample(2);
  pool()->PurgeSample(7);
  pool()->PurgeSample(-1);
  EXPECT_EQ((std::vector<std::string>{"a.wav", "c.wav"}), Names());
  EXPECT_EQ(nullptr, pool()->GetNames()[2]);
  EXPECT_EQ(2u, onD.events.size());
}

TEST_F(SamplePoolTest, PurgeDeletesOnlyTheEntrysOwnFileInTheProject) {
  // An entry loaded from elsewhere shares its name with a project file:
  // purging it must delete neither.
  ASSERT_TRUE(WriteWav(Lib("snare.wav"), 2));
  ASSERT_TRUE(WriteWav(Sample("snare.wav"), 2));
  ASSERT_TRUE(pool()->LoadSample(Path(Lib("snare.wav").c_str())));
  pool()->PurgeSample(0);
  EXPECT_EQ(0, pool()->GetNameListSize());
  EXPECT_TRUE(Exists(Lib("snare.wav")));
  EXPECT_TRUE(Exists(Sample("snare.wav")));

  // Loaded by its path in the project's folder, it is the project's own.
  ASSERT_TRUE(pool()->LoadSample(Path(Sample("snare.wav").c_str())));
  pool()->PurgeSample(0);
  EXPECT_FALSE(Exists(Sample("snare.wav")));
}

TEST_F(SamplePoolTest, ResetEmptiesThePool) {
  ASSERT_TRUE(WriteWav(Sample("a.wav"), 2));
  pool()->Load();
  pool()->Load();  // a second load replaces, never appends
  EXPECT_EQ(1, pool()->GetNameListSize());
  pool()->Reset();
  EXPECT_EQ(0, pool()->GetNameListSize());
  EXPECT_EQ(nullptr, pool()->GetSource(0));
  EXPECT_EQ(nullptr, pool()->GetNames()[0]);
  EXPECT_TRUE(Exists(Sample("a.wav")));
}

}  // namespace
