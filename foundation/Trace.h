#pragma once

#include "foundation/T_Singleton.h"

#if defined(__GNUC__)
#define ZINTOR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZINTOR_PRINTF(f, a)
#endif

// One-line logging: "[TAG] message", errors under the tag "*ERROR*". Lines
// go to the installed Logger (the log file once start-up has installed it),
// before that to standard output. No lock is taken: lines from the audio,
// timer and MIDI threads may interleave with the main thread's. A line is
// built in a fixed 4096-byte buffer; longer messages are cut at its end.
class Trace : public T_Singleton<Trace> {
public:
  class Logger {
  public:
    virtual ~Logger() {}
    virtual void AddLine(const char *line) = 0;
  };

  static const int LINE_SIZE = 4096;

  Trace();
  virtual ~Trace() {}

  static void Log(const char *tag, const char *format, ...) ZINTOR_PRINTF(2, 3);
  static void Error(const char *format, ...) ZINTOR_PRINTF(1, 2);
  // The debug channel: formats nothing and prints nothing.
  static void Debug(const char *format, ...);

  // Hands a finished line to the logger (or to standard output).
  void AddLine(const char *line);
  // Installs a logger (not owned) and returns the previous one.
  Logger *SetLogger(Logger *logger);
  Logger *GetLogger() const { return logger_; }

private:
  Logger *logger_;
};
