#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a call on an ordinary thread: the
// handler only writes the signal's number into a pipe, and a watcher
// thread that reads it calls `onSignal`, which may then take locks and
// post events as any thread does. Installed once per process; later calls
// change nothing.
class QuitSignals {
public:
  // False (logged) when the pipe or the thread could not be made; the
  // signals then keep their earlier handlers.
  static bool Install(void (*onSignal)(int signal));
};
