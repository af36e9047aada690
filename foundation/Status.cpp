/*
 * Turns a printf-style call into one virtual Print on the installed Status.
 */
#include "foundation/Status.h"

#include <cstdarg>
#include <cstdio>

void Status::Print(const char *format, ...) {
  Status *status = GetInstance();
  if (!status || !format) return;
  char text[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // A bare `text` would pick this static overload again and recurse.
  status->Print(std::string(text));
}
