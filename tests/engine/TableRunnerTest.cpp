/*
 * Drives a TableRunner tick by tick through the command columns of a table and checks which rows
 * it reaches and what it passes on. Tests write cells straight into the shared TableHolder, bind
 * the runner with SetTable, then call Tick and compare the last row, the kill and retrigger
 * outputs, and the lines a recording instrument adds to the trace. Tables and grooves are
 * process-wide, so the fixture resets that state before each test.
 */
#include "engine/player/TableRunner.h"

#include "SequencerFixture.h"
#include "session/ProjectSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TableRunnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProjectSession::ResetProcessState();
    trace_.starts = false;
    trace_.commands = true;
    // The channel is the second field of the trace lines: "6:2:VOLM:0055" is tick 6, channel 2,
    // the command and its parameter in hex.
    runner_.SetChannel(2);
  }

  // Column must be 0 to 2 and the row must exist in the table; neither is checked before the
  // write.
  void Set(int table, int column, int row, uint32_t cmd, unsigned short param) {
    Table &t = TableHolder::GetInstance()->GetTable(table);
    uint32_t *cmds[3] = {t.cmd1, t.cmd2, t.cmd3};
    unsigned short *params[3] = {t.param1, t.param2, t.param3};
    cmds[column][row] = cmd;
    params[column][row] = param;
  }

  // Ticks `runner` n times; the rows whose commands were sent, as text.
  std::string SentRows(TableRunner &runner, int n, int column = 0) {
    std::string rows;
    for (int i = 0; i < n; ++i) {
      // Counted before Tick, so the first step is logged as tick 1. The count runs on across calls
      // within a test.
      ++trace_.tick;
      int kill = 0, retrigger = -1;
      runner.Tick(kill, retrigger);
      if (!rows.empty()) rows += ",";
      rows += std::to_string(runner.GetLastRow(column));
    }
    return rows;
  }

  // Declared before the instruments, which are constructed with it: members are initialised in
  // declaration order.
  SequencerTrace trace_;
  RecordingInstrument instrument_{0x10, trace_};
  RecordingInstrument other_{0x11, trace_};
  TableRunner runner_;
};

TEST_F(TableRunnerTest, HopRepeatsItsCountThenIsPassedAndTheCountStartsOver) {
  for (int row = 0; row < 3; ++row) Set(1, 0, row, CMD_VOLM, row);
  // The high byte is the repeat count and the low byte the target row. Two jumps to row 0 make
  // three passes over rows 0 to 2; then the hop is passed without costing a tick and row 4
  // follows. After row 15 the table wraps, and the last 0 shows the hop jumping again.
  Set(1, 0, 3, CMD_HOP, 0x0200);
  Set(1, 0, 4, CMD_VOLM, 4);
  runner_.SetTable(&instrument_, 1, false);
  EXPECT_EQ("0,1,2,0,1,2,0,1,2,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2,0", SentRows(runner_, 25));
}

TEST_F(TableRunnerTest, HopWithoutCountAlwaysJumpsAndSendsItsTargetInTheSameStep) {
  Set(1, 1, 5, CMD_VOLM, 0x55);
  Set(1, 1, 6, CMD_VOLM, 0x66);
  // With a count of 0 the hop is never used up. Row 7 is missing from the list because the hop and
  // its target share one tick.
  Set(1, 1, 7, CMD_HOP, 0x0005);
  runner_.SetTable(&instrument_, 1, false);
  EXPECT_EQ("0,1,2,3,4,5,6,5,6,5", SentRows(runner_, 10, 1));
  // Ticks 6, 7, 8: row 5, row 6, then the hop sends row 5 at once.
  std::vector<std::string> expected = {"6:2:VOLM:0055", "7:2:VOLM:0066", "8:2:VOLM:0055", "9:2:VOLM:0066",
                                       "10:2:VOLM:0055"};
  // Empty rows 0 to 4 send nothing, and the hop itself leaves no line.
  EXPECT_EQ(expected, trace_.lines);
}

