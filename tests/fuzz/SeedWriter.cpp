// Writes the seed corpora of the fuzz programs, one folder per program,
// from the suites' own fixture generators: nothing in a corpus is copied
// from elsewhere.
//   fuzz_seed_writer CORPUS_DIR
#include "engine/SyncMaster.h"
#include "foundation/Lz77Decoder.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "model/Groove.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "support/MappingFixture.h"
#include "support/Sf2Fixture.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Set by main before the first Seed call; Seed builds its folders beneath it.
std::string root;

// Banks from the SoundFont suites' fixture writer: a split between a looped
// and a one-shot sample, and one with global zones, layers and offsets.
std::string SplitBank() {
  Sf2Fixture f;
  int looped = f.AddSample("looped", Sf2Fixture::Ramp(100, 100), 22050, 10, 90, 57);
  int oneShot = f.AddSample("oneshot", Sf2Fixture::Ramp(50, -7), 44100, 5, 40, 72);
  int inst = f.AddInstrument("split");
  // The key ranges meet without gap or overlap: key 59 still gets the looped sample, key 60 the
  // one-shot. The SoundFont format wants the sample generator last in its zone.
  f.AddInstrumentZone(inst, {Sf2Fixture::KeyRange(0, 59), Sf2Fixture::Modes(1), Sf2Fixture::SampleId(looped)}, 1);
  f.AddInstrumentZone(inst, {Sf2Fixture::KeyRange(60, 127), Sf2Fixture::SampleId(oneShot)});
  f.AddPresetZone(f.AddPreset("Split", 5, 0), {Sf2Fixture::Instrument(inst)}, 2);
  return f.Bytes();
}

std::string LayeredBank() {
  Sf2Fixture f;
  int a = f.AddSample("a", Sf2Fixture::Ramp(64, 300), 44100, 8, 56, 255);
  int b = f.AddSample("b", Sf2Fixture::Ramp(32, -900), 32000, 0, 0, 60, 0x8001);
  int inst = f.AddInstrument("layers");
  // A first zone that names no sample is a global zone in the SoundFont format: its loop mode and
  // root key hold for the zones after it unless they set their own.
  f.AddInstrumentZone(inst, {Sf2Fixture::Modes(1), Sf2Fixture::RootKey(50)});
  // Velocity 63 falls in this layer, 64 in the next, which also leaves the keys open.
  f.AddInstrumentZone(inst, {Sf2Fixture::KeyRange(40, 80), Sf2Fixture::VelRange(0, 63), Sf2Fixture::Raw(0, 4),
                             Sf2Fixture::Raw(3, -6), Sf2Fixture::SampleId(a)});
  f.AddInstrumentZone(inst, {Sf2Fixture::VelRange(64, 127), Sf2Fixture::Raw(4, 1), Sf2Fixture::SampleId(b)});
  int p = f.AddPreset("Layers", 0, 0);
  f.AddPresetZone(p, {Sf2Fixture::KeyRange(30, 90)});
  f.AddPresetZone(p, {Sf2Fixture::Instrument(inst)});
  // Keys 85 to 100 lie outside the soft layer's 40 to 80, so under this preset a note can only
  // match the loud layer: key 90 at velocity 100 finds sample b, at velocity 20 it finds nothing.
  f.AddPresetZone(f.AddPreset("High", 1, 0), {Sf2Fixture::KeyRange(85, 100), Sf2Fixture::Instrument(inst)});
  return f.Bytes();
}

