/*
 * Puts a whole project through defaults, loading, tempo entry, purging and a full save and reload,
 * using real files in a temporary directory and two fake MIDI ports. Much of the state checked
 * sits outside the project, in the persistency service, table holder, grooves, sync master and
 * sample pool, so the fixture resets the process state around every test. The project's parts
 * attach to the persistency service, which means a Project has to exist before Load can fill it.
 * Instruments name their samples by pool index, so tests that need samples load the pool before
 * building the project. Other tests skip the service and hand XML straight to the project, which
 * lets one test run many small documents.
 */
#include "model/Project.h"

#include "engine/SyncMaster.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/Status.h"
#include "midi/MidiService.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A port that opens without hardware: Init and Start report success, so the service can hold it as
// its open device and a test can check which one was chosen by name. Messages sent to it are
// dropped.
class FakePort : public MidiOutDevice {
public:
  explicit FakePort(const char *name) : MidiOutDevice(name) {}
  bool Init() override { return true; }
  void Close() override {}
  bool Start() override { return true; }
  void Stop() override {}
  void SendMessage(const MidiMessage &) override {}
};

// The status line, which shows what a project load is doing.
class StatusCapture : public Status {
public:
  // Being constructed is enough to receive the status lines, and destruction uninstalls the object
  // again, so the status pointer does not outlive a capture that lives on a test's stack. Lines
  // are kept in the order they were printed.
  StatusCapture() { Status::Install(this); }
  ~StatusCapture() override { Status::Install(nullptr); }
  void Print(const std::string &text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class ProjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    // The persistency service first: parts attach only to a service that
    // already exists, the table and groove singletons included.
    PersistencyService::GetInstance();
    ProjectSession::ResetProcessState();
    // The service found here is kept so that TearDown can put it back; the fixture deletes just
    // the one it creates itself.
    previousMidi = MidiService::GetInstance();
    midi = new MidiService();
    // The order of the ports matters: a new project saves the first one, "Serial A", as its midi
    // setting.
    midi->AddOutputDevice(new FakePort("Serial A"));
    midi->AddOutputDevice(new FakePort("Serial B"));
    MidiService::Install(midi);
    // Both aliases lead to the same directory, so the save file and the samples lie side by side
    // and tests can check either through dir.
    Path::SetAlias("project", dir.Path().c_str());
    Path::SetAlias("samples", dir.Path().c_str());
  }
  void TearDown() override {
    // The project goes first, while the services it was built against are still there. The earlier
    // MIDI service is installed before ours is deleted, so the installed pointer never refers to a
    // deleted object.
    project.reset();
    ProjectSession::ResetProcessState();
    MidiService::Install(previousMidi);
    delete midi;
  }

  // Writes a ramp for each name, its first argument growing from 20 by one per file, then loads
  // the pool from the directory. A failed ASSERT in here leaves this helper only: the calling test
  // is marked as failed but runs on.
  void LoadPool(const std::vector<std::string> &names) {
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(20 + static_cast<int>(i), 1)).WriteTo(dir.File(names[i])));
    SamplePool::GetInstance()->Load();
    ASSERT_EQ(static_cast<int>(names.size()), SamplePool::GetInstance()->GetNameListSize());
  }

  // The lookup is repeated at every call, so it follows project when a test replaces it. The
  // project must have been built.
  Variable *Setting(const char *name) { return project->FindVariable(name); }
  Variable *InstrumentVar(int i, const char *name) {
    return project->GetInstrumentBank()->GetInstrument(i)->FindVariable(name);
  }

  // Restores a PROJECT element given as text; returns the version number
  // the document was left with.
  int LoadProjectElement(const std::string &xml) {
    // The element has to sit in a PersistencyDocument, because the version the project works out
    // is read back from the document's version field after RestoreContent.
    PersistencyDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    project->RestoreContent(doc.RootElement());
    return doc.version;
  }

  TempDir dir;
  MidiService *midi = nullptr;
  MidiService *previousMidi = nullptr;
  // Left empty by SetUp, since some tests must load the pool or write a save file before the
  // project is built.
  std::unique_ptr<Project> project;
};

