#pragma once

#include "foundation/T_Factory.h"

#include <string>

// The status line (the application window installs itself as the one
// Status). Anyone may print to it with the formatted static Print; nothing
// happens while no Status is installed, and nothing is logged.
class Status : public T_Factory<Status> {
public:
  virtual ~Status() {}

  // The installed status line shows the text. Takes a std::string so that
  // a call with a plain text and no arguments resolves to the static Print
  // below, which needs no object.
  virtual void Print(const std::string &text) = 0;

  // Formats into a 4096-byte buffer (longer messages are cut) and hands the
  // text to the installed Status.
  static void Print(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;
};