// The length comes from the string, not from a terminator, so seeds with zero bytes are written
// whole. A file that cannot be opened is skipped.
void Seed(const std::string &target, const std::string &name, const std::string &bytes) {
  std::string dir = root + "/" + target;
  // From a target's second seed on the folder already exists and the failing call is ignored.
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/seed-" + name;
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Puts the length of the plain text, four bytes with the lowest first, ahead of the encoded
// stream. For 200 characters the header is C8 00 00 00, for 300 it is 2C 01 00 00.
std::string Compressed(const std::string &text, uint8_t marker) {
  // Room for the encoder's worst case plus the header; the unused tail is cut off at the return.
  std::vector<uint8_t> out(Lz77Decoder::MaxEncodedSize(text.size()) + 4);
  uint32_t n = static_cast<uint32_t>(text.size());
  out[0] = n & 0xFF;
  out[1] = (n >> 8) & 0xFF;
  out[2] = (n >> 16) & 0xFF;
  out[3] = (n >> 24) & 0xFF;
  size_t encoded =
      Lz77Decoder::Encode(reinterpret_cast<const uint8_t *>(text.data()), text.size(), marker, out.data() + 4);
  return std::string(reinterpret_cast<const char *>(out.data()), encoded + 4);
}

const char *const kSaveFile =
    "<ZINTOR>\n"
    "  <PROJECT><PARAMETER NAME=\"tempo\" VALUE=\"138\"/><PARAMETER NAME=\"master\" VALUE=\"90\"/></PROJECT>\n"
    "  <SONG><SONG><DATA VALUE=\"255\" LENGTH=\"2048\"/></SONG>"
    "<CHAINS><DATA>000102030405060708090A0B0C0D0E0F</DATA></CHAINS></SONG>\n"
    "  <TABLES/><GROOVES/><MIXER/>\n"
    "</ZINTOR>\n";

// A small song saved by the program itself: a chain, a phrase with notes
// and commands, a table, over a pool of two samples. With `extreme`, the
// numbers a hand-edited file may hold: a master volume and loop points at
// the end of the int range, and loop offsets both ways.
std::string SavedProject(bool extreme) {
  InstallHeadlessPlatform();
  PersistencyService::GetInstance();
  TempDir dir;
  // Both names lead to one temporary folder, which must hold the WAV files before Load and
  // receives the save that dir.Read fetches below.
  Path::SetAlias("project", dir.Path().c_str());
  Path::SetAlias("samples", dir.Path().c_str());
  WavFixture().Samples16(WavFixture::Ramp16(40, 1, 300)).WriteTo(dir.File("a.wav"));
  WavFixture().Channels(2).Samples16(WavFixture::Ramp16(30, 2, 700)).WriteTo(dir.File("b.wav"));
  SamplePool::GetInstance()->Load();
  Project *project = new Project();
  Song *song = project->song;
  song->data[0] = 0;
  song->chains.data[0] = 0;
  song->chains.transpose[0] = 12;
  song->chains.SetUsed(0);
  song->phrases.note[0] = 60;
  song->phrases.instr[0] = 0;
  song->phrases.cmd1[0] = FourCC("VOLM");
  song->phrases.param1[0] = 0x2040;
  song->phrases.note[4] = 67;
  song->phrases.instr[4] = 1;
  song->phrases.cmd2[4] = CMD_TABLE;
  song->phrases.param2[4] = 0x0001;
  song->phrases.SetUsed(0);
  Table &table = TableHolder::GetInstance()->GetTable(1);
  table.cmd1[0] = FourCC("PTCH");
  table.param1[0] = 0x0102;
  table.cmd1[2] = FourCC("HOP ");
  table.param1[2] = 0x0000;
  TableHolder::GetInstance()->SetUsed(1);
  if (extreme) {
    project->FindVariable("master")->SetInt(2147483647, false);
    project->FindVariable("transpose")->SetInt(-2147483647, false);
    I_Instrument *instrument = project->GetInstrumentBank()->GetInstrument(0);
    instrument->FindVariable("sample")->SetInt(0, true);
    instrument->FindVariable("loopmode")->SetInt(1, false);
    // Only 47 below the top of int and far past the end of 10, so a plain int sum with the 256 of
    // the first LPOF below would overflow.
    instrument->FindVariable("loopstart")->SetInt(2147483600, false);
    instrument->FindVariable("end")->SetInt(10, false);
    instrument->FindVariable("volume")->SetInt(-2147483647, false);
    song->phrases.cmd2[0] = FourCC("LPOF");
    // As signed 16-bit numbers, 0x0100 is +256 and the 0x8001 on the next row is -32767.
    song->phrases.param2[0] = 0x0100;
    song->phrases.note[1] = 62;
    song->phrases.instr[1] = 0;
    song->phrases.cmd1[1] = FourCC("LPOF");
    song->phrases.param1[1] = 0x8001;
  }
  std::string text;
  // A failed save leaves the text empty, which main takes as the sign to write no seed from it.
  // The file must be read while dir still exists.
  if (PersistencyService::GetInstance()->Save()) text = dir.Read("zntrsav.dat");
  delete project;
  // main calls this function twice in one process, and the pool and tables are process-wide
  // singletons; without the reset the second project could start on what the first left behind.
  ProjectSession::ResetProcessState();
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  root = argv[1];
  mkdir(root.c_str(), 0755);

  Seed("WavFuzz", "mono16", WavFixture().Samples16(WavFixture::Ramp16(64, 1, 517)).Bytes());
  Seed("WavFuzz", "stereo16", WavFixture().Channels(2).Samples16(WavFixture::Ramp16(32, 2, 999)).Bytes());
  Seed("WavFuzz", "mono8", WavFixture().Bits(8).Samples8({0, 64, 128, 192, 255}).Bytes());
  // Three bytes make an odd chunk, which RIFF pads to an even length; a reader that forgets the
  // pad byte misses the chunks after it.
  Seed("WavFuzz", "odd-list", WavFixture().ChunkBefore("LIST", "abc").Samples16({1, 2, 3}).Bytes());
  // The count is spelled out because a string made from a literal of zero bytes would stop at the
  // first and be empty.
  Seed("WavFuzz", "fmt-extra", WavFixture().FmtExtra(std::string(2, '\0')).Samples16({5, -5}).Bytes());
  // The two ends of the 24-bit range, then values around half of a 16-bit step, which is 256 here.
  Seed("WavFuzz", "stereo24", WavFixture().Channels(2).SamplesInt(24, {0x7FFFFF, -0x800000, 0x80, -0x81}).Bytes());
  Seed("WavFuzz", "mono32", WavFixture().SamplesInt(32, {0x7FFFFFFF, INT32_MIN, 0x8000, 1}).Bytes());
  // 1.5 lies beyond full scale and 1e-40 is below the smallest normal float.
  Seed("WavFuzz", "float32", WavFixture().SamplesFloat({0.5f, -1.0f, 1.5f, 1e-40f}).Bytes());
  Seed("WavFuzz", "float64", WavFixture().Channels(2).SamplesDouble({0.25, -0.75, 1e300, -2.0}).Bytes());
  Seed("WavFuzz", "extensible24",
       WavFixture().Channels(2).ChunkBefore("LIST", "INFOx").SamplesInt(24, {1, -1, 256, -256}).Extensible().Bytes());
  Seed("WavFuzz", "extensible-float", WavFixture().SamplesFloat({0.125f, -0.125f}).Extensible().Bytes());

  Seed("SoundFontFuzz", "split", SplitBank());
  Seed("SoundFontFuzz", "layered", LayeredBank());

  Seed("Lz77Fuzz", "plain", Compressed(kSaveFile, 0xFE));
  // Holds the marker byte as ordinary text, which the encoder must keep apart from its own
  // markers, and repeats a tag pair.
  Seed("Lz77Fuzz", "marker-escape", Compressed(std::string("<A>") + char(0xFE) + "</A><A></A><A></A>", 0xFE));
  Seed("Lz77Fuzz", "repeat", Compressed(std::string(200, 'x'), 0x01));

  Seed("DataChunkFuzz", "hex", "<CHAINS><DATA>00FF10AB</DATA><DATA VALUE=\"7\" LENGTH=\"100\"/></CHAINS>");
  Seed("DataChunkFuzz", "runs", "<SONG><DATA VALUE=\"255\" LENGTH=\"64\"/><DATA VALUE=\"1\" LENGTH=\"-3\"/></SONG>");

  // Attribute names come in both cases, and the buffer size is no number.
  Seed("ConfigFuzz", "config",
       "<CONFIG><ROOTFOLDER value=\"root:songs\"/><RENDER VALUE=\"FILE\"/>"
       "<AUDIOBUFFERSIZE value=\"x12\"/></CONFIG>");
  Seed("ConfigFuzz", "gpconfig", "<GPCONFIG><KEYREPEAT value=\"50\" VALUE=\"60\"/></GPCONFIG>");

  Seed("MappingFuzz", "gamepad", MappingFixture::GamePad().Text());
  // Devices are given by number, by name and not at all, and one entry has a source without a
  // destination.
  Seed("MappingFuzz", "keys-and-axes",
       MappingFixture()
           .Map("key:0:x", "/event/a")
           .Map("key:keyboard:return", "/event/start")
           .Map("joy:0:0-", "/event/left")
           .Map("but::16", "/mixer/volume/increase")
           .Entry("src=\"but:0:1\"")
           .Map("but:0:2", "/event")
           .Text());
  Seed("MappingFuzz", "wrong-root", MappingFixture().Root("MAPPING").Map("but:0:0", "/event/a").Text());

  // Specs, an empty line, then messages: a relative controller, a 14-bit
  // pair, a toggled note, pitch bend.
  Seed("MidiInFuzz", "specs-and-messages",
       std::string("0:cc+:10\n0:cc*:11\n0:cc|:1\n3:note+:60\n0:pb:0\n2:at:5\n\n") +
           std::string("\xB0\x0A\x7F\xB0\x0B\x40\xB0\x01\x40\xB0\x21\x7F\x93\x3C\x64\xE0\x7F\x7F", 18));

  std::string saved = SavedProject(false);
  std::string extreme = SavedProject(true);
  // Both programs read their input as a project's save file, so they share these seeds.
  for (const char *target : {"SaveFileFuzz", "SongRenderFuzz"}) {
    Seed(target, "handwritten", kSaveFile);
    if (!saved.empty()) {
      Seed(target, "saved", saved);
      Seed(target, "saved-compressed", Compressed(saved, 0xFE));
    }
    if (!extreme.empty()) Seed(target, "extreme-numbers", extreme);
  }
  return 0;
}
