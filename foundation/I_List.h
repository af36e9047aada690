#pragma once

#include "foundation/I_Iterator.h"

// The list interface shared by T_SimpleList and everything built on it.
// Items are compared by address only.
template <class T>
class I_List {
public:
  virtual ~I_List() {}
  // Append at the tail.
  virtual void Insert(T *item) = 0;
  virtual void Insert(T &item) = 0;
  // Unlink the first node holding the item; nothing when it is absent.
  virtual void Remove(T *item) = 0;
  // A new forward iterator; the caller deletes it.
  virtual I_Iterator<T> *GetIterator() = 0;
  virtual bool Contains(T *item) = 0;
  // Front to back.
  virtual void Empty() = 0;
  virtual void Empty(bool fromBack) = 0;
};
