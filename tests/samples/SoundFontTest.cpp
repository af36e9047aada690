// SoundFont banks built in memory by the fixture writer: what the reader
// accepts and refuses, the zones a preset plays for a key and velocity, and
// the answers of a preset as a sound source.
#include "samples/ByteReader.h"
#include "samples/SoundFontBank.h"
#include "samples/SoundFontManager.h"
#include "samples/SoundFontNavigator.h"
#include "samples/SoundFontPreset.h"
#include "support/Sf2Fixture.h"
#include "support/TraceCapture.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef Sf2Fixture F;

// A split at key 60: below it a looped 100-frame sample at 22050 Hz (loop
// 10..90, original pitch 57), from 60 up a one-shot 50-frame sample at
// 44100 Hz whose header still carries a loop (5..40).
Sf2Fixture SplitBank() {
  Sf2Fixture f;
  int looped = f.AddSample("looped", F::Ramp(100, 100), 22050, 10, 90, 57);
  int oneShot = f.AddSample("oneshot", F::Ramp(50, -7), 44100, 5, 40, 72);
  int inst = f.AddInstrument("split");
  f.AddInstrumentZone(inst, {F::KeyRange(0, 59), F::Modes(1), F::SampleId(looped)}, 1);
  f.AddInstrumentZone(inst, {F::KeyRange(60, 127), F::SampleId(oneShot)});
  int preset = f.AddPreset("Split", 5, 0);
  f.AddPresetZone(preset, {F::Instrument(inst)}, 2);
  return f;
}

// One sample under a preset whose zones cover keys 36..72 only.
Sf2Fixture NarrowBank() {
  Sf2Fixture f;
  int s = f.AddSample("tone", F::Ramp(20, 300), 32000, 0, 0, 64);
  int inst = f.AddInstrument("tone");
  f.AddInstrumentZone(inst, {F::SampleId(s)});
  int preset = f.AddPreset("Narrow", 0, 0);
  f.AddPresetZone(preset, {F::KeyRange(36, 72), F::Instrument(inst)});
  return f;
}

// Loads bytes into the manager as the pool does; the manager is emptied
// before and after every test.
class SoundFontTest : public ::testing::Test {
protected:
  void SetUp() override { manager()->Reset(); }
  void TearDown() override { manager()->Reset(); }

  static SoundFontManager *manager() { return SoundFontManager::GetInstance(); }

  int Load(const std::string &bytes) {
    bytes_.push_back(bytes);
    MemoryByteReader in(bytes_.back().data(), bytes_.back().size());
    return manager()->LoadBank(in, "fixture.sf2");
  }

  static std::unique_ptr<SoundFontBank> Parse(const std::string &bytes, std::string *error = nullptr) {
    MemoryByteReader in(bytes.data(), bytes.size());
    char text[128];
    std::unique_ptr<SoundFontBank> bank(SoundFontBank::Parse(in, text, sizeof text));
    if (error) *error = text;
    return bank;
  }

  static std::vector<int> Frames(const short *data, int n) { return std::vector<int>(data, data + n); }

  std::vector<std::string> bytes_;
};

// A navigator that counts its lookups and answers with one fixed zone.
class CountingNavigator : public I_SoundFontNavigator {
public:
  explicit CountingNavigator(int *lookups) : lookups_(lookups) {}
  int Navigate(int, int, int, SoundFontZone *, int) override { return 0; }
  bool FirstZone(int, int key, SoundFontZone &zone) override {
    (*lookups_)++;
    if (key != 60) return false;
    static const short data[4] = {1, 2, 3, 4};
    zone = SoundFontZone();
    zone.data = data;
    zone.length = 4;
    zone.loopEnd = 4;
    zone.sampleRate = 8000;
    zone.rootKey = 61;
    return true;
  }

private:
  int *lookups_;
};

