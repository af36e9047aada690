/*
 * Checks how a song is written as nine arrays of runs, read back, and cleaned of what its grid no
 * longer reaches. Grid cells name chains, chain steps name phrases, and phrase commands can name
 * tables; loading follows these links to rebuild the flags that say what is in use. The tests fill
 * the arrays directly, which leaves those flags unset until RestoreContent or Purge works them
 * out. Table flags are kept in the TableHolder singleton, outside the song.
 */
#include "model/Song.h"

#include "model/TableHolder.h"
#include "session/ProjectSession.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class SongTest : public ::testing::Test {
protected:
  // Table flags set by one test would otherwise still be there in the next.
  void SetUp() override { ProjectSession::ResetProcessState(); }

  // Saves the song into a fresh "SONG" element the way the persistency
  // service does.
  static TiXmlElement Save(Song &song) {
    // Returning by value is fine because copying a TiXmlElement copies its children too.
    TiXmlElement element("SONG");
    song.SaveContent(&element);
    return element;
  }

  static int CountChildren(const TiXmlElement *element) {
    int n = 0;
    for (const TiXmlElement *c = element->FirstChildElement(); c; c = c->NextSiblingElement()) ++n;
    return n;
  }

  // A phrase has 16 steps, so step 0 of phrase 0x40 is cell 64 * 16 = 1024. The phrase is not
  // marked as used.
  static void SetStep(Song &song, int phrase, int step, uint32_t cmd, unsigned short param) {
    song.phrases.cmd1[phrase * 16 + step] = cmd;
    song.phrases.param1[phrase * 16 + step] = param;
  }
};

}  // namespace

TEST_F(SongTest, NewSongSavesNineArraysOfRuns) {
  Song song;
  TiXmlElement element = Save(song);
  struct Expected {
    const char *name;
    int chunks;
    const char *value;
    const char *lastLength;
  };
  // Runs are cut at 64 bytes. The grid's 2048 bytes make 32 runs; 4080 bytes make 63 full ones and
  // one of 48. Commands take four bytes each, 16320 in all or 255 runs, and parameters two, 8160
  // bytes or 127 runs and one of 32. An empty command consists of four bytes of 45.
  const Expected expected[] = {
      {"SONG", 32, "255", "64"},  {"CHAINS", 64, "255", "48"},      {"TRANSPOSES", 64, "0", "48"},
      {"NOTES", 64, "255", "48"}, {"INSTRUMENTS", 64, "255", "48"}, {"COMMAND1", 255, "45", "64"},
      {"PARAM1", 128, "0", "32"}, {"COMMAND2", 255, "45", "64"},    {"PARAM2", 128, "0", "32"},
  };
  const TiXmlElement *child = element.FirstChildElement();
  for (const Expected &e : expected) {
    ASSERT_TRUE(child) << e.name;
    EXPECT_EQ(std::string(e.name), child->ValueStr());
    EXPECT_EQ(e.chunks, CountChildren(child)) << e.name;
    const TiXmlElement *last = nullptr;
    for (const TiXmlElement *d = child->FirstChildElement(); d; d = d->NextSiblingElement()) {
      EXPECT_STREQ(e.value, d->Attribute("VALUE")) << e.name;
      last = d;
    }
    ASSERT_TRUE(last);
    EXPECT_STREQ(e.lastLength, last->Attribute("LENGTH")) << e.name;
    child = child->NextSiblingElement();
  }
  // The walk above follows file order, so this also shows that no tenth array comes after the
  // nine.
  EXPECT_EQ(nullptr, child);
}

