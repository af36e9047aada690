/*
 * Plays song data that a test writes straight into the project's arrays, one offline buffer at a
 * time, and keeps what the player asks of its instruments as lines of text. SetUp hands the player
 * a bank of recording instruments that hold a reference to the fixture's trace. Tick advances the
 * trace's counter and then renders, so their lines carry the number of the tick being rendered.
 * Reopen replaces the project and the context and resets the trace flags, so song data, cursor and
 * flags have to be set after it.
 */
#pragma once

// Shared by the sequencer suites: instruments that record what the player
// asks of them, and a fixture that runs the real Player through the real
// PlayerMixer / MixerService per-buffer cycle in the offline "FILE" mode,
// one call per tick.

#include "audio/MixerService.h"
#include "audio/player/PlayerMixer.h"
#include "engine/CommandList.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/Path.h"
#include "model/Groove.h"
#include "model/I_Instrument.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One line per thing the player did to an instrument, in the order it
// happened:
//   "tick:channel:note:instrument:new"  a start (new 1 = retriggered start)
//   "tick:channel:stop"
//   "tick:channel:CODE:parameter"       a command (parameter in hex)
struct SequencerTrace {
  int tick = 0;
  bool starts = true;
  bool stops = false;
  bool commands = false;
  std::vector<std::string> lines;

  // The format attribute counts the hidden this pointer as argument 1, hence 2 and 3. Text beyond
  // 63 characters is cut off.
  void Add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    lines.push_back(text);
  }
};

class RecordingInstrument : public I_Instrument {
public:
  RecordingInstrument(int index, SequencerTrace &trace) : index_(index), trace_(trace) { state_.Clear(); }

  bool Init() override { return true; }
  bool Start(int channel, unsigned char note, bool retrigger) override {
    // Only the instrument index is in hex: note 62 on instrument 0x8F at tick 13 gives
    // "13:0:62:8F:1".
    if (trace_.starts) trace_.Add("%d:%d:%d:%02X:%d", trace_.tick, channel, note, index_, retrigger ? 1 : 0);
    return true;
  }
  void Stop(int channel) override {
    if (trace_.stops) trace_.Add("%d:%d:stop", trace_.tick, channel);
  }
  void OnStart() override { state_.Clear(); }
  bool Render(int, fixed *, int, bool) override { return false; }
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_SAMPLE; }
  const char *GetName() override { return "recorder"; }
  void ProcessCommand(int channel, uint32_t cmd, unsigned short param) override {
    if (!trace_.commands || cmd == CMD_NONE) return;
    // A command code packs four characters with the first in the lowest byte, so these shifts
    // restore reading order; the final 0 ends the string for %s.
    char code[5] = {static_cast<char>(cmd), static_cast<char>(cmd >> 8), static_cast<char>(cmd >> 16),
                    static_cast<char>(cmd >> 24), 0};
    trace_.Add("%d:%d:%s:%04X", trace_.tick, channel, code, param);
  }
  void Purge() override {}
  int GetTable() override { return table; }
  bool GetTableAutomation() override { return automated; }
  // One state serves all channels, so a table position saved from one channel can be picked up on
  // another.
  void GetTableState(TableSaveState &state) override { state = state_; }
  void SetTableState(const TableSaveState &state) override { state_ = state; }

  int table = -1;
  bool automated = false;

private:
  int index_;
  SequencerTrace &trace_;
  TableSaveState state_;
};

class RecordingBank : public I_PlayerInstrumentSource {
public:
  explicit RecordingBank(SequencerTrace &trace) {
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) instruments_.emplace_back(new RecordingInstrument(i, trace));
  }
  I_Instrument *GetInstrument(int index) override {
    // The player gets null for an index outside the bank, whereas operator[] below has no check
    // and needs a valid index.
    if (index < 0 || index >= INSTRUMENT_COUNT) return nullptr;
    return instruments_[index].get();
  }
  RecordingInstrument &operator[](int index) { return *instruments_[index]; }

private:
  std::vector<std::unique_ptr<RecordingInstrument>> instruments_;
};

// Counts the player's notifications by kind.
class PlayerEventRecorder : public I_Observer {
public:
  // The fields are copied during the call and the event pointer is not kept. Equal indexes in both
  // vectors describe the same event.
  void Update(Observable &, void *data) override {
    PlayerEvent *event = static_cast<PlayerEvent *>(data);
    kinds.push_back(event->kind);
    ticks.push_back(event->tickCount);
  }
  std::vector<int> kinds;
  std::vector<unsigned int> ticks;
};

class SequencerTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    Path::SetAlias("project", dir_.Path().c_str());
    ProjectSession::ResetProcessState();
    MixerService *service = MixerService::GetInstance();
    // This has to come before Player::Init, which fails in audio mode when no audio system is
    // installed.
    service->SetRenderMode(MSM_FILE);
    service->SetOfflineThread(false);

    project_ = new Project();
    context_ = new ViewContext(project_);
    song_ = project_->song;
    player_ = Player::GetInstance();
    // The player is a singleton and some tests leave it in live mode, so song mode is restored for
    // each test.
    player_->SetSequencerMode(SM_SONG);
    player_->SetInstrumentSource(&bank_);
    ASSERT_TRUE(player_->Init(project_, context_));
  }

  void TearDown() override {
    if (player_->IsRunning()) player_->Stop();
    player_->Close();
    // The player outlives the fixture, so it must not keep a pointer to bank_, which is destroyed
    // with it.
    player_->SetInstrumentSource(nullptr);
    delete context_;
  }

  // A fresh project, trace and instruments, for the next case of a table.
  void Reopen() {
    TearDown();
    // Assigning in place keeps the instruments' references valid while clearing the lines and
    // putting tick and flags back to their defaults.
    trace_ = SequencerTrace();
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
      bank_[i].table = -1;
      bank_[i].automated = false;
      bank_[i].OnStart();
    }
    SetUp();
  }

  // One sequencer tick (one rendered buffer); the trace stamps it.
  void Tick() {
    // Counting first makes the first rendered buffer tick 1.
    ++trace_.tick;
    ASSERT_TRUE(MixerService::GetInstance()->RenderOfflineBuffer());
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }

  void SetCell(int row, int channel, unsigned char chain) { song_->data[row * SONG_CHANNEL_COUNT + channel] = chain; }
  // Phrase and transpose are parallel arrays with the same index. The transpose byte wraps, so
  // 0xF4 stands for -12.
  void SetChainStep(int chain, int step, unsigned char phrase, unsigned char transpose = 0) {
    song_->chains.data[chain * STEPS_PER_CHAIN + step] = phrase;
    song_->chains.transpose[chain * STEPS_PER_CHAIN + step] = transpose;
  }
  void SetNote(int phrase, int step, unsigned char note, unsigned char instrument) {
    song_->phrases.note[phrase * STEPS_PER_PHRASE + step] = note;
    song_->phrases.instr[phrase * STEPS_PER_PHRASE + step] = instrument;
  }
  // Column 0 writes the first command pair of the step; any other value writes the second.
  void SetCommand(int phrase, int step, int column, uint32_t cmd, unsigned short param) {
    int i = phrase * STEPS_PER_PHRASE + step;
    if (column == 0) {
      song_->phrases.cmd1[i] = cmd;
      song_->phrases.param1[i] = param;
    } else {
      song_->phrases.cmd2[i] = cmd;
      song_->phrases.param2[i] = param;
    }
  }
  // Phrase `phrase` holds note base+s on every step s.
  void FillPhrase(int phrase, int base, int instrument = 1) {
    for (int s = 0; s < STEPS_PER_PHRASE; ++s)
      SetNote(phrase, s, static_cast<unsigned char>(base + s), static_cast<unsigned char>(instrument));
  }
  // Chain `chain` at `row` of `channel`, holding `phrase` at its step 0.
  void PlaceChain(int row, int channel, int chain, int phrase) {
    SetCell(row, channel, static_cast<unsigned char>(chain));
    SetChainStep(chain, 0, static_cast<unsigned char>(phrase));
  }
  // Splits an absolute row into scroll position and screen row. Row 253 becomes top 232 and row
  // 21, while row 5 becomes top 5 and row 0.
  void SetCursor(int channel, int absoluteRow) {
    context_->songColumn = channel;
    context_->songTop = absoluteRow > VIEW_CONTEXT_MAX_TOP ? VIEW_CONTEXT_MAX_TOP : absoluteRow;
    context_->songRow = absoluteRow - context_->songTop;
  }
  void SetProjectInt(const char *id, int value) {
    // The id needs at least four characters, packed like a command code, and must name an existing
    // variable because the result is dereferenced at once.
    uint32_t code = static_cast<uint32_t>(id[0]) | (static_cast<uint32_t>(id[1]) << 8) |
                    (static_cast<uint32_t>(id[2]) << 16) | (static_cast<uint32_t>(id[3]) << 24);
    project_->FindVariable(code)->SetInt(value);
  }

  TempDir dir_;
  SequencerTrace trace_;
  // Must stay declared after trace_: its instruments bind to the trace on construction and are
  // destroyed before it.
  RecordingBank bank_{trace_};
  Project *project_ = nullptr;
  ViewContext *context_ = nullptr;
  Song *song_ = nullptr;
  Player *player_ = nullptr;
};
