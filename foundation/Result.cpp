/*
 * Keeps a failure and its causes as a linked chain of heap Results, which a copy takes over from
 * its source.
 */
#include "foundation/Result.h"

const Result Result::NoError("success", true);

Result::Result(const std::string &message, bool success) : message_(message), success_(success), cause_(nullptr) {}

Result::Result(const std::string &message) : message_(message), success_(false), cause_(nullptr) {}

Result::Result(const std::string &message, const Result &cause)
    : message_(message), success_(false), cause_(new Result(cause)) {}

Result::Result(const Result &other) : message_(other.message_), success_(other.success_), cause_(other.cause_) {
  // Without this both destructors would delete the same cause.
  other.cause_ = nullptr;
}

Result &Result::operator=(const Result &other) {
  if (this == &other) return *this;
  Result *taken = other.cause_;
  other.cause_ = nullptr;
  delete cause_;
  cause_ = taken;
  message_ = other.message_;
  success_ = other.success_;
  return *this;
}

Result::~Result() { delete cause_; }

std::string Result::GetDescription() const {
  std::string text = message_;
  // Message A with cause B, itself caused by C, gives "A\n>>>> B\n>>>> C".
  for (const Result *c = cause_; c; c = c->cause_) {
    text += "\n>>>> ";
    text += c->message_;
  }
  return text;
}
