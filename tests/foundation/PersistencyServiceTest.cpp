#include "foundation/LoadResult.h"
#include "foundation/Lz77Decoder.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"
#include "platform/GP2XFileSystem.h"
#include "platform/HeadlessPlatform.h"

#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A part that saves one attribute and records what it restored.
class Part : public Persistent {
public:
  Part(const char *name, const char *value) : Persistent(name), value(value) {}
  void SaveContent(TiXmlNode *element) override { element->ToElement()->SetAttribute("v", value.c_str()); }
  void RestoreContent(TiXmlElement *element) override {
    const char *v = element->Attribute("v");
    restored.push_back(v ? v : "");
  }
  std::string value;
  std::vector<std::string> restored;
};

class PersistencyTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    service_ = PersistencyService::GetInstance();  // before any part, as start-up does
    Path::SetAlias("project", dir_.Path().c_str());
    log_.lines.clear();  // only what the test itself logs
  }

  // The compressed form: declared size (little-endian) then the stream.
  static std::string Compressed(uint32_t declared, const std::vector<uint8_t> &stream) {
    std::string out;
    for (int i = 0; i < 4; i++) out += static_cast<char>((declared >> (8 * i)) & 0xFF);
    out.append(reinterpret_cast<const char *>(stream.data()), stream.size());
    return out;
  }
  static std::string Compress(const std::string &text, uint8_t marker) {
    std::vector<uint8_t> stream(Lz77Decoder::MaxEncodedSize(text.size()));
    stream.resize(
        Lz77Decoder::Encode(reinterpret_cast<const uint8_t *>(text.data()), text.size(), marker, stream.data()));
    return Compressed(static_cast<uint32_t>(text.size()), stream);
  }

  TempDir dir_;
  PersistencyService *service_ = nullptr;
  TraceCapture log_;
};

}  // namespace

TEST_F(PersistencyTest, SavesOneElementPerPartInAttachOrder) {
  Part project("PROJECT", "138"), song("SONG", "grid");
  ASSERT_TRUE(service_->Save());
  EXPECT_EQ(dir_.Read("zntrsav.dat"), "<ZINTOR>\n    <PROJECT v=\"138\" />\n    <SONG v=\"grid\" />\n</ZINTOR>\n");
  EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));

  // What the XML library writes itself, for the same document.
  TiXmlDocument doc;
  doc.LoadFile(dir_.File("zntrsav.dat").c_str());
  doc.SaveFile(dir_.File("library.xml").c_str());
  EXPECT_EQ(dir_.Read("library.xml"), dir_.Read("zntrsav.dat"));
}

TEST_F(PersistencyTest, LoadDispatchesByNameWhateverTheOrder) {
  Part song("SONG", ""), grooves("GROOVES", ""), tables("TABLES", "");
  dir_.Write("zntrsav.dat",
             "<ZINTOR><GROOVES v=\"g\"/><SONGS v=\"plural\"/><song v=\"small\"/>"
             "<SONG v=\"s\"/><EXTRA/></ZINTOR>");
  ASSERT_TRUE(service_->Load());
  EXPECT_EQ(song.restored, (std::vector<std::string>{"s"}));
  EXPECT_EQ(grooves.restored, (std::vector<std::string>{"g"}));
  EXPECT_TRUE(tables.restored.empty());  // missing element: keeps its state
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(PersistencyTest, SaveThenLoadRoundTrips) {
  Part project("PROJECT", "tempo 140");
  ASSERT_TRUE(service_->Save());
  project.value = "changed";
  ASSERT_TRUE(service_->Load());
  EXPECT_EQ(project.restored, (std::vector<std::string>{"tempo 140"}));
}

TEST_F(PersistencyTest, WrongRootOrMissingFileRestoresNothing) {
  Part song("SONG", "");
  EXPECT_FALSE(service_->Load());  // no file: silent
  EXPECT_TRUE(log_.lines.empty());

  dir_.Write("zntrsav.dat", "<OTHER><SONG v=\"s\"/></OTHER>");
  EXPECT_FALSE(service_->Load());
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"[*ERROR*] could not find master node"}));
  EXPECT_TRUE(song.restored.empty());
}