// Every variable of every instrument as text, by instrument and name.
std::map<std::string, std::string> InstrumentTexts(InstrumentBank *bank) {
  // Keys look like "2 volume", with an added "2 type" so that two instruments of different kinds
  // do not compare equal by their variables alone. Being a map, the result does not depend on the
  // order in which variables are iterated.
  std::map<std::string, std::string> texts;
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    I_Instrument *instrument = bank->GetInstrument(i);
    texts[std::to_string(i) + " type"] = std::to_string(instrument->GetType());
    I_Iterator<Variable> *it = instrument->GetIterator();
    for (it->Begin(); !it->IsDone(); it->Next())
      texts[std::to_string(i) + " " + it->CurrentItem()->GetName()] = it->CurrentItem()->GetString();
    // GetIterator hands its iterator over to the caller, which has to delete it.
    delete it;
  }
  return texts;
}

}  // namespace

// A version becomes major * 100 plus two decimal digits. A missing second digit counts as zero, so
// "1.3" and "1.30" are both 130, while a third digit is dropped, so "0.305" is 30. Reading stops
// at the first character that does not fit, and text without a leading number gives 0.
TEST(ProjectVersionTest, VersionsAreReadFromTheirDigits) {
  struct Case {
    const char *text;
    int number;
  };
  const Case cases[] = {
      {"0.29", 29},  {"0.37", 37}, {"0.38", 38},  {"1.3", 130}, {"1.30", 130}, {"0.30", 30},
      {"0.305", 30}, {"2", 200},   {" 1.3", 130}, {"0.3x", 30}, {"abc", 0},    {"", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(c.number, Project::ParseVersion(c.text)) << c.text;
}

// Pins down the file format: element names, attribute order and the order of the settings are all
// compared, so a change in any of them shows up here.
TEST_F(ProjectTest, NewProjectSavesExactlyItsDefaults) {
  project.reset(new Project());
  ASSERT_TRUE(PersistencyService::GetInstance()->Save());
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(dir.File("zntrsav.dat").c_str()));
  TiXmlElement *root = doc.RootElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(std::string("ZINTOR"), root->ValueStr());

  std::set<std::string> parts;
  for (TiXmlElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) parts.insert(e->ValueStr());
  parts.erase("MIXER");  // the audio side's, present once the mixer exists
  EXPECT_EQ((std::set<std::string>{"PROJECT", "SONG", "INSTRUMENTBANK", "TABLES", "GROOVES"}), parts);

  TiXmlElement *element = root->FirstChildElement("PROJECT");
  ASSERT_TRUE(element);
  EXPECT_STREQ("1.3", element->Attribute("VERSION"));
  EXPECT_EQ(nullptr, element->Attribute("TABLERATIO"));
  // VERSION has to be the sole attribute. The table ratio is left out because it is at its default
  // of 1.
  EXPECT_EQ(nullptr, element->FirstAttribute()->Next());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"tempo", "138"}, {"master", "100"}, {"wrap", "false"}, {"transpose", "0"}, {"midi", "Serial A"}};
  // The count n runs along with the elements. The ASSERT_LT inside the loop keeps expected[n] in
  // range if there are too many settings, and the comparison after the loop catches too few.
  size_t n = 0;
  for (TiXmlElement *p = element->FirstChildElement(); p; p = p->NextSiblingElement(), ++n) {
    EXPECT_EQ(std::string("PARAMETER"), p->ValueStr());
    ASSERT_LT(n, expected.size());
    // Exactly NAME, then VALUE.
    const TiXmlAttribute *name = p->FirstAttribute();
    ASSERT_TRUE(name && name->Next());
    EXPECT_STREQ("NAME", name->Name());
    EXPECT_EQ(expected[n].first, name->Value());
    EXPECT_STREQ("VALUE", name->Next()->Name());
    EXPECT_EQ(expected[n].second, name->Next()->Value());
    EXPECT_EQ(nullptr, name->Next()->Next());
  }
  EXPECT_EQ(expected.size(), n);

  // Tables that hold nothing are not written, so a new project has an empty TABLES element.
  EXPECT_EQ(nullptr, root->FirstChildElement("TABLES")->FirstChild());
  // The bank goes up to at least index 0x8F, which makes 144 slots, yet a new project writes 16
  // elements; the other instruments are left out of the file.
  int instruments = 0;
  for (TiXmlElement *e = root->FirstChildElement("INSTRUMENTBANK")->FirstChildElement(); e; e = e->NextSiblingElement())
    ++instruments;
  EXPECT_EQ(16, instruments);
}

