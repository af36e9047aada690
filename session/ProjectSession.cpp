#include "session/ProjectSession.h"

#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/FileSystem.h"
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

const char ERROR_PREFIX[] = "[*ERROR*] ";
// What the pool logs before it reads each file.
const char LOADING_PREFIX[] = "[SAMPLEPOOL] Loading ";

bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Keeps the lines logged while it is installed and hands each one on to the
// logger that was there before, so that the program's log (or the
// renderer's capture) still sees every line.
class LineRecorder : public Trace::Logger {
public:
  LineRecorder() : previous_(Trace::GetInstance()->SetLogger(this)) {}
  ~LineRecorder() override { Trace::GetInstance()->SetLogger(previous_); }

  void AddLine(const char *line) override {
    if (!line) return;
    lines_.push_back(line);
    if (previous_) {
      previous_->AddLine(line);
      return;
    }
    // Nothing installed yet: the line goes where Trace sends it then.
    Trace *trace = Trace::GetInstance();
    trace->SetLogger(nullptr);
    trace->AddLine(line);
    trace->SetLogger(this);
  }

  const std::vector<std::string> &Lines() const { return lines_; }

  // The first error line, without its tag; empty when there is none. A
  // damaged file is reported in several lines, the most telling first.
  std::string FirstError() const {
    for (const std::string &line : lines_)
      if (StartsWith(line, ERROR_PREFIX)) return line.substr(std::strlen(ERROR_PREFIX));
    return std::string();
  }

private:
  LineRecorder(const LineRecorder &) = delete;
  LineRecorder &operator=(const LineRecorder &) = delete;

  Trace::Logger *previous_;
  std::vector<std::string> lines_;
};

// The reason a file was not loaded: the first error the pool's load logged
// while that file was being read (the reader's own cause comes before the
// pool's general "Failed to load samples"), else a file the pool never
// reached.
std::string FailureReason(const std::vector<std::string> &lines, const std::string &name) {
  std::string current;
  for (const std::string &line : lines) {
    if (StartsWith(line, LOADING_PREFIX)) {
      current = line.substr(std::strlen(LOADING_PREFIX));
    } else if (current == name && StartsWith(line, ERROR_PREFIX)) {
      return line.substr(std::strlen(ERROR_PREFIX));
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "not read: the pool holds %d samples at most", SamplePool::MAX_SAMPLES);
  return text;
}

// How many ".bakN" names the first save of an unreadable file tries.
const int MAX_BACKUPS = 1000;

std::string InProject(const char *name) { return Path(std::string("project:") + name).GetPath(); }

std::string RecoveryPath() { return InProject(PersistencyService::RECOVERY_FILE_NAME); }

}  // namespace

ProjectSession::ProjectSession()
    : hooks_(nullptr), project_(nullptr), viewContext_(nullptr), saveFile_(SAVE_FILE_NONE), keepSaveFile_(false),
      recovered_(false) {}

ProjectSession::~ProjectSession() { Close(); }

bool ProjectSession::Open(const std::string &folder, Recovery recovery) {
  Close();
  error_.clear();
  saveFileError_.clear();
  recoveryError_.clear();
  failedSamples_.clear();
  saveFile_ = SAVE_FILE_NONE;
  keepSaveFile_ = false;
  recovered_ = false;
  folder_ = folder;

  FileSystem *fs = FileSystem::GetInstance();
  int type = fs ? fs->GetFileType(folder.c_str()) : 0;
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
  if (!recovered_) LoadSaveFile();
  InitInstruments();
  CreateViewContext();
  history_.Attach(project_);
  if (recovered_) history_.MarkUnsaved();
  return true;
}

void ProjectSession::Close() {
  if (!viewContext_ && !project_) return;
  if (hooks_) hooks_->OnClosing();
  history_.Attach(nullptr);
  ResetProcessState();
  if (hooks_) hooks_->OnReleasing();
  DestroyViewContext();
  if (hooks_) hooks_->OnReleased();
}

bool ProjectSession::Save() {
  if (keepSaveFile_) {
    if (!KeepUnreadableSaveFile()) return false;
    keepSaveFile_ = false;
  }
  if (!PersistencyService::GetInstance()->Save()) return false;
  history_.MarkSaved();
  RemoveRecoveryCopy();
  return true;
}

