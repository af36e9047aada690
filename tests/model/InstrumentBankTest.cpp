/*
 * Exercises an InstrumentBank on a headless platform: saving, loading, cloning, destruction and
 * the removal of samples from the pool. Tests that need samples first write WAV files and load the
 * shared SamplePool, then build the bank, then feed it XML or set variables directly. Load wraps a
 * body in a versioned document, because old versions are converted on the way in. A listener
 * registered for the whole test collects the instruments the bank releases. Pool, configuration
 * and listener registration outlive a single bank, so the fixture resets process state on both
 * sides of each test.
 */
#include "model/InstrumentBank.h"

#include "engine/SampleEngineState.h"
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "model/MidiInstrument.h"
#include "model/SampleInstrument.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records every instrument object the bank is about to delete.
class RecordingListener : public I_InstrumentReleaseListener {
public:
  // The pointers are kept for comparison only. The objects may already be deleted when a test
  // looks at the list, so they must not be dereferenced.
  void OnInstrumentRelease(I_Instrument *instrument) override { released.push_back(instrument); }
  std::vector<I_Instrument *> released;
};

class InstrumentBankTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    ProjectSession::ResetProcessState();
    InstrumentBank::AddReleaseListener(&listener);
  }
  void TearDown() override {
    // The bank goes while the listener is still registered and before the process state is reset,
    // since destroying it reports its instruments.
    bank.reset();
    // Registration is static and would otherwise keep pointing at a listener that dies with the
    // fixture.
    InstrumentBank::RemoveReleaseListener(&listener);
    ProjectSession::ResetProcessState();
  }

  // A pool of `count` short WAV files named s00.wav, s01.wav, ... (frames
  // 10 + index, so each length is known).
  void LoadPool(int count) {
    // The pool finds its files through this alias, so it has to be set before Load.
    Path::SetAlias("samples", dir.Path().c_str());
    for (int i = 0; i < count; ++i) {
      char name[16];
      snprintf(name, sizeof(name), "s%02d.wav", i);
      ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(10 + i, 1)).WriteTo(dir.File(name)));
    }
    SamplePool::GetInstance()->Load();
    // A failed assertion leaves only this helper and the calling test goes on, so look for this
    // message first when later sample checks fail.
    ASSERT_EQ(count, SamplePool::GetInstance()->GetNameListSize());
  }

  // The new bank is built before the old one is deleted, and the old one then reports its
  // instruments to the listener. Tests that compare the released list therefore make only one
  // bank.
  void MakeBank() { bank.reset(new InstrumentBank()); }

  // Looks the variable up again on each call, so it stays right after a load or a clone has
  // replaced the instrument object. The instrument must exist.
  Variable *Var(int instrument, const char *name) { return bank->GetInstrument(instrument)->FindVariable(name); }

  // Loads an INSTRUMENTBANK element as a document of the given version.
  void Load(int version, const std::string &body) {
    PersistencyDocument doc;
    // RestoreContent receives only an element, so the version has to be set on the document that
    // owns it.
    doc.version = version;
    doc.Parse(("<INSTRUMENTBANK>" + body + "</INSTRUMENTBANK>").c_str());
    ASSERT_FALSE(doc.Error()) << body;
    bank->RestoreContent(doc.RootElement());
  }

  TempDir dir;
  RecordingListener listener;
  std::unique_ptr<InstrumentBank> bank;
};

// The attributes of an element as (name, value) pairs in document order.
typedef std::vector<std::pair<std::string, std::string>> Attributes;

Attributes AttributesOf(const TiXmlElement *element) {
  Attributes attributes;
  // Document order is kept, so a comparison also fails when NAME and VALUE, or ID and TYPE, change
  // places.
  for (const TiXmlAttribute *a = element->FirstAttribute(); a; a = a->Next())
    attributes.push_back({a->Name(), a->Value()});
  return attributes;
}

// The attributes of every child of an "INSTRUMENT" element, which must all
// be "PARAM" elements.
std::vector<Attributes> Params(const TiXmlElement *instrument) {
  std::vector<Attributes> params;
  for (const TiXmlElement *p = instrument->FirstChildElement(); p; p = p->NextSiblingElement()) {
    EXPECT_EQ(std::string("PARAM"), p->ValueStr());
    params.push_back(AttributesOf(p));
  }
  return params;
}

}  // namespace

