#pragma once

#include "foundation/I_List.h"

template <class T>
class T_SimpleListIterator;

// Intrusive-free doubly linked list of item pointers. An owning list
// deletes every item whose node it removes (Remove, Empty, destruction);
// it must therefore never hold the same item twice. Insertion does not check
// for duplicates. Not thread-safe: one thread at a time.
template <class T>
class T_SimpleList : public I_List<T> {
public:
  struct Node {
    T *item;
    Node *prev;
    Node *next;
  };

  explicit T_SimpleList(bool owner = false) : first_(nullptr), last_(nullptr), owner_(owner), size_(0) {}
  virtual ~T_SimpleList() { Empty(false); }

  void Insert(T *item) override {
    Node *node = new Node;
    node->item = item;
    node->prev = last_;
    node->next = nullptr;
    if (last_)
      last_->next = node;
    else
      first_ = node;
    last_ = node;
    size_++;
  }
  void Insert(T &item) override { Insert(&item); }

  void Remove(T *item) override { Remove(item, owner_); }
  void Remove(T &item) { Remove(&item, owner_); }

  // Removes the first node holding the item with an explicit ownership flag
  // for this one call, so that an owning list can hand an item out without
  // deleting it.
  void Remove(T *item, bool owner) {
    Node *node = Find(item);
    if (node) RemoveNode(node, owner);
  }

  bool Contains(T *item) override { return Find(item) != nullptr; }
  bool Contains(T &item) { return Find(&item) != nullptr; }

  I_Iterator<T> *GetIterator() override;
  I_Iterator<T> *GetIterator(bool reverse);

  void Empty() override { Empty(false); }
  void Empty(bool fromBack) override {
    Node *node = fromBack ? last_ : first_;
    while (node) {
      Node *neighbour = fromBack ? node->prev : node->next;
      RemoveNode(node, owner_);
      node = neighbour;
    }
    first_ = nullptr;
    last_ = nullptr;
    size_ = 0;
  }

  int Size() const { return size_; }
  T *GetFirst() const { return first_ ? first_->item : nullptr; }
  T *GetLast() const { return last_ ? last_->item : nullptr; }
  bool IsOwner() const { return owner_; }

  // Node access for the list's own iterator.
  Node *FirstNode() const { return first_; }
  Node *LastNode() const { return last_; }

protected:
  Node *Find(T *item) const {
    for (Node *node = first_; node; node = node->next)
      if (node->item == item) return node;
    return nullptr;
  }

  void RemoveNode(Node *node, bool owner) {
    if (node->prev)
      node->prev->next = node->next;
    else
      first_ = node->next;
    if (node->next)
      node->next->prev = node->prev;
    else
      last_ = node->prev;
    if (owner && node->item) delete node->item;
    size_--;
    delete node;
  }

private:
  T_SimpleList(const T_SimpleList &) = delete;
  T_SimpleList &operator=(const T_SimpleList &) = delete;

  Node *first_;
  Node *last_;
  bool owner_;
  int size_;
};

// Walks a T_SimpleList forwards, or backwards when `reverse` is set. The
// list must not lose the current node while the iterator is on it.
template <class T>
class T_SimpleListIterator : public I_Iterator<T> {
public:
  explicit T_SimpleListIterator(T_SimpleList<T> &list, bool reverse = false)
      : list_(list), current_(nullptr), reverse_(reverse) {
    Begin();
  }
  void Begin() override { current_ = reverse_ ? list_.LastNode() : list_.FirstNode(); }
  void Next() override {
    if (current_) current_ = reverse_ ? current_->prev : current_->next;
  }
  bool IsDone() override { return current_ == nullptr; }
  T *CurrentItem() override { return current_ ? current_->item : nullptr; }

private:
  T_SimpleList<T> &list_;
  typename T_SimpleList<T>::Node *current_;
  bool reverse_;
};

template <class T>
I_Iterator<T> *T_SimpleList<T>::GetIterator() {
  return new T_SimpleListIterator<T>(*this, false);
}
template <class T>
I_Iterator<T> *T_SimpleList<T>::GetIterator(bool reverse) {
  return new T_SimpleListIterator<T>(*this, reverse);
}
