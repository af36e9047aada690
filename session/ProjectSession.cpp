/*
 * Opens a project folder into the process-wide singletons and one heap-allocated Project, saves
 * it, and tears it all down again. Open relies on its order: the path aliases must name the folder
 * before samples or files are looked up, the pool must be filled before default samples are
 * assigned, and the Project must exist before a file is restored into it. Loading problems end up
 * in members for the caller to read, and only a bad folder makes Open fail. Save and the recovery
 * functions find their files through the same aliases.
 */
#include "session/ProjectSession.h"

#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/FileSystem.h"
#include "foundation/LoadResult.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"
#include "foundation/WatchedVariable.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/TableHolder.h"
#include "samples/SamplePool.h"
#include "session/ViewContext.h"

namespace {

// How many ".bakN" names the first save of an unreadable file tries.
const int MAX_BACKUPS = 1000;

// The alias is resolved at each call, so the result follows the folder SetAliases was last given.
std::string InProject(const char *name) { return Path(std::string("project:") + name).GetPath(); }

std::string RecoveryPath() { return InProject(PersistencyService::RECOVERY_FILE_NAME); }

}  // namespace

ProjectSession::ProjectSession()
    : hooks_(nullptr), project_(nullptr), viewContext_(nullptr), saveFile_(SAVE_FILE_NONE), keepSaveFile_(false),
      recovered_(false) {}

ProjectSession::~ProjectSession() { Close(); }

// The previous project is closed and its results cleared before the folder is even checked, so a
// failed Open leaves no project open and reports only its own error.
bool ProjectSession::Open(const std::string &folder, Recovery recovery) {
  Close();
  error_.clear();
  saveFileErrors_.clear();
  recoveryError_.clear();
  failedSamples_.clear();
  banks_.clear();
  saveFile_ = SAVE_FILE_NONE;
  keepSaveFile_ = false;
  recovered_ = false;
  folder_ = folder;

  FileSystem *fs = FileSystem::GetInstance();
  int type = fs ? fs->GetFileType(folder.c_str()) : 0;
  // Type 2 is a folder and 1 is something else of that name; any other value, including the 0 used
  // without a file system, is reported as missing. The aliases are still untouched on this return.
  if (type != 2) {
    error_ = type == 1 ? "not a folder: " + folder : "no such project folder: " + folder;
    return false;
  }
  // Each Persistent attaches to the service that exists when it is built.
  PersistencyService::GetInstance();
  ResetProcessState();
  SetAliases(folder);
  LoadSamples();
  CreateProject();
  if (hooks_) hooks_->OnProjectCreated(*project_);
  if (recovery == RECOVERY_SET_ASIDE) SetRecoveryCopyAside();
  recovered_ = recovery == RECOVERY_LOAD && LoadRecoveryCopy();
  // Reached for all three Recovery values: a copy that was ignored, set aside or refused leads to
  // the save file.
  if (!recovered_) LoadSaveFile();
  InitInstruments();
  CreateViewContext();
  // Attached only after loading and InitAll, so that neither happens under the history's eyes.
  // MarkUnsaved has to follow, because a recovered project differs from its save file before any
  // edit.
  history_.Attach(project_);
  if (recovered_) history_.MarkUnsaved();
  return true;
}

void ProjectSession::Close() {
  // Makes a repeated Close, such as the destructor's after an explicit one, skip the hooks. Both
  // pointers are tested because project_ exists before viewContext_ does.
  if (!viewContext_ && !project_) return;
  if (hooks_) hooks_->OnClosing();
  history_.Attach(nullptr);
  ResetProcessState();
  if (hooks_) hooks_->OnReleasing();
  DestroyViewContext();
  if (hooks_) hooks_->OnReleased();
}

bool ProjectSession::Save() {
  // The flag is cleared as soon as the old file is out of the way, so if the write below fails,
  // the next Save does not move anything again.
  if (keepSaveFile_) {
    if (!KeepUnreadableSaveFile()) return false;
    keepSaveFile_ = false;
  }
  if (!PersistencyService::GetInstance()->Save()) return false;
  history_.MarkSaved();
  // Runs only after a successful write; until then the recovery copy may be the only file holding
  // the changes.
  RemoveRecoveryCopy();
  return true;
}