TEST_F(ProjectTest, OpeningAProjectShowsEachLoadingStepOnTheStatusLine) {
  ASSERT_TRUE(WavFixture().Samples16({1, 2}).WriteTo(dir.File("hat.wav")));
  ASSERT_TRUE(dir.Write("zntrsav.dat", "<ZINTOR><SONG/></ZINTOR>"));
  // The capture has to be in place before the pool loads, because the first two expected lines
  // come from that step and the last two from loading the project. Comparing the whole vector also
  // rules out extra lines.
  StatusCapture status;
  SamplePool::GetInstance()->Load();
  project.reset(new Project());
  ASSERT_TRUE(PersistencyService::GetInstance()->Load());
  EXPECT_EQ((std::vector<std::string>{"Loading hat.wav", "All instrument loaded", "About to load project",
                                      "Restoring allocation"}),
            status.lines);
}

// Files up to version 0.32 get a ratio of 2 and later ones get 1; an element without VERSION
// counts as 32. A valid TABLERATIO wins over the version, as with 0.29 and '1', and an invalid one
// falls back to what the version gives.
TEST_F(ProjectTest, VersionDecidesTheTableRatio) {
  struct Case {
    const char *xml;
    int version;
    int ratio;
  };
  const Case cases[] = {
      {"<PROJECT VERSION='0.30'/>", 30, 2},
      {"<PROJECT VERSION='0.32'/>", 32, 2},
      {"<PROJECT VERSION='0.33'/>", 33, 1},
      {"<PROJECT VERSION='1.3'/>", 130, 1},
      {"<PROJECT/>", 32, 2},
      {"<PROJECT VERSION='1.3' TABLERATIO='3'/>", 130, 3},
      {"<PROJECT VERSION='0.29' TABLERATIO='1'/>", 29, 1},
      // Ratios that would stop or divide the tick are not taken.
      {"<PROJECT VERSION='1.3' TABLERATIO='0'/>", 130, 1},
      {"<PROJECT TABLERATIO='-4'/>", 32, 2},
      {"<PROJECT VERSION='1.3' TABLERATIO='x'/>", 130, 1},
  };
  project.reset(new Project());
  // The cases share one project and one SyncMaster, so each starts from the ratio the last one
  // left. The '-4' case follows a 1 and must give 2, which shows that a refused ratio is replaced
  // by the version's default instead of keeping the old value.
  for (const Case &c : cases) {
    EXPECT_EQ(c.version, LoadProjectElement(c.xml)) << c.xml;
    EXPECT_EQ(c.ratio, SyncMaster::GetInstance()->GetTableRatio()) << c.xml;
  }
  // A ratio other than 1 is saved.
  TiXmlElement element("PROJECT");
  // The ratio is held by the SyncMaster, not by a project variable, and SaveContent picks it up
  // from there.
  SyncMaster::GetInstance()->SetTableRatio(2);
  project->SaveContent(&element);
  EXPECT_STREQ("2", element.Attribute("TABLERATIO"));
}

