#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A named, typed value that converts to and from text, so that its owners
// save and load it by name and the editing fields handle it by type.
// Numeric values live in one aligned 32-bit cell written with one store:
// another thread sees the old or the new value (texts have no such
// guarantee).
class Variable {
public:
  enum Type { INT = 0, FLOAT = 1, BOOL = 2, CHAR_LIST = 3, STRING = 4 };

  Variable(const char *name, uint32_t id, int value);
  Variable(const char *name, uint32_t id, float value);
  // A double literal is taken as a FLOAT (rather than being ambiguous).
  Variable(const char *name, uint32_t id, double value) : Variable(name, id, static_cast<float>(value)) {}
  Variable(const char *name, uint32_t id, bool value);
  Variable(const char *name, uint32_t id, const char *value);
  // `list` belongs to the owner and must outlive the variable.
  Variable(const char *name, uint32_t id, const char *const *list, int listSize, int index);
  virtual ~Variable();

  const char *GetName() const { return name_.c_str(); }
  uint32_t GetID() const { return id_; }
  Type GetType() const { return type_; }

  int GetInt() const;
  float GetFloat() const;
  bool GetBool() const;
  // For INT, FLOAT and BOOL the text lives in the variable's own buffer
  // until the next GetString; "(null)" for a list index outside the list.
  const char *GetString();

  void SetInt(int value, bool notify = true);
  void SetFloat(float value, bool notify = true);
  void SetBool(bool value, bool notify = true);
  // BOOL: false only for the exact text "false". CHAR_LIST: the first entry
  // equal to the text ignoring case, or -1.
  void SetString(const char *value, bool notify = true);

  // Back to the construction value; does not call OnChange.
  void Reset();
  // Copies the type, value and list (not the name, id or texts), then
  // calls OnChange.
  void CopyFrom(const Variable &other);

  const char *const *GetListPointer() const { return list_; }
  int GetListSize() const { return listSize_; }

  // Called at the end of every change made with `notify`.
  virtual void OnChange() {}

private:
  union Cell {
    int32_t i;
    float f;
    bool b;
  };

  // The text of a STRING variable and its construction value. Only such
  // variables (and one CopyFrom turns into one) carry them, so that the
  // thousands of numeric ones a project holds stay small.
  struct Texts {
    std::string value;
    std::string defaultValue;
  };

  const char *Text() const { return texts_ ? texts_->value.c_str() : ""; }
  // The texts, made empty the first time a change needs them.
  Texts &MutableTexts();

  std::string name_;
  uint32_t id_;
  Type type_;
  Cell value_;
  Cell defaultValue_;
  const char *const *list_;
  int listSize_;
  std::unique_ptr<Texts> texts_;
  char buffer_[40];
};
