// The sequencer driven through the player mixer's per-buffer notification:
// which note starts on which tick on which channel.

#include "SequencerFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One arrangement with the exact trace it must give. The setup runs after Reopen, so lambdas that
// capture by reference see the new project and context.
struct Scenario {
  const char *name;
  std::function<void()> setup;
  int ticks;
  Lines expected;
  // The members from here on have defaults and come last, so a case can leave them out. They are
  // filled by position: a case that records commands must also spell out the mode and the stops
  // flag.
  PlayMode mode = PM_SONG;
  bool stops = false;
  bool commands = false;
};

class SequencerScenarioTest : public SequencerTest {
protected:
  // Reopen has to come first, because it resets the trace flags and replaces the context that
  // holds the cursor.
  void Run(const Scenario &s) {
    SCOPED_TRACE(s.name);
    Reopen();
    trace_.stops = s.stops;
    trace_.commands = s.commands;
    // Set before the setup so that a case can move the cursor elsewhere.
    SetCursor(0, 0);
    s.setup();
    player_->OnStartButton(s.mode, false);
    ASSERT_TRUE(player_->IsRunning());
    Ticks(s.ticks);
    // Compares the whole list, so an extra, missing or reordered line fails the case as well as a
    // wrong one.
    EXPECT_EQ(s.expected, trace_.lines);
  }

  // Fills only the first command column of the row. The table belongs to the TableHolder
  // singleton, not to the song arrays.
  void SetTableCommand(int table, int row, uint32_t cmd, unsigned short param) {
    Table &t = TableHolder::GetInstance()->GetTable(table);
    t.cmd1[row] = cmd;
    t.param1[row] = param;
  }
};

