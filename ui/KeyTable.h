#pragma once

#include "platform/GUITypes.h"

// The nine buttons of the grid; the arrows among them.
static const unsigned short ALL_BUTTONS = 0x1FF;
static const unsigned short ARROWS = EPBM_LEFT | EPBM_DOWN | EPBM_RIGHT | EPBM_UP;

// One line of a screen's key table: the buttons it takes, what the screen
// does then, and the words the screen's key page shows for it. A screen
// dispatches a press to the first row that matches it, and its key page
// lists the rows that have words, in the same order: the page cannot tell
// of a key the screen does not take.
struct KeyRow {
  unsigned short held;     // every one of these is held
  unsigned short any;      // and at least one of these; 0: no such need
  unsigned short without;  // and none of these
  int action;              // the screen's own number; 0 only ends the search
  int argument;
  const char *keys;  // null: the row is not on the page
  const char *what;

  bool Matches(unsigned short mask) const {
    return (mask & held) == held && (any == 0 || (mask & any) != 0) && (mask & without) == 0;
  }
};

// The row that does nothing: a catch-all that ends the search.
static const int KA_NOTHING = 0;

// A screen's table, in parts (a part the screens share, a part of its
// own), searched in order.
class KeyTable {
public:
  static const int MAX_PARTS = 8;

  KeyTable() : count_(0) {}
  template <int N>
  KeyTable &Add(const KeyRow (&rows)[N]) {
    return Add(rows, N);
  }
  KeyTable &Add(const KeyRow *rows, int count);

  // The first row that matches, or null.
  const KeyRow *Find(unsigned short mask) const;

  int PartCount() const { return count_; }
  const KeyRow *PartRows(int part) const { return parts_[part].rows; }
  int PartSize(int part) const { return parts_[part].count; }

private:
  struct Part {
    const KeyRow *rows;
    int count;
  };
  Part parts_[MAX_PARTS];
  int count_;
};