TEST_F(ProjectTest, SettingsAreLoadedByNameAndKeptPlayable) {
  project.reset(new Project());
  LoadProjectElement(
      "<PROJECT VERSION='1.3'>"
      "<PARAMETER NAME='master' VALUE='80'/><PARAMETER NAME='wrap' VALUE='true'/>"
      "<PARAMETER NAME='transpose' VALUE='200'/><PARAMETER NAME='Tempo' VALUE='99'/>"
      "<PARAMETER NAME='tempo'/><PARAMETER VALUE='12'/><PARAMETER NAME='midi' VALUE='Serial B'/>"
      "</PROJECT>");
  // The tempo stays at its default: 'Tempo' does not match because names are case sensitive, and a
  // PARAMETER lacking its VALUE or its NAME is skipped.
  EXPECT_EQ(138, project->GetTempo());
  EXPECT_EQ(80, project->GetMasterVolume());
  EXPECT_TRUE(Setting("wrap")->GetBool());
  // A transpose above 128 is read with 128 taken off, so the stored 200 comes back as 200 - 128 =
  // 72.
  EXPECT_EQ(72, project->GetTranspose());
  EXPECT_STREQ("Serial B", Setting("midi")->GetString());
  // The device named by the project opens at the next player start.
  midi->OnPlayerStart();
  ASSERT_TRUE(midi->GetOpenDevice());
  EXPECT_STREQ("Serial B", midi->GetOpenDevice()->GetName());
  midi->Stop();

  // Loaded tempos are held between 41 and 400, both included: 0 and -20 become 41, and 30000
  // becomes 400.
  const std::pair<const char *, int> tempos[] = {{"0", 41}, {"-20", 41}, {"41", 41}, {"400", 400}, {"30000", 400}};
  for (const auto &t : tempos) {
    LoadProjectElement(std::string("<PROJECT><PARAMETER NAME='tempo' VALUE='") + t.first + "'/></PROJECT>");
    EXPECT_EQ(t.second, project->GetTempo()) << t.first;
  }

  // Every stored number is brought into what the program itself makes: a
  // master of 2147483647 overflowed the mixer's gain.
  const struct {
    const char *name, *text;
    int expected;
  } numbers[] = {
      {"master", "2147483647", 200}, {"master", "-2147483648", 10},          {"master", "10", 10},
      {"master", "200", 200},        {"transpose", "2147483647", 255 - 128}, {"transpose", "-999999", -255},
      {"transpose", "-48", -48},
  };
  // Master is held to 10..200 and transpose to -255..255. The largest transpose is thus limited to
  // 255 first and then read as 255 - 128 = 127, while a negative one is read unchanged.
  for (const auto &n : numbers) {
    LoadProjectElement(std::string("<PROJECT><PARAMETER NAME='") + n.name + "' VALUE='" + n.text + "'/></PROJECT>");
    // The name is turned into a std::string because comparing two const char pointers with ==
    // would compare addresses, not text.
    const int value = std::string(n.name) == "master" ? project->GetMasterVolume() : project->GetTranspose();
    EXPECT_EQ(n.expected, value) << n.name << " " << n.text;
  }
}

TEST_F(ProjectTest, TempoTapsNudgesAndTranspose) {
  project.reset(new Project());
  struct Tap {
    uint32_t at;
    int tempo;
  };
  // The tempo is 60000 divided by the mean of the last two intervals, in milliseconds. The ignored
  // tap at 2000 adds no interval of zero, so the next one still measures 300 ms. A gap of 2100 ms
  // drops the history and leaves the tempo alone, whereas 1900 ms still counts and ends at 60, a
  // higher floor than the 41 allowed when loading.
  const Tap taps[] = {
      {1000, 138},              // first tap: nothing yet
      {1500, 120},              // 500 ms
      {2000, 120},              // average of two 500 ms intervals
      {2000, 120},              // same millisecond: ignored
      {2300, 150},              // (500 + 300) / 2 = 400 ms
      {4400, 150},              // 2100 ms is 28 bpm: the history restarts
      {4410, 400},              // 10 ms would be 6000 bpm
      {4420, 400}, {5900, 80},  // (10 + 1480) / 2 = 745 ms: 80.5 truncated
      {7800, 60},               // 1900 ms is 31 bpm, kept inside the field
  };
  for (const Tap &t : taps) {
    project->OnTempoTap(t.at);
    EXPECT_EQ(t.tempo, project->GetTempo()) << t.at;
  }

  Setting("tempo")->SetInt(120, true);
  // A nudge is an offset on top of the tempo setting. TrimTempoNudge moves it one step towards
  // zero from either side and stops there: +3 is gone after three calls and a fourth changes
  // nothing, while -3 becomes -2 after one, giving 118.
  project->NudgeTempo(3);
  EXPECT_EQ(123, project->GetTempo());
  for (int i = 0; i < 3; ++i) project->TrimTempoNudge();
  EXPECT_EQ(120, project->GetTempo());
  project->TrimTempoNudge();
  EXPECT_EQ(120, project->GetTempo());
  project->NudgeTempo(-3);
  project->TrimTempoNudge();
  EXPECT_EQ(118, project->GetTempo());

  // The boundary is 128 itself: it passes unchanged, 129 already becomes 1, and negative values
  // are not shifted.
  const std::pair<int, int> transposes[] = {{0, 0}, {-5, -5}, {128, 128}, {129, 1}, {200, 72}};
  for (const auto &t : transposes) {
    Setting("transpose")->SetInt(t.first, true);
    EXPECT_EQ(t.second, project->GetTranspose()) << t.first;
  }
}

