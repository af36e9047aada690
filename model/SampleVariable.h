#pragma once

#include "foundation/Observable.h"
#include "foundation/WatchedVariable.h"

// The "sample" parameter of a sample instrument: a list variable over the
// sample pool's names whose value is the selected pool index (-1 for none).
// It follows the pool: when a sample before the selected one is removed,
// the index moves down with it so that it still names the same sample; the
// list and its size are refreshed on every pool notification.
//
// Threads: the pool notifies on the main thread (import, purge).
class SampleVariable : public WatchedVariable, public I_Observer {
public:
  SampleVariable(const char *name, uint32_t id);
  virtual ~SampleVariable();

  void Update(Observable &o, void *data) override;

protected:
  void OnChange() override;

private:
  // Re-reads the pool's name list and size, keeping `index` as the value,
  // without telling anybody.
  void Refresh(int index);

  bool refreshing_;
};
