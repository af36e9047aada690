#include "midi/GP2XSerialMidiDevice.h"

#include "foundation/Config.h"
#include "foundation/Trace.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

const char *const DEFAULT_PORT = "/dev/ttyS0";

}  // namespace

GP2XSerialMidiDevice::GP2XSerialMidiDevice() : MidiOutDevice("GP2X Serial"), fd_(-1) {
  std::memset(&saved_, 0, sizeof(saved_));
}

GP2XSerialMidiDevice::~GP2XSerialMidiDevice() { Close(); }

bool GP2XSerialMidiDevice::Init() {
  Close();
  Trace::Debug("about to open port");
  const char *configured = Config::GetInstance()->GetValue("GP2X_SERIAL");
  path_ = configured ? configured : DEFAULT_PORT;

  // Without O_NONBLOCK the open of a serial port waits for carrier, for
  // ever on a port with nothing plugged in, and playback starts on the
  // user-interface thread under the mixer lock. O_NOCTTY: the port must
  // never become the program's controlling terminal. Never O_CREAT: the
  // path names a device.
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Trace::Error("Failed to open %s", path_.c_str());
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  struct termios working;
  bool configuredOk = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && tcgetattr(fd, &saved_) == 0;
  if (configuredOk) {
    working = saved_;
    working.c_iflag = IGNPAR;
    working.c_oflag = 0;
    working.c_lflag = 0;
    working.c_cflag = B38400 | CS8 | CREAD | CLOCAL;
    tcflush(fd, TCIFLUSH);
    configuredOk = tcsetattr(fd, TCSANOW, &working) == 0;
  }
  if (!configuredOk) {
    Trace::Error("Failed to set attributes");
    // The service keeps no device whose Init failed and will not close it:
    // the descriptor is given back here.
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void GP2XSerialMidiDevice::Close() {
  if (fd_ < 0) return;
  // TCSANOW, not TCSADRAIN: a port that does not drain would hold the
  // close for ever.
  tcsetattr(fd_, TCSANOW, &saved_);
  close(fd_);
  fd_ = -1;
}

timespec GP2XSerialMidiDevice::DeadlineFromNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_nsec += SEND_BUDGET_NS;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

void GP2XSerialMidiDevice::SendQueue(const MidiMessage *messages, int count) {
  if (fd_ < 0) return;
  // One budget for the whole queue: a stuck port costs the flushing thread
  // that much once, not once per message.
  const timespec deadline = DeadlineFromNow();
  for (int i = 0; i < count; ++i) Write(messages[i], deadline);
}

void GP2XSerialMidiDevice::SendMessage(const MidiMessage &message) {
  if (fd_ < 0) return;
  Write(message, DeadlineFromNow());
}

void GP2XSerialMidiDevice::Write(const MidiMessage &message, const timespec &deadline) {
  unsigned char bytes[MidiMessage::MAX_BYTES];
  const int size = message.ToBytes(bytes);

  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  timespec wait;
  wait.tv_sec = deadline.tv_sec - now.tv_sec;
  wait.tv_nsec = deadline.tv_nsec - now.tv_nsec;
  if (wait.tv_nsec < 0) {
    wait.tv_sec -= 1;
    wait.tv_nsec += 1000000000L;
  }
  if (wait.tv_sec < 0) wait.tv_sec = wait.tv_nsec = 0;  // past it: only a port that is ready

  struct pollfd port;
  port.fd = fd_;
  port.events = POLLOUT;
  port.revents = 0;
  int ready;
  do {
    ready = ppoll(&port, 1, &wait, nullptr);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    ReportSendFailure("the port takes no more bytes");
    return;
  }
  ssize_t written;
  do {
    written = write(fd_, bytes, static_cast<size_t>(size));
  } while (written < 0 && errno == EINTR);
  if (written == size) return;
  char text[96];
  if (written < 0) {
    // The GNU strerror_r: thread-safe, returns the text it chose.
    ReportSendFailure(strerror_r(errno, text, sizeof(text)));
  } else {
    ReportSendFailure("short write");
  }
}