TEST_F(SoundFontTest, SplitPresetAnswersPerNoteWithTheExactSampleData) {
  Sf2Fixture f = SplitBank();
  int bank = Load(f.Bytes());
  ASSERT_EQ(0, bank);
  int presets = 0;
  const SoundFontPresetHeader *headers = manager()->GetReader().GetPresetHeaders(bank, presets);
  ASSERT_EQ(1, presets);
  EXPECT_STREQ("Split", headers[0].name);
  EXPECT_EQ(5, headers[0].preset);

  SoundFontPreset preset(bank, 0);
  EXPECT_TRUE(preset.IsMulti());
  struct Case {
    int note;
    int size, rate, root, loopStart, loopEnd, first, last;
  } cases[] = {
      {0, 100, 22050, 57, 10, 90, 100, 10000},
      {59, 100, 22050, 57, 10, 90, 100, 10000},
      // No loop flag: no loop start, but the loop end as the header has it.
      {60, 50, 44100, 72, -1, 40, -7, -350},
      {127, 50, 44100, 72, -1, 40, -7, -350},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(c.size, preset.GetSize(c.note));
    EXPECT_EQ(c.rate, preset.GetSampleRate(c.note));
    EXPECT_EQ(c.root, preset.GetRootNote(c.note));
    EXPECT_EQ(c.loopStart, preset.GetLoopStart(c.note));
    EXPECT_EQ(c.loopEnd, preset.GetLoopEnd(c.note));
    EXPECT_EQ(1, preset.GetChannelCount(c.note));
    const short *data = preset.GetSampleBuffer(c.note);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(c.first, data[0]);
    EXPECT_EQ(c.last, data[c.size - 1]);
  }

  // The full navigation gives the same zones, data in memory attached.
  std::unique_ptr<I_SoundFontNavigator> navigator(manager()->NewNavigator(bank));
  SoundFontZone zones[4];
  ASSERT_EQ(1, navigator->Navigate(0, 61, 30, zones, 4));
  EXPECT_EQ(-7, zones[0].data[0]);
  EXPECT_EQ(manager()->GetSampleBuffer(bank, 1), zones[0].data);
  EXPECT_EQ(0, navigator->Navigate(1, 61, 30, zones, 4));
  std::unique_ptr<I_SoundFontNavigator> unbound(manager()->NewNavigator(1));
  EXPECT_EQ(0, unbound->Navigate(0, 61, 30, zones, 4));

  // Each header now describes its own buffer.
  int samples = 0;
  const SoundFontSampleHeader *sh = manager()->GetReader().GetSampleHeaders(bank, samples);
  ASSERT_EQ(2, samples);
  EXPECT_EQ(0u, sh[1].start);
  EXPECT_EQ(50u, sh[1].end);
  EXPECT_EQ(5u, sh[1].loopStart);
  EXPECT_EQ(40u, sh[1].loopEnd);
}

TEST_F(SoundFontTest, NotesOutsideThePresetsZonesHaveNoZone) {
  int bank = Load(NarrowBank().Bytes());
  ASSERT_GE(bank, 0);
  SoundFontPreset preset(bank, 0);
  for (int note : {-1, 0, 30, 35, 73, 127, 128}) {
    SCOPED_TRACE(note);
    EXPECT_EQ(0, preset.GetSize(note));
    EXPECT_EQ(44100, preset.GetSampleRate(note));
    EXPECT_EQ(60, preset.GetRootNote(note));
    EXPECT_EQ(-1, preset.GetLoopStart(note));
    EXPECT_EQ(-1, preset.GetLoopEnd(note));
    EXPECT_EQ(1, preset.GetChannelCount(note));
    EXPECT_EQ(nullptr, preset.GetSampleBuffer(note));
    EXPECT_TRUE(preset.IsMulti());
  }
  for (int note : {36, 50, 72}) {
    EXPECT_EQ(20, preset.GetSize(note));
    EXPECT_EQ(32000, preset.GetSampleRate(note));
    EXPECT_EQ(64, preset.GetRootNote(note));
  }
  // A preset index or bank the manager does not have finds nothing.
  SoundFontPreset missing(bank, 1), nowhere(2, 0);
  EXPECT_EQ(nullptr, missing.GetSampleBuffer(50));
  EXPECT_EQ(0, nowhere.GetSize(50));
}

