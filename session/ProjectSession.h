#pragma once

#include "samples/SamplePool.h"

#include <string>
#include <vector>

class Project;
class ViewContext;

// Opens and closes one project folder the way the program's window does, so
// that the window, the headless renderer, the test fixtures and the fuzz
// targets all load a folder the same way and leave nothing behind for the
// next one.
//
// It lives in its own library, above the engine, the model, the samples
// and the audio and below both the window (ui) and the tools: the window's
// LoadProject / CloseProject and zintor-render call it, and it calls
// nothing of theirs. ViewContext is a header-only record, so using it here
// adds no link dependency on the ui library.
//
// The player is not started or stopped here and no view is made: the
// window initialises and closes the player itself around these steps (the
// renderer does the same in its render loop).
//
// Only one project is open at a time: the pool, the tables, the grooves,
// the player and the sample engine are process-wide. Open and Close both
// start from ResetProcessState, so that a project opened after another one
// in a long-lived process plays exactly as it would in a fresh process.
//
// Main thread only, with the player closed (not rendering).
class ProjectSession {
public:
  enum SaveFile {
    SAVE_FILE_NONE,       // no save file: instrument i got pool sample i
    SAVE_FILE_LOADED,     // the save file was read
    SAVE_FILE_UNREADABLE  // a save file is there but does not load: the
                          // defaults were loaded as for SAVE_FILE_NONE, and
                          // the file must not be overwritten unasked
  };

  // A sample file of the project's "samples" folder that is not in the pool
  // after the load, with the pool's reason (the one it logged, or why it
  // was not tried).
  struct FailedSample {
    std::string name;
    std::string reason;
  };

  static const char *const SAVE_FILE_NAME;  // "zntrsav.dat"

  ProjectSession();
  ~ProjectSession();  // closes

  // Every step of opening, in the window's order: ResetProcessState,
  // SetAliases, LoadSamples, CreateProject, LoadSaveFile, InitInstruments,
  // CreateViewContext. False (with GetError) only when `folder` is not a
  // folder; nothing is loaded then. An unreadable save file still opens.
  bool Open(const std::string &folder);
  // Every step of closing: ReleaseProcessState, DestroyViewContext.
  void Close();

  // The steps, for a caller that does its own work between them. Each
  // expects the ones before it to have run.
  //
  // Clears all process-wide playback and project state: the player's
  // per-channel state, the sample engine's per-channel state, the sample
  // pool, the tables with their allocation, the grooves and the table
  // ratio. What the window's load calls "reset the player's per-channel
  // state" is the first part of it; the rest is empty there already.
  static void ResetProcessState();
  // "project" is the folder, "samples" is "project:samples".
  void SetAliases(const std::string &folder);
  // Fills the pool from "samples:" and notes the files that failed.
  void LoadSamples();
  void CreateProject();
  // The save file through the PersistencyService, or without one (or with
  // one that does not load) pool sample i for sample instrument i.
  void LoadSaveFile();
  // Every instrument initialised, with watched-variable notifications off.
  void InitInstruments();
  ViewContext *CreateViewContext();
  // Closing: the pool, the tables and their allocation, the player's and
  // the engine's per-channel state; the project stays until the context
  // (or, without one, the session) deletes it.
  void ReleaseProcessState();
  // Deletes the context, which deletes the project.
  void DestroyViewContext();

  bool IsOpen() const { return viewContext_ != nullptr; }
  Project *GetProject() const { return project_; }
  ViewContext *GetViewContext() const { return viewContext_; }
  const std::string &GetFolder() const { return folder_; }
  SaveFile GetSaveFile() const { return saveFile_; }
  // For SAVE_FILE_UNREADABLE: why, as the loader said it (and logged it),
  // the most telling reason first; empty when it said nothing.
  const std::vector<std::string> &GetSaveFileErrors() const { return saveFileErrors_; }
  std::string GetSaveFileError() const { return saveFileErrors_.empty() ? std::string() : saveFileErrors_[0]; }
  // Why Open failed, in words.
  const std::string &GetError() const { return error_; }
  // In name order.
  const std::vector<FailedSample> &GetFailedSamples() const { return failedSamples_; }
  // Every SoundFont bank of the folder, in name order: its slot and the
  // entries its presets took, or why it was refused.
  const std::vector<SamplePoolLoad::Bank> &GetBanks() const { return banks_; }

private:
  ProjectSession(const ProjectSession &) = delete;
  ProjectSession &operator=(const ProjectSession &) = delete;

  std::string folder_;
  Project *project_;
  ViewContext *viewContext_;
  SaveFile saveFile_;
  std::vector<std::string> saveFileErrors_;
  std::string error_;
  std::vector<FailedSample> failedSamples_;
  std::vector<SamplePoolLoad::Bank> banks_;
};
