/*
 * Stores one typed value and converts on access: getters turn the stored type into the requested
 * one, and setters turn their argument into the stored type, which only CopyFrom changes. Numbers,
 * booleans and list indexes share the cell value_, while text lives in texts_, allocated only when
 * needed. Each setter stores first and calls OnChange last, so an override that reads the variable
 * sees the new value. Reset restores the copies taken at construction.
 */
#include "foundation/Variable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Base-10 leading integer part, 0 when there is none; saturated instead of
// overflowing on absurd texts from a file.
int ParseInt(const char *text) {
  if (!text) return 0;
  // strtoll saturates at the 64-bit limits, so even a text of thirty digits reaches the range
  // tests below and ends as INT32_MAX or INT32_MIN.
  long long v = strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

float ParseFloat(const char *text) { return text ? strtof(text, nullptr) : 0.0f; }

// Truncation toward zero, with out-of-range floats (and NaN) kept inside
// the int range instead of being undefined.
int Truncate(float f) {
  // Only NaN differs from itself; both range tests below would be false for it, leaving the
  // undefined cast.
  if (!(f == f)) return 0;
  // The constant rounds to 2147483648.0f, since a float has 24 significant bits; the largest float
  // below it, 2147483520, still converts exactly.
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(f);
}

bool EqualsIgnoringCase(const char *a, const char *b) {
  for (;; a++, b++) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = ca - 'A' + 'a';
    if (cb >= 'A' && cb <= 'Z') cb = cb - 'A' + 'a';
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

Variable::Variable(const char *name, uint32_t id, int value)
    : name_(name ? name : ""), id_(id), type_(INT), list_(nullptr), listSize_(0) {
  value_.i = value;
  defaultValue_ = value_;
  buffer_[0] = 0;
}

Variable::Variable(const char *name, uint32_t id, float value)
    : name_(name ? name : ""), id_(id), type_(FLOAT), list_(nullptr), listSize_(0) {
  value_.i = 0;
  value_.f = value;
  defaultValue_ = value_;
  buffer_[0] = 0;
}

Variable::Variable(const char *name, uint32_t id, bool value)
    : name_(name ? name : ""), id_(id), type_(BOOL), list_(nullptr), listSize_(0) {
  // A bool fills only part of the cell, so the cell is zeroed first and the copy in defaultValue_
  // has no indeterminate bytes.
  value_.i = 0;
  value_.b = value;
  defaultValue_ = value_;
  buffer_[0] = 0;
}

Variable::Variable(const char *name, uint32_t id, const char *value)
    : name_(name ? name : ""), id_(id), type_(STRING), list_(nullptr), listSize_(0),
      texts_(new Texts{value ? value : "", value ? value : ""}) {
  value_.i = 0;
  defaultValue_ = value_;
  buffer_[0] = 0;
}

Variable::Variable(const char *name, uint32_t id, const char *const *list, int listSize, int index)
    : name_(name ? name : ""), id_(id), type_(CHAR_LIST), list_(list), listSize_(listSize) {
  value_.i = index;
  defaultValue_ = value_;
  buffer_[0] = 0;
}

Variable::~Variable() {}

Variable::Texts &Variable::MutableTexts() {
  if (!texts_) texts_.reset(new Texts);
  return *texts_;
}

int Variable::GetInt() const {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      return value_.i;
    case FLOAT:
      return Truncate(value_.f);
    case BOOL:
      return value_.b ? 1 : 0;
    case STRING:
      return ParseInt(Text());
  }
  return 0;
}

float Variable::GetFloat() const {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      return static_cast<float>(value_.i);
    case FLOAT:
      return value_.f;
    case BOOL:
      return value_.b ? 1.0f : 0.0f;
    case STRING:
      return ParseFloat(Text());
  }
  return 0.0f;
}

bool Variable::GetBool() const {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      return value_.i != 0;
    case FLOAT:
      return value_.f != 0.0f;
    case BOOL:
      return value_.b;
    case STRING:
      return false;
  }
  return false;
}

const char *Variable::GetString() {
  switch (type_) {
    case INT:
      snprintf(buffer_, sizeof(buffer_), "%d", value_.i);
      return buffer_;
    case FLOAT:
      // Magnitudes past about 1e32 do not fit: the text is cut at the buffer.
      snprintf(buffer_, sizeof(buffer_), "%f", static_cast<double>(value_.f));
      return buffer_;
    case BOOL:
      return value_.b ? "true" : "false";
    case CHAR_LIST:
      // The index can lie outside the list, as SetInt stores whatever it is given and SetString
      // stores -1 for an unknown text.
      if (!list_ || value_.i < 0 || value_.i >= listSize_ || !list_[value_.i]) return "(null)";
      return list_[value_.i];
    case STRING:
      return Text();
  }
  return "";
}

// The new value is not compared with the old one, so setting an equal value still calls OnChange.
void Variable::SetInt(int value, bool notify) {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      value_.i = value;
      break;
    case FLOAT:
      value_.f = static_cast<float>(value);
      break;
    case BOOL:
      value_.b = value != 0;
      break;
    case STRING: {
      // The longest int text, "-2147483648", takes 11 characters plus the terminator.
      char text[16];
      snprintf(text, sizeof(text), "%d", value);
      MutableTexts().value = text;
      break;
    }
  }
  if (notify) OnChange();
}

void Variable::SetFloat(float value, bool notify) {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      value_.i = Truncate(value);
      break;
    case FLOAT:
      value_.f = value;
      break;
    case BOOL:
      value_.b = value != 0.0f;
      break;
    case STRING: {
      // The largest float prints as 39 digits, a point and six decimals; with sign and terminator
      // that is 48 characters, so nothing is cut.
      char text[64];
      snprintf(text, sizeof(text), "%f", static_cast<double>(value));
      MutableTexts().value = text;
      break;
    }
  }
  if (notify) OnChange();
}

void Variable::SetBool(bool value, bool notify) {
  switch (type_) {
    case INT:
    case CHAR_LIST:
      value_.i = value ? 1 : 0;
      break;
    case FLOAT:
      value_.f = value ? 1.0f : 0.0f;
      break;
    case BOOL:
      value_.b = value;
      break;
    case STRING:
      MutableTexts().value = value ? "true" : "false";
      break;
  }
  if (notify) OnChange();
}

void Variable::SetString(const char *value, bool notify) {
  if (!value) value = "";
  switch (type_) {
    case INT:
      value_.i = ParseInt(value);
      break;
    case FLOAT:
      value_.f = ParseFloat(value);
      break;
    case BOOL:
      value_.b = strcmp(value, "false") != 0;
      break;
    case CHAR_LIST: {
      int index = -1;
      // With the entries "Off", "Low" and "LOW", the text "low" gives 1, as the search stops at
      // the first match; a null list gives -1.
      for (int i = 0; list_ && i < listSize_; i++) {
        if (list_[i] && EqualsIgnoringCase(value, list_[i])) {
          index = i;
          break;
        }
      }
      value_.i = index;
      break;
    }
    case STRING:
      MutableTexts().value = value;
      break;
  }
  if (notify) OnChange();
}

void Variable::Reset() {
  value_ = defaultValue_;
  if (type_ == STRING && texts_) texts_->value = texts_->defaultValue;
}

// The list pointer is shared, not duplicated, so the list must outlive both variables. Later
// setters convert to the copied type.
void Variable::CopyFrom(const Variable &other) {
  type_ = other.type_;
  value_ = other.value_;
  list_ = other.list_;
  listSize_ = other.listSize_;
  OnChange();
}