// By default a step lasts six ticks and the first falls on tick 1, so step s starts on tick 1 +
// 6s. A phrase of 16 steps takes 96 ticks, which puts the next one on tick 97.
TEST_F(SequencerScenarioTest, PlaysTheArrangement) {
  const Scenario scenarios[] = {
      {"notes on steps 0 and 4",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         // Step 4 falls on tick 1 + 4 * 6 = 25.
         SetNote(0, 4, 62, 1);
       },
       30,
       {"1:0:60:01:1", "25:0:62:01:1"}},
      {"DLAY 03 delays the note, not the step's commands",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetNote(0, 1, 62, 1);
         // Step 1 falls on tick 7. Both of its commands arrive there, and the note follows three
         // ticks later, on tick 10.
         SetCommand(0, 1, 0, CMD_DLAY, 0x03);
         SetCommand(0, 1, 1, CMD_VOLM, 0x11);
       },
       12,
       {"1:0:60:01:1", "7:0:DLAY:0003", "7:0:VOLM:0011", "10:0:62:01:1"},
       PM_SONG,
       false,
       true},
      {"with DLAY in both columns the second one counts",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         // The low nibble of the second column's 0x13 is 3, so the note moves from tick 1 to tick
         // 4. The first column's delay of 1 would have given tick 2.
         SetCommand(0, 0, 0, CMD_DLAY, 0x01);
         SetCommand(0, 0, 1, CMD_DLAY, 0x13);  // only the low nibble counts
       },
       6,
       {"4:0:60:01:1"}},
      {"HOP 04 on step 8 moves the chain on and starts the next phrase at step 4",
       [&] {
         SetCell(0, 0, 0);
         SetChainStep(0, 0, 0);
         SetChainStep(0, 1, 1);
         FillPhrase(0, 40);
         FillPhrase(1, 60);
         // Step 8 would fall on tick 49. The hop is taken in its place, so note 48 is not heard
         // and phrase 1 enters at step 4 with note 60 + 4 = 64.
         SetCommand(0, 8, 0, CMD_HOP, 0x04);
       },
       56,
       {"1:0:40:01:1", "7:0:41:01:1", "13:0:42:01:1", "19:0:43:01:1", "25:0:44:01:1", "31:0:45:01:1", "37:0:46:01:1",
        "43:0:47:01:1", "49:0:64:01:1", "55:0:65:01:1"}},
      {"HOP 04 on step 8 in phrase play jumps back within the phrase",
       [&] {
         SetCell(0, 0, 0);
         SetChainStep(0, 0, 0);
         SetChainStep(0, 1, 1);
         FillPhrase(0, 40);
         FillPhrase(1, 60);
         // The same song as in the case above, but phrase play stays in phrase 0: tick 49 plays
         // step 4 again, note 44. The hop sits in the second column here, so both columns are
         // covered.
         SetCommand(0, 8, 1, CMD_HOP, 0x04);
       },
       56,
       {"1:0:40:01:1", "7:0:41:01:1", "13:0:42:01:1", "19:0:43:01:1", "25:0:44:01:1", "31:0:45:01:1", "37:0:46:01:1",
        "43:0:47:01:1", "49:0:44:01:1", "55:0:45:01:1"},
       PM_PHRASE},
      {"a column of chains at rows 0-3 returns to row 0 after row 3",
       [&] {
         // Each chain has a single step in use, so a row lasts 96 ticks and four rows take 384.
         // Tick 385 is back on row 0.
         for (int k = 0; k < 4; ++k) {
           PlaceChain(k, 0, k, k);
           SetNote(k, 0, static_cast<unsigned char>(50 + k), 1);
         }
       },
       390,
       {"1:0:50:01:1", "97:0:51:01:1", "193:0:52:01:1", "289:0:53:01:1", "385:0:50:01:1"}},
      {"a run ending on row 255 returns to its first row",
       [&] {
         for (int k = 0; k < 3; ++k) {
           // Chains 10 to 12 fill rows 253 to 255. After 3 * 96 = 288 ticks the run starts over at
           // row 253, not at row 0.
           PlaceChain(253 + k, 0, 10 + k, k);
           SetNote(k, 0, static_cast<unsigned char>(70 + k), 1);
         }
         // Replaces the cursor at row 0 that Run has set; playback starts from the cursor row.
         SetCursor(0, 253);
       },
       290,
       {"1:0:70:01:1", "97:0:71:01:1", "193:0:72:01:1", "289:0:70:01:1"}},
      {"a chain step naming phrase 0xFF stops its channel",
       [&] {
         SetCell(0, 0, 0);
         // The usable step 1 behind the 0xFF is not reached, so note 60 stays silent. Channel 1
         // shows that the others go on, repeating its one-row run on tick 97.
         SetChainStep(0, 0, 0xFF);
         SetChainStep(0, 1, 0);
         SetNote(0, 0, 60, 1);
         PlaceChain(0, 1, 1, 1);
         SetNote(1, 0, 61, 1);
       },
       100,
       {"1:1:61:01:1", "97:1:61:01:1"}},
      {"chain play starts at the chain cursor's step and loops the chain",
       [&] {
         // Playback begins with phrase 1, note 41, and wraps to chain step 0, note 40, on tick 97.
         context_->chainRow = 1;
         SetCell(0, 0, 0);
         SetChainStep(0, 0, 0);
         SetChainStep(0, 1, 1);
         SetNote(0, 0, 40, 1);
         SetNote(1, 0, 41, 1);
         // This chain on the next row must stay silent: note 42 in the trace would mean that chain
         // play had moved down the song.
         PlaceChain(1, 0, 1, 2);
         SetNote(2, 0, 42, 1);
       },
       200,
       {"1:0:41:01:1", "97:0:40:01:1", "193:0:41:01:1"},
       PM_CHAIN},
      {"instrument 0xFF replays the channel's last instrument, or instrument 0",
       [&] {
         PlaceChain(0, 0, 0, 0);
         // The channel has no last instrument yet, so instrument 0 is used. Notes with 0xFF are
         // recorded with new 0, and step 2 takes over instrument 5 from step 1.
         SetNote(0, 0, 60, 0xFF);
         SetNote(0, 1, 61, 5);
         SetNote(0, 2, 62, 0xFF);
       },
       14,
       {"1:0:60:00:0", "7:0:61:05:1", "13:0:62:05:0"}},
      {"instrument bytes past the bank select nothing",
       [&] {
         PlaceChain(0, 0, 0, 0);
         // Neither 0x90 nor 0xFE leaves a line on ticks 1 and 7. 0x8F, the last index that still
         // selects an instrument, plays on tick 13.
         SetNote(0, 0, 60, 0x90);
         SetNote(0, 1, 61, 0xFE);
         SetNote(0, 2, 62, 0x8F);
       },
       14,
       {"13:0:62:8F:1"}},
      {"project transpose 12 and chain transpose 0xF4 cancel out; notes pushed past 0x7F are dropped",
       [&] {
         // On channel 0 the sum is 60 + 12 - 12 = 60. On channel 1, 0x78 + 12 = 132 lies past 0x7F
         // and gives no start, while 10 + 12 = 22 plays on tick 7.
         SetProjectInt("TRSP", 12);
         SetCell(0, 0, 0);
         SetChainStep(0, 0, 0, 0xF4);
         SetNote(0, 0, 60, 1);
         PlaceChain(0, 1, 1, 1);
         SetNote(1, 0, 0x78, 1);
         SetNote(1, 1, 10, 1);
       },
       8,
       {"1:0:60:01:1", "7:1:22:01:1"}},
      {"GROV 0x0103 puts every channel on groove 3",
       [&] {
         // Groove 3 gets steps of two ticks, so a channel that uses it steps on ticks 1, 3, 5 and
         // 7. The command's high byte 01 extends it to the other channels.
         Groove::GetInstance()->GetGroove(3)[0] = 2;
         Groove::GetInstance()->GetGroove(3)[1] = 2;
         PlaceChain(0, 0, 0, 0);
         PlaceChain(0, 1, 1, 1);
         FillPhrase(0, 60);
         FillPhrase(1, 70);
         SetCommand(0, 0, 0, CMD_GROV, 0x0103);
       },
       7,
       {"1:0:60:01:1", "1:1:70:01:1", "3:0:61:01:1", "3:1:71:01:1", "5:0:62:01:1", "5:1:72:01:1", "7:0:63:01:1",
        "7:1:73:01:1"}},
      {"GROV 0x0003 changes only its own channel",
       [&] {
         // With high byte 00, channel 1 keeps its six-tick steps and plays its second note on tick
         // 7, while channel 0 is already on its fourth.
         Groove::GetInstance()->GetGroove(3)[0] = 2;
         Groove::GetInstance()->GetGroove(3)[1] = 2;
         PlaceChain(0, 0, 0, 0);
         PlaceChain(0, 1, 1, 1);
         FillPhrase(0, 60);
         FillPhrase(1, 70);
         SetCommand(0, 0, 0, CMD_GROV, 0x0003);
       },
       7,
       {"1:0:60:01:1", "1:1:70:01:1", "3:0:61:01:1", "5:0:62:01:1", "7:0:63:01:1", "7:1:71:01:1"}},
      {"GROV 0x0023 names no groove and changes nothing",
       [&] {
         PlaceChain(0, 0, 0, 0);
         PlaceChain(0, 1, 1, 1);
         FillPhrase(0, 60);
         FillPhrase(1, 70);
         // Both channels keep their six-tick steps, with the second notes on tick 7.
         SetCommand(0, 0, 0, CMD_GROV, 0x0023);
       },
       7,
       {"1:0:60:01:1", "1:1:70:01:1", "7:0:61:01:1", "7:1:71:01:1"}},
      {"KILL 00 stops the note in its own tick and never reaches the instrument",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         // Commands are recorded here too, so the lack of a KILL line shows that the player
         // handles the command itself.
         SetCommand(0, 0, 0, CMD_KILL, 0x00);
       },
       6,
       {"1:0:60:01:1", "1:0:stop"},
       PM_SONG,
       true,
       true},
      {"KILL 02 stops the note on the third table tick",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         // The countdown starts in the note's own tick: table ticks 1 and 2 pass and the stop
         // comes on tick 3.
         SetCommand(0, 0, 1, CMD_KILL, 0x02);
       },
       6,
       {"1:0:60:01:1", "3:0:stop"},
       PM_SONG,
       true},
      {"KILL 02 with a table tick every second tick",
       [&] {
         // Table ticks now fall on ticks 1, 3 and 5, so the third one, where the stop is due, is
         // tick 5.
         SyncMaster::GetInstance()->SetTableRatio(2);
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetCommand(0, 0, 1, CMD_KILL, 0x02);
       },
       6,
       {"1:0:60:01:1", "5:0:stop"},
       PM_SONG,
       true},
      {"IRTG 0x0C and 0xF4 in a table restart the note an octave up, then down",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetCommand(0, 0, 0, CMD_TABLE, 0x83);  // table 3: the parameter is read & 0x7F
         // The offsets add up on the sounding note: row 0 makes 60 + 12 = 72 on tick 1, and row 1
         // makes 72 - 12 = 60 on tick 2.
         SetTableCommand(3, 0, CMD_IRTG, 0x0C);
         SetTableCommand(3, 1, CMD_IRTG, 0xF4);
       },
       4,
       {"1:0:60:01:1", "1:0:72:01:0", "2:0:60:01:0"}},
      {"an instrument's own table starts with each new note",
       [&] {
         bank_[2].table = 4;
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 2);
         // 0xFF reuses instrument 2 without restarting its table. The table's 16 rows wrap round,
         // so row 0 comes up again on tick 17 and lifts the current note: 62 + 12 = 74.
         SetNote(0, 1, 62, 0xFF);
         SetTableCommand(4, 0, CMD_IRTG, 0x0C);
       },
       18,
       {"1:0:60:02:1", "1:0:72:02:0", "7:0:62:02:0", "17:0:74:02:0"}},
      {"an automated table moves once per note and its position follows the instrument across channels",
       [&] {
         bank_[3].table = 5;
         bank_[3].automated = true;
         // Each row carries its own number as parameter, so the trace shows which row ran: row 0
         // on channel 0, row 1 on channel 1, then row 2 on channel 0 again.
         for (int row = 0; row < 4; ++row) SetTableCommand(5, row, CMD_VOLM, static_cast<unsigned short>(row));
         PlaceChain(0, 0, 0, 0);
         PlaceChain(0, 1, 1, 1);
         SetNote(0, 0, 60, 3);
         SetNote(1, 1, 61, 3);
         SetNote(0, 2, 62, 3);
       },
       16,
       {"1:0:60:03:1", "1:0:VOLM:0000", "7:1:61:03:1", "7:1:VOLM:0001", "13:0:62:03:1", "13:0:VOLM:0002"},
       PM_SONG,
       false,
       true},
      {"a table HOP onto a KILL row starts the countdown",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetCommand(0, 0, 0, CMD_TABLE, 0x03);
         // The hop uses no tick of its own: row 2 is reached on tick 1, and its countdown of 1
         // ends on tick 2.
         SetTableCommand(3, 0, CMD_HOP, 0x0002);
         SetTableCommand(3, 2, CMD_KILL, 0x0001);
       },
       5,
       {"1:0:60:01:1", "2:0:stop"},
       PM_SONG,
       true},
      {"a table HOP 0x0200 repeats rows 0-2 twice, is passed once, and starts counting again",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetCommand(0, 0, 0, CMD_TABLE, 0x03);
         for (int row = 0; row < 3; ++row) SetTableCommand(3, row, CMD_VOLM, static_cast<unsigned short>(row));
         // The high byte is the number of repeats and the low byte the target row. Rows 0-2 run on
         // ticks 1-3, 4-6 and 7-9, then the hop is passed and row 4 runs on tick 10.
         SetTableCommand(3, 3, CMD_HOP, 0x0200);
         SetTableCommand(3, 4, CMD_VOLM, 4);
         SetTableCommand(3, 5, CMD_VOLM, 5);
       },
       12,
       {"1:0:60:01:1", "1:0:VOLM:0000", "2:0:VOLM:0001", "3:0:VOLM:0002", "4:0:VOLM:0000", "5:0:VOLM:0001",
        "6:0:VOLM:0002", "7:0:VOLM:0000", "8:0:VOLM:0001", "9:0:VOLM:0002", "10:0:VOLM:0004", "11:0:VOLM:0005"},
       PM_SONG,
       false,
       true},
      {"GROV 02 in a table makes each of its rows last groove 2's three ticks",
       [&] {
         Groove::GetInstance()->GetGroove(2)[0] = 3;
         Groove::GetInstance()->GetGroove(2)[1] = 3;
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetNote(0, 1, 61, 0xFF);  // the same instrument: its table goes on
         SetCommand(0, 0, 0, CMD_TABLE, 0x03);
         // Rows 0, 1 and 2 run on ticks 1, 4 and 7. The trace also shows that a table's GROV is
         // passed on to the instrument.
         SetTableCommand(3, 0, CMD_GROV, 0x0002);
         SetTableCommand(3, 1, CMD_VOLM, 1);
         SetTableCommand(3, 2, CMD_VOLM, 2);
       },
       9,
       // The channel's own steps stay six ticks long.
       {"1:0:60:01:1", "1:0:GROV:0002", "4:0:VOLM:0001", "7:0:61:01:0", "7:0:VOLM:0002"},
       PM_SONG,
       false,
       true},
      {"ARPG on a step with a note reaches the instrument after the note starts",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         // Both lines belong to tick 1, so what this case checks is their order.
         SetCommand(0, 0, 1, CMD_ARPG, 0x3700);
       },
       3,
       {"1:0:60:01:1", "1:0:ARPG:3700"},
       PM_SONG,
       false,
       true},
      {"STOP in song mode ends playback after its step's note",
       [&] {
         PlaceChain(0, 0, 0, 0);
         SetNote(0, 0, 60, 1);
         SetNote(0, 1, 61, 1);
         // On tick 7 the sounding note 60 is stopped, note 61 starts, and STOP silences that too.
         // The five ticks after it add no lines.
         SetCommand(0, 1, 0, CMD_STOP, 0);
       },
       12,
       {"1:0:60:01:1", "7:0:stop", "7:0:61:01:1", "7:0:stop"},
       PM_SONG,
       true},
  };
  // The cases share one fixture, and Run reopens it for each, so none depends on the one before.
  for (const Scenario &s : scenarios) Run(s);
}

