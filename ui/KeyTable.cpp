/*
 * Collects row arrays by pointer, so they must outlive the table, and finds the first match part
 * by part.
 */
#include "ui/KeyTable.h"

KeyTable &KeyTable::Add(const KeyRow *rows, int count) {
  // A ninth part is ignored.
  if (count_ < MAX_PARTS && rows && count > 0) {
    parts_[count_].rows = rows;
    parts_[count_].count = count;
    count_++;
  }
  return *this;
}

const KeyRow *KeyTable::Find(unsigned short mask) const {
  for (int part = 0; part < count_; ++part)
    for (int i = 0; i < parts_[part].count; ++i)
      if (parts_[part].rows[i].Matches(mask)) return &parts_[part].rows[i];
  return nullptr;
}
