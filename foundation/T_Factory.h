#pragma once

// Holds the one installed implementation of the interface T (System,
// FileSystem, Audio, ...). The platform installs them at start-up; the rest
// of the program reaches them through GetInstance, which is null before
// installation (callers that may run before or after it test for null).
template <class T>
class T_Factory {
public:
  virtual ~T_Factory() {}

  // Replaces any previous instance without deleting it.
  static void Install(T *instance) { instance_ = instance; }
  static T *GetInstance() { return instance_; }

private:
  static T *instance_;
};

template <class T>
T *T_Factory<T>::instance_ = nullptr;
