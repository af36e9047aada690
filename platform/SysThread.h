#pragma once

#include <atomic>

// A background activity. Start clears both flags and hands it to the
// installed SysProcessFactory, which runs Run on a new thread: Execute, then
// `finished` set. Execute is expected to return soon after
// IsTerminationRequested turns true. The flags are atomics because the
// starting thread polls them while the worker writes them.
class SysThread {
public:
  SysThread() : terminationRequested_(false), finished_(false) {}
  virtual ~SysThread() {}

  // False when no process factory is installed or the thread cannot start.
  bool Start();
  virtual void RequestTermination() { terminationRequested_.store(true); }
  virtual void Execute() = 0;

  bool IsFinished() const { return finished_.load(); }
  bool IsTerminationRequested() const { return terminationRequested_.load(); }

  // The thread body run by the factory.
  void Run();

private:
  std::atomic<bool> terminationRequested_;
  std::atomic<bool> finished_;
};
