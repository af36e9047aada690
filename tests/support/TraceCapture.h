#pragma once

#include "foundation/Trace.h"

#include <string>
#include <vector>

// Collects the log lines written while it is alive: it installs itself as
// the logger when constructed and puts the previous logger back when
// destroyed.
class TraceCapture : public Trace::Logger {
public:
  TraceCapture() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~TraceCapture() override { Trace::GetInstance()->SetLogger(previous_); }
  TraceCapture(const TraceCapture &) = delete;
  TraceCapture &operator=(const TraceCapture &) = delete;

  void AddLine(const char *line) override { lines.push_back(line); }

  // Lines equal to `line`.
  int Count(const std::string &line) const {
    int n = 0;
    for (const std::string &l : lines) n += l == line;
    return n;
  }
  bool Saw(const std::string &line) const { return Count(line) > 0; }
  // Lines holding `text` anywhere.
  int CountContaining(const std::string &text) const {
    int n = 0;
    for (const std::string &l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
  // Lines logged as errors.
  int Errors() const {
    int n = 0;
    for (const std::string &l : lines) n += l.compare(0, 10, "[*ERROR*] ") == 0;
    return n;
  }

  std::vector<std::string> lines;

private:
  Trace::Logger *previous_;
};
