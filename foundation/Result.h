#pragma once

#include <string>

// Outcome of an operation that can fail (opening the log, creating a
// folder, loading a file). A failure carries a message and optionally the
// Result that caused it; the cause chain is owned and destroyed with it.
// Copying moves the cause: the source's cause becomes null.
class Result {
public:
  // A failure with the message; the cause, when given, is copied into a new
  // heap object that this Result owns (the given cause loses its own cause
  // to the copy, as with any copy).
  explicit Result(const std::string &message);
  Result(const std::string &message, const Result &cause);
  Result(const Result &other);
  Result &operator=(const Result &other);
  ~Result();

  bool Succeeded() const { return success_; }
  bool Failed() const { return !success_; }
  const std::string &GetMessage() const { return message_; }
  const Result *GetCause() const { return cause_; }
  // The message, then for each cause "\n>>>> " and its description.
  std::string GetDescription() const;

  // The process-wide success value ("success").
  static const Result NoError;

private:
  Result(const std::string &message, bool success);

  std::string message_;
  bool success_;
  // mutable: copying takes the other's cause, as the design asks.
  mutable Result *cause_;
};