// The first step is worked through inside OnStartButton, before a buffer is rendered, so the
// player is already stopped when the call returns and even the notes of that step are not started.
TEST_F(SequencerTest, StopOnTheFirstStepLeavesThePlayerStopped) {
  PlayerEventRecorder recorder;
  player_->AddObserver(&recorder);
  PlaceChain(0, 0, 0, 0);
  PlaceChain(0, 1, 1, 1);
  FillPhrase(0, 60);
  FillPhrase(1, 70);
  SetCommand(0, 0, 1, CMD_STOP, 0);
  player_->OnStartButton(PM_SONG, false);
  EXPECT_FALSE(player_->IsRunning());
  Ticks(8);
  // The recorder is a local object while the player lives on, so it must be detached before the
  // test returns.
  player_->RemoveObserver(&recorder);
  EXPECT_TRUE(trace_.lines.empty());
  // The stop is the last word: no start announced after it, no ticks.
  std::vector<int> expected = {PET_STOP};
  EXPECT_EQ(expected, recorder.kinds);
  // The next press starts again (and stops again on that step).
  player_->OnStartButton(PM_SONG, false);
  EXPECT_FALSE(player_->IsRunning());
}

// Covers both limits and the first value beyond each. A rejected parameter leaves the tempo as it
// was.
TEST_F(SequencerTest, TempoCommandAcceptsOnly41To399) {
  struct Case {
    unsigned short parameter;
    int tempo;
  };
  // The project's default tempo is 138.
  const Case cases[] = {{120, 120}, {41, 41}, {399, 399}, {40, 138}, {400, 138}, {0, 138}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.parameter);
    // Without a fresh project, the 399 accepted in one case would still be in force when the
    // rejected 40 is tried.
    Reopen();
    PlaceChain(0, 0, 0, 0);
    SetNote(0, 0, 60, 1);
    SetCommand(0, 0, 0, CMD_TMPO, c.parameter);
    player_->OnStartButton(PM_SONG, false);
    Tick();
    // The tempo has to arrive in the project, in the sync master and in the tick length derived
    // from it, here at 44100 samples a second.
    EXPECT_EQ(c.tempo, project_->GetTempo());
    EXPECT_EQ(c.tempo, SyncMaster::GetInstance()->GetTempo());
    EXPECT_EQ(SyncMaster::TickLength(44100, c.tempo), SyncMaster::GetInstance()->GetSamplesPerTick());
  }
}

