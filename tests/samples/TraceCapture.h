/*
 * Installs itself as the trace logger when constructed and puts the previous logger back when
 * destroyed, so nested captures must end in reverse order.
 */
#pragma once

#include "foundation/Trace.h"

#include <string>
#include <vector>

// Collects the log lines written while it is alive.
class TraceCapture : public Trace::Logger {
public:
  TraceCapture() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~TraceCapture() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char *line) override { lines.push_back(line); }

  int Count(const std::string &line) const {
    int n = 0;
    for (const std::string &l : lines) n += l == line;
    return n;
  }
  int Errors() const {
    int n = 0;
    // The tag is ten characters with its trailing space, matched only at a line's start.
    for (const std::string &l : lines) n += l.compare(0, 10, "[*ERROR*] ") == 0;
    return n;
  }

  std::vector<std::string> lines;

private:
  Trace::Logger *previous_;
};
