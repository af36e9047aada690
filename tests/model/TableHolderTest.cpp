/*
 * Exercises the shared TableHolder through its whole cycle: handing out free tables, cloning,
 * saving to XML and loading back. Two things decide whether a table is free, its used flag and its
 * content, and the tests set them separately to show that both count. Saving goes by content,
 * while loading rebuilds content and flags together. The holder is one instance for the process,
 * so the fixture resets it around each test.
 */
#include "model/TableHolder.h"

#include "model/PhraseBank.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

class TableHolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    tables = TableHolder::GetInstance();
    // Content or flags set by an earlier user of the instance would shift the indices that GetNext
    // and Clone return.
    tables->Reset();
  }
  void TearDown() override { tables->Reset(); }

  TableHolder *tables = nullptr;
};

}  // namespace

TEST_F(TableHolderTest, GetNextTakesTheLowestFreeEmptyTable) {
  tables->SetUsed(0);
  tables->GetTable(1).param2[4] = 1;  // flag clear but not empty
  EXPECT_EQ(2, tables->GetNext());
  EXPECT_TRUE(tables->IsUsed(2));
  // Table 2 is still empty, but the previous GetNext flagged it, so two calls in a row never hand
  // out the same table.
  EXPECT_EQ(3, tables->GetNext());

  for (int i = 0; i < TABLE_COUNT; ++i) tables->SetUsed(i);
  EXPECT_EQ(NO_MORE_TABLE, tables->GetNext());
  EXPECT_EQ(138, NO_MORE_TABLE);
  // Table 1 is a valid source; the clone fails because no target is free.
  EXPECT_EQ(NO_MORE_TABLE, tables->Clone(1));
}

TEST_F(TableHolderTest, CloneCopiesTheWholeTable) {
  Table &source = tables->GetTable(10);
  source.cmd1[0] = FourCC("VOLM");
  source.param1[0] = 0x20;
  source.cmd3[15] = FourCC("HOP ");
  source.param3[15] = 0x03;
  tables->SetUsed(10);
  const int copy = tables->Clone(10);
  // Flagging table 10 leaves table 0 as the lowest free one, and that is where the copy lands.
  ASSERT_EQ(0, copy);
  const Table &target = tables->GetTable(copy);
  EXPECT_EQ(FourCC("VOLM"), target.cmd1[0]);
  EXPECT_EQ(0x20, target.param1[0]);
  EXPECT_EQ(FourCC("HOP "), target.cmd3[15]);
  EXPECT_EQ(0x03, target.param3[15]);
  EXPECT_FALSE(TableHolder::IsEmpty(target));
  // Free tables remain here, so it is the source index, one past the end, that is refused.
  EXPECT_EQ(NO_MORE_TABLE, tables->Clone(TABLE_COUNT));
}

TEST_F(TableHolderTest, OnlyNonEmptyTablesAreSavedAndTheyComeBack) {
  Table &t = tables->GetTable(0x7F);
  t.cmd1[0] = FourCC("TABL");
  t.param1[0] = 0x1234;
  t.cmd2[7] = FourCC("KILL");
  t.param3[15] = 0xBEEF;
  TiXmlElement element("TABLES");
  tables->SaveContent(&element);

  const TiXmlElement *table = element.FirstChildElement();
  ASSERT_TRUE(table);
  EXPECT_EQ(std::string("TABLE"), table->ValueStr());
  EXPECT_STREQ("7F", table->Attribute("ID"));
  EXPECT_EQ(nullptr, table->NextSiblingElement());
  const char *columns[] = {"CMD1", "PARAM1", "CMD2", "PARAM2", "CMD3", "PARAM3"};
  const TiXmlElement *column = table->FirstChildElement();
  for (const char *name : columns) {
    ASSERT_TRUE(column);
    EXPECT_EQ(std::string(name), column->ValueStr());
    // Every column fits in one chunk.
    ASSERT_TRUE(column->FirstChildElement("DATA"));
    EXPECT_EQ(nullptr, column->FirstChildElement("DATA")->NextSiblingElement());
    column = column->NextSiblingElement();
  }

  // Emptying the holder first proves that the values below come from the XML and not from memory.
  tables->Reset();
  tables->RestoreContent(&element);
  const Table &back = tables->GetTable(0x7F);
  EXPECT_EQ(FourCC("TABL"), back.cmd1[0]);
  EXPECT_EQ(0x1234, back.param1[0]);
  EXPECT_EQ(FourCC("KILL"), back.cmd2[7]);
  EXPECT_EQ(0xBEEF, back.param3[15]);
  EXPECT_EQ(CMD_NONE, back.cmd3[0]);
  // The test never set this flag: loading a table with content does.
  EXPECT_TRUE(tables->IsUsed(0x7F));
}

TEST_F(TableHolderTest, LoadSkipsBadIdsAndFlagsWhatItReads) {
  const char *xml =
      "<TABLES>"
      "<TABLE ID='05'><PARAM2><DATA VALUE='1' LENGTH='2'/></PARAM2><CMDX><DATA VALUE='1' LENGTH='9'/></CMDX></TABLE>"
      "<TABLE ID='80'><PARAM1><DATA VALUE='1' LENGTH='32'/></PARAM1></TABLE>"
      "<TABLE ID='g0'><PARAM1><DATA VALUE='1' LENGTH='32'/></PARAM1></TABLE>"
      "<TABLE><PARAM1><DATA VALUE='1' LENGTH='32'/></PARAM1></TABLE>"
      "<TABLE ID='06'><PARAM1><DATA VALUE='0' LENGTH='999'/></PARAM1></TABLE>"
      "</TABLES>";
  TiXmlDocument doc;
  doc.Parse(xml);
  ASSERT_FALSE(doc.Error());
  // Set beforehand so that the check below shows loading clears a flag, not merely that it was
  // never set.
  tables->SetUsed(6);
  tables->RestoreContent(doc.RootElement());

  // LENGTH counts bytes: two bytes of 1 fill one 16-bit parameter, 0x0101 in either byte order,
  // and the next parameter stays 0.
  EXPECT_EQ(0x0101, tables->GetTable(5).param2[0]);
  EXPECT_EQ(0, tables->GetTable(5).param2[1]);
  EXPECT_TRUE(tables->IsUsed(5));
  // A table the file leaves empty is free again.
  EXPECT_FALSE(tables->IsUsed(6));
  for (int i = 0; i < TABLE_COUNT; ++i) {
    if (i == 5) continue;
    EXPECT_TRUE(TableHolder::IsEmpty(tables->GetTable(i))) << i;
    EXPECT_FALSE(tables->IsUsed(i)) << i;
  }
}