// Only a regular file, or a link to one, is read as the save file; anything
// else is refused at once, with words for what it is.
TEST_F(PersistencyTest, ASpecialFileAsTheSaveFileIsRefusedAtOnce) {
  Part song("SONG", "");
  const std::string save = dir_.File("zntrsav.dat");
  struct Case {
    const char *what;
    std::function<int()> make;
    const char *logged;
  };
  const Case cases[] = {
      {"FIFO", [&] { return mkfifo(save.c_str(), 0600); }, "zntrsav.dat is not a regular file"},
      {"folder", [&] { return mkdir(save.c_str(), 0700); }, "zntrsav.dat is a folder, not a save file"},
      {"device", [&] { return symlink("/dev/zero", save.c_str()); }, "zntrsav.dat is not a regular file"},
      {"dangling link", [&] { return symlink("gone.dat", save.c_str()); },
       "zntrsav.dat is a link that leads to no file"},
      {"looping link", [&] { return symlink("zntrsav.dat", save.c_str()); },
       "zntrsav.dat is a link that leads to no file"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(c.make(), 0) << c.what;
    log_.lines.clear();
    EXPECT_FALSE(service_->Load()) << c.what;
    EXPECT_EQ(log_.lines, (std::vector<std::string>{std::string("[*ERROR*] ") + c.logged})) << c.what;
    if (unlink(save.c_str()) != 0) rmdir(save.c_str());
  }
  EXPECT_TRUE(song.restored.empty());

  // A link to a regular file is that file.
  dir_.Write("kept.dat", "<ZINTOR><SONG v=\"linked\"/></ZINTOR>");
  ASSERT_EQ(symlink("kept.dat", save.c_str()), 0);
  EXPECT_TRUE(service_->Load());
  EXPECT_EQ(song.restored, (std::vector<std::string>{"linked"}));
}

TEST_F(PersistencyTest, ReadsCompressedSaveFiles) {
  Part song("SONG", ""), project("PROJECT", "");
  const std::string text = "<ZINTOR><PROJECT v=\"a#b\"/><SONG v=\"" + std::string(200, 'x') + "\"/></ZINTOR>";
  dir_.Write("zntrsav.dat", Compress(text, '#'));
  ASSERT_TRUE(service_->Load());
  EXPECT_EQ(project.restored, (std::vector<std::string>{"a#b"}));
  EXPECT_EQ(song.restored, (std::vector<std::string>{std::string(200, 'x')}));
}

// Streams built by hand, marker 0xB7: "<ZINTOR><SONG v=\"" then a marker
// escape, then an overlapping back-reference that repeats "ab".
TEST_F(PersistencyTest, CompressedEscapeAndOverlappingReference) {
  Part song("SONG", "");
  std::vector<uint8_t> stream = {0xB7};
  const std::string head = "<ZINTOR><SONG v=\"";
  stream.insert(stream.end(), head.begin(), head.end());
  stream.push_back(0xB7);  // marker escape: the marker byte itself
  stream.push_back(0);
  stream.push_back('a');
  stream.push_back('b');
  stream.push_back(0xB7);  // copy 6 bytes from 2 back
  stream.push_back(6);
  stream.push_back(2);
  const std::string tail = "\"/></ZINTOR>";
  stream.insert(stream.end(), tail.begin(), tail.end());
  const uint32_t size = static_cast<uint32_t>(head.size() + 1 + 8 + tail.size());
  dir_.Write("zntrsav.dat", Compressed(size, stream));
  ASSERT_TRUE(service_->Load());
  ASSERT_EQ(song.restored.size(), 1u);
  // TinyXML reads the lone 0xB7 byte as it stands.
  EXPECT_EQ(song.restored[0], std::string("\xB7") + "abababab");
}

TEST_F(PersistencyTest, MaliciousCompressedFilesAreRefused) {
  Part song("SONG", "");
  const std::string head = "<ZINTOR><SONG v=\"x\"/>";
  auto stream = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> s = {'#'};
    s.insert(s.end(), head.begin(), head.end());
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
  };
  // An older compressed file (it does not start with "<") that fails to
  // decode: the compressed reading's reason comes first, as the log has it
  // and as the loader hands it back, then what the XML parser found.
  const std::string corrupt = "Corrupt compressed save file " + dir_.File("zntrsav.dat");
  const std::string empty = "zntrsav.dat is damaged: Error document empty at line 1";
  struct Case {
    const char *what;
    std::string file;
    std::string first, second;
  };
  const uint32_t fits = static_cast<uint32_t>(head.size() + 64);
  const Case cases[] = {
      {"reference before the start", Compressed(fits, stream({'#', 4, 100})), corrupt, empty},
      {"length past the declared size", Compressed(fits, stream({'#', 100, 1})), corrupt, empty},
      {"truncated number", Compressed(fits, stream({'#', 0x85})), corrupt, empty},
      {"absurd declared size", Compressed(64u * 1024u * 1024u + 1u, stream({'#', 0x85})),
       "could not allocate space for 67108866 bytes", empty},
      {"huge declared size", Compressed(0xFFFFFFFFu, stream({})), "could not allocate space for 2147483647 bytes",
       empty},
      // Too short to hold a size: no compressed file, so the XML order.
      {"too short to be compressed", std::string("\x01\x02", 2), empty, "could not find master node"},
  };
  for (const Case &c : cases) {
    log_.lines.clear();
    dir_.Write("zntrsav.dat", c.file);
    LoadResult result = service_->Load();
    EXPECT_FALSE(result) << c.what;
    EXPECT_EQ(result.Reasons(), (std::vector<std::string>{c.first, c.second})) << c.what;
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"[*ERROR*] " + c.first, "[*ERROR*] " + c.second})) << c.what;
  }

  // A file larger than any save file is refused before it is read: a sparse
  // file makes one without writing it.
  log_.lines.clear();
  dir_.Write("zntrsav.dat", "<ZINTOR>");
  ASSERT_EQ(truncate(dir_.File("zntrsav.dat").c_str(), 64l * 1024 * 1024 + 1), 0);
  EXPECT_FALSE(service_->Load());
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"[*ERROR*] could not allocate space for 67108866 bytes"}));
  EXPECT_TRUE(song.restored.empty());
}

