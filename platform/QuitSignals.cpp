#include "platform/QuitSignals.h"

#include "foundation/Trace.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

int pipeFds[2] = {-1, -1};
void (*callback)(int) = nullptr;

void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request: dropping this one loses nothing.
  ssize_t written = write(pipeFds[1], &byte, 1);
  (void)written;
  errno = saved;
}

void Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = read(pipeFds[0], &byte, 1);
    if (got == 1) {
      callback(byte);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

bool QuitSignals::Install(void (*onSignal)(int)) {
  if (callback || !onSignal) return callback != nullptr;
  if (pipe(pipeFds) != 0) {
    Trace::Error("Could not watch the quit signals: %s", strerror(errno));
    return false;
  }
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  callback = onSignal;
  // The thread inherits no handler work: it only waits on the pipe, and is
  // left running until the process ends.
  std::thread(Watch).detach();
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int s : signals) sigaction(s, &action, nullptr);
  return true;
}