TEST_F(SoundFontTest, QueriesForOneNoteLookTheZoneUpOnce) {
  int lookups = 0;
  SoundFontPreset preset(0, 0, new CountingNavigator(&lookups));
  EXPECT_EQ(4, preset.GetSize(60));
  EXPECT_EQ(8000, preset.GetSampleRate(60));
  EXPECT_EQ(61, preset.GetRootNote(60));
  EXPECT_EQ(2, preset.GetSampleBuffer(60)[1]);
  EXPECT_EQ(-1, preset.GetLoopStart(60));
  EXPECT_EQ(1, lookups);
  EXPECT_EQ(0, preset.GetSize(61));
  EXPECT_EQ(60, preset.GetRootNote(61));
  EXPECT_EQ(2, lookups);
  EXPECT_EQ(4, preset.GetSize(60));
  EXPECT_EQ(3, lookups);
}

TEST_F(SoundFontTest, ZonesFollowTheRangeAndGlobalZoneRules) {
  Sf2Fixture f;
  int a = f.AddSample("a", F::Ramp(64, 1), 44100, 8, 56, 60);
  int b = f.AddSample("b", F::Ramp(64, 2), 44100, 8, 56, 255);
  int inst = f.AddInstrument("layers");
  // Global zone: looped, root key 50, unless a zone says otherwise.
  f.AddInstrumentZone(inst, {F::Modes(1), F::RootKey(50)});
  // Soft layer 0..63 velocity, keys 40..80, its own root key.
  f.AddInstrumentZone(inst, {F::KeyRange(40, 80), F::VelRange(0, 63), F::RootKey(45), F::SampleId(a)});
  // Loud layer; a key range that is not the first generator is ignored, and
  // so is everything after the sample.
  f.AddInstrumentZone(inst, {F::VelRange(64, 127), F::KeyRange(70, 71), F::SampleId(b), F::Modes(0)});
  // A later zone without a sample is no global zone and is ignored.
  f.AddInstrumentZone(inst, {F::Modes(0)});
  int preset = f.AddPreset("Layers", 0, 0);
  // The preset's global zone narrows every zone to keys 30..90 ...
  f.AddPresetZone(preset, {F::KeyRange(30, 90)});
  f.AddPresetZone(preset, {F::Instrument(inst)});
  // ... unless a zone has its own range: this one only plays 85..100,
  // intersected with the instrument's zones.
  f.AddPresetZone(preset, {F::KeyRange(85, 100), F::Instrument(inst)});

  std::unique_ptr<SoundFontBank> bank = Parse(f.Bytes());
  ASSERT_NE(nullptr, bank);
  SoundFontZone zones[8];
  struct Case {
    int key, velocity;
    std::vector<int> samples;  // in the order found
  } cases[] = {
      {20, 127, {}},  // below the preset's global range
      {30, 127, {b}}, {50, 10, {a}}, {50, 63, {a}}, {50, 64, {b}}, {85, 127, {b, b}},  // both preset zones
      {85, 1, {}},                                                                     // a's keys end at 80
      {95, 127, {b}},  // only the zone with its own range
      {101, 127, {}},
  };
  for (const Case &c : cases) {
    int n = bank->FindZones(0, c.key, c.velocity, zones, 8);
    std::vector<int> found;
    for (int i = 0; i < n; i++) found.push_back(zones[i].sample);
    EXPECT_EQ(c.samples, found) << "key " << c.key << " velocity " << c.velocity;
  }
  ASSERT_EQ(1, bank->FindZones(0, 50, 10, zones, 8));
  EXPECT_EQ(45, zones[0].rootKey);
  EXPECT_TRUE(zones[0].loop);
  ASSERT_EQ(1, bank->FindZones(0, 50, 100, zones, 8));
  EXPECT_EQ(50, zones[0].rootKey);  // the global zone's, over the header's 255
  EXPECT_TRUE(zones[0].loop);       // the Modes(0) after the sample does not count
  // The table holds the first zone at full velocity.
  ASSERT_NE(nullptr, bank->FirstZone(0, 50));
  EXPECT_EQ(b, bank->FirstZone(0, 50)->sample);
  EXPECT_EQ(nullptr, bank->FirstZone(0, 25));
  EXPECT_EQ(nullptr, bank->FirstZone(1, 50));
  EXPECT_EQ(0, bank->FindZones(0, 128, 127, zones, 8));
  EXPECT_EQ(1, bank->FindZones(0, 85, 127, zones, 1));
}

