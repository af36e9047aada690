#pragma once

#include "foundation/Persistent.h"
#include "foundation/T_Singleton.h"

#include <cstdint>

static const int TABLE_COUNT = 128;
static const int TABLE_STEPS = 16;

// What GetNext and Clone return when no table is free (0x8A); callers test
// for exactly this value.
static const int NO_MORE_TABLE = 138;

// Three columns of effect commands with their parameters. A cleared table
// holds "----" and 0 everywhere.
struct Table {
  uint32_t cmd1[TABLE_STEPS];
  unsigned short param1[TABLE_STEPS];
  uint32_t cmd2[TABLE_STEPS];
  unsigned short param2[TABLE_STEPS];
  uint32_t cmd3[TABLE_STEPS];
  unsigned short param3[TABLE_STEPS];

  Table() { Clear(); }
  void Clear();
};

// The 128 tables of the open project with one allocation flag each. Saved as
// "TABLES" (empty tables are not written).
//
// Threads: the table runners read the tables on the audio thread; the views
// edit them under the mixer lock.
class TableHolder : public T_Singleton<TableHolder>, public Persistent {
public:
  TableHolder();
  virtual ~TableHolder() {}

  // Table `index` (0-127); an index outside that range gets table 0 rather
  // than memory past the array.
  Table &GetTable(int index);

  void SetUsed(int index);

  // Lowest table whose flag is clear and which is empty, now flagged used;
  // NO_MORE_TABLE when there is none.
  int GetNext();

  // GetNext, then a copy of table `index` into it. NO_MORE_TABLE (nothing
  // copied) when no table is free or `index` is out of range.
  int Clone(int index);

  static bool IsEmpty(const Table &table);

  // Clears every table and every flag (construction and project close).
  void Reset();

  // Flag of one table, for the views and the tests.
  bool IsUsed(int index) const;
  // All tables and all flags as the arrays they are, for code that keeps
  // and puts back the whole table state (the edit history).
  Table *Tables() { return tables_; }
  unsigned char *UsedFlags() { return isUsed_; }

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);

private:
  Table tables_[TABLE_COUNT];
  unsigned char isUsed_[TABLE_COUNT];
};