// A save file that is neither XML nor the compressed form: the first line
// is the XML parser's own finding with its line, the second says why the
// bytes are no compressed file either. Its first four bytes "<ZIN" read as
// a size of 1.3 GB.
TEST_F(PersistencyTest, DamagedSaveFileNamesTheParsersErrorAndLine) {
  Part project("PROJECT", ""), song("SONG", "");
  const std::string good = "<ZINTOR>\n    <PROJECT v=\"1\" />\n    <SONG v=\"2\" />\n</ZINTOR>\n";
  const std::string absurd = "could not allocate space for 1313430077 bytes";
  struct Case {
    const char *what;
    std::string file;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 4), "zntrsav.dat is damaged: Error reading end tag at line 4", absurd},
      {"unclosed tag", "<ZINTOR>\n    <PROJECT v=\"1\" />\n    <SONG v=\"2\">\n</ZINTOR>\n",
       "zntrsav.dat is damaged: Error reading end tag at line 4", absurd},
      {"zero byte", std::string("<ZINTOR>\n    <PROJECT v=\"1\" />\n  \0 <SONG v=\"2\" />\n</ZINTOR>\n", 53),
       "zntrsav.dat is damaged: Error reading end tag at line 3", absurd},
      {"duplicate attribute", "<ZINTOR>\n    <PROJECT v=\"1\" v=\"1\" />\n</ZINTOR>\n",
       "zntrsav.dat is damaged: Error parsing Element at line 2", absurd},
      {"flipped bits", "<ZINTOR>\n    <PROJECT v=\"1\" />\n    <SONG v=\"2\" /\x1e\n</ZINTOR>\n",
       "zntrsav.dat is damaged: Error: empty tag at line 3", absurd},
      {"empty", "", "zntrsav.dat is damaged: Error document empty at line 1", "could not find master node"},
      // Not XML-looking: taken for a compressed file, whose reason leads.
      {"a sample written over it", std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
       "could not allocate space for 1179011411 bytes", "zntrsav.dat is damaged: Error document empty at line 1"},
      {"XML after a byte order mark and white space", "\xEF\xBB\xBF\n  <ZINTOR>\n<SONG v=\"2\">\n",
       "zntrsav.dat is damaged: Error reading end tag at line 4", "could not allocate space for 180337648 bytes"},
  };
  for (const Case &c : cases) {
    log_.lines.clear();
    dir_.Write("zntrsav.dat", c.file);
    EXPECT_FALSE(service_->Load()) << c.what;
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"[*ERROR*] " + c.first, "[*ERROR*] " + c.second})) << c.what;
  }
  EXPECT_TRUE(project.restored.empty());
  EXPECT_TRUE(song.restored.empty());
}