TEST_F(InstrumentBankTest, NewBankWithoutSamplesSavesTheSixteenMidiInstruments) {
  MakeBank();
  TiXmlElement element("INSTRUMENTBANK");
  bank->SaveContent(&element);
  int count = 0;
  for (const TiXmlElement *e = element.FirstChildElement(); e; e = e->NextSiblingElement(), ++count) {
    char id[16];
    // The first saved element has to be 0x80, which shows that the 128 sample instruments without
    // a sample are left out of the file.
    snprintf(id, sizeof(id), "%02X", 0x80 + count);
    EXPECT_EQ(std::string("INSTRUMENT"), e->ValueStr());
    EXPECT_EQ((Attributes{{"ID", id}, {"TYPE", "Midi"}}), AttributesOf(e));
    const std::vector<Attributes> expected = {
        {{"NAME", "channel"}, {"VALUE", std::to_string(count)}},
        {{"NAME", "note length"}, {"VALUE", "0"}},
        {{"NAME", "volume"}, {"VALUE", "255"}},
        {{"NAME", "table"}, {"VALUE", "-1"}},
        {{"NAME", "table automation"}, {"VALUE", "false"}},
    };
    EXPECT_EQ(expected, Params(e)) << id;
  }
  EXPECT_EQ(16, count);
  // Channels are stored from 0 but shown from 1: instrument 0x8F has channel 15 and is named 16.
  EXPECT_STREQ("MIDI CH 16", bank->GetInstrument(0x8F)->GetName());
  // Valid indexes run from 0 to 0x8F; both sides of that range give null.
  EXPECT_EQ(nullptr, bank->GetInstrument(0x90));
  EXPECT_EQ(nullptr, bank->GetInstrument(-1));
}

TEST_F(InstrumentBankTest, LoadChoosesTheKindAndSkipsBadElements) {
  MakeBank();
  // Kept to tell an instrument that was reused from one that was replaced.
  I_Instrument *old5 = bank->GetInstrument(0x05);
  I_Instrument *old85 = bank->GetInstrument(0x85);
  // Without TYPE, 85 stays a MIDI instrument and 06 a sample instrument, while the TYPE of 05 goes
  // against its place and forces a new object. The elements for 07 name unknown kinds, and the
  // next three have an ID out of range or none. Instrument 08 mixes incomplete and unknown
  // parameters with usable ones.
  Load(130,
       "<INSTRUMENT ID='85'><PARAM NAME='note length' VALUE='7'/></INSTRUMENT>"
       "<INSTRUMENT ID='06'><PARAM NAME='volume' VALUE='33'/></INSTRUMENT>"
       "<INSTRUMENT ID='05' TYPE='Midi'><PARAM NAME='channel' VALUE='9'/></INSTRUMENT>"
       "<INSTRUMENT ID='07' TYPE='Synth'><PARAM NAME='volume' VALUE='1'/></INSTRUMENT>"
       "<INSTRUMENT ID='07' TYPE='midi'><PARAM NAME='volume' VALUE='1'/></INSTRUMENT>"
       "<INSTRUMENT ID='90' TYPE='Midi'/><INSTRUMENT ID='FF'/><INSTRUMENT TYPE='Sample'/>"
       "<INSTRUMENT ID='08'><PARAM NAME='volume'/><PARAM VALUE='3'/><PARAM NAME='nothing' VALUE='3'/>"
       "<PARAM NAME='table' VALUE='500'/><PARAM NAME='crush' VALUE='4'/></INSTRUMENT>");

  EXPECT_EQ(old85, bank->GetInstrument(0x85));
  EXPECT_EQ(IT_MIDI, bank->GetInstrument(0x85)->GetType());
  EXPECT_EQ(7, Var(0x85, "note length")->GetInt());
  EXPECT_EQ(IT_SAMPLE, bank->GetInstrument(0x06)->GetType());
  EXPECT_EQ(33, Var(0x06, "volume")->GetInt());

  // The kind changed: the old object was reported before it went away.
  ASSERT_EQ(IT_MIDI, bank->GetInstrument(0x05)->GetType());
  EXPECT_NE(old5, bank->GetInstrument(0x05));
  // The list holds this one pointer only, so loading into 0x85 and 0x06 replaced nothing.
  EXPECT_EQ((std::vector<I_Instrument *>{old5}), listener.released);
  EXPECT_EQ(9, Var(0x05, "channel")->GetInt());

  EXPECT_EQ(IT_SAMPLE, bank->GetInstrument(0x07)->GetType());
  // Still the default of 128: neither "Synth" nor the lower case "midi" was accepted, so their
  // volume of 1 was not applied.
  EXPECT_EQ(128, Var(0x07, "volume")->GetInt());
  EXPECT_EQ(128, Var(0x08, "volume")->GetInt());
  // This parameter comes after the bad ones, so a bad parameter does not end the reading of its
  // instrument.
  EXPECT_EQ(4, Var(0x08, "crush")->GetInt());
  // A table the file made up is no table.
  EXPECT_EQ(-1, bank->GetInstrument(0x08)->GetTable());
}

