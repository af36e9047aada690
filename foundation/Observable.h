#pragma once

#include <cstddef>
#include <vector>

class Observable;

// Receives the notifications of the Observables it was added to. `data` is
// an optional pointer to a small event record that describes the change;
// its type is fixed by each observable.
class I_Observer {
public:
  virtual ~I_Observer() {}
  virtual void Update(Observable &o, void *data) = 0;
};

// The subject side. Nothing is notified unless SetChanged was called since
// the last notification: the usual change site is SetChanged followed by
// NotifyObservers(&record). Observers run on the thread that notifies.
// The array does not own its observers and may hold one twice.
class Observable {
public:
  Observable() : changed_(false) {}
  virtual ~Observable() {}

  void AddObserver(I_Observer &observer) { observers_.push_back(&observer); }
  void AddObserver(I_Observer *observer) { observers_.push_back(observer); }
  // Erases the first entry equal to the observer; nothing when absent.
  void RemoveObserver(I_Observer &observer) { RemoveObserver(&observer); }
  void RemoveObserver(I_Observer *observer);

  void SetChanged() { changed_ = true; }
  bool HasChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }

  // Calls Update on every observer, first added first, then clears the
  // changed flag; does nothing when the flag is clear. Observers should not
  // be added or removed from inside an Update; if one is, the walk stays
  // within the array as it is at each step (no observer is called on a
  // freed slot, though one may be skipped). Nothing is allocated here: the
  // player notifies from the audio thread.
  void NotifyObservers(void *data = nullptr);

  int ObserverCount() const { return static_cast<int>(observers_.size()); }

private:
  std::vector<I_Observer *> observers_;
  bool changed_;
};
