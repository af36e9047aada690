/*
 * Follows text from the static logging calls to its receiver: Trace formats a tag and a message
 * into one line for the installed logger, FileLogger appends lines to a file, and Status passes
 * formatted text to the installed status. Trace and Status each keep one receiver for the whole
 * process, so a test that installs its own must take it out again.
 */
#include "foundation/FileLogger.h"
#include "foundation/Status.h"
#include "foundation/Trace.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CapturingLogger : Trace::Logger {
  void AddLine(const char *line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Installs a capturing logger for one test and puts the previous one back.
class TraceTest : public ::testing::Test {
protected:
  // SetLogger returns the logger it replaces, which TearDown needs. Each test gets a new fixture,
  // so lines starts empty.
  void SetUp() override { previous_ = Trace::GetInstance()->SetLogger(&logger_); }
  // logger_ dies with the fixture, so Trace must stop pointing at it first.
  void TearDown() override { Trace::GetInstance()->SetLogger(previous_); }
  CapturingLogger logger_;
  Trace::Logger *previous_ = nullptr;
};

}  // namespace

TEST_F(TraceTest, LinesCarryTheTagInBrackets) {
  Trace::Log("AUDIO", "Buffer size:%d", 1024);
  Trace::Error("Failed to open %s", "x.wav");
  Trace::Debug("never shown %d", 3);
  EXPECT_EQ(logger_.lines, (std::vector<std::string>{"[AUDIO] Buffer size:1024", "[*ERROR*] Failed to open x.wav"}));
}

TEST_F(TraceTest, LongMessagesAreCutAtTheLineBuffer) {
  std::string huge(10000, 'x');
  Trace::Log("TAG", "%s", huge.c_str());
  // The tag alone overflows the line here, while the call above overflows through the message.
  // Both end at LINE_SIZE - 1 characters, which leaves one for the terminator.
  Trace::Log(std::string(5000, 'T').c_str(), "message");
  ASSERT_EQ(logger_.lines.size(), 2u);
  EXPECT_EQ(logger_.lines[0].size(), static_cast<size_t>(Trace::LINE_SIZE - 1));
  EXPECT_EQ(logger_.lines[0].substr(0, 8), "[TAG] xx");
  EXPECT_EQ(logger_.lines[1].size(), static_cast<size_t>(Trace::LINE_SIZE - 1));
}

TEST(TraceFallbackTest, WithoutLoggerLinesGoToStandardOutput) {
  Trace::Logger *previous = Trace::GetInstance()->SetLogger(nullptr);
  testing::internal::CaptureStdout();
  Trace::Log("CONFIG", "early");
  std::string out = testing::internal::GetCapturedStdout();
  Trace::GetInstance()->SetLogger(previous);
  // The fallback text ends without a line break.
  EXPECT_EQ(out, "Trying to log [CONFIG] early before logger is installed");
}

TEST(FileLoggerTest, InitTruncatesAndEachLineIsAppended) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("zntr.log", "old content\n"));
  FileLogger logger(Path(dir.File("zntr.log")));
  ASSERT_TRUE(logger.Init().Succeeded());
  EXPECT_EQ(dir.Read("zntr.log"), "");
  logger.AddLine("[A] one");
  logger.AddLine("[B] two");
  EXPECT_EQ(dir.Read("zntr.log"), "[A] one\n[B] two\n");
}

TEST(FileLoggerTest, InitFailsWhereNoFileCanBeMade) {
  TempDir dir;
  // The parent folder does not exist, and Init must fail rather than create it.
  FileLogger logger(Path(dir.File("missing/zntr.log")));
  Result r = logger.Init();
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.GetDescription(), "Failed to open log file");
  logger.AddLine("lost");  // nothing happens
  EXPECT_FALSE(dir.Exists("missing"));
}

namespace {
struct StatusLine : Status {
  void Print(const std::string &text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};
}  // namespace

TEST(StatusTest, FormatsIntoTheInstalledStatusOnly) {
  Status::Install(nullptr);
  Status::Print("nobody listens %d", 1);  // must not crash
  StatusLine line;
  Status::Install(&line);
  Status::Print("Loading %s", "kick.wav");
  Status::Print("About to load project");
  Status::Print("%s", std::string(6000, 'y').c_str());
  // Taken out before the ASSERT below, which may leave the test early while Status would still
  // point at the local line.
  Status::Install(nullptr);
  ASSERT_EQ(line.shown.size(), 3u);
  EXPECT_EQ(line.shown[0], "Loading kick.wav");
  EXPECT_EQ(line.shown[1], "About to load project");
  EXPECT_EQ(line.shown[2].size(), 4095u);
}