// A sample changed while its instrument sounds is taken at the next note;
// the sample still playing must survive "Compact Instruments".
TEST_F(ProjectTest, PurgeInstrumentsKeepsTheSampleAnInstrumentStillPlays) {
  LoadPool({"a.wav", "b.wav"});
  project.reset(new Project());
  // Naming instrument 0 in a phrase makes it a used one; otherwise the purge would reset it and
  // the test would not reach the case it is about.
  project->song->phrases.instr[0] = 0x00;
  InstrumentBank *bank = project->GetInstrumentBank();
  // The order makes the case: InitAll takes up a.wav, Start sets it sounding, and the later SetInt
  // selects b.wav without stopping the note. From then on the purge has to count both samples as
  // in use.
  InstrumentVar(0, "sample")->SetInt(0, true);
  bank->InitAll();
  I_Instrument *instrument = bank->GetInstrument(0);
  ASSERT_TRUE(instrument->Start(0, 60, true));
  InstrumentVar(0, "sample")->SetInt(1, true);

  project->PurgeInstruments(true);
  EXPECT_EQ(2, SamplePool::GetInstance()->GetNameListSize());
  EXPECT_TRUE(dir.Exists("a.wav"));
  // Two values for each of the 64 frames rendered.
  fixed buffer[2 * 64];
  instrument->Render(0, buffer, 64, false);  // reads a.wav's frames: still there
  instrument->Stop(0);
}

TEST_F(ProjectTest, PurgeInstrumentsResetsTheUnusedAndRemovesTheirSamples) {
  LoadPool({"a.wav", "b.wav", "c.wav", "d.wav"});
  project.reset(new Project());
  Song *song = project->song;
  // Instruments 2 and 0x85 count as used because phrases name them, even though the song grid is
  // empty and leads to none of these phrases.
  song->phrases.instr[3 * 16 + 2] = 0x02;
  song->phrases.instr[4 * 16] = 0x85;
  song->phrases.instr[5 * 16] = 0xFE;  // names no instrument
  InstrumentVar(1, "sample")->SetInt(0, true);
  InstrumentVar(1, "volume")->SetInt(9, true);
  InstrumentVar(2, "sample")->SetInt(3, true);
  InstrumentVar(2, "volume")->SetInt(7, true);
  InstrumentVar(6, "sample")->SetInt(1, true);
  // An unused MIDI instrument has nothing to reset: its settings and its
  // table state stay.
  InstrumentVar(0x83, "volume")->SetInt(99, true);
  TableSaveState midiState;
  midiState.Clear();
  midiState.position[1] = 5;
  project->GetInstrumentBank()->GetInstrument(0x83)->SetTableState(midiState);

  // With false the unused instruments go back to their defaults, sample -1 and volume 128, but the
  // pool keeps its four samples. Instrument 2 is named by a phrase and keeps its volume of 7.
  project->PurgeInstruments(false);
  EXPECT_EQ(99, InstrumentVar(0x83, "volume")->GetInt());
  project->GetInstrumentBank()->GetInstrument(0x83)->GetTableState(midiState);
  EXPECT_EQ(5, midiState.position[1]);
  EXPECT_EQ(-1, InstrumentVar(1, "sample")->GetInt());
  EXPECT_EQ(128, InstrumentVar(1, "volume")->GetInt());
  EXPECT_EQ(-1, InstrumentVar(6, "sample")->GetInt());
  EXPECT_EQ(7, InstrumentVar(2, "volume")->GetInt());
  EXPECT_EQ(4, SamplePool::GetInstance()->GetNameListSize());

  // With true the samples no instrument refers to are removed as well, from the pool and from the
  // directory. That takes a.wav and b.wav, whose instruments were reset, and c.wav, which no
  // instrument ever named.
  project->PurgeInstruments(true);
  ASSERT_EQ(1, SamplePool::GetInstance()->GetNameListSize());
  EXPECT_STREQ("d.wav", SamplePool::GetInstance()->GetNames()[0]);
  // Removing three samples moves d.wav from index 3 to 0, and the purge has to change the
  // instrument's variable along with it, or it would point past the end of the pool.
  EXPECT_EQ(0, InstrumentVar(2, "sample")->GetInt());
  EXPECT_STREQ("d.wav", InstrumentVar(2, "sample")->GetString());
  // The test makes no InitAll call of its own, yet the instrument must be ready to play after its
  // sample has moved.
  EXPECT_TRUE(project->GetInstrumentBank()->GetInstrument(2)->IsInitialized());
  // A purged instrument keeps no source of a sample that is gone.
  EXPECT_FALSE(project->GetInstrumentBank()->GetInstrument(1)->IsInitialized());
  EXPECT_FALSE(project->GetInstrumentBank()->GetInstrument(1)->Start(0, 60, true));
  EXPECT_FALSE(dir.Exists("a.wav"));
  EXPECT_TRUE(dir.Exists("d.wav"));
}

