/*
 * Collects trace lines in memory while installed as the logger, and searches them for errors.
 */
#include "tools/LogCapture.h"

#include <cstring>

namespace {
const char ERROR_TAG[] = "[*ERROR*] ";
}

LogCapture::LogCapture() : dropped_(0), installed_(false), previous_(nullptr) {}

LogCapture::~LogCapture() { Uninstall(); }

void LogCapture::Install() {
  // A second Install would store this object as its own predecessor, and the real logger would be
  // lost.
  if (installed_) return;
  previous_ = Trace::GetInstance()->SetLogger(this);
  installed_ = true;
}

void LogCapture::Uninstall() {
  if (!installed_) return;
  Trace::GetInstance()->SetLogger(previous_);
  previous_ = nullptr;
  installed_ = false;
}

void LogCapture::AddLine(const char *line) {
  if (!line) return;
  // Error lines pass the limit, so the list can grow beyond MAX_LINES.
  if (lines_.size() >= MAX_LINES && std::strncmp(line, ERROR_TAG, std::strlen(ERROR_TAG)) != 0) {
    dropped_++;
    return;
  }
  lines_.push_back(line);
}

std::string LogCapture::LastError(size_t from, const std::string &about) const {
  // Counting down with i - 1 as the index avoids unsigned wrap at zero.
  for (size_t i = lines_.size(); i > from; i--) {
    const std::string &line = lines_[i - 1];
    if (line.compare(0, std::strlen(ERROR_TAG), ERROR_TAG) != 0) continue;
    if (about.empty() || line.find(about) != std::string::npos) return line.substr(std::strlen(ERROR_TAG));
  }
  return std::string();
}