bool ProjectSession::WriteRecoveryCopy() { return WriteRecoveryText(PersistencyService::GetInstance()->BuildText()); }

bool ProjectSession::WriteRecoveryText(const std::string &text) {
  // An empty text is refused before the file is touched, so an earlier recovery copy survives it.
  if (!IsOpen() || text.empty()) return false;
  return PersistencyService::GetInstance()->WriteText(RecoveryPath(), text);
}

std::string ProjectSession::GetRecoveryPath() const { return RecoveryPath(); }

void ProjectSession::RemoveRecoveryCopy() {
  FileSystem *fs = FileSystem::GetInstance();
  const std::string path = RecoveryPath();
  if (!fs || fs->GetKind(path.c_str()) == FileSystem::NO_ENTRY) return;
  // Delete reports success as 0, while Rename reports it as true. A failure is only logged, and
  // Save still returns true.
  if (fs->Delete(path.c_str()) != 0) Trace::Error("Could not remove %s", path.c_str());
}

// Builds its paths by hand because the folder need not be open, so the aliases may name another
// one. "songs/a" and "songs/a/" give the same paths.
bool ProjectSession::HasRecoveryCopy(const std::string &folder) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return false;
  std::string base = folder;
  if (!base.empty() && base[base.size() - 1] != '/') base += '/';
  const std::string copy = base + PersistencyService::RECOVERY_FILE_NAME;
  const std::string save = base + PersistencyService::SAVE_FILE_NAME;
  if (fs->GetKind(copy.c_str()) != FileSystem::REGULAR_FILE) return false;
  if (fs->GetKind(save.c_str()) == FileSystem::NO_ENTRY) return true;
  int64_t copyTime = 0, saveTime = 0;
  if (!fs->GetModifiedTime(copy.c_str(), copyTime) || !fs->GetModifiedTime(save.c_str(), saveTime)) return false;
  // Strictly newer: times 1001 and 1000 give true, 1000 and 1000 give false, so on a tie the save
  // file wins.
  return copyTime > saveTime;
}

// Touches singletons only, so Open can run it before a project exists and Close while one still
// does.
void ProjectSession::ResetProcessState() {
  Player::GetInstance()->ResetPlaybackState();
  SampleEngineState::Get().Reset();
  SamplePool::GetInstance()->Reset();
  TableHolder::GetInstance()->Reset();
  Groove::GetInstance()->Reset();
  // Only a loaded PROJECT element sets the ratio: a project without one
  // must not inherit the previous project's.
  SyncMaster::GetInstance()->SetTableRatio(1);
  SyncMaster::GetInstance()->Reset();
}

void ProjectSession::SetAliases(const std::string &folder) {
  folder_ = folder;
  Path::SetAlias("project", folder.c_str());
  Path::SetAlias("samples", "project:samples");
}

void ProjectSession::LoadSamples() {
  failedSamples_.clear();
  SamplePoolLoad load = SamplePool::GetInstance()->Load();
  for (const SamplePoolLoad::File &file : load.failedSamples)
    failedSamples_.push_back(FailedSample{file.name, file.result.Reason()});
  banks_ = load.banks;
}

void ProjectSession::CreateProject() {
  DestroyViewContext();
  project_ = new Project();
}

void ProjectSession::LoadSaveFile() {
  saveFileErrors_.clear();
  saveFile_ = SAVE_FILE_NONE;
  std::string path = PersistencyService::SaveFilePath();
  FileSystem *fs = FileSystem::GetInstance();
  // Whatever stands there is the save file, loaded or refused: a link that
  // leads nowhere is not a project without one.
  if (fs && fs->GetKind(path.c_str()) != FileSystem::NO_ENTRY) {
    LoadResult result = PersistencyService::GetInstance()->Load();
    if (result) {
      saveFile_ = SAVE_FILE_LOADED;
      return;
    }
    // Nothing of a file that fails is restored: the project is as new, and
    // saving over the file would lose whatever it still holds.
    saveFile_ = SAVE_FILE_UNREADABLE;
    keepSaveFile_ = true;
    saveFileErrors_ = result.Reasons();
  }
  // Reached with no save file and with a refused one; a file that loaded has returned above and
  // keeps its own sample choices.
  project_->GetInstrumentBank()->AssignDefaultSamples();
}

