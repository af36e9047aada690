/*
 * Init truncates the log, so lines added before it are lost; AddLine resolves the path afresh each
 * time and writes null as an empty line.
 */
#include "foundation/FileLogger.h"

#include <cstdio>

FileLogger::FileLogger(const Path &path) : path_(path) {}
FileLogger::~FileLogger() {}

Result FileLogger::Init() {
  FILE *file = fopen(path_.GetPath().c_str(), "w");
  if (!file) return Result("Failed to open log file");
  fclose(file);
  return Result::NoError;
}

void FileLogger::AddLine(const char *line) {
  FILE *file = fopen(path_.GetPath().c_str(), "a");
  if (!file) return;
  fprintf(file, "%s\n", line ? line : "");
  fclose(file);
}