TEST_F(SoundFontTest, AddressOffsetsMoveTheZoneInsideItsSampleOnly) {
  struct Case {
    const char *what;
    std::vector<F::Gen> offsets;
    int offset, length, loopStart, loopEnd;
  } cases[] = {
      {"none", {}, 0, 100, 20, 80},
      {"fine", {F::Raw(0, 4), F::Raw(1, -6), F::Raw(2, 1), F::Raw(3, -2)}, 4, 90, 17, 74},
      // Coarse offsets of 32768 frames run off either end: bounded.
      {"coarse", {F::Raw(4, 1), F::Raw(12, 1), F::Raw(45, -1), F::Raw(50, 1)}, 100, 0, 0, 0},
      {"end before start", {F::Raw(0, 60), F::Raw(1, -70)}, 60, 0, 0, 0},
      {"loop beyond end", {F::Raw(2, 200), F::Raw(3, 200)}, 0, 100, 100, 100},
      {"loop start after loop end", {F::Raw(2, 50), F::Raw(3, -50)}, 0, 100, 70, 70},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sf2Fixture f;
    f.AddSample("pad", F::Ramp(10), 44100);
    int s = f.AddSample("s", F::Ramp(100), 44100, 20, 80);
    int inst = f.AddInstrument("i");
    std::vector<F::Gen> gens = c.offsets;
    gens.push_back(F::SampleId(s));
    f.AddInstrumentZone(inst, gens);
    f.AddPresetZone(f.AddPreset("p", 0, 0), {F::Instrument(inst)});
    std::unique_ptr<SoundFontBank> bank = Parse(f.Bytes());
    ASSERT_NE(nullptr, bank);
    const SoundFontZone *z = bank->FirstZone(0, 60);
    if (c.length == 0) {
      // Nothing left to play: no zone at all.
      EXPECT_EQ(nullptr, z);
      continue;
    }
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(c.offset, z->offset);
    EXPECT_EQ(c.length, z->length);
    EXPECT_EQ(c.loopStart, z->loopStart);
    EXPECT_EQ(c.loopEnd, z->loopEnd);
  }
}

TEST_F(SoundFontTest, ABankWithoutPresetsLoadsWithNothingToPlay) {
  Sf2Fixture f;
  f.AddSample("unused", F::Ramp(8), 44100);
  int bank = Load(f.Bytes());
  ASSERT_GE(bank, 0);
  int presets = -1;
  EXPECT_EQ(nullptr, manager()->GetReader().GetPresetHeaders(bank, presets));
  EXPECT_EQ(0, presets);
}

TEST_F(SoundFontTest, StructuralFaultsRefuseTheBank) {
  const std::string good = SplitBank().Bytes();
  const std::string cut = good.substr(0, good.size() - 30);
  const std::string wav = WavFixture().Samples16({1, 2, 3}).Bytes();
  struct Bad {
    const char *what;
    std::string bytes;
    const char *error;
  } bad[] = {
      {"empty file", "", "not a SoundFont bank"},
      {"a WAV file", wav, "not a SoundFont bank"},
      {"cut inside pdta", cut, "bad RIFF size"},
      {"cut inside pdta, RIFF size cut too",
       SplitBank().ChunkSize("RIFF", static_cast<uint32_t>(cut.size() - 8)).Bytes().substr(0, cut.size()),
       "bad chunk size"},
      {"RIFF far beyond the file", SplitBank().ChunkSize("RIFF", 0xFFFFFFFF).Bytes(), "bad RIFF size"},
      {"pdta far beyond the file", SplitBank().ChunkSize("pdta", 0x7FFFFFF0).Bytes(), "bad chunk size"},
      {"shdr beyond its list", SplitBank().ChunkSize("shdr", 46 * 4).Bytes(), "bad chunk size in pdta"},
      {"smpl beyond its list", SplitBank().ChunkSize("smpl", 0xFFFFFFF0).Bytes(), "bad chunk size in sdta"},
      {"empty smpl", SplitBank().ChunkBody("smpl", "").Bytes(), "empty smpl chunk"},
      {"empty pdta", SplitBank().ChunkSize("pdta", 4).Bytes(), "missing phdr chunk"},
      {"phdr not whole records", SplitBank().ChunkBody("phdr", std::string(38 * 2 + 2, '\0')).Bytes(),
       "bad phdr chunk size 78"},
      {"pmod without its terminal", SplitBank().ChunkBody("pmod", "").Bytes(), "bad pmod chunk size 0"},
      {"imod of 11 bytes", SplitBank().ChunkBody("imod", std::string(11, '\0')).Bytes(), "bad imod chunk size 11"},
      {"preset generator index beyond pgen", SplitBank().BagGenIndex(true, 1, 200).Bytes(),
       "bad preset generator index"},
      {"instrument generator indices falling", SplitBank().BagGenIndex(false, 1, 0).BagGenIndex(false, 0, 2).Bytes(),
       "bad instrument generator index"},
      {"instrument index beyond inst",
       []() {
         Sf2Fixture f = SplitBank();
         f.AddPresetZone(0, {F::Instrument(1)});
         return f.Bytes();
       }(),
       "bad instrument index 1"},
      {"sample index beyond shdr",
       []() {
         Sf2Fixture f = SplitBank();
         f.AddInstrumentZone(0, {F::SampleId(2)});
         return f.Bytes();
       }(),
       "bad sample index 2"},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.what);
    std::string error;
    EXPECT_EQ(nullptr, Parse(b.bytes, &error));
    EXPECT_EQ(b.error, error);
    TraceCapture trace;
    EXPECT_EQ(-1, Load(b.bytes));
    EXPECT_EQ(1, trace.Count(std::string("[*ERROR*] Bad soundfont fixture.sf2: ") + b.error));
  }
  // None of them kept a slot.
  for (int i = 0; i < 3; i++) EXPECT_EQ(i, Load(good));
}