TEST_F(SongTest, SavedArraysComeBackIdentical) {
  Song song;
  // The patterns mix stretches of empty cells with cells that differ from their neighbours, so
  // both repeated and changing bytes have to survive the trip.
  for (int i = 0; i < 2048; ++i) song.data[i] = static_cast<unsigned char>(i % 7 == 0 ? i % 255 : 0xFF);
  for (int i = 0; i < 4080; ++i) {
    song.chains.data[i] = static_cast<unsigned char>((i * 13) % 256);
    song.chains.transpose[i] = static_cast<unsigned char>(i * 5);
    song.phrases.note[i] = static_cast<unsigned char>(i % 3 ? 0xFF : i % 128);
    song.phrases.instr[i] = static_cast<unsigned char>(i % 0x90);
    song.phrases.cmd1[i] = (i % 5) ? CMD_NONE : FourCC("VOLM");
    song.phrases.param1[i] = static_cast<unsigned short>(i * 17);
    song.phrases.cmd2[i] = (i % 11) ? CMD_NONE : FourCC("HOP ");
    song.phrases.param2[i] = static_cast<unsigned short>(0xFFFF - i);
  }
  TiXmlElement element = Save(song);

  std::unique_ptr<Song> loaded(new Song());
  loaded->RestoreContent(&element);
  EXPECT_EQ(0, memcmp(song.data, loaded->data, sizeof(song.data)));
  EXPECT_EQ(0, memcmp(song.chains.data, loaded->chains.data, sizeof(song.chains.data)));
  EXPECT_EQ(0, memcmp(song.chains.transpose, loaded->chains.transpose, sizeof(song.chains.transpose)));
  EXPECT_EQ(0, memcmp(song.phrases.note, loaded->phrases.note, sizeof(song.phrases.note)));
  EXPECT_EQ(0, memcmp(song.phrases.instr, loaded->phrases.instr, sizeof(song.phrases.instr)));
  EXPECT_EQ(0, memcmp(song.phrases.cmd1, loaded->phrases.cmd1, sizeof(song.phrases.cmd1)));
  EXPECT_EQ(0, memcmp(song.phrases.param1, loaded->phrases.param1, sizeof(song.phrases.param1)));
  EXPECT_EQ(0, memcmp(song.phrases.cmd2, loaded->phrases.cmd2, sizeof(song.phrases.cmd2)));
  EXPECT_EQ(0, memcmp(song.phrases.param2, loaded->phrases.param2, sizeof(song.phrases.param2)));
}

TEST_F(SongTest, LoadRebuildsChainPhraseAndTableFlags) {
  Song song;
  song.data[5 * 8 + 2] = 0xC0;              // a chain whose steps are all empty
  song.chains.data[3 * 16 + 4] = 0x10;      // chain 3, not in the grid, names phrase 0x10
  song.phrases.note[0x20 * 16 + 7] = 0x30;  // phrase 0x20 has a note
  SetStep(song, 0x40, 0, CMD_TABLE, 0x0085);
  song.phrases.cmd2[0x41 * 16 + 3] = CMD_TABLE;
  song.phrases.param2[0x41 * 16 + 3] = 0x0103;
  song.phrases.instr[0x50 * 16] = 0x05;  // instruments play no part
  TiXmlElement element = Save(song);

  Song loaded;
  loaded.RestoreContent(&element);
  // A chain is in use if the grid names it or if it holds a phrase, and a phrase if a chain names
  // it or if it holds a note. A command or an instrument alone is not enough, as phrases 0x40 and
  // 0x50 show.
  EXPECT_TRUE(loaded.chains.isUsed[0xC0]);
  EXPECT_TRUE(loaded.chains.isUsed[3]);
  EXPECT_TRUE(loaded.phrases.isUsed[0x10]);
  EXPECT_TRUE(loaded.phrases.isUsed[0x20]);
  EXPECT_FALSE(loaded.phrases.isUsed[0x40]);
  EXPECT_FALSE(loaded.phrases.isUsed[0x50]);
  // Table numbers are cut to seven bits on loading, in both command columns: 0x0085 becomes 5 and
  // 0x0103 becomes 3. The flags are set for the cut numbers.
  EXPECT_EQ(0x0005, loaded.phrases.param1[0x40 * 16]);
  EXPECT_EQ(0x0003, loaded.phrases.param2[0x41 * 16 + 3]);
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(5));
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(3));
  EXPECT_FALSE(TableHolder::GetInstance()->IsUsed(6));

  // Chain 0 is free, 3 and 0xC0 are not.
  EXPECT_EQ(0, loaded.chains.GetNext());
  // GetNext also claims what it returns, so repeated calls move on and skip chain 3.
  EXPECT_EQ(1, loaded.chains.GetNext());
  EXPECT_EQ(2, loaded.chains.GetNext());
  EXPECT_EQ(4, loaded.chains.GetNext());
}

TEST_F(SongTest, GetNextReturns256WhenEverythingIsTaken) {
  Song song;
  for (int i = 0; i < 254; ++i) {
    song.chains.SetUsed(i);
    song.phrases.SetUsed(i);
  }
  // Entry 254 is the last one, since 0xFF stands for an empty cell. After it the answer is 256 for
  // "none left", never 255, and asking again does not change that.
  EXPECT_EQ(254, song.chains.GetNext());
  EXPECT_EQ(254, song.phrases.GetNext());
  EXPECT_EQ(256, song.chains.GetNext());
  EXPECT_EQ(256, song.phrases.GetNext());
  EXPECT_EQ(256, song.chains.GetNext());
  song.chains.ClearAllocation();
  EXPECT_EQ(0, song.chains.GetNext());
}

