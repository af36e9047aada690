/*
 * Checks how Config turns the child elements of an XML file into named values, and how
 * command-line arguments are laid over them. The fixture writes the XML to a temporary directory,
 * constructs a Config from it and captures the trace, since a bad file shows only as an empty
 * Config and a logged message. Further tests cover the shared instance, which reads its file
 * through the "bin" path alias, and the limit on nesting depth.
 */
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"

#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConfigTest : public ::testing::Test {
protected:
  // A Config read from a file with the given text.
  Config *Read(const std::string &xml) {
    // Each call overwrites the same file. The caller owns the returned Config and deletes it.
    dir_.Write("config.xml", xml);
    return new Config(dir_.File("config.xml").c_str());
  }
  TempDir dir_;
  TraceCapture log_;
};

}  // namespace

TEST_F(ConfigTest, ReadsCONFIGAndGPCONFIGRootsAlike) {
  for (const char *root : {"CONFIG", "GPCONFIG"}) {
    SCOPED_TRACE(root);
    std::string xml = std::string("<") + root + "><SCREENMULT value=\"2\"/><KEYDELAY VALUE=\"400\"/></" + root + ">";
    Config *c = Read(xml);
    ASSERT_NE(c->GetValue("SCREENMULT"), nullptr);
    EXPECT_STREQ(c->GetValue("SCREENMULT"), "2");
    EXPECT_STREQ(c->GetValue("KEYDELAY"), "400");
    // Element names are matched by case, although the attribute may be written value or VALUE.
    EXPECT_EQ(c->GetValue("screenmult"), nullptr);
    delete c;
  }
  EXPECT_TRUE(log_.Saw("[CONFIG] Got value for SCREENMULT=2"));
}

TEST_F(ConfigTest, AttributeAndElementRules) {
  Config *c = Read(
      "<CONFIG>"
      "<BOTH VALUE=\"upper\" value=\"lower\"/>"
      "<NONE other=\"x\"/>"
      "<TWICE value=\"first\"/><TWICE value=\"second\"/>"
      "</CONFIG>");
  // When both spellings are present the lower-case one wins, whatever their order in the element;
  // here VALUE comes first.
  EXPECT_STREQ(c->GetValue("BOTH"), "lower");
  EXPECT_EQ(c->GetValue("NONE"), nullptr);
  // Of two elements with the same name, the lookup finds the earlier one.
  EXPECT_STREQ(c->GetValue("TWICE"), "first");
  EXPECT_EQ(c->Size(), 3);
  delete c;
}

TEST_F(ConfigTest, OtherRootGivesEmptyConfigWithoutComplaint) {
  Config *c = Read("<SETTINGS><SCREENMULT value=\"2\"/></SETTINGS>");
  EXPECT_EQ(c->Size(), 0);
  // The file is well formed, so an unknown root counts as having no settings and not as a bad
  // file.
  EXPECT_FALSE(log_.Saw("[CONFIG] No (bad?) config.xml"));
  delete c;
}

TEST_F(ConfigTest, MissingOrBrokenFileIsReported) {
  for (const char *text : {"", "<CONFIG><A value=\"1\"></CONFIG"}) {
    // Cleared in each round, or the message from the previous text would satisfy the check.
    log_.lines.clear();
    Config *c = Read(text);
    EXPECT_EQ(c->Size(), 0);
    EXPECT_TRUE(log_.Saw("[CONFIG] No (bad?) config.xml")) << text;
    delete c;
  }
  log_.lines.clear();
  Config missing(dir_.File("nothing.xml").c_str());
  EXPECT_TRUE(log_.Saw("[CONFIG] No (bad?) config.xml"));
  EXPECT_TRUE(log_.Saw("[CONFIG] Got config path=" + dir_.File("nothing.xml")));
}

TEST_F(ConfigTest, ArgumentsOverrideAndAddWithAnyDashes) {
  Config *c = Read("<CONFIG><KEYREPEAT value=\"30\"/><ROOTFOLDER value=\"/mnt\"/></CONFIG>");
  char a0[] = "zintor", a1[] = "--KEYREPEAT=50", a2[] = "NOEQUALS", a3[] = "-NEW=a=b", a4[] = "ROOTFOLDER=/songs",
       a5[] = "---", a6[] = "=orphan";
  char *argv[] = {a0, a1, a2, a3, a4, a5, a6};
  // Leading dashes are dropped before the split, so "--KEYREPEAT=50" replaces the value 30 from
  // the file, while "-NEW=a=b" adds an entry. Arguments without '=' are passed over.
  c->ProcessArguments(7, argv);
  EXPECT_STREQ(c->GetValue("KEYREPEAT"), "50");
  EXPECT_STREQ(c->GetValue("NEW"), "a=b");  // split at the first '='
  EXPECT_STREQ(c->GetValue("ROOTFOLDER"), "/songs");
  EXPECT_EQ(c->GetValue("NOEQUALS"), nullptr);
  EXPECT_STREQ(c->GetValue(""), "orphan");
  EXPECT_STREQ(a1, "--KEYREPEAT=50");  // the process's arguments stay intact
  delete c;

  for (const char *arg : {"KEYREPEAT=50", "-KEYREPEAT=50", "--KEYREPEAT=50"}) {
    Config *d = Read("<CONFIG/>");
    // The argument array needs writable characters, which a string literal does not give; the copy
    // must outlive the call.
    std::string copy(arg);
    char *args[] = {a0, &copy[0]};
    d->ProcessArguments(2, args);
    EXPECT_STREQ(d->GetValue("KEYREPEAT"), "50") << arg;
    delete d;
  }
}

TEST_F(ConfigTest, SingletonReadsBinConfig) {
  dir_.Write("config.xml", "<CONFIG><VOLUME value=\"70\"/></CONFIG>");
  // The alias has to be set before the first GetInstance, because that call reads the file. It
  // also means that nothing earlier in the process may have asked for the instance. Once it is
  // loaded, the alias can go back to ".".
  Path::SetAlias("bin", dir_.Path().c_str());
  Config *c = Config::GetInstance();
  Path::SetAlias("bin", ".");
  EXPECT_STREQ(c->GetValue("VOLUME"), "70");
  EXPECT_EQ(Config::GetInstance(), c);
}

// The XML library parses nesting recursively: a file nested far deeper
// than any configuration would overflow the stack and must be refused
// before it is parsed. Nesting up to the limit is read as usual.
TEST_F(ConfigTest, DeeplyNestedFileIsRefusedBeforeParsing) {
  // CONFIG counts as level 1 and both loops start at 1, so nested(256) writes 255 nested <a>
  // elements and is exactly 256 levels deep.
  auto nested = [](int levels) {
    std::string xml = "<CONFIG><VOLUME value=\"70\"/>";
    for (int i = 1; i < levels; i++) xml += "<a>";
    for (int i = 1; i < levels; i++) xml += "</a>";
    return xml + "</CONFIG>";
  };
  Config *fits = Read(nested(256));
  EXPECT_STREQ(fits->GetValue("VOLUME"), "70");
  delete fits;

  // 257 is the first depth refused. A refused file gives an empty Config and two messages, one
  // naming the depth limit and the general one for a bad file.
  for (int levels : {257, 100000}) {
    log_.lines.clear();
    Config *c = Read(nested(levels));
    EXPECT_EQ(c->Size(), 0) << levels;
    EXPECT_TRUE(log_.Saw("[*ERROR*] " + dir_.File("config.xml") + " is nested more than 256 levels deep")) << levels;
    EXPECT_TRUE(log_.Saw("[CONFIG] No (bad?) config.xml")) << levels;
    delete c;
  }
}
