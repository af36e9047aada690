#include "model/TableHolder.h"

#include "foundation/DataChunkCodec.h"
#include "model/HexId.h"
#include "model/PhraseBank.h"

#include <cstdio>
#include <cstring>
#include <tinyxml.h>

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
  if (index < 0 || index >= TABLE_COUNT)
    index = 0;
  return tables_[index];
}

void TableHolder::SetUsed(int index) {
  if (index >= 0 && index < TABLE_COUNT)
    isUsed_[index] = 1;
}

bool TableHolder::IsUsed(int index) const {
  return index >= 0 && index < TABLE_COUNT && isUsed_[index] != 0;
}

int TableHolder::GetNext() {
  for (int i = 0; i < TABLE_COUNT; ++i) {
    if (!isUsed_[i] && IsEmpty(tables_[i])) {
      isUsed_[i] = 1;
      return i;
    }
  }
  return NO_MORE_TABLE;
}

int TableHolder::Clone(int index) {
  if (index < 0 || index >= TABLE_COUNT)
    return NO_MORE_TABLE;
  int target = GetNext();
  if (target == NO_MORE_TABLE)
    return NO_MORE_TABLE;
  tables_[target] = tables_[index];
  return target;
}

bool TableHolder::IsEmpty(const Table &table) {
  for (int i = 0; i < TABLE_STEPS; ++i) {
    if (table.cmd1[i] != CMD_NONE || table.cmd2[i] != CMD_NONE || table.cmd3[i] != CMD_NONE)
      return false;
    if (table.param1[i] != 0 || table.param2[i] != 0 || table.param3[i] != 0)
      return false;
  }
  return true;
}

void TableHolder::Reset() {
  for (int i = 0; i < TABLE_COUNT; ++i)
    tables_[i].Clear();
  memset(isUsed_, 0, sizeof(isUsed_));
}

void TableHolder::SaveContent(TiXmlNode *node) {
  for (int i = 0; i < TABLE_COUNT; ++i) {
    const Table &table = tables_[i];
    if (IsEmpty(table))
      continue;
    char id[3];
    FormatHexId(i, id);
    TiXmlElement element("TABLE");
    element.SetAttribute("ID", id);
    DataChunkCodec::SaveCommands(&element, "CMD1", table.cmd1, TABLE_STEPS);
    DataChunkCodec::SaveParams(&element, "PARAM1", table.param1, TABLE_STEPS);
    DataChunkCodec::SaveCommands(&element, "CMD2", table.cmd2, TABLE_STEPS);
    DataChunkCodec::SaveParams(&element, "PARAM2", table.param2, TABLE_STEPS);
    DataChunkCodec::SaveCommands(&element, "CMD3", table.cmd3, TABLE_STEPS);
    DataChunkCodec::SaveParams(&element, "PARAM3", table.param3, TABLE_STEPS);
    node->InsertEndChild(element);
  }
}

void TableHolder::RestoreContent(TiXmlElement *element) {
  for (TiXmlElement *child = element->FirstChildElement("TABLE"); child;
       child = child->NextSiblingElement("TABLE")) {
    int index = 0;
    if (!ParseHexId(child->Attribute("ID"), TABLE_COUNT, &index))
      continue;
    Table &table = tables_[index];
    for (TiXmlElement *column = child->FirstChildElement(); column; column = column->NextSiblingElement()) {
      const std::string &name = column->ValueStr();
      if (name == "CMD1")
        DataChunkCodec::RestoreCommands(column, table.cmd1, TABLE_STEPS);
      else if (name == "PARAM1")
        DataChunkCodec::RestoreParams(column, table.param1, TABLE_STEPS);
      else if (name == "CMD2")
        DataChunkCodec::RestoreCommands(column, table.cmd2, TABLE_STEPS);
      else if (name == "PARAM2")
        DataChunkCodec::RestoreParams(column, table.param2, TABLE_STEPS);
      else if (name == "CMD3")
        DataChunkCodec::RestoreCommands(column, table.cmd3, TABLE_STEPS);
      else if (name == "PARAM3")
        DataChunkCodec::RestoreParams(column, table.param3, TABLE_STEPS);
    }
    isUsed_[index] = IsEmpty(table) ? 0 : 1;
  }
}
