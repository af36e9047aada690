/*
 * Runs a SysThread's body on a detached pthread, and makes semaphores private to the process,
 * turning a failed initialisation into a null result.
 */
#include "platform/UnixProcessFactory.h"

#include "foundation/Trace.h"
#include "platform/SysThread.h"

#include <pthread.h>
#include <semaphore.h>
#include <cerrno>

namespace {

void *ThreadMain(void *arg) {
  static_cast<SysThread *>(arg)->Run();
  return nullptr;
}

class UnixSemaphore : public SysSemaphore {
public:
  // A negative count starts at 0; passed on, -1 would become a huge unsigned value.
  explicit UnixSemaphore(int count) : ok_(sem_init(&sem_, 0, count < 0 ? 0 : count) == 0) {}
  ~UnixSemaphore() override {
    if (ok_) sem_destroy(&sem_);
  }
  bool Ok() const { return ok_; }
  void Wait() override {
    // A signal handler can interrupt the wait before a count was taken, so EINTR alone starts it
    // again.
    while (sem_wait(&sem_) != 0 && errno == EINTR) {
    }
  }
  void Post() override { sem_post(&sem_); }

private:
  sem_t sem_;
  bool ok_;
};

}  // namespace

bool UnixProcessFactory::BeginThread(SysThread &thread) {
  pthread_t id;
  int rc = pthread_create(&id, nullptr, ThreadMain, &thread);
  if (rc != 0) {
    Trace::Error("Failed to start thread (error %d)", rc);
    return false;
  }
  pthread_detach(id);
  return true;
}

SysSemaphore *UnixProcessFactory::CreateNewSemaphore(int initialCount) {
  UnixSemaphore *s = new UnixSemaphore(initialCount);
  if (!s->Ok()) {
    delete s;
    return nullptr;
  }
  return s;
}