TEST_F(InstrumentBankTest, OldFilesAreConverted) {
  struct Case {
    const char *what;
    int version;
    const char *params;
    int volume;
    int crushDrive;
    const char *filterMode;
  };
  // The first row is the only one that swaps: version 37 with crush 8 turns volume 64 and drive
  // 255 into volume 255 and drive 64. Crush 16, or version 38, leaves the same numbers where they
  // are.
  const Case cases[] = {
      {"0.37 with the crusher on swaps", 37,
       "<PARAM NAME='crush' VALUE='8'/><PARAM NAME='volume' VALUE='64'/><PARAM NAME='crushdrive' VALUE='255'/>", 255,
       64, "original"},
      {"0.37 without the crusher keeps", 37,
       "<PARAM NAME='crush' VALUE='16'/><PARAM NAME='volume' VALUE='64'/><PARAM NAME='crushdrive' VALUE='255'/>", 64,
       255, "original"},
      {"0.38 never swaps", 38,
       "<PARAM NAME='crush' VALUE='8'/><PARAM NAME='volume' VALUE='64'/><PARAM NAME='crushdrive' VALUE='255'/>", 64,
       255, "original"},
      {"filter dist none", 130, "<PARAM NAME='filter dist' VALUE='none'/>", 128, 255, "original"},
      {"filter dist on", 130, "<PARAM NAME='filter dist' VALUE='on'/>", 128, 255, "scream"},
      {"filter mode as such", 130, "<PARAM NAME='filter mode' VALUE='bassy'/>", 128, 255, "bassy"},
  };
  for (const Case &c : cases) {
    // A fresh bank for each case, so the filter rows see the default volume and drive and not what
    // the case before them loaded.
    MakeBank();
    Load(c.version, std::string("<INSTRUMENT ID='03' TYPE='Sample'>") + c.params + "</INSTRUMENT>");
    EXPECT_EQ(c.volume, Var(3, "volume")->GetInt()) << c.what;
    EXPECT_EQ(c.crushDrive, Var(3, "crushdrive")->GetInt()) << c.what;
    EXPECT_STREQ(c.filterMode, Var(3, "filter mode")->GetString()) << c.what;
  }
}

