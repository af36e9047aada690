#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"
#include "foundation/Trace.h"

// Writes each line to the log file, opening and closing the file for every
// line so that the log survives a crash up to the last line written. A line
// that cannot be written is lost and nothing else happens.
class FileLogger : public Trace::Logger {
public:
  explicit FileLogger(const Path &path);
  ~FileLogger() override;
  // Creates the file empty: NoError, or "Failed to open log file".
  Result Init();
  void AddLine(const char *line) override;

private:
  Path path_;
};
