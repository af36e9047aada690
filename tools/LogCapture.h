#pragma once

#include "foundation/Trace.h"

#include <string>
#include <vector>

// A Trace logger that keeps the lines in memory instead of writing the
// program's log file: the renderer lists the lines written while a project
// loads, and reports the errors of a render.
//
// Install puts it in place of the current logger; the destructor (or
// Uninstall) gives the previous one back. At most MAX_LINES lines are kept,
// so a render that logs on every tick cannot grow without bound; the count
// of lines dropped is kept instead. Error lines are always kept: a report
// must never lose the reason it is about.
class LogCapture : public Trace::Logger {
public:
  static const size_t MAX_LINES = 10000;

  LogCapture();
  virtual ~LogCapture();

  void Install();
  void Uninstall();

  virtual void AddLine(const char *line);

  const std::vector<std::string> &Lines() const { return lines_; }
  size_t Dropped() const { return dropped_; }
  // Index of the next line: lines from a mark on are Lines()[mark...].
  size_t Mark() const { return lines_.size(); }
  // The last line at or after `from` that carries the error tag (and holds
  // `about`, when given), without the tag; empty when there is none.
  std::string LastError(size_t from = 0, const std::string &about = std::string()) const;

private:
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  std::vector<std::string> lines_;
  size_t dropped_;
  bool installed_;
  Trace::Logger *previous_;
};