// A decompressed text that does not parse: its partial tree is not used.
TEST_F(PersistencyTest, CompressedTextThatDoesNotParseRestoresNothing) {
  Part song("SONG", "");
  dir_.Write("zntrsav.dat", Compress("<ZINTOR><SONG v=\"s\"/><BROKEN", '#'));
  EXPECT_FALSE(service_->Load());
  EXPECT_TRUE(song.restored.empty());
  EXPECT_EQ(log_.lines.front(), "[*ERROR*] could not find master node");
}

// A save file nested deep enough to overflow the XML library's recursive
// parser is refused before parsing, plain or compressed.
TEST_F(PersistencyTest, DeeplyNestedSaveFileIsRefused) {
  Part song("SONG", "");
  auto nested = [](int levels) {
    std::string xml = "<ZINTOR><SONG v=\"s\"/>";
    for (int i = 1; i < levels; i++) xml += "<a>";
    for (int i = 1; i < levels; i++) xml += "</a>";
    return xml + "</ZINTOR>";
  };
  dir_.Write("zntrsav.dat", nested(256));
  EXPECT_TRUE(service_->Load());
  EXPECT_EQ(song.restored, (std::vector<std::string>{"s"}));

  song.restored.clear();
  const std::string refused = "[*ERROR*] " + dir_.File("zntrsav.dat") + " is nested more than 256 levels deep";
  for (const std::string &file : {nested(257), nested(100000)}) {
    log_.lines.clear();
    dir_.Write("zntrsav.dat", file);
    EXPECT_FALSE(service_->Load());
    EXPECT_EQ(log_.lines, (std::vector<std::string>{refused}));
  }
  // Compressed: not XML as it stands, and refused once decompressed.
  log_.lines.clear();
  dir_.Write("zntrsav.dat", Compress(nested(100000), '#'));
  EXPECT_FALSE(service_->Load());
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{refused, "[*ERROR*] zntrsav.dat is damaged: Error document empty at line 1"}));
  EXPECT_TRUE(song.restored.empty());
}

namespace {

// A file system that fails on demand, otherwise the real one.
class FailingFileSystem : public GP2XFileSystem {
public:
  enum Failure { NONE, SHORT_WRITE, CLOSE_ERROR, RENAME, SYNC_FOLDER, SET_MODE };
  Failure failure = NONE;
  // What the writer did, in order.
  std::vector<std::string> events;

  class File : public I_File {
  public:
    File(I_File *real, Failure f, std::vector<std::string> *events) : real_(real), failure_(f), events_(events) {}
    ~File() override { delete real_; }
    int Read(void *b, int s, int c) override { return real_->Read(b, s, c); }
    int Write(const void *b, int s, int c) override {
      events_->push_back("write");
      if (failure_ == SHORT_WRITE) return real_->Write(b, s, c / 2) > 0 ? c / 2 : 0;
      return real_->Write(b, s, c);
    }
    int Printf(const char *, ...) override { return 0; }
    int Seek(long o, int origin) override { return real_->Seek(o, origin); }
    long Tell() override { return real_->Tell(); }
    void Close() override {
      events_->push_back("close");
      real_->Close();
    }
    bool HasError() override { return failure_ == CLOSE_ERROR || real_->HasError(); }

  private:
    I_File *real_;
    Failure failure_;
    std::vector<std::string> *events_;
  };

  I_File *Open(const char *path, const char *mode) override {
    events.push_back(std::string("open ") + mode + " " + path);
    I_File *real = GP2XFileSystem::Open(path, mode);
    return real ? new File(real, mode[0] == 'w' ? failure : NONE, &events) : nullptr;
  }
  bool Rename(const char *from, const char *to) override {
    events.push_back(std::string("rename ") + from + " " + to);
    return failure == RENAME ? false : GP2XFileSystem::Rename(from, to);
  }
  bool SetMode(const char *path, int mode) override {
    events.push_back("set mode");
    return failure == SET_MODE ? false : GP2XFileSystem::SetMode(path, mode);
  }
  bool SyncFolder(const char *path) override {
    events.push_back(std::string("sync ") + path);
    return failure == SYNC_FOLDER ? false : GP2XFileSystem::SyncFolder(path);
  }
};

}  // namespace

