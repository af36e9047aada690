#pragma once

#include <string>
#include <vector>

// What a loader hands back about one thing it was asked to load (a sample
// file, a SoundFont bank, the save file): whether it loaded and, when not,
// why, in the words of the log, the most telling reason first. Reports are
// built from it, never from the log, which keeps its lines for people.
class LoadResult {
public:
  LoadResult() : ok_(true) {}
  static LoadResult Failure(const std::string &reason) {
    LoadResult result;
    result.Fail(reason);
    return result;
  }

  // Marks the load failed and adds a reason after those already given.
  void Fail(const std::string &reason) {
    ok_ = false;
    if (!reason.empty()) reasons_.push_back(reason);
  }

  bool Succeeded() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::vector<std::string> &Reasons() const { return reasons_; }
  // The first reason; empty when it loaded or nothing was said.
  std::string Reason() const { return reasons_.empty() ? std::string() : reasons_[0]; }

private:
  bool ok_;
  std::vector<std::string> reasons_;
};