TEST_F(ProjectTest, SavedProjectLoadsBackIdentically) {
  LoadPool({"kick.wav", "snare.wav"});
  project.reset(new Project());
  Song *song = project->song;
  // The remainder by 255 never yields 0xFF, the value of an empty cell, so every cell written here
  // holds a real entry. The cells between them keep their defaults.
  for (int i = 0; i < 2048; i += 9) song->data[i] = static_cast<unsigned char>(i % 255);
  for (int i = 0; i < 4080; i += 5) {
    song->chains.data[i] = static_cast<unsigned char>(i % 255);
    song->chains.transpose[i] = static_cast<unsigned char>(i);
    song->phrases.note[i] = static_cast<unsigned char>(i % 128);
    // 0x90 is one past the last instrument, 0x8F, so the values stay within the bank.
    song->phrases.instr[i] = static_cast<unsigned char>(i % 0x90);
    song->phrases.cmd1[i] = FourCC("VOLM");
    // The product outgrows 16 bits on purpose of range: the last one, 4075 * 31 = 126325, is
    // stored as 60789, so high and low bytes both vary.
    song->phrases.param1[i] = static_cast<unsigned short>(i * 31);
    song->phrases.cmd2[i] = FourCC("PAN ");
    song->phrases.param2[i] = static_cast<unsigned short>(i * 7);
  }
  // Step 0 of phrase 10 is cell 160, which the loop has already filled; it is replaced by a
  // command that names table 5. Table 0x7E below is named by no command written here and has to be
  // saved for its content alone.
  song->phrases.cmd1[10 * 16] = FourCC("TABL");
  song->phrases.param1[10 * 16] = 0x05;
  Table &table = TableHolder::GetInstance()->GetTable(5);
  table.cmd1[0] = FourCC("HOP ");
  table.param1[0] = 0x0203;
  table.cmd3[15] = FourCC("ARPG");
  table.param3[15] = 0x0C07;
  TableHolder::GetInstance()->GetTable(0x7E).param2[3] = 0x4444;
  unsigned char *groove = Groove::GetInstance()->GetGroove(3);
  groove[0] = 3;
  groove[1] = 5;
  groove[2] = 2;

  InstrumentBank *bank = project->GetInstrumentBank();
  InstrumentVar(2, "sample")->SetInt(1, true);
  InstrumentVar(2, "volume")->SetInt(200, true);
  InstrumentVar(2, "crush")->SetInt(6, true);
  InstrumentVar(2, "loopmode")->SetString("loop", true);
  InstrumentVar(2, "start")->SetInt(2, true);
  InstrumentVar(2, "loopstart")->SetInt(3, true);
  InstrumentVar(2, "end")->SetInt(8, true);
  InstrumentVar(2, "filter mode")->SetString("bassy", true);
  InstrumentVar(2, "table automation")->SetBool(true, true);
  InstrumentVar(0x81, "note length")->SetInt(9, true);
  // The copy lands in slot 0, the first free one. The file has to carry its type, which the "type"
  // entries of InstrumentTexts check after loading.
  EXPECT_EQ(0, bank->Clone(0x81));  // a MIDI instrument in the sample range

  Setting("tempo")->SetInt(150, true);
  Setting("master")->SetInt(80, true);
  Setting("wrap")->SetBool(true, true);
  Setting("transpose")->SetInt(-5, true);
  Setting("midi")->SetString("Serial B", true);
  SyncMaster::GetInstance()->SetTableRatio(2);

  ASSERT_TRUE(PersistencyService::GetInstance()->Save());

  // Everything as it was, then a fresh start.
  // (Plain copies: another Song would attach to the persistency service and
  // take the loaded data itself.)
  struct SongCopy {
    unsigned char data[SONG_ROW_COUNT * SONG_CHANNEL_COUNT];
    ChainBank chains;
    PhraseBank phrases;
  };
  std::unique_ptr<SongCopy> expectedSong(new SongCopy());
  memcpy(expectedSong->data, song->data, sizeof(song->data));
  expectedSong->chains = song->chains;
  expectedSong->phrases = song->phrases;
  std::vector<Table> expectedTables;
  for (int i = 0; i < TABLE_COUNT; ++i) expectedTables.push_back(TableHolder::GetInstance()->GetTable(i));
  // The grooves are treated as one continuous block of 512 bytes starting at groove 0.
  std::vector<unsigned char> expectedGrooves(Groove::GetInstance()->GetGroove(0),
                                             Groove::GetInstance()->GetGroove(0) + 512);
  // Has to be taken before project.reset(), since the bank belongs to the project; the texts are
  // copies and outlive it.
  const std::map<std::string, std::string> expectedInstruments = InstrumentTexts(bank);

  // Tables and ratio live outside the project and would otherwise keep the saved values, so a load
  // that did nothing could pass. The ASSERT on groove 3 confirms for the grooves that the edited 3
  // is back at 6. The sample pool stays loaded, so the instruments can find their samples again.
  project.reset();
  TableHolder::GetInstance()->Reset();
  SyncMaster::GetInstance()->SetTableRatio(1);
  project.reset(new Project());
  ASSERT_EQ(6, Groove::GetInstance()->GetGroove(3)[0]);
  ASSERT_TRUE(PersistencyService::GetInstance()->Load());
  project->GetInstrumentBank()->InitAll();

  Song *loaded = project->song;
  // The arrays are compared one at a time because the isUsed flags beside them are not saved:
  // loading rebuilds them, while the direct writes above never set them.
  EXPECT_EQ(0, memcmp(expectedSong->data, loaded->data, sizeof(loaded->data)));
  EXPECT_EQ(0, memcmp(expectedSong->chains.data, loaded->chains.data, sizeof(loaded->chains.data)));
  EXPECT_EQ(0, memcmp(expectedSong->chains.transpose, loaded->chains.transpose, sizeof(loaded->chains.transpose)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.note, loaded->phrases.note, sizeof(loaded->phrases.note)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.instr, loaded->phrases.instr, sizeof(loaded->phrases.instr)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.cmd1, loaded->phrases.cmd1, sizeof(loaded->phrases.cmd1)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.param1, loaded->phrases.param1, sizeof(loaded->phrases.param1)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.cmd2, loaded->phrases.cmd2, sizeof(loaded->phrases.cmd2)));
  EXPECT_EQ(0, memcmp(expectedSong->phrases.param2, loaded->phrases.param2, sizeof(loaded->phrases.param2)));
  for (int i = 0; i < TABLE_COUNT; ++i)
    EXPECT_EQ(0, memcmp(&expectedTables[i], &TableHolder::GetInstance()->GetTable(i), sizeof(Table))) << i;
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(5));
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(0x7E));
  EXPECT_FALSE(TableHolder::GetInstance()->IsUsed(6));
  EXPECT_EQ(0, memcmp(expectedGrooves.data(), Groove::GetInstance()->GetGroove(0), 512));
  EXPECT_EQ(expectedInstruments, InstrumentTexts(project->GetInstrumentBank()));
  EXPECT_TRUE(project->GetInstrumentBank()->GetInstrument(2)->IsInitialized());

  EXPECT_EQ(150, project->GetTempo());
  EXPECT_EQ(80, project->GetMasterVolume());
  EXPECT_TRUE(Setting("wrap")->GetBool());
  EXPECT_EQ(-5, project->GetTranspose());
  EXPECT_STREQ("Serial B", Setting("midi")->GetString());
  EXPECT_EQ(2, SyncMaster::GetInstance()->GetTableRatio());
}