TEST_F(SongTest, PurgeClearsWhatTheGridCannotReach) {
  Song song;
  // Reachable: grid -> chain 2 -> phrase 7. Unreachable: chain 9 -> phrase 8.
  song.data[0] = 2;
  song.chains.data[2 * 16] = 7;
  song.chains.transpose[2 * 16] = 0x0C;
  song.chains.data[9 * 16] = 8;
  song.chains.transpose[9 * 16] = 0xF4;
  song.phrases.note[7 * 16] = 60;
  song.phrases.note[8 * 16] = 61;
  song.phrases.instr[8 * 16] = 3;
  SetStep(song, 8, 1, FourCC("VOLM"), 0x40);
  song.phrases.cmd2[8 * 16 + 2] = FourCC("PAN ");
  song.phrases.param2[8 * 16 + 2] = 0x22;
  TableHolder::GetInstance()->SetUsed(9);

  // No chain or phrase was marked beforehand: Purge finds what is reachable from the grid and sets
  // the flags to match. Table flags are left alone, so table 9 stays used.
  song.Purge();
  EXPECT_EQ(7, song.chains.data[2 * 16]);
  EXPECT_EQ(0x0C, song.chains.transpose[2 * 16]);
  EXPECT_EQ(60, song.phrases.note[7 * 16]);
  EXPECT_EQ(0xFF, song.chains.data[9 * 16]);
  EXPECT_EQ(0, song.chains.transpose[9 * 16]);
  EXPECT_EQ(0xFF, song.phrases.note[8 * 16]);
  EXPECT_EQ(0xFF, song.phrases.instr[8 * 16]);
  EXPECT_EQ(CMD_NONE, song.phrases.cmd1[8 * 16 + 1]);
  EXPECT_EQ(0, song.phrases.param1[8 * 16 + 1]);
  EXPECT_EQ(CMD_NONE, song.phrases.cmd2[8 * 16 + 2]);
  EXPECT_EQ(0, song.phrases.param2[8 * 16 + 2]);
  EXPECT_TRUE(song.chains.isUsed[2]);
  EXPECT_FALSE(song.chains.isUsed[9]);
  EXPECT_TRUE(song.phrases.isUsed[7]);
  EXPECT_FALSE(song.phrases.isUsed[8]);
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(9));

  // With an empty grid nothing survives.
  song.data[0] = 0xFF;
  song.Purge();
  EXPECT_EQ(0xFF, song.chains.data[2 * 16]);
  EXPECT_EQ(0xFF, song.phrases.note[7 * 16]);
}

TEST_F(SongTest, MalformedArraysStayInsideTheirBounds) {
  // An over-long grid, a column cut short, an unknown element and a song
  // cell naming chain 0xFE (the last one).
  const char *xml =
      "<SONG>"
      "<SONG><DATA VALUE='254' LENGTH='5000'/></SONG>"
      "<CHAINS><DATA>0102</DATA></CHAINS>"
      "<NOTES><DATA VALUE='60' LENGTH='-1'/><DATA>zz</DATA></NOTES>"
      "<COMMAND1><DATA>54414</DATA></COMMAND1>"
      "<SONGS><DATA VALUE='1' LENGTH='9'/></SONGS>"
      "</SONG>";
  TiXmlDocument doc;
  doc.Parse(xml);
  ASSERT_FALSE(doc.Error());
  Song song;
  song.RestoreContent(doc.RootElement());
  // The run of 5000 stops at the end of the grid. The unknown SONGS element is skipped; taken for
  // the grid, it would have left ones in the first nine cells.
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(0xFE, song.data[i]);
  EXPECT_EQ(1, song.chains.data[0]);
  EXPECT_EQ(2, song.chains.data[1]);
  EXPECT_EQ(0xFF, song.chains.data[2]);
  // "zz": 'z' is 122 - 55 = 67, so 67 * 16 + 67 = 1139, low byte 0x73.
  EXPECT_EQ(0x73, song.phrases.note[0]);
  EXPECT_EQ(0xFF, song.phrases.note[1]);
  // Two whole bytes of the command decoded, the rest of the code kept.
  EXPECT_EQ(0x2D2D4154u, song.phrases.cmd1[0]);
  EXPECT_TRUE(song.chains.isUsed[0xFE]);
  // Chain 0 names phrase 1 in its first step, which is enough to mark it even though the grid
  // never names chain 0.
  EXPECT_TRUE(song.phrases.isUsed[1]);
}