// The new save is complete and on the device (Close flushes and syncs)
// before it replaces the old one, and the replacement is one rename within
// the project folder.
TEST_F(PersistencyTest, SaveWritesASideFileClosesItThenRenamesIt) {
  Part project("PROJECT", "new");
  FileSystem *real = FileSystem::GetInstance();
  FailingFileSystem recording;
  FileSystem::Install(&recording);
  const bool saved = service_->Save();
  FileSystem::Install(real);
  ASSERT_TRUE(saved);
  const std::string target = dir_.File("zntrsav.dat");
  EXPECT_EQ(recording.events, (std::vector<std::string>{"open w " + target + ".new", "write", "close",
                                                        "rename " + target + ".new " + target, "sync " + dir_.Path()}));
  EXPECT_TRUE(log_.lines.empty());

  // The new save is in place, but not on the device until its folder is:
  // the save does not report success.
  recording.failure = FailingFileSystem::SYNC_FOLDER;
  project.value = "newer";
  FileSystem::Install(&recording);
  const bool synced = service_->Save();
  FileSystem::Install(real);
  EXPECT_FALSE(synced);
  EXPECT_EQ(dir_.Read("zntrsav.dat"), "<ZINTOR>\n    <PROJECT v=\"newer\" />\n</ZINTOR>\n");
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"[*ERROR*] Could not save " + target +
                                                  ": the folder could not be forced to the storage device, the new "
                                                  "save may not survive a power cut"}));
}

// A save file that is a link: the file it leads to is replaced, beside
// itself, and the link stays a link.
TEST_F(PersistencyTest, SaveThroughALinkReplacesItsTarget) {
  Part project("PROJECT", "new");
  ASSERT_EQ(mkdir(dir_.File("elsewhere").c_str(), 0700), 0);
  dir_.Write("elsewhere/song.dat", "<ZINTOR><PROJECT v=\"old\"/></ZINTOR>");
  ASSERT_EQ(symlink("elsewhere/song.dat", dir_.File("zntrsav.dat").c_str()), 0);
  ASSERT_TRUE(service_->Save());
  struct stat st;
  ASSERT_EQ(lstat(dir_.File("zntrsav.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir_.Read("elsewhere/song.dat"), "<ZINTOR>\n    <PROJECT v=\"new\" />\n</ZINTOR>\n");
  EXPECT_FALSE(dir_.Exists("elsewhere/song.dat.new"));
  EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));

  // A link that leads nowhere is left as it is.
  ASSERT_EQ(unlink(dir_.File("elsewhere/song.dat").c_str()), 0);
  EXPECT_FALSE(service_->Save());
  EXPECT_EQ(log_.lines.back(),
            "[*ERROR*] Could not save " + dir_.File("zntrsav.dat") + ": it is a link that leads to no file");
  ASSERT_EQ(lstat(dir_.File("zntrsav.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(dir_.Exists("elsewhere/song.dat"));
}

// The new file keeps the old one's permissions; one without the owner's
// write permission is not replaced.
TEST_F(PersistencyTest, SaveKeepsTheModeAndRefusesAReadOnlySaveFile) {
  Part project("PROJECT", "new");
  const std::string save = dir_.File("zntrsav.dat");
  const std::string old = "<ZINTOR><PROJECT v=\"old\"/></ZINTOR>";
  struct stat st;
  for (mode_t mode : {0600, 0640, 0664}) {
    dir_.Write("zntrsav.dat", old);
    ASSERT_EQ(chmod(save.c_str(), mode), 0);
    EXPECT_TRUE(service_->Save()) << mode;
    ASSERT_EQ(stat(save.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_NE(dir_.Read("zntrsav.dat"), old);
  }
  for (mode_t mode : {0400, 0444, 0040}) {
    log_.lines.clear();
    dir_.Write("zntrsav.dat", old);
    ASSERT_EQ(chmod(save.c_str(), mode), 0);
    EXPECT_FALSE(service_->Save()) << mode;
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{"[*ERROR*] Could not save " + save + ": the save file is read-only"}));
    EXPECT_EQ(dir_.Read("zntrsav.dat"), old);
    ASSERT_EQ(stat(save.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));
    chmod(save.c_str(), 0600);
  }
}

// A file system that cannot change modes (a card's, with one mode for every
// file) still saves when the mode needs no change; a mode it cannot keep is
// not widened.
TEST_F(PersistencyTest, SaveWithoutModeChangesWhereNoneIsNeeded) {
  Part project("PROJECT", "new");
  const std::string save = dir_.File("zntrsav.dat");
  const std::string old = "<ZINTOR><PROJECT v=\"old\"/></ZINTOR>";
  dir_.Write("probe", "");
  struct stat st;
  ASSERT_EQ(stat(dir_.File("probe").c_str(), &st), 0);
  const mode_t fresh = st.st_mode & 07777;
  FileSystem *real = FileSystem::GetInstance();
  FailingFileSystem failing;
  failing.failure = FailingFileSystem::SET_MODE;
  FileSystem::Install(&failing);
  dir_.Write("zntrsav.dat", old);
  chmod(save.c_str(), fresh);
  const bool same = service_->Save();
  dir_.Write("zntrsav.dat", old);
  chmod(save.c_str(), fresh == 0600 ? 0640 : 0600);
  const bool other = service_->Save();
  FileSystem::Install(real);
  EXPECT_TRUE(same);
  EXPECT_FALSE(other);
  EXPECT_EQ(dir_.Read("zntrsav.dat"), old);
  EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));
}

// What a save cut short leaves beside the save file is never read, and the
// next save removes it without writing through it.
TEST_F(PersistencyTest, StaleSideFileIsNeverReadAndGoesAtTheNextSave) {
  Part project("PROJECT", "new");
  dir_.Write("zntrsav.dat", "<ZINTOR><PROJECT v=\"saved\"/></ZINTOR>");
  dir_.Write("zntrsav.dat.new", "<ZINTOR><PROJECT v=\"half\"/>");
  ASSERT_TRUE(service_->Load());
  EXPECT_EQ(project.restored, (std::vector<std::string>{"saved"}));
  ASSERT_TRUE(service_->Save());
  EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));

  // A link standing there is removed, not followed; a FIFO does not block.
  dir_.Write("victim", "keep me");
  ASSERT_EQ(symlink("victim", dir_.File("zntrsav.dat.new").c_str()), 0);
  ASSERT_TRUE(service_->Save());
  EXPECT_EQ(dir_.Read("victim"), "keep me");
  EXPECT_FALSE(dir_.Exists("zntrsav.dat.new"));
  ASSERT_EQ(mkfifo(dir_.File("zntrsav.dat.new").c_str(), 0600), 0);
  ASSERT_TRUE(service_->Save());
  EXPECT_EQ(dir_.Read("zntrsav.dat"), "<ZINTOR>\n    <PROJECT v=\"new\" />\n</ZINTOR>\n");
}

