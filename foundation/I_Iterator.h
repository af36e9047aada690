#pragma once

template <class T>
class I_Iterator {
public:
  virtual ~I_Iterator() {}
  virtual void Begin() = 0;
  virtual void Next() = 0;
  virtual bool IsDone() = 0;
  // The current item; only valid while IsDone is false.
  virtual T *CurrentItem() = 0;
};
