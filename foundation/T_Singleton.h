#pragma once

// Base of every singleton, so that they share a virtual destructor.
class I_Singleton {
public:
  virtual ~I_Singleton() {}
};

// Lazily created process-wide instance of T, built with T's default
// constructor on the first GetInstance. Creation takes no lock: the first
// call must come from one thread (start-up does this for every singleton
// that other threads use). Singletons are never destroyed individually.
template <class T>
class T_Singleton : public I_Singleton {
public:
  static T *GetInstance() {
    if (!instance_) instance_ = new T();
    return instance_;
  }

protected:
  T_Singleton() {}

private:
  static T *instance_;
};

template <class T>
T *T_Singleton<T>::instance_ = nullptr;
