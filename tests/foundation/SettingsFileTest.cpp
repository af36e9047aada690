/*
 * Puts each kind of directory entry in front of SettingsFile::Read and checks outcome, text and
 * reason together, then checks that Config passes a refusal on. Every case works in a fresh
 * temporary folder where the entry under test is called f. Only a REFUSED outcome comes with a
 * reason.
 */
#include "foundation/Config.h"
#include "foundation/SettingsFile.h"

#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// One row of the table: make receives the folder and the full path at which it has to create the
// entry, or leaves the path empty for the absent case.
struct Case {
  const char *name;
  std::function<void(const TempDir &, const std::string &)> make;
  SettingsFile::Outcome outcome;
  const char *reason;
};

// Every kind of entry that may stand where a settings file is looked for.
// Each read must come back at once: a FIFO without a writer, or a link to
// a device that never ends, would otherwise hang the test.
TEST(SettingsFileTest, ReadsOnlyBoundedRegularFiles) {
  // The bound is inclusive: this text is still read, and one more byte is refused. Two lambdas
  // below capture it by reference, so it has to outlive the table.
  const std::string full(SettingsFile::MAX_SIZE, 'x');
  const Case cases[] = {
      {"regular", [](const TempDir &d, const std::string &) { d.Write("f", "<CONFIG/>"); }, SettingsFile::READ, ""},
      {"empty", [](const TempDir &d, const std::string &) { d.Write("f", ""); }, SettingsFile::READ, ""},
      {"at the bound", [&](const TempDir &d, const std::string &) { d.Write("f", full); }, SettingsFile::READ, ""},
      {"link to a file",
       [](const TempDir &d, const std::string &p) {
         d.Write("real", "<CONFIG/>");
         // A failed ASSERT inside a lambda leaves only the lambda; the loop still goes on to read
         // whatever is there.
         ASSERT_EQ(symlink(d.File("real").c_str(), p.c_str()), 0);
       },
       SettingsFile::READ, ""},
      {"absent", [](const TempDir &, const std::string &) {}, SettingsFile::ABSENT, ""},
      {"one byte over", [&](const TempDir &d, const std::string &) { d.Write("f", full + "x"); }, SettingsFile::REFUSED,
       "is larger than 1048576 bytes"},
      {"FIFO", [](const TempDir &, const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       SettingsFile::REFUSED, "is not a regular file"},
      {"link to /dev/zero",
       [](const TempDir &, const std::string &p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       SettingsFile::REFUSED, "is not a regular file"},
      {"folder", [](const TempDir &, const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
       SettingsFile::REFUSED, "is a folder, not a file"},
      {"dangling link",
       [](const TempDir &d, const std::string &p) { ASSERT_EQ(symlink(d.File("gone").c_str(), p.c_str()), 0); },
       SettingsFile::REFUSED, "is a link that leads to no file"},
      {"looping link", [](const TempDir &, const std::string &p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); },
       SettingsFile::REFUSED, "is a link that leads to no file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("f");
    c.make(dir, path);
    // Filled beforehand to prove that Read overwrites both strings on every outcome, including
    // ABSENT and REFUSED.
    std::string text = "stale", reason = "stale";
    EXPECT_EQ(SettingsFile::Read(path, &text, &reason), c.outcome);
    EXPECT_EQ(reason, c.reason);
    if (c.outcome == SettingsFile::READ) {
      struct stat st;
      // stat follows links, so the linked case compares with the 9 bytes of the target, not with
      // the length of the link.
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(text.size(), static_cast<size_t>(st.st_size));
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

// The configuration is read before the log opens; the refusal is kept so
// that start-up can log it again once there is a log.
TEST(SettingsFileTest, ConfigurationRefusedUnreadKeepsItsReason) {
  TempDir dir;
  // Has to exist before the Config objects, because the lines checked below are logged while the
  // first one is constructed.
  TraceCapture log;
  ASSERT_EQ(mkfifo(dir.File("config.xml").c_str(), 0600), 0);
  Config fifo(dir.File("config.xml").c_str());
  EXPECT_EQ(fifo.Size(), 0);
  // The message names the file without its folder, so the changing temporary path does not appear
  // in it.
  const std::string expected = "config.xml is not a regular file: not read, every setting takes its default";
  EXPECT_EQ(fifo.GetRefusal(), expected);
  EXPECT_TRUE(log.Saw("[*ERROR*] " + expected));
  EXPECT_TRUE(log.Saw("[CONFIG] No (bad?) config.xml"));

  dir.Write("plain.xml", "<CONFIG><A value=\"1\"/></CONFIG>");
  Config plain(dir.File("plain.xml").c_str());
  EXPECT_STREQ(plain.GetValue("A"), "1");
  EXPECT_EQ(plain.GetRefusal(), "");
  // A missing file is an ordinary start, not a refusal, so no reason is kept.
  Config absent(dir.File("none.xml").c_str());
  EXPECT_EQ(absent.GetRefusal(), "");
}

}  // namespace