TEST_F(TableRunnerTest, KillRowsSetTheCountdownAndStillReachTheInstrument) {
  struct Case {
    const char *name;
    int hopRow;  // -1: no hop, the kill row is row 0
    unsigned short kill;
    int expectedCount;
  };
  // The countdown is the parameter plus one: 2 gives 3, 3 gives 4. In the second case row 0 hops
  // to the kill in row 2 within the same tick.
  const Case cases[] = {
      {"kill row", -1, 0x0002, 3},
      {"hop onto kill", 0, 0x0003, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ProjectSession::ResetProcessState();
    trace_.lines.clear();
    int killRow = c.hopRow < 0 ? 0 : 2;
    if (c.hopRow >= 0) Set(1, 2, c.hopRow, CMD_HOP, 0x0002);
    Set(1, 2, killRow, CMD_KILL, c.kill);
    TableRunner runner;
    runner.SetTable(&instrument_, 1, false);
    int kill = 0, retrigger = -1;
    runner.Tick(kill, retrigger);
    EXPECT_EQ(c.expectedCount, kill);
    EXPECT_EQ(-1, retrigger);
    // Must be an ASSERT: it leaves the test before lines[0] is read from an empty vector.
    ASSERT_EQ(1u, trace_.lines.size());
    EXPECT_NE(std::string::npos, trace_.lines[0].find("KILL"));
  }
}

TEST_F(TableRunnerTest, IrtgHandsItsOffsetToThePlayer) {
  Set(1, 0, 0, CMD_IRTG, 0x00F4);
  runner_.SetTable(&instrument_, 1, false);
  int kill = 0, retrigger = -1;
  runner_.Tick(kill, retrigger);
  EXPECT_EQ(0xF4, retrigger);
  // Put back by the caller, so that the next check shows an empty row handing out no offset.
  retrigger = -1;
  runner_.Tick(kill, retrigger);  // row 1 is empty
  EXPECT_EQ(-1, retrigger);
  EXPECT_EQ(0, kill);
}

TEST_F(TableRunnerTest, GrooveInATableMakesEachRowLastItsStep) {
  unsigned char *groove = Groove::GetInstance()->GetGroove(2);
  // Two steps of 3 ticks: row 0 covers ticks 1 to 3, row 1 ticks 4 to 6, and row 2 starts at tick
  // 7. The groove already applies to the row that sets it, and a row's command is sent on its
  // first tick only.
  groove[0] = 3;
  groove[1] = 3;
  Set(1, 0, 0, CMD_GROV, 0x0002);
  Set(1, 0, 1, CMD_VOLM, 1);
  Set(1, 0, 2, CMD_VOLM, 2);
  runner_.SetTable(&instrument_, 1, false);
  EXPECT_EQ("0,0,0,1,1,1,2", SentRows(runner_, 7));
  std::vector<std::string> expected = {"1:2:GROV:0002", "4:2:VOLM:0001", "7:2:VOLM:0002"};
  EXPECT_EQ(expected, trace_.lines);
}

TEST_F(TableRunnerTest, AutomatedRunnersShareTheirPositionThroughTheInstrument) {
  for (int row = 0; row < 8; ++row) Set(1, 0, row, CMD_VOLM, row);
  instrument_.automated = true;
  TableRunner first, second;
  first.SetTable(&instrument_, 1, true);
  EXPECT_EQ("0,1", SentRows(first, 2));
  // Another channel on the same instrument goes on where the first stopped.
  second.SetTable(&instrument_, 1, true);
  EXPECT_EQ("2,3", SentRows(second, 2));
  EXPECT_EQ("4", SentRows(first, 1));
  EXPECT_TRUE(first.IsAutomated());

  // A runner that is not automated starts again from row 0 on every table.
  TableRunner plain;
  plain.SetTable(&other_, 1, false);
  EXPECT_EQ("0,1,2", SentRows(plain, 3));
  plain.SetTable(&other_, 1, false);
  EXPECT_EQ("0", SentRows(plain, 1));
}

TEST_F(TableRunnerTest, WithoutTableOrInstrumentNothingHappens) {
  // A kill parameter of 0 would set the countdown to 1, so a kill still at 0 proves that no row
  // ran.
  Set(1, 0, 0, CMD_KILL, 0);
  int kill = 0, retrigger = -1;
  runner_.SetTable(nullptr, 1, false);
  runner_.Tick(kill, retrigger);
  runner_.SetTable(&instrument_, 200, false);  // no such table
  runner_.Tick(kill, retrigger);
  EXPECT_EQ(-1, runner_.GetTableNumber());
  runner_.SetTable(&instrument_, 1, false);
  // Reset after a valid SetTable must drop the binding, or this Tick would run the kill row.
  runner_.Reset();
  runner_.Tick(kill, retrigger);
  EXPECT_EQ(0, kill);
  EXPECT_TRUE(trace_.lines.empty());
}

}  // namespace
