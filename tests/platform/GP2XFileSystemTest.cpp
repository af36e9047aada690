/*
 * Runs GP2XFileSystem against real files, folders, links and devices, each test in its own
 * temporary folder. The first tests follow a file through open, write, seek, read and close, then
 * entry types, deletion and folder creation. Later ones cover links, permission modes, renaming
 * and folder listings. Failures come back as null, -1, false, an empty string or a failed Result,
 * depending on the call, and the tests pin down which. An opened file must be closed and then
 * deleted by the caller; a listing is just deleted.
 */
#include "foundation/Trace.h"
#include "platform/GP2XFileSystem.h"

#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Copies the paths out of the listing and sorts them, because a folder is read in whatever order
// the file system stores it. The order is by byte value, so upper case comes before lower case.
std::vector<std::string> Listing(I_Dir *dir) {
  std::vector<std::string> out;
  for (T_SimpleList<Path>::Node *n = dir->FirstNode(); n; n = n->next) out.push_back(n->item->GetPath());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(GP2XFileSystemTest, OpenModesAndRoundTrip) {
  TempDir dir;
  GP2XFileSystem fs;
  const std::string name = dir.File("data.bin");
  EXPECT_EQ(fs.Open(name.c_str(), "a"), nullptr);
  EXPECT_FALSE(dir.Exists("data.bin")) << "mode a must not touch the file";
  EXPECT_EQ(fs.Open(name.c_str(), "r"), nullptr);
  EXPECT_EQ(fs.Open(dir.Path().c_str(), "r"), nullptr);  // a folder is no file

  I_File *out = fs.Open(name.c_str(), "w+");  // only the first character counts
  ASSERT_NE(out, nullptr);
  const char bytes[] = "abc\0def";
  // The text holds a zero byte in the middle: Write goes by element size and count, so all 7 bytes
  // must arrive.
  EXPECT_EQ(out->Write(bytes, 1, 7), 7);
  EXPECT_EQ(out->Printf("-%d-", 42), 4);
  out->Close();
  // Asked after Close, since buffered data may not reach the file before then. The object outlives
  // Close and is deleted separately.
  EXPECT_FALSE(out->HasError());
  delete out;
  EXPECT_EQ(dir.Read("data.bin"), std::string("abc\0def-42-", 11));

  I_File *in = fs.Open(name.c_str(), "r");
  ASSERT_NE(in, nullptr);
  // The second argument is the origin: 0 is the start, 1 the current position and 2 the end. The
  // end is at 11, the 7 raw bytes plus the 4 of "-42-".
  EXPECT_EQ(in->Seek(0, 2), 0);
  EXPECT_EQ(in->Tell(), 11);
  EXPECT_EQ(in->Seek(4, 0), 0);
  char two[2];
  EXPECT_EQ(in->Read(two, 1, 2), 2);
  EXPECT_EQ(std::string(two, 2), "de");
  // Reading two bytes from offset 4 stopped at 6; one step back gives 5.
  EXPECT_EQ(in->Seek(-1, 1), 0);
  EXPECT_EQ(in->Tell(), 5);
  // An unknown origin is refused and leaves the position at 5, which the next read depends on.
  EXPECT_NE(in->Seek(0, 7), 0);
  char rest[32];
  EXPECT_EQ(in->Read(rest, 4, 8), 1);  // 6 bytes left: one whole element of 4
  in->Close();
  delete in;

  // 'w' truncates.
  I_File *again = fs.Open(name.c_str(), "w");
  ASSERT_NE(again, nullptr);
  again->Close();
  delete again;
  EXPECT_EQ(dir.Read("data.bin"), "");
}

TEST(GP2XFileSystemTest, TypesDeleteAndMakeDir) {
  TempDir dir;
  GP2XFileSystem fs;
  dir.Write("f.wav", "x");
  EXPECT_EQ(fs.GetFileType(dir.File("f.wav").c_str()), 1);
  EXPECT_EQ(fs.GetFileType(dir.Path().c_str()), 2);
  EXPECT_EQ(fs.GetFileType(dir.File("none").c_str()), 0);
  EXPECT_EQ(fs.GetFileType("/dev/null"), 0);  // neither file nor folder

  const std::string sub = dir.File("zntr_song");
  EXPECT_TRUE(fs.MakeDir(sub.c_str()).Succeeded());
  EXPECT_EQ(fs.GetFileType(sub.c_str()), 2);
  Result again = fs.MakeDir(sub.c_str());
  EXPECT_TRUE(again.Failed());
  // The Result text carries the path and the errno value, so an existing folder can be told from
  // other causes.
  EXPECT_EQ(again.GetDescription(), "Could not create path " + sub + " (errno:" + std::to_string(EEXIST) + ")");
  EXPECT_TRUE(fs.MakeDir(dir.File("a/b").c_str()).Failed());  // parents are not made

  dir.Write("zntr_song/kick.wav", "x");
  EXPECT_EQ(fs.Delete(sub.c_str()), -1);  // not empty
  // The same Delete call removes files and empty folders.
  EXPECT_EQ(fs.Delete((sub + "/kick.wav").c_str()), 0);
  EXPECT_EQ(fs.Delete(sub.c_str()), 0);
  EXPECT_EQ(fs.GetFileType(sub.c_str()), 0);
  EXPECT_EQ(fs.Delete(sub.c_str()), -1);
}

// Links are followed; one that leads nowhere is no missing entry. Reading
// opens nothing but a regular file, and never waits on a FIFO.
TEST(GP2XFileSystemTest, KindsOfEntryAndWhatOpensForReading) {
  TempDir dir;
  GP2XFileSystem fs;
  dir.Write("file", "x");
  mkdir(dir.File("folder").c_str(), 0700);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // A relative target is resolved from the folder the link is in, so these work whatever the
  // working folder is.
  ASSERT_EQ(symlink("file", dir.File("to-file").c_str()), 0);
  ASSERT_EQ(symlink("folder", dir.File("to-folder").c_str()), 0);
  ASSERT_EQ(symlink("nothing", dir.File("dangling").c_str()), 0);
  // Each link points at the other, so following them never ends; such a loop counts as a broken
  // link, like the dangling one.
  ASSERT_EQ(symlink("loop-b", dir.File("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.File("loop-b").c_str()), 0);
  // GetKind tells apart what GetFileType folds together: special files, broken links and missing
  // entries all have type 0.
  struct Case {
    std::string path;
    FileSystem::Kind kind;
    int type;
    bool opens;
  };
  const Case cases[] = {
      {dir.File("file"), FileSystem::REGULAR_FILE, 1, true},
      {dir.File("to-file"), FileSystem::REGULAR_FILE, 1, true},
      {dir.File("folder"), FileSystem::FOLDER, 2, false},
      {dir.File("to-folder"), FileSystem::FOLDER, 2, false},
      {dir.File("fifo"), FileSystem::SPECIAL_FILE, 0, false},
      {"/dev/null", FileSystem::SPECIAL_FILE, 0, false},
      {dir.File("dangling"), FileSystem::BROKEN_LINK, 0, false},
      {dir.File("loop-a"), FileSystem::BROKEN_LINK, 0, false},
      {dir.File("none"), FileSystem::NO_ENTRY, 0, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fs.GetKind(c.path.c_str()), c.kind) << c.path;
    EXPECT_EQ(fs.GetFileType(c.path.c_str()), c.type) << c.path;
    // Nothing writes to the FIFO, so a plain blocking open for reading would hang the test here.
    I_File *file = fs.Open(c.path.c_str(), "r");
    EXPECT_EQ(file != nullptr, c.opens) << c.path;
    if (!file) continue;
    char byte = 0;
    EXPECT_EQ(file->Read(&byte, 1, 1), 1) << c.path;
    EXPECT_EQ(byte, 'x');
    file->Close();
    delete file;
  }
}

TEST(GP2XFileSystemTest, LinksModesAndFolderSync) {
  TempDir dir;
  GP2XFileSystem fs;
  dir.Write("file", "x");
  mkdir(dir.File("sub").c_str(), 0700);
  ASSERT_EQ(symlink("../file", dir.File("sub/one").c_str()), 0);
  // Resolving "two" takes two steps: first to sub/one, then "../file" read from sub, which ends at
  // the file in the temporary folder.
  ASSERT_EQ(symlink(dir.File("sub/one").c_str(), dir.File("two").c_str()), 0);  // a link to a link
  ASSERT_EQ(symlink("nothing", dir.File("dangling").c_str()), 0);
  // The temporary folder may itself lie behind a link, so the expected result is the canonical
  // path. Called with a null buffer, realpath allocates the text and the caller frees it.
  char *real = realpath(dir.File("file").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string file = real;
  free(real);
  EXPECT_EQ(fs.ResolveLinks(dir.File("file").c_str()), dir.File("file"));  // no link: as given
  EXPECT_EQ(fs.ResolveLinks(dir.File("none").c_str()), dir.File("none"));
  EXPECT_EQ(fs.ResolveLinks(dir.File("two").c_str()), file) << "a relative link is read from its own folder";
  // A link that leads nowhere gives an empty string, whereas a name that does not exist comes back
  // unchanged.
  EXPECT_EQ(fs.ResolveLinks(dir.File("dangling").c_str()), "");

  ASSERT_TRUE(fs.SetMode(dir.File("file").c_str(), 0604));
  // The comparison is exact, so GetMode must return the permission bits without the file type bits
  // that stat keeps beside them.
  EXPECT_EQ(fs.GetMode(dir.File("file").c_str()), 0604);
  EXPECT_EQ(fs.GetMode(dir.File("none").c_str()), -1);
  EXPECT_FALSE(fs.SetMode(dir.File("none").c_str(), 0600));

  EXPECT_TRUE(fs.SyncFolder(dir.Path().c_str()));
  EXPECT_FALSE(fs.SyncFolder(dir.File("none").c_str()));
  EXPECT_FALSE(fs.SyncFolder(dir.File("file").c_str()));  // no folder
}

TEST(GP2XFileSystemTest, RenameReplacesTheTarget) {
  TempDir dir;
  GP2XFileSystem fs;
  dir.Write("new", "fresh");
  dir.Write("old", "stale");
  EXPECT_TRUE(fs.Rename(dir.File("new").c_str(), dir.File("old").c_str()));
  EXPECT_EQ(dir.Read("old"), "fresh");
  EXPECT_FALSE(dir.Exists("new"));
  // The source is gone after the first rename, so this one fails, and a failed rename must leave
  // the target's content alone.
  EXPECT_FALSE(fs.Rename(dir.File("new").c_str(), dir.File("old").c_str()));
  EXPECT_EQ(dir.Read("old"), "fresh");
}

TEST(GP2XFileSystemTest, ListingMatchesFoldedNamesAndKeepsTheirCase) {
  TempDir dir;
  GP2XFileSystem fs;
  // "*.wav" must match the two spellings of kick as separate entries, and must not match
  // loop.wave, where text follows the pattern's end.
  for (const char *name : {"KICK.WAV", "kick.wav", "Snare.Wav", "notes.txt", "loop.wave"}) dir.Write(name, "x");
  // The pattern looks at names alone, so a folder with a matching name is listed too.
  mkdir(dir.File("folder.wav").c_str(), 0700);
  // A name far longer than any fixed copy buffer.
  const std::string longName = std::string(200, 'L') + ".wav";
  dir.Write(longName, "x");

  I_Dir *listing = fs.OpenDir(dir.Path().c_str());
  EXPECT_EQ(listing->Size(), 0);  // nothing read before GetContent
  listing->GetContent("*.wav");
  const std::string base = dir.Path() + "/";
  std::vector<std::string> expected = {base + longName, base + "KICK.WAV", base + "Snare.Wav", base + "folder.wav",
                                       base + "kick.wav"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(listing), expected);
  listing->GetContent("*.txt");  // the previous content is replaced
  EXPECT_EQ(Listing(listing), (std::vector<std::string>{base + "notes.txt"}));
  delete listing;

  // A folder text that ends in '/' gets no second one.
  I_Dir *slashed = fs.OpenDir(base.c_str());
  slashed->GetContent("*.txt");
  EXPECT_EQ(Listing(slashed), (std::vector<std::string>{base + "notes.txt"}));
  slashed->GetContent("*");
  // Five short names, the long one and folder.wav make 7; "." and ".." bring it to 9.
  EXPECT_EQ(slashed->Size(), 9);  // every entry, "." and ".." included
  delete slashed;
}

TEST(GP2XFileSystemTest, UnreadableFolderLogsAndListsNothing) {
  TempDir dir;
  GP2XFileSystem fs;
  TraceCapture log;
  // OpenDir returns an object even for a missing folder; the failure shows up as a log line and an
  // empty list once GetContent runs.
  I_Dir *listing = fs.OpenDir(dir.File("absent").c_str());
  listing->GetContent("*");
  EXPECT_EQ(listing->Size(), 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[*ERROR*] Failed to open " + dir.File("absent")}));
  delete listing;
}

// A full device: the failure is visible after Close instead of being lost.
TEST(GP2XFileSystemTest, WriteFailureIsReported) {
  GP2XFileSystem fs;
  I_File *full = fs.Open("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  std::string block(8192, 'x');
  // A buffered write can seem to succeed on a full device, so the result is not judged here but
  // through HasError after Close.
  full->Write(block.data(), 1, static_cast<int>(block.size()));
  full->Close();
  EXPECT_TRUE(full->HasError());
  delete full;
}
