#pragma once

#include "audio/MixerService.h"

// Holds the mixer service's lock for its own lifetime, on every path out of
// the scope. The audio cycle runs under this lock; a thread that edits what
// the cycle reads (the song, the instruments, the player's queues, the
// observer lists the cycle walks) holds it meanwhile. The lock is
// recursive: a holder may call code that takes it again.
class MixerLock {
public:
  MixerLock() : service_(MixerService::GetInstance()) { service_->Lock(); }
  ~MixerLock() { service_->Unlock(); }

private:
  MixerLock(const MixerLock &) = delete;
  MixerLock &operator=(const MixerLock &) = delete;

  MixerService *service_;
};
