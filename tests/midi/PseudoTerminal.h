#pragma once

// A pseudo-terminal pair standing in for a serial MIDI port: the program
// opens the slave by its name (the "GP2X_SERIAL" setting), the test reads
// what reached the cable from the master.

#include "foundation/Config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

class PseudoTerminal {
public:
  PseudoTerminal() {
    char name[128] = {0};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      master_ = slave_ = -1;
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    name_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    CloseMaster();
    if (slave_ >= 0) close(slave_);
  }
  PseudoTerminal(const PseudoTerminal &) = delete;
  PseudoTerminal &operator=(const PseudoTerminal &) = delete;

  const std::string &SlaveName() const { return name_; }
  // The test's own descriptor on the slave side: it keeps the terminal
  // alive, and its settings are the port's.
  int Slave() const { return slave_; }

  // Everything the master has received so far, appended to `bytes`.
  void ReadInto(std::string &bytes) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof(buffer));
      if (n <= 0) return;
      bytes.append(buffer, static_cast<size_t>(n));
    }
  }
  std::string ReadAll() {
    std::string bytes;
    ReadInto(bytes);
    return bytes;
  }
  // Reads until `done(bytes)` holds; false after the safety deadline.
  template <class F>
  bool ReadUntil(std::string &bytes, F done, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      ReadInto(bytes);
      if (done(bytes)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Hangs the line up: the slave side's writes fail from then on.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

// Bytes as "90 3C 7F".
inline std::string Hex(const std::string &bytes) {
  std::string text;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof(b), "%02X", c);
    if (!text.empty()) text += ' ';
    text += b;
  }
  return text;
}

inline void SetConfig(const std::string &argument) {
  char program[] = "test";
  std::string copy(argument);
  char *argv[] = {program, &copy[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}
