#pragma once

#include "samples/SamplePool.h"
#include "session/EditHistory.h"

#include <string>
#include <vector>

class Project;
class ViewContext;

// Opens, saves and closes one project folder the way the program's window
// does, so that the window, the headless renderer, the test fixtures and
// the fuzz targets all load a folder the same way and leave nothing behind
// for the next one.
//
// It lives in its own library, above the engine, the model, the samples
// and the audio and below both the window (ui) and the tools: the window
// and zintor-render call it, and it calls nothing of theirs. ViewContext is
// a header-only record, so using it here adds no link dependency on the ui
// library. The window's own steps (its views, the player) run in the Hooks
// it installs, at the points of the lifecycle they belong to.
//
// Only one project is open at a time: the pool, the tables, the grooves,
// the player and the sample engine are process-wide. Open and Close both
// start from ResetProcessState, so that a project opened after another one
// in a long-lived process plays exactly as it would in a fresh process.
//
// Main thread only, with the player closed (not rendering) while opening.
class ProjectSession {
public:
  enum SaveFile {
    SAVE_FILE_NONE,       // no save file: instrument i got pool sample i
    SAVE_FILE_LOADED,     // the save file was read
    SAVE_FILE_UNREADABLE  // a save file is there but does not load: the
                          // defaults were loaded as for SAVE_FILE_NONE, and
                          // the file must not be overwritten unasked
  };

  // What to do with a recovery copy the folder holds (see HasRecoveryCopy).
  enum Recovery {
    RECOVERY_IGNORE,    // leave it where it is, open the save file
    RECOVERY_LOAD,      // open the recovery copy instead of the save file
    RECOVERY_SET_ASIDE  // rename it to "zntrsav.autosave.old", open the save file
  };

  // The window's own steps, called at their places in Open and Close.
  class Hooks {
  public:
    virtual ~Hooks() {}
    // The project exists; its save file is not read yet.
    virtual void OnProjectCreated(Project &project) { (void)project; }
    // Closing begins: everything is still there (the player is stopped here).
    virtual void OnClosing() {}
    // Right before and right after the project is deleted. What shows the
    // project goes first; a caller whose audio may still run holds its lock
    // from the one to the other.
    virtual void OnReleasing() {}
    virtual void OnReleased() {}
  };

  // A sample file of the project's "samples" folder that is not in the pool
  // after the load, with the pool's reason (the one it logged, or why it
  // was not tried).
  struct FailedSample {
    std::string name;
    std::string reason;
  };

  ProjectSession();
  ~ProjectSession();  // closes

  // Not owned; null for none. Called by every later Open and Close.
  void SetHooks(Hooks *hooks) { hooks_ = hooks; }

  // Every step of opening: ResetProcessState, SetAliases, LoadSamples,
  // CreateProject, OnProjectCreated, the save file (or the recovery copy),
  // InitInstruments, CreateViewContext. False (with GetError) only when
  // `folder` is not a folder; nothing is loaded then. An unreadable save
  // file still opens; so does an unreadable recovery copy, which is left in
  // place (GetRecoveryError) while the save file opens instead.
  bool Open(const std::string &folder, Recovery recovery = RECOVERY_IGNORE);
  // Every step of closing: OnClosing, ResetProcessState, OnReleasing, the
  // project deleted, OnReleased.
  void Close();

  // Writes the save file. The first save of a project whose save file was
  // there but could not be read moves that file aside first
  // ("zntrsav.dat.bak", or the first free ".bak1", ".bak2" ...), so nothing
  // it still holds is lost. A save that succeeded removes the recovery copy.
  // False when the save did not succeed (logged).
  bool Save();
  // Writes the recovery copy, in the save file's format and with its
  // durable write; the save file is not touched. False when it failed.
  bool WriteRecoveryCopy();
  // The same with a text PersistencyService::BuildText made.
  bool WriteRecoveryText(const std::string &text);
  std::string GetRecoveryPath() const;
  // Removes the recovery copy (the musician chose to lose the changes).
  void RemoveRecoveryCopy();
  // Whether `folder` holds a recovery copy newer than its save file, or one
  // with no save file beside it.
  static bool HasRecoveryCopy(const std::string &folder);

  // Clears all process-wide playback and project state: the player's
  // per-channel state, the sample engine's per-channel state, the sample
  // pool, the tables with their allocation, the grooves and the table
  // ratio.
  static void ResetProcessState();

  bool IsOpen() const { return viewContext_ != nullptr; }
  Project *GetProject() const { return project_; }
  ViewContext *GetViewContext() const { return viewContext_; }
  const std::string &GetFolder() const { return folder_; }
  SaveFile GetSaveFile() const { return saveFile_; }
  // Whether the next Save must move the save file aside first.
  bool MustKeepSaveFile() const { return keepSaveFile_; }
  // For SAVE_FILE_UNREADABLE: why, as the loader said it (and logged it),
  // the most telling reason first; empty when it said nothing.
  const std::vector<std::string> &GetSaveFileErrors() const { return saveFileErrors_; }
  std::string GetSaveFileError() const { return saveFileErrors_.empty() ? std::string() : saveFileErrors_[0]; }
  // Whether the project came from the recovery copy.
  bool IsRecovered() const { return recovered_; }
  // Why the recovery copy asked for did not load; empty when it did (or
  // none was asked for).
  const std::string &GetRecoveryError() const { return recoveryError_; }
  // Why Open failed, in words.
  const std::string &GetError() const { return error_; }
  // In name order.
  const std::vector<FailedSample> &GetFailedSamples() const { return failedSamples_; }
  // Undo and redo of the open project's edits; empty when a project opens.
  // A save marks its state saved.
  EditHistory &GetHistory() { return history_; }
  // Unsaved changes: edits since the last save, or a recovered project.
  bool IsModified() const { return history_.IsModified(); }
  // Every SoundFont bank of the folder, in name order: its slot and the
  // entries its presets took, or why it was refused.
  const std::vector<SamplePoolLoad::Bank> &GetBanks() const { return banks_; }

private:
  ProjectSession(const ProjectSession &) = delete;
  ProjectSession &operator=(const ProjectSession &) = delete;

  void SetAliases(const std::string &folder);
  void LoadSamples();
  void CreateProject();
  void LoadSaveFile();
  // True when the recovery copy was read into the parts.
  bool LoadRecoveryCopy();
  void SetRecoveryCopyAside();
  void InitInstruments();
  void CreateViewContext();
  void DestroyViewContext();
  // The save file that did not load goes aside; false when it could not.
  static bool KeepUnreadableSaveFile();

  Hooks *hooks_;
  std::string folder_;
  Project *project_;
  ViewContext *viewContext_;
  SaveFile saveFile_;
  bool keepSaveFile_;
  bool recovered_;
  std::vector<std::string> saveFileErrors_;
  std::string recoveryError_;
  std::string error_;
  std::vector<FailedSample> failedSamples_;
  EditHistory history_;
  std::vector<SamplePoolLoad::Bank> banks_;
};
