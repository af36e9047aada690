// Opening and closing project folders through the session, as the window
// and the renderer do.
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "tools/ProjectFixture.h"

#include <gtest/gtest.h>

namespace {

// Gives the pool index held in the instrument's "sample" variable. An instrument without that
// variable yields -2, so it can't be mistaken for -1, the value the tests expect where no sample
// is assigned.
int SampleOf(const ProjectSession &session, int instrument) {
  Variable *sample = session.GetProject()->GetInstrumentBank()->GetInstrument(instrument)->FindVariable("sample");
  return sample ? sample->GetInt() : -2;
}

// The expectations below rest on these two files taking pool indexes 0 and 1: "a.wav" is 0 and
// "b.wav" is 1. The fixture goes back by value, so each test can add files or drop the save file
// before writing it out.
ProjectFixture TwoSamples() {
  ProjectFixture p;
  p.Sample("a.wav", ProjectFixture::ConstantWav(100, 10));
  p.Sample("b.wav", ProjectFixture::ConstantWav(200, 10));
  return p;
}

// Members are destroyed in reverse order, so the session goes before the folder it opened, and the
// log capture goes last. Keep that order when adding members.
class ProjectSessionTest : public ::testing::Test {
protected:
  void SetUp() override { InstallHeadlessPlatform(); }
  TraceCapture log;
  TempDir dir;
  ProjectSession session;
};

// One row of the table below. An empty error means that no reason may be given at all; it must not
// be null, because the test dereferences it.
struct SaveFileCase {
  const char *name;
  const char *saveText;  // null: no save file
  ProjectSession::SaveFile expected;
  const char *error;  // a part of the reason given
  int instrument0Sample;
};

class SaveFileStates : public ProjectSessionTest, public ::testing::WithParamInterface<SaveFileCase> {};

// Missing and unreadable both leave instrument i on pool sample i; only a
// save file that loads decides the samples itself ("b.wav" for instrument 0).
TEST_P(SaveFileStates, AreToldApart) {
  const SaveFileCase &c = GetParam();
  ProjectFixture p = TwoSamples();
  if (c.saveText)
    p.SaveText(c.saveText);
  else
    p.NoSaveFile();
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ASSERT_TRUE(session.Open(dir.Path())) << session.GetError();
  EXPECT_TRUE(session.IsOpen());
  EXPECT_EQ(session.GetSaveFile(), c.expected);
  if (*c.error)
    EXPECT_NE(session.GetSaveFileError().find(c.error), std::string::npos) << session.GetSaveFileError();
  else
    EXPECT_EQ(session.GetSaveFileError(), "");
  // In the "Loaded" case the save file names only instrument 0, so that one gets index 1 and
  // instrument 1 stays at -1. In the other cases instruments 0 and 1 get samples 0 and 1.
  // Instrument 2 is -1 throughout, since the pool has no third sample.
  EXPECT_EQ(SampleOf(session, 0), c.instrument0Sample);
  EXPECT_EQ(SampleOf(session, 1), c.expected == ProjectSession::SAVE_FILE_LOADED ? -1 : 1);
  EXPECT_EQ(SampleOf(session, 2), -1);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Session, SaveFileStates,
    ::testing::Values(SaveFileCase{"Missing", nullptr, ProjectSession::SAVE_FILE_NONE, "", 0},
                      SaveFileCase{"Loaded",
                                   "<ZINTOR><INSTRUMENTBANK><INSTRUMENT ID=\"00\" TYPE=\"Sample\">"
                                   "<PARAM NAME=\"sample\" VALUE=\"b.wav\" /></INSTRUMENT></INSTRUMENTBANK></ZINTOR>",
                                   ProjectSession::SAVE_FILE_LOADED, "", 1},
                      SaveFileCase{"TooShort", "xyz", ProjectSession::SAVE_FILE_UNREADABLE, "damaged", 0},
                      SaveFileCase{"OtherRoot", "<SOMETHING/>", ProjectSession::SAVE_FILE_UNREADABLE, "master node",
                                   0}),
    [](const ::testing::TestParamInfo<SaveFileCase> &info) { return std::string(info.param.name); });

TEST_F(ProjectSessionTest, RefusesWhatIsNotAFolder) {
  EXPECT_FALSE(session.Open(dir.File("absent")));
  EXPECT_EQ(session.GetError(), "no such project folder: " + dir.File("absent"));
  // The second refusal needs a path that exists but is a plain file, so that it gets a different
  // message from the absent one.
  ASSERT_TRUE(dir.Write("file", "x"));
  EXPECT_FALSE(session.Open(dir.File("file")));
  EXPECT_EQ(session.GetError(), "not a folder: " + dir.File("file"));
  EXPECT_FALSE(session.IsOpen());
  EXPECT_EQ(session.GetProject(), nullptr);
}

// Each file that stays out of the pool comes with the reader's own cause,
// not just the pool's general failure line.
TEST_F(ProjectSessionTest, ListsTheSamplesThatFailedWithTheirReasons) {
  ProjectFixture p = TwoSamples();
  // Each bad file starts as a copy of this good one and gets a single defect, so the reason
  // reported can only come from that defect.
  std::string good = ProjectFixture::ConstantWav(300, 10);
  std::string riff = good;
  riff[0] = 'X';
  std::string compressed = good;
  compressed[20] = 3;  // format tag: IEEE float
  p.Sample("c-bad-riff.wav", riff).Sample("d-cut.wav", good.substr(0, 30)).Sample("e-float.WAV", compressed);
  p.NoSaveFile();
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ASSERT_TRUE(session.Open(dir.Path()));
  EXPECT_EQ(SamplePool::GetInstance()->GetNameListSize(), 2);
  const std::vector<ProjectSession::FailedSample> &failed = session.GetFailedSamples();
  // The size must be asserted before the entries are indexed. The entries are expected in name
  // order, which the c-, d- and e- prefixes fix.
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[0].name, "c-bad-riff.wav");
  EXPECT_EQ(failed[0].reason.compare(0, 15, "Bad RIFF format"), 0) << failed[0].reason;
  EXPECT_EQ(failed[1].name, "d-cut.wav");
  // Leaving out the first letter lets the check match the word with either a capital or a small T.
  EXPECT_NE(failed[1].reason.find("runcated"), std::string::npos) << failed[1].reason;
  EXPECT_EQ(failed[2].name, "e-float.WAV");
  EXPECT_EQ(failed[2].reason, "Unsupported sample size: 16-bit float");
  // The program's log still gets every line.
  EXPECT_TRUE(log.Saw("[*ERROR*] Failed to load samples d-cut.wav"));
}

// Closing leaves nothing of the project in the process-wide objects.
TEST_F(ProjectSessionTest, CloseEmptiesThePoolAndTheTables) {
  ProjectFixture p = TwoSamples();
  p.NoSaveFile();
  ASSERT_TRUE(p.WriteTo(dir.Path()));
  ASSERT_TRUE(session.Open(dir.Path()));
  // Marks a table in the process-wide holder, so that the check after Close() can tell a cleared
  // holder from one that was never touched.
  TableHolder::GetInstance()->SetUsed(3);
  session.Close();
  EXPECT_FALSE(session.IsOpen());
  EXPECT_EQ(SamplePool::GetInstance()->GetNameListSize(), 0);
  EXPECT_FALSE(TableHolder::GetInstance()->IsUsed(3));
}

}  // namespace