TEST_F(SequencerTest, InitFailsWithoutAnAudioOutput) {
  // SetUp has already initialised the player, so it is closed before Init is tried in another
  // mode.
  player_->Close();
  MixerService::GetInstance()->SetRenderMode(MSM_AUDIO);  // and no audio system installed
  EXPECT_FALSE(player_->Init(project_, context_));
  // Close follows the failed Init too, and the same player must then initialise normally in file
  // mode, which also leaves TearDown the state it expects.
  player_->Close();
  MixerService::GetInstance()->SetRenderMode(MSM_FILE);
  ASSERT_TRUE(player_->Init(project_, context_));
}

TEST_F(SequencerTest, TableRunnersLetGoOfAnInstrumentTheBankDeletes) {
  player_->SetInstrumentSource(nullptr);  // the project's own instruments
  InstrumentBank *bank = project_->GetInstrumentBank();
  bank->GetInstrument(0)->FindVariable("table")->SetInt(3);
  Table &table = TableHolder::GetInstance()->GetTable(3);
  // With a command on each of the 16 rows, the runner calls its instrument on every table tick, so
  // a pointer kept too long would be used on the very next one.
  for (int row = 0; row < 16; ++row) {
    table.cmd1[row] = CMD_VOLM;
    table.param1[row] = 0x0010;
  }
  PlaceChain(0, 0, 0, 0);
  SetNote(0, 0, 60, 0);
  player_->OnStartButton(PM_SONG, false);
  Ticks(2);
  // Makes sure that the runner really holds the instrument; otherwise the null check after the
  // clone would prove nothing.
  ASSERT_EQ(bank->GetInstrument(0), player_->GetTableRunner(0).GetInstrument());
  // No instrument has a sample: the clone of MIDI instrument 0x80 goes to
  // 0x00, whose sample instrument object is deleted for a MIDI one.
  I_Instrument *old = bank->GetInstrument(0);
  ASSERT_EQ(0, bank->Clone(0x80));
  ASSERT_NE(old, bank->GetInstrument(0));
  EXPECT_EQ(nullptr, player_->GetTableRunner(0).GetInstrument());
  EXPECT_EQ(-1, player_->GetTableRunner(0).GetTableNumber());
  Ticks(3);  // nothing reaches the deleted object (the sanitizer build checks)
  player_->Stop();
  player_->ResetPlaybackState();
  EXPECT_EQ(QM_NONE, player_->GetQueueMode(0));
}

