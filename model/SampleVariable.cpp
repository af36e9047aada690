#include "model/SampleVariable.h"

#include "samples/SamplePool.h"

SampleVariable::SampleVariable(const char *name, uint32_t id)
    : WatchedVariable(name, id, SamplePool::GetInstance()->GetNames(), SamplePool::GetInstance()->GetNameListSize(),
                      -1),
      refreshing_(false) {
  SamplePool::GetInstance()->AddObserver(this);
}

SampleVariable::~SampleVariable() { SamplePool::GetInstance()->RemoveObserver(this); }

void SampleVariable::OnChange() {
  if (!refreshing_) WatchedVariable::OnChange();
}

void SampleVariable::Refresh(int index) {
  SamplePool *pool = SamplePool::GetInstance();
  // CopyFrom is the one way to set a list; it calls OnChange, which stays
  // quiet while refreshing: following the pool is no change of selection.
  Variable fresh(GetName(), GetID(), pool->GetNames(), pool->GetNameListSize(), index);
  refreshing_ = true;
  CopyFrom(fresh);
  refreshing_ = false;
}

void SampleVariable::Update(Observable &o, void *data) {
  (void)o;
  int index = GetInt();
  const SamplePoolEvent *event = static_cast<const SamplePoolEvent *>(data);
  if (event && event->type == 1 && event->index < index) index--;
  // The selected entry itself was the last one: the index would name
  // nothing inside the pool.
  if (index >= SamplePool::GetInstance()->GetNameListSize()) index = -1;
  Refresh(index);
}