TEST_F(InstrumentBankTest, SamplesAreStoredByNameAndComeBackWithTheirLoopPoints) {
  LoadPool(3);
  MakeBank();
  // The sample is chosen before the points are set, because a new selection moves the end to the
  // sample's length. Entry 2 is s02.wav with 10 + 2 = 12 frames.
  Var(4, "sample")->SetInt(2, true);
  EXPECT_EQ(12, Var(4, "end")->GetInt());  // the sample change took the length
  Var(4, "start")->SetInt(3, true);
  Var(4, "loopstart")->SetInt(5, true);
  Var(4, "end")->SetInt(9, true);
  Var(4, "loopmode")->SetString("oscillator", true);
  TiXmlElement element("INSTRUMENTBANK");
  bank->SaveContent(&element);
  const TiXmlElement *first = element.FirstChildElement();
  ASSERT_TRUE(first);
  EXPECT_EQ((Attributes{{"ID", "04"}, {"TYPE", "Sample"}}), AttributesOf(first));
  // Every parameter in container order; those not set here keep their
  // defaults.
  const char *const texts[][2] = {
      {"sample", "s02.wav"},
      {"volume", "128"},
      {"interpol", "linear"},
      {"crush", "16"},
      {"crushdrive", "255"},
      {"downsample", "0"},
      {"root note", "60"},
      {"fine tune", "127"},
      {"pan", "127"},
      {"filter cut", "255"},
      {"filter res", "0"},
      {"filter type", "0"},
      {"filter mode", "original"},
      {"start", "3"},
      {"loopmode", "oscillator"},
      {"loopstart", "5"},
      {"end", "9"},
      {"table", "-1"},
      {"table automation", "false"},
      {"feedback tune", "176"},
      {"feedback mix", "0"},
  };
  std::vector<Attributes> expected;
  for (const auto &t : texts) expected.push_back({{"NAME", t[0]}, {"VALUE", t[1]}});
  // Names, texts and order must all match, so adding or moving a sample parameter means changing
  // the list above.
  EXPECT_EQ(expected, Params(first));

  // Starting from a new bank, the values checked below can only come from the document.
  MakeBank();
  PersistencyDocument doc;
  doc.version = 130;
  // TinyXML inserts a copy here, which puts the saved element under a document that carries a
  // version.
  doc.InsertEndChild(element);
  bank->RestoreContent(doc.RootElement());
  bank->InitAll();
  EXPECT_EQ(2, Var(4, "sample")->GetInt());
  EXPECT_EQ(3, Var(4, "start")->GetInt());
  EXPECT_EQ(5, Var(4, "loopstart")->GetInt());
  // Must be 9 and not 12: neither selecting the sample on load nor InitAll may put the full length
  // back.
  EXPECT_EQ(9, Var(4, "end")->GetInt());
  EXPECT_STREQ("oscillator", Var(4, "loopmode")->GetString());
  EXPECT_TRUE(bank->GetInstrument(4)->IsInitialized());

  // Names that differ only in case each find their own sample.
  ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(4, 1)).WriteTo(dir.File("S02.wav")));
  // The bank goes before the pool is loaded again, since its sample variables follow the pool's
  // list.
  bank.reset();
  SamplePool::GetInstance()->Load();
  // Upper case sorts first. A search that ignored case and took the first match would give this
  // file to both instruments, so the order is checked before the test relies on it.
  ASSERT_STREQ("S02.wav", SamplePool::GetInstance()->GetNames()[0]);
  MakeBank();
  Load(130,
       "<INSTRUMENT ID='04' TYPE='Sample'><PARAM NAME='sample' VALUE='s02.wav'/></INSTRUMENT>"
       "<INSTRUMENT ID='05' TYPE='Sample'><PARAM NAME='sample' VALUE='S02.wav'/></INSTRUMENT>");
  EXPECT_STREQ("s02.wav", Var(4, "sample")->GetString());
  EXPECT_STREQ("S02.wav", Var(5, "sample")->GetString());

  // A sample the pool no longer has selects none.
  MakeBank();
  Load(130, "<INSTRUMENT ID='04' TYPE='Sample'><PARAM NAME='sample' VALUE='gone.wav'/></INSTRUMENT>");
  EXPECT_EQ(-1, Var(4, "sample")->GetInt());
}

// Numbers from a file are kept to the instrument views' ranges, the sample
// points to the sample's length: the engine's arithmetic never sees a
// volume or a loop start near the end of the int range.
TEST_F(InstrumentBankTest, LoadedNumbersAreKeptInTheirRanges) {
  LoadPool(3);  // s02.wav: 12 frames
  MakeBank();
  const struct {
    int instrument;
    const char *name, *text;
    int expected;
  } cases[] = {
      {4, "volume", "2147483647", 255},
      {4, "volume", "-1", 0},
      {4, "crush", "0", 1},
      {4, "crush", "99", 16},
      {4, "crushdrive", "256", 255},
      {4, "downsample", "40", 8},
      {4, "root note", "-2147483648", 0},
      {4, "fine tune", "300", 255},
      {4, "pan", "255", 254},
      {4, "filter cut", "-5", 0},
      {4, "filter res", "1000", 255},
      {4, "filter type", "256", 255},
      {4, "feedback tune", "-1", 0},
      {4, "feedback mix", "99999", 255},
      {4, "start", "2147483647", 12},
      {4, "loopstart", "-7", 0},
      {4, "end", "13", 12},
      {4, "end", "11", 11},
      {0x80, "channel", "16", 15},
      {0x80, "channel", "-1", 0},
      {0x80, "note length", "-3", 0},
      {0x80, "volume", "2147483647", 255},
  };
  for (const auto &c : cases) {
    char id[3];
    snprintf(id, sizeof(id), "%02X", c.instrument);
    // The sample comes first so that start, loopstart and end are held to its 12 frames: an end of
    // 13 becomes 12, and 11 stays. The bank is shared by the rows, and each load sets the tested
    // value anew.
    Load(130, std::string("<INSTRUMENT ID='") + id + "'><PARAM NAME='sample' VALUE='s02.wav'/><PARAM NAME='" + c.name +
                  "' VALUE='" + c.text + "'/></INSTRUMENT>");
    EXPECT_EQ(c.expected, Var(c.instrument, c.name)->GetInt()) << c.name << " " << c.text;
  }

  // Without a sample there is no length to hold the points to, only 0.
  MakeBank();
  Load(130,
       "<INSTRUMENT ID='05'><PARAM NAME='loopstart' VALUE='2147483647'/><PARAM NAME='end' VALUE='-9'/>"
       "</INSTRUMENT>");
  // The upper bound needs a sample, so this value passes unchanged, while the lower bound of 0
  // still applies to the end.
  EXPECT_EQ(2147483647, Var(5, "loopstart")->GetInt());
  EXPECT_EQ(0, Var(5, "end")->GetInt());
}