bool ProjectSession::LoadRecoveryCopy() {
  LoadResult result = PersistencyService::GetInstance()->LoadFrom(RecoveryPath());
  if (result) {
    // The save file stays as it is until the musician saves; when it does
    // not read, that save first keeps it aside, as after an open that met it.
    FileSystem *fs = FileSystem::GetInstance();
    const std::string save = PersistencyService::SaveFilePath();
    saveFile_ = SAVE_FILE_NONE;
    if (fs && fs->GetKind(save.c_str()) != FileSystem::NO_ENTRY) {
      // The save file is only checked here, since the project already holds the copy's contents.
      // SAVE_FILE_LOADED then means that the file would load, not that the project came from it.
      LoadResult check = PersistencyService::GetInstance()->Check(save);
      saveFile_ = check ? SAVE_FILE_LOADED : SAVE_FILE_UNREADABLE;
      keepSaveFile_ = !check;
      if (!check) saveFileErrors_ = check.Reasons();
    }
    return true;
  }
  recoveryError_ = result.Reason();
  // GetRecoveryError must not be empty after a failure, because empty tells the caller that
  // nothing went wrong.
  if (recoveryError_.empty()) recoveryError_ = std::string(PersistencyService::RECOVERY_FILE_NAME) + " cannot be read";
  // A file that fails is refused before any part is restored: the save
  // file loads into a project as new.
  Trace::Error("The recovery copy %s was not loaded and is left in place", RecoveryPath().c_str());
  return false;
}

void ProjectSession::SetRecoveryCopyAside() {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return;
  const std::string copy = RecoveryPath();
  const std::string old = copy + ".old";
  if (fs->GetKind(copy.c_str()) == FileSystem::NO_ENTRY) return;
  // If the rename fails, the copy stays under its own name and Open carries on with the save file.
  if (!fs->Rename(copy.c_str(), old.c_str())) {
    Trace::Error("Could not move %s to %s", copy.c_str(), old.c_str());
    return;
  }
  fs->SyncFolder(Path("project:").GetPath().c_str());
  Trace::Log("SAVE", "The recovery copy is kept as %s", old.c_str());
}

void ProjectSession::InitInstruments() {
  // Watchers stay quiet while InitAll runs. The switch is not tied to this project, so Enable must
  // follow on every path.
  WatchedVariable::Disable();
  project_->GetInstrumentBank()->InitAll();
  WatchedVariable::Enable();
}

void ProjectSession::CreateViewContext() {
  if (!viewContext_) viewContext_ = new ViewContext(project_);
}

// Exactly one delete may run: once a ViewContext exists it owns the project, and deleting both
// would free it twice. With neither, deleting null does nothing. Clearing both pointers is what
// Close's guard depends on.
void ProjectSession::DestroyViewContext() {
  if (viewContext_) {
    delete viewContext_;  // deletes the project
  } else {
    delete project_;
  }
  viewContext_ = nullptr;
  project_ = nullptr;
}

bool ProjectSession::KeepUnreadableSaveFile() {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return false;
  std::string saveFile = PersistencyService::SaveFilePath();
  // Gone meanwhile: nothing left to keep.
  if (fs->GetKind(saveFile.c_str()) == FileSystem::NO_ENTRY) return true;
  for (int n = 0; n < MAX_BACKUPS; ++n) {
    // n = 0 gives ".bak", 1 gives ".bak1" and 999, the last tried, ".bak999". When all are taken,
    // Save fails and the unreadable file stays untouched.
    std::string backup = saveFile + ".bak" + (n ? std::to_string(n) : std::string());
    if (fs->GetKind(backup.c_str()) != FileSystem::NO_ENTRY) continue;
    if (!fs->Rename(saveFile.c_str(), backup.c_str())) {
      Trace::Error("Could not move %s to %s", saveFile.c_str(), backup.c_str());
      return false;
    }
    fs->SyncFolder(Path("project:").GetPath().c_str());
    Trace::Log("SAVE", "The save file that could not be read is kept as %s", backup.c_str());
    return true;
  }
  Trace::Error("No free name to keep %s", saveFile.c_str());
  return false;
}
