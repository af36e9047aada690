#include "audio/DummyAudioOut.h"

#include "foundation/TimeService.h"
#include "foundation/Trace.h"

#include <cstdlib>

void DummyOutThread::Execute() {
  while (!IsTerminationRequested()) {
    out_.Step();
    TimeService::GetInstance()->Sleep(1);
  }
}

DummyAudioOut::DummyAudioOut(bool threaded) : threaded_(threaded), thread_(nullptr), mixBuffer_(nullptr) {}

DummyAudioOut::~DummyAudioOut() {
  Stop();
  std::free(mixBuffer_);
}

bool DummyAudioOut::Init() {
  if (!mixBuffer_) mixBuffer_ = static_cast<fixed *>(std::malloc(sizeof(fixed) * 2 * AUDIO_OUT_MAX_FRAMES));
  return mixBuffer_ != nullptr;
}

void DummyAudioOut::Close() {
  std::free(mixBuffer_);
  mixBuffer_ = nullptr;
}

bool DummyAudioOut::Start() {
  if (!threaded_ || thread_) return true;
  thread_ = new DummyOutThread(*this);
  // The singleton must exist before the thread sleeps through it.
  TimeService::GetInstance();
  if (!thread_->Start()) {
    Trace::Error("Failed to start the render thread");
    delete thread_;
    thread_ = nullptr;
    return false;
  }
  return true;
}

void DummyAudioOut::Stop() {
  if (!thread_) return;
  // Start cleared the request before the thread existed, so one request is
  // kept even when it comes before the thread has begun to run.
  thread_->RequestTermination();
  while (!thread_->IsFinished()) TimeService::GetInstance()->Sleep(1);
  delete thread_;
  thread_ = nullptr;
}

void DummyAudioOut::Trigger() {
  if (!mixBuffer_) return;
  Render(mixBuffer_, NextBufferFrames());
}