TEST_F(PersistencyTest, FailedSaveKeepsThePreviousSave) {
  Part project("PROJECT", "new");
  const std::string old = "<ZINTOR><PROJECT v=\"old\"/></ZINTOR>";
  FileSystem *real = FileSystem::GetInstance();
  FailingFileSystem failing;
  FileSystem::Install(&failing);
  for (FailingFileSystem::Failure f :
       {FailingFileSystem::SHORT_WRITE, FailingFileSystem::CLOSE_ERROR, FailingFileSystem::RENAME}) {
    failing.failure = f;
    dir_.Write("zntrsav.dat", old);
    log_.lines.clear();
    EXPECT_FALSE(service_->Save()) << f;
    EXPECT_EQ(dir_.Read("zntrsav.dat"), old) << f;
    EXPECT_FALSE(dir_.Exists("zntrsav.dat.new")) << f;
    ASSERT_EQ(log_.lines.size(), 1u) << f;
    EXPECT_EQ(log_.lines[0].rfind("[*ERROR*] Could not save " + dir_.File("zntrsav.dat"), 0), 0u) << log_.lines[0];
  }
  FileSystem::Install(real);

  // A temporary name that cannot be created (a folder stands there).
  mkdir(dir_.File("zntrsav.dat.new").c_str(), 0700);
  dir_.Write("zntrsav.dat", old);
  EXPECT_FALSE(service_->Save());
  EXPECT_EQ(dir_.Read("zntrsav.dat"), old);
  rmdir(dir_.File("zntrsav.dat.new").c_str());
  EXPECT_TRUE(service_->Save());
  EXPECT_NE(dir_.Read("zntrsav.dat"), old);
}