TEST_F(SequencerTest, AnnouncesStartTicksAndStopAndPublishesPositions) {
  PlayerEventRecorder recorder;
  player_->AddObserver(&recorder);
  // Channel 3, chain 7 and phrase 9 are all different numbers, so a position published in the
  // wrong field or for the wrong channel shows up.
  SetCell(0, 3, 7);
  SetChainStep(7, 0, 9);
  SetChainStep(7, 1, 9);
  SetNote(9, 0, 60, 1);
  player_->OnStartButton(PM_SONG, false);
  Ticks(100);
  EXPECT_EQ(0, context_->songPlayRow[3]);
  EXPECT_EQ(7, context_->playChain[3]);
  EXPECT_EQ(1, context_->chainPlayRow[3]);
  EXPECT_EQ(9, context_->playPhrase[3]);
  EXPECT_EQ(0, context_->phrasePlayRow[3]);  // tick 97 is the first of chain step 1
  EXPECT_EQ(PLAY_POSITION_NONE, context_->playChain[0]);
  EXPECT_TRUE(player_->IsChannelPlaying(3));
  EXPECT_FALSE(player_->IsChannelPlaying(0));
  // Two hex digits name the playing instrument, two blanks mean a channel that is not playing, and
  // two dashes a muted one.
  EXPECT_STREQ("01", player_->GetPlayedInstrument(3));
  EXPECT_STREQ("  ", player_->GetPlayedInstrument(0));
  player_->SetChannelMute(3, true);
  EXPECT_STREQ("--", player_->GetPlayedInstrument(3));
  player_->SetChannelMute(3, false);

  player_->OnStartButton(PM_SONG, false);  // running: the same button stops
  EXPECT_FALSE(player_->IsRunning());
  Tick();  // a stopped player only keeps the tempo nudge and MIDI clock going
  player_->RemoveObserver(&recorder);

  // One start, 100 updates and one stop. The tick after the stop adds nothing.
  ASSERT_EQ(102u, recorder.kinds.size());
  EXPECT_EQ(PET_START, recorder.kinds.front());
  EXPECT_EQ(0u, recorder.ticks.front());
  EXPECT_EQ(PET_UPDATE, recorder.kinds[1]);
  EXPECT_EQ(1u, recorder.ticks[1]);
  EXPECT_EQ(PET_STOP, recorder.kinds.back());
  EXPECT_EQ(100u, recorder.ticks.back());
}

