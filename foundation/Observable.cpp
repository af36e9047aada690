#include "foundation/Observable.h"

void Observable::RemoveObserver(I_Observer *observer) {
  for (std::vector<I_Observer *>::iterator it = observers_.begin(); it != observers_.end(); ++it) {
    if (*it == observer) {
      observers_.erase(it);
      return;
    }
  }
}

void Observable::NotifyObservers(void *data) {
  if (!changed_) return;
  // Indexing and re-reading the size each step keeps the walk inside the
  // array even if an Update changes it.
  for (size_t i = 0; i < observers_.size(); i++) observers_[i]->Update(*this, data);
  changed_ = false;
}
