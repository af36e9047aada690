/*
 * Fills a key page line by line: Add walks a table's parts in search order and passes the rows
 * with words to Append.
 */
#include "ui/KeyPage.h"

void KeyPage::Append(const char *keys, const char *what, const KeyTable *table, const KeyRow *row) {
  // Lines beyond MAX_LINES are dropped.
  if (count_ == MAX_LINES) return;
  Line &line = lines_[count_++];
  line.keys = keys;
  line.what = what ? what : "";
  line.table = table;
  line.row = row;
}

void KeyPage::Heading(const char *text) { Append(nullptr, text, nullptr, nullptr); }

void KeyPage::Add(const KeyTable &table) {
  for (int part = 0; part < table.PartCount(); ++part) {
    const KeyRow *rows = table.PartRows(part);
    for (int i = 0; i < table.PartSize(part); ++i)
      if (rows[i].keys) Append(rows[i].keys, rows[i].what, &table, &rows[i]);
  }
}
