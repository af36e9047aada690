/*
 * Checks how a Path turns alias text into a real path, splits and compares names, matches
 * wildcards and remembers what kind of file it found. Aliases are set through static calls and
 * outlive the Path objects, so a test that sets one changes what later lookups of that name give.
 * The wildcard rules are tested directly on WildcardMatch and again through Path::Matches, which
 * adds case folding. The last test needs real files and therefore a platform and a temporary
 * folder.
 */
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "foundation/Wildcard.h"
#include "platform/HeadlessPlatform.h"

#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PathTest, ResolvesAliasChains) {
  Path::SetAlias("proj", "/songs/zntr_demo");
  Path::SetAlias("smp", "proj:samples");
  struct Case {
    const char *text;
    const char *resolved;
  };
  // The alias value and the rest are joined with '/', and the result is resolved again:
  // smp:kick.wav becomes proj:samples/kick.wav, then /songs/zntr_demo/samples/kick.wav. An empty
  // rest still gets the slash.
  const Case cases[] = {
      {"proj:zntrsav.dat", "/songs/zntr_demo/zntrsav.dat"},
      {"smp:kick.wav", "/songs/zntr_demo/samples/kick.wav"},
      {"foo:bar", "foo:bar"},          // no such alias: unchanged
      {"/plain/path", "/plain/path"},  // no ':' at all
      {"Proj:x", "Proj:x"},            // names are case-sensitive
      {"proj:", "/songs/zntr_demo/"},
  };
  for (const Case &c : cases) EXPECT_EQ(Path(c.text).GetPath(), c.resolved) << c.text;

  // smp was set while proj had its old value, yet follows the new one, so alias values must be
  // expanded at lookup and not when they are set.
  Path::SetAlias("proj", "/other");  // replaced, not added
  EXPECT_EQ(Path("smp:a.wav").GetPath(), "/other/samples/a.wav");
  EXPECT_EQ(Path("smp:a\\b.wav").GetUnixPath(), "/other/samples/a/b.wav");
}

// An alias leading back to itself must not hang start-up.
TEST(PathTest, SelfReferringAliasStopsAndIsLoggedOnce) {
  TraceCapture log;
  Path::SetAlias("loopy", "loopy:songs");
  Path::SetAlias("ping", "pong:a");
  Path::SetAlias("pong", "ping:b");
  std::string once = Path("loopy:x").GetPath();
  std::string again = Path("ping:y").GetPath();

  EXPECT_EQ(once.substr(0, 6), "loopy:");
  // Each expansion turns loopy:x into loopy:songs/x, six characters longer, so the final length
  // shows that resolving stopped after exactly MAX_ALIAS_EXPANSIONS rounds.
  EXPECT_EQ(once.size(), std::string("loopy:x").size() + Path::MAX_ALIAS_EXPANSIONS * std::string("/songs").size())
      << once;
  EXPECT_FALSE(again.empty());
  // Two different loops were resolved, but only the first is reported.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "[*ERROR*] Alias loop while resolving loopy:x");
}

TEST(PathTest, NameAndParent) {
  struct Case {
    const char *text, *name, *parent;
  };
  // GetName splits at '/' alone, while GetParent also treats a backslash as a separator and
  // returns '/' in its place. A text with no separator is its own parent, so a walk upwards cannot
  // wait for an empty path.
  const Case cases[] = {
      {"a/b/kick.wav", "kick.wav", "a/b"},
      {"/kick.wav", "/kick.wav", ""},  // the leading slash stays in the name
      {"kick.wav", "kick.wav", "kick.wav"},
      {"/songs/zntr_a/", "", "/songs"},  // one trailing '/' is ignored
      {"a\\b\\c.wav", "a\\b\\c.wav", "a/b"},
      {"", "", ""},
      {"/", "/", "/"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Path(c.text).GetName(), c.name) << c.text;
    EXPECT_EQ(Path(c.text).GetParent().GetPath(), c.parent) << c.text;
  }
}

TEST(PathTest, MatchesFoldsTheNameButNotThePattern) {
  struct Case {
    const char *text, *pattern;
    bool matches;
  };
  // The text is lowered before matching and the pattern is not, so a pattern with capitals such as
  // *.WAV fails even on a name in capitals.
  const Case cases[] = {
      {"x/LOOP.WAV", "*.wav", true}, {"x/loop.wave", "*.wav", false}, {"x/loop.wav", "*.WAV", false},
      {"x/Kick.sf2", "*.sf2", true}, {"x/readme", "*.wav", false},    {"zntr_song", "zntr*", true},
  };
  for (const Case &c : cases) EXPECT_EQ(Path(c.text).Matches(c.pattern), c.matches) << c.text << " " << c.pattern;
  EXPECT_LT(Path("a").Compare(Path("b")), 0);
  EXPECT_EQ(Path("same").Compare(Path("same")), 0);
  // Compare does not fold case: 'b' sorts after 'B' by character code.
  EXPECT_GT(Path("b").Compare(Path("B")), 0);
}

TEST(WildcardTest, Rules) {
  struct Case {
    const char *pattern, *text;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},
      {"*?", "", false},
      {"*?", "a", true},
      {"*??c", "abc", true},
      {"*??c", "bc", false},
      {"**x**", "abxcd", true},
      {"*.wav", "a.wav.wav", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // no exponential backtracking
      {"[abc]x", "bx", true},
      {"[abc]x", "dx", false},
      {"[a-c]", "b", true},
      {"[!a-c]", "b", false},
      {"[!a-c]", "z", true},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[abc", "[abc", true},  // unterminated: taken literally
      {"[abc", "a", false},
      {"k[0-9][0-9].wav", "k07.wav", true},
  };
  for (const Case &c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(PathTest, TypeIsProbedOnceThroughTheResolvedText) {
  InstallHeadlessPlatform();
  TempDir dir;
  dir.Write("kick.wav", "RIFF");
  Path::SetAlias("tmpfolder", dir.Path().c_str());

  // The file is found only if the probe uses the resolved path, not the text with the alias in it.
  Path file("tmpfolder:kick.wav");
  Path folder(dir.Path());
  Path missing(dir.File("none"));
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(file.IsFile());
  EXPECT_FALSE(file.IsDirectory());
  EXPECT_TRUE(folder.IsDirectory());
  // This first query fixes the answer for missing; without it the checks after the write below
  // would find the file.
  EXPECT_FALSE(missing.Exists());

  // A Path remembers what it saw; a copy takes it along.
  dir.Write("none", "now here");
  EXPECT_FALSE(missing.Exists());
  Path copy(missing);
  EXPECT_FALSE(copy.Exists());
  Path fresh(dir.File("none"));
  EXPECT_TRUE(fresh.IsFile());
  Path assigned;
  assigned = fresh;
  EXPECT_TRUE(assigned.IsFile());
}