TEST_F(ProjectTest, MalformedSaveFileIsReadInsideTheArrays) {
  // Every section with values a hand-edited or damaged file may hold.
  const std::string file =
      "<ZINTOR>"
      "<PROJECT VERSION='99999999999999.99' TABLERATIO='99999'>"
      "<PARAMETER NAME='tempo' VALUE='0'/><PARAMETER NAME='midi' VALUE='no such port'/></PROJECT>"
      "<SONG><SONG><DATA VALUE='254' LENGTH='100000'/></SONG><CHAINS><DATA>FE</DATA></CHAINS>"
      "<COMMAND1><DATA>5441424C</DATA></COMMAND1><PARAM1><DATA>FFFF</DATA></PARAM1></SONG>"
      "<INSTRUMENTBANK><INSTRUMENT ID='FF' TYPE='Midi'/><INSTRUMENT ID='zz'/>"
      "<INSTRUMENT ID='8F' TYPE='Sample'><PARAM NAME='sample' VALUE='999'/><PARAM NAME='table' VALUE='-7'/>"
      "</INSTRUMENT></INSTRUMENTBANK>"
      "<TABLES><TABLE ID='FF'><CMD1><DATA VALUE='1' LENGTH='9999'/></CMD1></TABLE>"
      "<TABLE ID='7F'><CMD1><DATA VALUE='65' LENGTH='9999'/></CMD1></TABLE></TABLES>"
      "<GROOVES><DATA><DATA VALUE='0' LENGTH='100000'/></DATA></GROOVES>"
      "</ZINTOR>";
  // The file is written before the project is built, and the pool is never loaded, so there is no
  // sample for the instruments to find.
  ASSERT_TRUE(dir.Write("zntrsav.dat", file));
  project.reset(new Project());
  ASSERT_TRUE(PersistencyService::GetInstance()->Load());
  InstrumentBank *bank = project->GetInstrumentBank();
  bank->InitAll();
  bank->OnStartAll();

  // The stored 0 is raised to the lower limit, and the ratio of 99999 is refused as too large,
  // leaving the 1 that newer versions get.
  EXPECT_EQ(41, project->GetTempo());
  EXPECT_EQ(1, SyncMaster::GetInstance()->GetTableRatio());
  // A run of 100000 fills the 2048 cells of the grid and stops there. Value 254 is 0xFE, so the
  // grid now names the last chain, which loading marks as used.
  for (int i = 0; i < SONG_ROW_COUNT * SONG_CHANNEL_COUNT; ++i) ASSERT_EQ(0xFE, project->song->data[i]);
  EXPECT_TRUE(project->song->chains.isUsed[0xFE]);
  // The command bytes spell TABL, and a table number keeps its low seven bits: 0xFFFF becomes
  // 0x7F, the last table.
  EXPECT_EQ(0x7F, project->song->phrases.param1[0]);
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(0x7F));
  // The value 65 is 0x41 and fills single bytes, so four of them make one command. The run ends
  // with row 15 of its own column, which the untouched cmd2 confirms.
  EXPECT_EQ(0x41414141u, TableHolder::GetInstance()->GetTable(0x7F).cmd1[15]);
  EXPECT_EQ(CMD_NONE, TableHolder::GetInstance()->GetTable(0x7F).cmd2[0]);

  // The stored type wins over the slot's position, so 0x8F becomes a sample instrument here.
  // Sample 999 does not exist and table -7 turns into -1, which leaves an instrument that refuses
  // to start.
  I_Instrument *last = bank->GetInstrument(0x8F);
  EXPECT_EQ(IT_SAMPLE, last->GetType());
  EXPECT_TRUE(last->IsEmpty());
  EXPECT_EQ(-1, last->GetTable());
  EXPECT_FALSE(last->Start(0, 60, true));

  // Zero-length groove steps from the file neither divide by zero nor hang.
  Groove *groove = Groove::GetInstance();
  groove->ResetChannels();
  // With zero-length steps every tick has to count as a step tick, for 40 ticks in a row.
  for (int t = 0; t < 40; ++t) {
    groove->TickChannels();
    EXPECT_TRUE(groove->IsStepTick(0));
  }

  // And the project saves again.
  EXPECT_TRUE(PersistencyService::GetInstance()->Save());
}
