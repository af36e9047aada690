#pragma once

#include "ui/KeyTable.h"

// The words of a screen's key page, gathered from the tables the screen
// dispatches on: a title, headings, and one line per row with words.
class KeyPage {
public:
  static const int MAX_LINES = 48;

  KeyPage() : title_(""), count_(0) {}

  void SetTitle(const char *title) { title_ = title ? title : ""; }
  const char *GetTitle() const { return title_; }
  // A line of its own above the rows that follow.
  void Heading(const char *text);
  // Every row of the table that has words, in order. The table must
  // outlive the page.
  void Add(const KeyTable &table);
  // A line of keys that are no buttons (the desktop's typed keys); the
  // texts must outlive the page.
  void AddKeys(const char *keys, const char *what) { Append(keys, what, nullptr, nullptr); }

  int LineCount() const { return count_; }
  // A heading has no keys.
  bool IsHeading(int line) const { return lines_[line].keys == nullptr; }
  const char *Keys(int line) const { return lines_[line].keys; }
  const char *What(int line) const { return lines_[line].what; }
  // Where a line of buttons comes from; null for other lines.
  const KeyTable *Table(int line) const { return lines_[line].table; }
  const KeyRow *Row(int line) const { return lines_[line].row; }

private:
  void Append(const char *keys, const char *what, const KeyTable *table, const KeyRow *row);

  struct Line {
    const char *keys;
    const char *what;
    const KeyTable *table;
    const KeyRow *row;
  };
  const char *title_;
  Line lines_[MAX_LINES];
  int count_;
};
