#include "ui/KeyPage.h"

void KeyPage::Append(const char *keys, const char *what) {
  if (count_ == MAX_LINES) return;
  lines_[count_].keys = keys;
  lines_[count_].what = what ? what : "";
  count_++;
}

void KeyPage::Heading(const char *text) { Append(nullptr, text); }

void KeyPage::Add(const KeyRow *rows, int count) {
  for (int i = 0; i < count; ++i)
    if (rows[i].keys) Append(rows[i].keys, rows[i].what);
}

void KeyPage::Add(const KeyTable &table) {
  for (int part = 0; part < table.PartCount(); ++part) Add(table.PartRows(part), table.PartSize(part));
}