// In song mode STOP ends all playback; in live mode the other channels go on and the player keeps
// running.
TEST_F(SequencerTest, StopInLiveModeSilencesOnlyItsChannel) {
  struct Case {
    const char *name;
    unsigned short delay;  // "DLAY" on the STOP step, 0 for none
    Lines expected;
  };
  const Case cases[] = {
      {"the step's note plays, then the channel stops",
       0,
       {"1:0:60:01:1", "1:1:70:01:1", "7:0:61:01:1", "7:1:71:01:1", "13:1:72:01:1"}},
      // The delayed note would start on a channel that nothing steps or
      // stops any more, and ring on for good.
      {"a delayed note of the step never starts on the stopped channel",
       2,
       {"1:0:60:01:1", "1:1:70:01:1", "7:1:71:01:1", "13:1:72:01:1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    PlaceChain(0, 0, 0, 0);
    SetNote(0, 0, 60, 1);
    SetNote(0, 1, 61, 1);
    SetCommand(0, 1, 0, CMD_STOP, 0);
    if (c.delay) SetCommand(0, 1, 1, CMD_DLAY, c.delay);
    PlaceChain(0, 1, 1, 1);
    FillPhrase(1, 70);
    // Has to follow Reopen, because SetUp puts the player back into song mode.
    player_->SetSequencerMode(SM_LIVE);
    // The first two arguments are the range of channels to start, here all eight.
    player_->OnSongStartButton(0, 7, false, false);
    // Reaches step 2, where channel 1 plays on tick 13 and channel 0 stays silent. It also passes
    // tick 9, where the note delayed by 2 would have sounded.
    Ticks(13);
    EXPECT_TRUE(player_->IsRunning());
    EXPECT_FALSE(player_->IsChannelPlaying(0));
    EXPECT_TRUE(player_->IsChannelPlaying(1));
    EXPECT_EQ(QM_NONE, player_->GetQueueMode(0));
    EXPECT_EQ(c.expected, trace_.lines);
  }
}

// Pressing again on the same row shortens the wait from the end of the chain to the end of the
// phrase, for starts and stops alike.
TEST_F(SequencerTest, LiveQueueWaitsForTheChainOrThePhraseToEnd) {
  struct Case {
    const char *name;
    int presses;
    bool requestStop;
    QueueMode state;
    Lines expected;
    bool playingAtEnd;
  };
  // Row 0: a chain of two steps of the same phrase (96 ticks each); row 5:
  // a chain of one step.
  const Case cases[] = {
      {"one press starts the queued row when the chain ends",
       1,
       false,
       QM_CHAIN_START,
       {"1:0:50:01:1", "97:0:50:01:1", "193:0:55:01:1"},
       true},
      {"a second press on the same row waits only for the phrase",
       2,
       false,
       QM_PHRASE_START,
       {"1:0:50:01:1", "97:0:55:01:1", "193:0:55:01:1"},
       true},
      {"a stop request stops at the end of the chain", 1, true, QM_CHAIN_STOP, {"1:0:50:01:1", "97:0:50:01:1"}, false},
      {"a second stop request stops at the end of the phrase", 2, true, QM_PHRASE_STOP, {"1:0:50:01:1"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    SetCell(0, 0, 0);
    SetChainStep(0, 0, 0);
    SetChainStep(0, 1, 0);
    SetNote(0, 0, 50, 1);
    PlaceChain(5, 0, 5, 5);
    SetNote(5, 0, 55, 1);
    player_->SetSequencerMode(SM_LIVE);
    SetCursor(0, 0);
    player_->OnSongStartButton(0, 0, false, false);
    ASSERT_TRUE(player_->IsRunning());
    // One tick gets row 0 sounding, so the presses that follow are queued and do not start the
    // channel at once.
    Tick();
    SetCursor(0, 5);
    // The third argument asks for a stop, the fourth for an immediate change. A stop request
    // records the cursor row as the queued row too.
    for (int i = 0; i < c.presses; ++i) player_->OnSongStartButton(0, 0, c.requestStop, false);
    EXPECT_EQ(c.state, player_->GetQueueMode(0));
    EXPECT_EQ(5, player_->GetQueuedRow(0));
    // Makes 200 ticks in all, enough to pass tick 193, where the two-step chain of row 0 has
    // ended.
    Ticks(199);
    EXPECT_EQ(c.expected, trace_.lines);
    EXPECT_EQ(c.playingAtEnd, player_->IsChannelPlaying(0));
    // The request is used up once it has been carried out, so the queue is empty again.
    EXPECT_EQ(QM_NONE, player_->GetQueueMode(0));
  }
}

TEST_F(SequencerTest, ImmediateQueueMovesEveryChannelInTheSameTick) {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    PlaceChain(0, c, c, c);
    FillPhrase(c, 10 + 10 * c);
    PlaceChain(5, c, 8 + c, 8 + c);
    SetNote(8 + c, 0, static_cast<unsigned char>(60 + c), 1);
  }
  SetCursor(0, 0);
  player_->OnSongStartButton(0, 0, false, false);
  // Six ticks use up step 0, so the channels are due to move on in the next one.
  Ticks(6);
  // Only the lines are dropped. The tick counter runs on, so the next buffer is still stamped 7.
  trace_.lines.clear();
  SetCursor(2, 5);
  // The press names channel 2 alone, yet in song mode all channels move.
  player_->OnSongStartButton(2, 2, false, true);
  EXPECT_TRUE(player_->IsRunning());
  // Tick 7 would be the first of step 1: instead every channel jumps to
  // step 0 of row 5, and none is stepped past it.
  Tick();
  Lines expected;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    expected.push_back("7:" + std::to_string(c) + ":" + std::to_string(60 + c) + ":01:1");
    EXPECT_EQ(5, context_->songPlayRow[c]);
    EXPECT_EQ(0, context_->phrasePlayRow[c]);
  }
  EXPECT_EQ(expected, trace_.lines);
}

TEST_F(SequencerTest, ImmediateQueueStartsASilentLiveChannelForGood) {
  PlaceChain(0, 0, 0, 0);
  FillPhrase(0, 20);
  PlaceChain(5, 1, 1, 1);
  FillPhrase(1, 60);
  player_->SetSequencerMode(SM_LIVE);
  SetCursor(0, 0);
  player_->OnSongStartButton(0, 0, false, false);
  Ticks(3);
  EXPECT_FALSE(player_->IsChannelPlaying(1));
  SetCursor(1, 5);
  player_->OnSongStartButton(1, 1, false, true);
  // The immediate request still waits for the next tick, so the start is stamped 4 and not 3.
  EXPECT_EQ(QM_TICK_START, player_->GetQueueMode(1));
  Ticks(4);
  // Channel 1 joins in the middle of a step: its second note comes on tick 7 together with channel
  // 0's, not six ticks after its own start.
  Lines expected = {"1:0:20:01:1", "4:1:60:01:1", "7:0:21:01:1", "7:1:61:01:1"};
  EXPECT_EQ(expected, trace_.lines);
  EXPECT_TRUE(player_->IsChannelPlaying(1));
}

TEST_F(SequencerTest, LiveIndicatorShowsTheQueueState) {
  PlaceChain(0, 0, 0, 0);
  SetNote(0, 0, 50, 1);
  PlaceChain(5, 0, 5, 5);
  player_->SetSequencerMode(SM_LIVE);
  player_->OnSongStartButton(0, 0, false, false);
  // No tick yet: the blink clock stands at 0 ms, where every state shows.
  EXPECT_STREQ(" ", player_->GetLiveIndicator(0));
  SetCursor(0, 5);
  player_->OnSongStartButton(0, 0, false, false);
  EXPECT_STREQ(">", player_->GetLiveIndicator(0));
  // Muting hides the queue state but does not cancel the request.
  player_->SetChannelMute(0, true);
  EXPECT_STREQ("-", player_->GetLiveIndicator(0));
  player_->SetChannelMute(0, false);
  // A stop request on the same row replaces the queued start.
  player_->OnSongStartButton(0, 0, true, false);
  EXPECT_STREQ("_", player_->GetLiveIndicator(0));
}

}  // namespace
