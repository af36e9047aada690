/*
 * Formats each log line into a buffer on the caller's stack and passes the finished text to the
 * singleton, which forwards it to the logger or prints it. The buffer is gone once the call
 * returns, so a logger that keeps lines must copy them.
 */
#include "foundation/Trace.h"

#include <cstdarg>
#include <cstdio>

namespace {

// "[tag] " then the message, cut at the buffer's end (vsnprintf never
// writes past the size it is given and always terminates).
void FormatLine(char (&line)[Trace::LINE_SIZE], const char *tag, const char *format, va_list args) {
  int used = snprintf(line, sizeof(line), "[%s] ", tag ? tag : "");
  if (used < 0) {
    line[0] = 0;
    used = 0;
  }
  // snprintf returns the length it wanted, so a long tag can give a value past the buffer; the
  // subtraction below would then wrap to a huge size.
  if (used >= Trace::LINE_SIZE - 1) return;
  vsnprintf(line + used, sizeof(line) - used, format ? format : "", args);
}

}  // namespace

Trace::Trace() : logger_(nullptr) {}

void Trace::Log(const char *tag, const char *format, ...) {
  char line[LINE_SIZE];
  va_list args;
  va_start(args, format);
  FormatLine(line, tag, format, args);
  va_end(args);
  GetInstance()->AddLine(line);
}

void Trace::Error(const char *format, ...) {
  char line[LINE_SIZE];
  va_list args;
  va_start(args, format);
  FormatLine(line, "*ERROR*", format, args);
  va_end(args);
  GetInstance()->AddLine(line);
}

void Trace::Debug(const char *, ...) {}

void Trace::AddLine(const char *line) {
  if (logger_) {
    logger_->AddLine(line);
  } else {
    printf("Trying to log %s before logger is installed", line);
    fflush(stdout);
  }
}

Trace::Logger *Trace::SetLogger(Logger *logger) {
  Logger *previous = logger_;
  logger_ = logger;
  return previous;
}