TEST_F(SoundFontTest, EveryTruncationOfAValidBankIsRefused) {
  const std::string good = SplitBank().Bytes();
  ASSERT_NE(nullptr, Parse(good));
  for (size_t keep = 0; keep < good.size(); keep++) {
    std::string cut = good.substr(0, keep);
    ASSERT_EQ(nullptr, Parse(cut)) << keep;
    // The same with a RIFF size that agrees with the cut, so that the lists
    // inside are what refuses it.
    if (keep < 8) continue;
    uint32_t riff = static_cast<uint32_t>(keep - 8);
    for (int i = 0; i < 4; i++) cut[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    ASSERT_EQ(nullptr, Parse(cut)) << keep;
  }
}

TEST_F(SoundFontTest, ABadSampleIsLeftOutAndTheOthersPlay) {
  struct Case {
    const char *what;
    void (*spoil)(Sf2Fixture &f, int s);
  } cases[] = {
      {"end beyond smpl", [](Sf2Fixture &f, int s) { f.SamplePositions(s, f.SampleStart(s), 100000, 0, 0); }},
      {"start after end",
       [](Sf2Fixture &f, int s) { f.SamplePositions(s, f.SampleStart(s) + 9, f.SampleStart(s) + 3, 0, 0); }},
      {"loop after end",
       [](Sf2Fixture &f, int s) {
         f.SamplePositions(s, f.SampleStart(s), f.SampleStart(s) + 10, f.SampleStart(s) + 2, f.SampleStart(s) + 11);
       }},
      {"loop before start",
       [](Sf2Fixture &f, int s) {
         f.SamplePositions(s, f.SampleStart(s), f.SampleStart(s) + 10, f.SampleStart(s) - 1, f.SampleStart(s) + 5);
       }},
      {"rate 0", [](Sf2Fixture &f, int s) { f.SampleRate(s, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    manager()->Reset();
    Sf2Fixture f;
    int good = f.AddSample("good", F::Ramp(30, 3), 44100);
    int bad = f.AddSample("bad", F::Ramp(10, 5), 44100);
    int rom = f.AddSample("rom", F::Ramp(10, 5), 44100, 0, 0, 60, 0x8001);
    c.spoil(f, bad);
    int inst = f.AddInstrument("i");
    f.AddInstrumentZone(inst, {F::KeyRange(0, 59), F::SampleId(bad)});
    f.AddInstrumentZone(inst, {F::KeyRange(50, 69), F::SampleId(good)});
    f.AddInstrumentZone(inst, {F::KeyRange(70, 127), F::SampleId(rom)});
    f.AddPresetZone(f.AddPreset("p", 0, 0), {F::Instrument(inst)});
    int bank = Load(f.Bytes());
    ASSERT_GE(bank, 0);
    SoundFontPreset preset(bank, 0);
    EXPECT_EQ(nullptr, preset.GetSampleBuffer(40));
    EXPECT_EQ(nullptr, preset.GetSampleBuffer(80));
    // Where the bad zone overlaps the good one, the good one plays.
    ASSERT_NE(nullptr, preset.GetSampleBuffer(55));
    EXPECT_EQ(30, preset.GetSize(55));
    EXPECT_EQ(90, preset.GetSampleBuffer(55)[29]);
    EXPECT_EQ(nullptr, manager()->GetSampleBuffer(bank, bad));

    // The same bank with its good sample gone has nothing to play at all.
    Sf2Fixture alone;
    int only = alone.AddSample("bad", F::Ramp(10, 5), 44100);
    c.spoil(alone, only);
    int i2 = alone.AddInstrument("i");
    alone.AddInstrumentZone(i2, {F::SampleId(only)});
    alone.AddPresetZone(alone.AddPreset("p", 0, 0), {F::Instrument(i2)});
    std::string error;
    EXPECT_EQ(nullptr, Parse(alone.Bytes(), &error));
    EXPECT_EQ("no playable sample", error);
  }
}

// Passes reads through, except those that touch one of the given bytes, as
// a bank whose file changed between its two reads would.
class HoleReader : public I_ByteReader {
public:
  HoleReader(const std::string &bytes, std::vector<uint64_t> holes) : in_(bytes.data(), bytes.size()), holes_(holes) {}
  uint64_t Length() override { return in_.Length(); }
  bool ReadAt(uint64_t offset, void *dest, uint32_t n) override {
    for (uint64_t hole : holes_) {
      if (offset <= hole && hole < offset + n) {
        memset(dest, 0, n);
        return false;
      }
    }
    return in_.ReadAt(offset, dest, n);
  }

private:
  MemoryByteReader in_;
  std::vector<uint64_t> holes_;
};

TEST_F(SoundFontTest, ASampleThatCannotBeReadIsLeftOut) {
  Sf2Fixture f = SplitBank();
  const std::string bytes = f.Bytes();
  std::unique_ptr<SoundFontBank> parsed = Parse(bytes);
  ASSERT_NE(nullptr, parsed);
  const uint64_t looped = parsed->GetSampleDataOffset() + 20;
  const uint64_t oneShot = parsed->GetSampleDataOffset() + 2 * f.SampleStart(1) + 2;

  HoleReader in(bytes, {looped});
  TraceCapture trace;
  int bank = manager()->LoadBank(in, "holes.sf2");
  ASSERT_EQ(0, bank);
  EXPECT_EQ(1, trace.Count("[*ERROR*] Failed to load soundfont sample 0 of holes.sf2"));
  SoundFontPreset preset(bank, 0);
  EXPECT_EQ(nullptr, preset.GetSampleBuffer(40));
  EXPECT_EQ(50, preset.GetSize(60));
  EXPECT_EQ(50u * 2, manager()->GetLoadedBytes());

  // With every sample lost the bank gives its slot back.
  manager()->Reset();
  EXPECT_EQ(0u, manager()->GetLoadedBytes());
  HoleReader both(bytes, {looped, oneShot});
  EXPECT_EQ(-1, manager()->LoadBank(both, "holes.sf2"));
  EXPECT_EQ(1, trace.Count("[*ERROR*] No playable sample in soundfont holes.sf2"));
  EXPECT_EQ(nullptr, manager()->GetReader().GetBank(0));
}

TEST_F(SoundFontTest, ThreeBanksAtOnceAndResetFreesTheSlots) {
  const std::string bytes = NarrowBank().Bytes();
  EXPECT_EQ(0, Load(bytes));
  EXPECT_EQ(1, Load(bytes));
  EXPECT_EQ(2, Load(bytes));
  TraceCapture trace;
  EXPECT_EQ(-1, Load(bytes));
  EXPECT_EQ(1, trace.Count("[*ERROR*] No free soundfont bank for fixture.sf2"));
  EXPECT_EQ(3u * 20 * 2, manager()->GetLoadedBytes());
  manager()->Reset();
  EXPECT_EQ(nullptr, manager()->GetReader().GetBank(0));
  EXPECT_EQ(nullptr, manager()->GetSampleBuffer(0, 0));
  EXPECT_EQ(0, Load(bytes));
}

}  // namespace
