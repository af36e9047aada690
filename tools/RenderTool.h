#pragma once

#include <cstdio>
#include <string>

// zintor-render: renders the song of a project folder to WAV without a
// screen (see RenderUsage for the command line). The executable's main
// only calls RunRenderTool; tests call it directly.
//
// Exit status (also printed by --help):
enum RenderExit {
  RENDER_EXIT_OK = 0,
  RENDER_EXIT_FAILED = 1,        // the output could not be opened or written
  RENDER_EXIT_USAGE = 2,         // bad command line, or an output that would
                                 // overwrite the project
  RENDER_EXIT_NO_FOLDER = 3,     // the project folder does not exist
  RENDER_EXIT_BAD_SAVE = 4,      // the save file does not load
  RENDER_EXIT_EMPTY_SONG = 5,    // nothing plays from the start row
  RENDER_EXIT_INTERRUPTED = 130  // SIGINT or SIGTERM; the files are valid
};

// Messages go to `err`, the --info document to `out`. The progress bar is
// drawn on `err` only when it is a terminal. `binFolder` is the folder of
// "bin:config.xml" (the executable's own folder; empty: leave the alias as
// it is).
int RunRenderTool(int argc, const char *const *argv, FILE *out, FILE *err, const std::string &binFolder = "");
