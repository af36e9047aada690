#pragma once

#include <string>
#include <vector>

class LogCapture;
class Project;
class ViewContext;

// A project folder opened without a screen, the way the program's window
// opens one: the player's per-channel playback state reset, the aliases "project" (the folder) and "samples"
// ("project:samples"), the sample pool, a new Project, the save file
// through the PersistencyService (or, without a save file, sample i for
// instrument i), and every instrument initialised with the watched-variable
// notifications off.
//
// The headless platform objects (file system, system) are installed by the
// first Open if nothing has installed them yet.
//
// Only one project is open at a time (the pool, the tables and the grooves
// are process-wide). Close (or the destructor) gives everything back, so
// that another project can be opened in the same process; opening also
// resets the sample engine's per-channel state, so that a render in a
// long-lived process sounds as the first render of a fresh one.
class HeadlessProject {
public:
  enum Status {
    OPENED,
    NO_FOLDER,      // the folder does not exist or is not a folder
    BAD_SAVE_FILE   // a save file is there but does not load
  };

  HeadlessProject();
  ~HeadlessProject();

  // The lines logged while loading are in `log` from its Mark() before the
  // call; LoadLog() copies them.
  Status Open(const std::string &folder, LogCapture &log);
  void Close();

  bool IsOpen() const { return viewContext_ != nullptr; }
  Project *GetProject() const { return project_; }
  ViewContext *GetViewContext() const { return viewContext_; }
  const std::string &GetFolder() const { return folder_; }
  bool HasSaveFile() const { return hasSaveFile_; }
  // Why Open failed, in words.
  const std::string &GetError() const { return error_; }
  // The lines logged during the last Open.
  const std::vector<std::string> &GetLoadLog() const { return loadLog_; }
  // WAV files of the "samples" folder that are not in the pool after the
  // load (unreadable, not a WAV the program takes, or beyond the pool's 128
  // entries), in name order.
  const std::vector<std::string> &GetFailedSamples() const { return failedSamples_; }

  static const char *const SAVE_FILE_NAME;  // "zntrsav.dat"

private:
  HeadlessProject(const HeadlessProject &) = delete;
  HeadlessProject &operator=(const HeadlessProject &) = delete;

  void FindFailedSamples();

  std::string folder_;
  Project *project_;
  ViewContext *viewContext_;
  bool hasSaveFile_;
  std::string error_;
  std::vector<std::string> loadLog_;
  std::vector<std::string> failedSamples_;
};
