#pragma once

#include "foundation/T_SimpleList.h"

// A T_SimpleList that also counts what was pushed and not yet popped.
template <class T>
class T_Stack : public T_SimpleList<T> {
public:
  explicit T_Stack(bool owner = false) : T_SimpleList<T>(owner), count_(0) {}

  void Insert(T *item) override {
    T_SimpleList<T>::Insert(item);
    count_++;
  }
  void Insert(T &item) override { Insert(&item); }

  // Takes the first item when fromFront, else the last one. The node is
  // unlinked without deleting the item: ownership passes to the caller.
  // Null, with nothing changed, on an empty stack.
  T *Pop(bool fromFront = false) {
    T *item = fromFront ? this->GetFirst() : this->GetLast();
    typename T_SimpleList<T>::Node *node = fromFront ? this->FirstNode() : this->LastNode();
    if (!node) return nullptr;
    this->RemoveNode(node, false);
    count_--;
    return item;
  }

  int Count() const { return count_; }

private:
  int count_;
};
