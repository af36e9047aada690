#pragma once

#include <cstdio>
#include <string>

class ProjectSession;

// What did not load, in lines a musician can act on, each starting with
// "PROGRAM: ": every sample file with the pool's reason, every instrument
// whose saved sample is missing, every SoundFont bank that was refused
// with its cause: all of it as the loaders handed it back.
class LoadReport {
public:
  // `folder`: the project folder as the musician named it.
  static void Print(FILE *err, const char *program, const ProjectSession &project, const std::string &folder);
};
