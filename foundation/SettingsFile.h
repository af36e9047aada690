#pragma once

#include <cstddef>
#include <string>

// Reads one of the program's small settings files ("config.xml",
// "mapping.xml") whole, with the care the save file gets: only a regular
// file, or a link to one, is read, and only up to MAX_SIZE bytes. A FIFO
// would block the start for good before any window opens, and a link to
// /dev/zero (or a huge file) would grow until memory runs out; both are
// refused instead, with the reason, and the caller goes on without them.
class SettingsFile {
public:
  // Far above any real settings file (they are a few kilobytes).
  static const size_t MAX_SIZE = 1024 * 1024;

  enum Outcome {
    READ,     // `text` holds the whole file
    ABSENT,   // nothing at the path: the usual case, nothing to report
    REFUSED,  // `reason` says why, e.g. "is not a regular file"
  };

  // `text` and `reason` are replaced. The path is already resolved (no
  // aliases). Never blocks, whatever stands at the path.
  static Outcome Read(const std::string &path, std::string *text, std::string *reason);
};
