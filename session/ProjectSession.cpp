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

const char *const ProjectSession::SAVE_FILE_NAME = "zntrsav.dat";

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

}  // namespace

ProjectSession::ProjectSession() : project_(nullptr), viewContext_(nullptr), saveFile_(SAVE_FILE_NONE) {}

ProjectSession::~ProjectSession() { Close(); }

bool ProjectSession::Open(const std::string &folder) {
  Close();
  error_.clear();
  saveFileError_.clear();
  failedSamples_.clear();
  saveFile_ = SAVE_FILE_NONE;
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
  LoadSaveFile();
  InitInstruments();
  CreateViewContext();
  return true;
}

void ProjectSession::Close() {
  if (!viewContext_ && !project_) return;
  ReleaseProcessState();
  DestroyViewContext();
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
  std::string path = Path(std::string("project:") + SAVE_FILE_NAME).GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  // Whatever stands there is the save file, loaded or refused: a link that
  // leads nowhere is not a project without one.
  if (fs && fs->GetKind(path.c_str()) != FileSystem::NO_ENTRY) {
    LineRecorder recorder;
    if (PersistencyService::GetInstance()->Load()) {
      saveFile_ = SAVE_FILE_LOADED;
      return;
    }
    // Nothing of a file that fails is restored: the project is as new.
    saveFile_ = SAVE_FILE_UNREADABLE;
    saveFileError_ = recorder.FirstError();
  }
  project_->GetInstrumentBank()->AssignDefaultSamples();
}

void ProjectSession::InitInstruments() {
  WatchedVariable::Disable();
  project_->GetInstrumentBank()->InitAll();
  WatchedVariable::Enable();
}

ViewContext *ProjectSession::CreateViewContext() {
  if (!viewContext_) viewContext_ = new ViewContext(project_);
  return viewContext_;
}

void ProjectSession::ReleaseProcessState() { ResetProcessState(); }

void ProjectSession::DestroyViewContext() {
  if (viewContext_) {
    delete viewContext_;  // deletes the project
  } else {
    delete project_;
  }
  viewContext_ = nullptr;
  project_ = nullptr;
}