TEST_F(InstrumentBankTest, DefaultSamplesAndFreeInstruments) {
  LoadPool(3);
  MakeBank();
  EXPECT_EQ(0, bank->GetNextFreeSampleInstrument());
  // Instrument i gets pool entry i until the pool runs out, so with three samples instrument 3 is
  // the first one left without.
  bank->AssignDefaultSamples();
  EXPECT_EQ(0, Var(0, "sample")->GetInt());
  EXPECT_EQ(2, Var(2, "sample")->GetInt());
  EXPECT_EQ(-1, Var(3, "sample")->GetInt());
  EXPECT_EQ(3, bank->GetNextFreeSampleInstrument());
  // The remainder keeps each selection within the three pool entries while all 128 sample
  // instruments become occupied.
  for (int i = 3; i < 128; ++i) Var(i, "sample")->SetInt(i % 3, true);
  EXPECT_EQ(NO_MORE_INSTRUMENT, bank->GetNextFreeSampleInstrument());
  // Clone needs a free sample instrument as its target; the sixteen MIDI instruments do not count
  // as free.
  EXPECT_EQ(NO_MORE_INSTRUMENT, bank->Clone(1));
}

TEST_F(InstrumentBankTest, CloneCopiesIntoTheLowestFreeSampleInstrument) {
  LoadPool(3);
  MakeBank();
  for (int i = 0; i < 0x20; ++i) Var(i, "sample")->SetInt(i % 3, true);
  Var(0x10, "volume")->SetInt(0x40, true);
  Var(0x10, "start")->SetInt(4, true);
  // Instrument 0x10 uses entry 16 % 3 = 1, which has 11 frames, so an end of 7 cannot be mistaken
  // for the full length.
  Var(0x10, "end")->SetInt(7, true);
  Var(0x10, "loopmode")->SetString("loop", true);
  Var(0x10, "filter mode")->SetString("scream", true);
  // The free instrument played a (silent) note once: it is marked running,
  // and its table runner left a state behind.
  bank->GetInstrument(0x20)->Start(0, 60, true);
  TableSaveState used;
  // Cleared first, then given two values other than zero, so that any state left over after the
  // clone can be seen.
  used.Clear();
  used.hopCount[3][1] = 2;
  used.position[2] = 7;
  bank->GetInstrument(0x20)->SetTableState(used);

  I_Instrument *target = bank->GetInstrument(0x20);
  EXPECT_EQ(0x20, bank->Clone(0x10));
  EXPECT_EQ(target, bank->GetInstrument(0x20));  // same kind: copied in place
  EXPECT_TRUE(listener.released.empty());
  I_Iterator<Variable> *it = bank->GetInstrument(0x10)->GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Variable *copy = Var(0x20, it->CurrentItem()->GetName());
    ASSERT_TRUE(copy);
    EXPECT_EQ(it->CurrentItem()->GetInt(), copy->GetInt()) << it->CurrentItem()->GetName();
  }
  // The iterator belongs to the caller and has to be deleted here.
  delete it;
  // As new: the table runner starts from the top.
  TableSaveState state;
  bank->GetInstrument(0x20)->GetTableState(state);
  EXPECT_EQ(0, state.hopCount[3][1]);
  EXPECT_EQ(0, state.position[2]);
  // The copied start and end hold at the next note.
  EXPECT_TRUE(bank->GetInstrument(0x20)->Start(0, 60, true));
  EXPECT_EQ(4, Var(0x20, "start")->GetInt());
  EXPECT_EQ(7, Var(0x20, "end")->GetInt());

  // A MIDI instrument replaces the free sample instrument, which is
  // reported before it is deleted.
  I_Instrument *free = bank->GetInstrument(0x21);
  Var(0x83, "volume")->SetInt(99, true);
  EXPECT_EQ(0x21, bank->Clone(0x83));
  EXPECT_EQ((std::vector<I_Instrument *>{free}), listener.released);
  EXPECT_EQ(IT_MIDI, bank->GetInstrument(0x21)->GetType());
  // Channel 3 is the default of instrument 0x83, so the copy keeps its source's channel and does
  // not take one from its new place.
  EXPECT_EQ(3, Var(0x21, "channel")->GetInt());
  EXPECT_EQ(99, Var(0x21, "volume")->GetInt());

  // The free instrument is the source itself.
  EXPECT_EQ(0x22, bank->GetNextFreeSampleInstrument());
  EXPECT_EQ(NO_MORE_INSTRUMENT, bank->Clone(0x22));
  // 144 is one past the last instrument, 0x8F.
  EXPECT_EQ(NO_MORE_INSTRUMENT, bank->Clone(144));
}

