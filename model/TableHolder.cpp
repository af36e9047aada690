/*
 * Keeps the tables and their allocation flags, hands out free tables, and saves and loads the ones
 * with content. A table is free only if its flag is clear and its content is empty, so the flag
 * protects a table that was handed out but not yet edited, and content protects one whose flag is
 * clear. Each saved element carries its table's number as a hex ID, which lets loading put it back
 * in the same slot although empty tables are skipped.
 */
#include "model/TableHolder.h"

#include "model/AllocationFlags.h"
#include "model/HexId.h"
#include "model/PhraseBank.h"
#include "model/SavedArray.h"

#include <tinyxml.h>
#include <cstdio>
#include <cstring>

void Table::Clear() {
  for (int i = 0; i < TABLE_STEPS; ++i) {
    cmd1[i] = CMD_NONE;
    param1[i] = 0;
    cmd2[i] = CMD_NONE;
    param2[i] = 0;
    cmd3[i] = CMD_NONE;
    param3[i] = 0;
  }
}

TableHolder::TableHolder() : Persistent("TABLES") { Reset(); }

Table &TableHolder::GetTable(int index) {
  if (index < 0 || index >= TABLE_COUNT) index = 0;
  return tables_[index];
}

void TableHolder::SetUsed(int index) { SetFlag(isUsed_, TABLE_COUNT, index); }

bool TableHolder::IsUsed(int index) const { return index >= 0 && index < TABLE_COUNT && isUsed_[index] != 0; }

int TableHolder::GetNext() {
  for (int i = 0; i < TABLE_COUNT; ++i) {
    if (!isUsed_[i] && IsEmpty(tables_[i])) {
      // Flagged before returning, so a second call made before this table is edited gets another
      // one.
      isUsed_[i] = 1;
      return i;
    }
  }
  return NO_MORE_TABLE;
}

int TableHolder::Clone(int index) {
  // Checked before GetNext so that a bad index does not use up a free table.
  if (index < 0 || index >= TABLE_COUNT) return NO_MORE_TABLE;
  int target = GetNext();
  if (target == NO_MORE_TABLE) return NO_MORE_TABLE;
  tables_[target] = tables_[index];
  return target;
}

// A nonzero parameter beside CMD_NONE counts as content, so such a table is saved and is not
// handed out.
bool TableHolder::IsEmpty(const Table &table) {
  for (int i = 0; i < TABLE_STEPS; ++i) {
    if (table.cmd1[i] != CMD_NONE || table.cmd2[i] != CMD_NONE || table.cmd3[i] != CMD_NONE) return false;
    if (table.param1[i] != 0 || table.param2[i] != 0 || table.param3[i] != 0) return false;
  }
  return true;
}

void TableHolder::Reset() {
  for (int i = 0; i < TABLE_COUNT; ++i) tables_[i].Clear();
  memset(isUsed_, 0, sizeof(isUsed_));
}

namespace {

const int TABLE_ARRAY_COUNT = 6;

// The six columns of a "TABLE" element, in the order they are saved.
void TableArrays(Table &table, SavedArray (&arrays)[TABLE_ARRAY_COUNT]) {
  arrays[0] = SavedArray("CMD1", table.cmd1, TABLE_STEPS);
  arrays[1] = SavedArray("PARAM1", table.param1, TABLE_STEPS);
  arrays[2] = SavedArray("CMD2", table.cmd2, TABLE_STEPS);
  arrays[3] = SavedArray("PARAM2", table.param2, TABLE_STEPS);
  arrays[4] = SavedArray("CMD3", table.cmd3, TABLE_STEPS);
  arrays[5] = SavedArray("PARAM3", table.param3, TABLE_STEPS);
}

}  // namespace

void TableHolder::SaveContent(TiXmlNode *node) {
  for (int i = 0; i < TABLE_COUNT; ++i) {
    if (IsEmpty(tables_[i])) continue;
    char id[3];
    FormatHexId(i, id);
    TiXmlElement element("TABLE");
    element.SetAttribute("ID", id);
    SavedArray arrays[TABLE_ARRAY_COUNT];
    TableArrays(tables_[i], arrays);
    SaveArrays(&element, arrays, TABLE_ARRAY_COUNT);
    // TinyXML inserts a copy, so the local element may go out of scope afterwards.
    node->InsertEndChild(element);
  }
}

void TableHolder::RestoreContent(TiXmlElement *element) {
  for (TiXmlElement *child = element->FirstChildElement("TABLE"); child; child = child->NextSiblingElement("TABLE")) {
    int index = 0;
    if (!ParseHexId(child->Attribute("ID"), TABLE_COUNT, &index)) continue;
    SavedArray arrays[TABLE_ARRAY_COUNT];
    TableArrays(tables_[index], arrays);
    for (TiXmlElement *column = child->FirstChildElement(); column; column = column->NextSiblingElement())
      RestoreArray(column, arrays, TABLE_ARRAY_COUNT);
    // Taken from the table's content after decoding, replacing the old flag; columns missing from
    // the element keep their earlier values and count too.
    isUsed_[index] = IsEmpty(tables_[index]) ? 0 : 1;
  }
}