bool ProjectSession::WriteRecoveryCopy() { return WriteRecoveryText(PersistencyService::GetInstance()->BuildText()); }

bool ProjectSession::WriteRecoveryText(const std::string &text) {
  if (!IsOpen() || text.empty()) return false;
  return PersistencyService::GetInstance()->WriteText(RecoveryPath(), text);
}

std::string ProjectSession::GetRecoveryPath() const { return RecoveryPath(); }

void ProjectSession::RemoveRecoveryCopy() {
  FileSystem *fs = FileSystem::GetInstance();
  const std::string path = RecoveryPath();
  if (!fs || fs->GetKind(path.c_str()) == FileSystem::NO_ENTRY) return;
  if (fs->Delete(path.c_str()) != 0) Trace::Error("Could not remove %s", path.c_str());
}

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
  return copyTime > saveTime;
}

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
  LineRecorder recorder;
  SamplePool *pool = SamplePool::GetInstance();
  pool->Load();

  std::set<std::string> loaded;
  char **names = pool->GetNames();
  for (int i = 0; i < pool->GetNameListSize(); i++)
    if (names[i]) loaded.insert(names[i]);

  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return;
  I_Dir *dir = fs->OpenDir(Path("samples:").GetPath().c_str());
  if (!dir) return;
  dir->GetContent("*.wav");
  I_Iterator<Path> *it = dir->GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Path *entry = it->CurrentItem();
    std::string name = entry->GetName();
    if (!entry->IsFile() || loaded.count(name)) continue;
    failedSamples_.push_back(FailedSample{name, FailureReason(recorder.Lines(), name)});
  }
  delete it;
  delete dir;
  std::sort(failedSamples_.begin(), failedSamples_.end(),
            [](const FailedSample &a, const FailedSample &b) { return a.name < b.name; });
}

void ProjectSession::CreateProject() {
  DestroyViewContext();
  project_ = new Project();
}

void ProjectSession::LoadSaveFile() {
  saveFileError_.clear();
  saveFile_ = SAVE_FILE_NONE;
  std::string path = PersistencyService::SaveFilePath();
  FileSystem *fs = FileSystem::GetInstance();
  // Whatever stands there is the save file, loaded or refused: a link that
  // leads nowhere is not a project without one.
  if (fs && fs->GetKind(path.c_str()) != FileSystem::NO_ENTRY) {
    LineRecorder recorder;
    if (PersistencyService::GetInstance()->Load()) {
      saveFile_ = SAVE_FILE_LOADED;
      return;
    }
    // Nothing of a file that fails is restored: the project is as new, and
    // saving over the file would lose whatever it still holds.
    saveFile_ = SAVE_FILE_UNREADABLE;
    keepSaveFile_ = true;
    saveFileError_ = recorder.FirstError();
  }
  project_->GetInstrumentBank()->AssignDefaultSamples();
}

bool ProjectSession::LoadRecoveryCopy() {
  LineRecorder recorder;
  if (PersistencyService::GetInstance()->LoadFrom(RecoveryPath())) {
    // The save file stays as it is until the musician saves.
    FileSystem *fs = FileSystem::GetInstance();
    const std::string save = PersistencyService::SaveFilePath();
    saveFile_ = fs && fs->GetKind(save.c_str()) != FileSystem::NO_ENTRY ? SAVE_FILE_LOADED : SAVE_FILE_NONE;
    return true;
  }
  recoveryError_ = recorder.FirstError();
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
  if (!fs->Rename(copy.c_str(), old.c_str())) {
    Trace::Error("Could not move %s to %s", copy.c_str(), old.c_str());
    return;
  }
  fs->SyncFolder(Path("project:").GetPath().c_str());
  Trace::Log("SAVE", "The recovery copy is kept as %s", old.c_str());
}

void ProjectSession::InitInstruments() {
  WatchedVariable::Disable();
  project_->GetInstrumentBank()->InitAll();
  WatchedVariable::Enable();
}

void ProjectSession::CreateViewContext() {
  if (!viewContext_) viewContext_ = new ViewContext(project_);
}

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