TEST_F(InstrumentBankTest, DestroyingTheBankReportsEveryInstrument) {
  MakeBank();
  std::vector<I_Instrument *> all;
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) all.push_back(bank->GetInstrument(i));
  bank.reset();
  // Comparing the whole list also fixes the order: instruments are reported once each, from index
  // 0 upwards.
  EXPECT_EQ(all, listener.released);
}

TEST_F(InstrumentBankTest, SampleSelectionFollowsThePool) {
  LoadPool(6);
  MakeBank();
  Var(0, "sample")->SetInt(5, true);
  Var(1, "sample")->SetInt(2, true);
  Var(2, "sample")->SetInt(3, true);
  // Removing entry 3 moves the later ones down: instrument 0 goes from 5 to 4 and still means
  // s05.wav, and instrument 1 below the gap is untouched. Instrument 2 pointed at the removed
  // entry, keeps index 3 and now names s04.wav.
  SamplePool::GetInstance()->PurgeSample(3);
  EXPECT_EQ(4, Var(0, "sample")->GetInt());
  EXPECT_STREQ("s05.wav", Var(0, "sample")->GetString());
  EXPECT_EQ(2, Var(1, "sample")->GetInt());
  EXPECT_EQ(3, Var(2, "sample")->GetInt());
  EXPECT_STREQ("s04.wav", Var(2, "sample")->GetString());
  EXPECT_EQ(5, Var(2, "sample")->GetListSize());

  // The selected sample was the last entry: nothing is left to name.
  Var(3, "sample")->SetInt(4, true);
  // Five entries were left, so 4 is the last one. Instruments 0 and 3 both selected it, and both
  // end up with no sample.
  SamplePool::GetInstance()->PurgeSample(4);
  EXPECT_EQ(-1, Var(3, "sample")->GetInt());
  EXPECT_EQ(-1, Var(0, "sample")->GetInt());
  EXPECT_EQ(2, Var(1, "sample")->GetInt());
}

TEST_F(InstrumentBankTest, LegacyDownsamplingOnlyForOldFilesWithTheKey) {
  MakeBank();
  Load(130, "");
  EXPECT_FALSE(SampleEngineState::Get().IsDownsamplingLegacy());
  Load(129, "");
  EXPECT_FALSE(SampleEngineState::Get().IsDownsamplingLegacy());  // no key
  // The arguments are writable arrays because argv holds plain char pointers.
  char arg0[] = "zintor";
  char arg1[] = "LEGACYDOWNSAMPLING=1";
  char *argv[] = {arg0, arg1};
  Config::GetInstance()->ProcessArguments(2, argv);
  // With the key set, version 130 is tried again to show that the key alone is not enough; only
  // 129 together with the key turns the mode on.
  Load(130, "");
  EXPECT_FALSE(SampleEngineState::Get().IsDownsamplingLegacy());
  Load(129, "");
  EXPECT_TRUE(SampleEngineState::Get().IsDownsamplingLegacy());
}
