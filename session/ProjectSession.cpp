#include "session/ProjectSession.h"

#include "engine/Player.h"
#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/LoadResult.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/WatchedVariable.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/TableHolder.h"
#include "platform/FileSystem.h"
#include "samples/SamplePool.h"
#include "ui/ViewContext.h"

const char *const ProjectSession::SAVE_FILE_NAME = "zntrsav.dat";

ProjectSession::ProjectSession() : project_(nullptr), viewContext_(nullptr), saveFile_(SAVE_FILE_NONE) {}

ProjectSession::~ProjectSession() { Close(); }

bool ProjectSession::Open(const std::string &folder) {
  Close();
  error_.clear();
  saveFileErrors_.clear();
  failedSamples_.clear();
  banks_.clear();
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
  std::string path = Path(std::string("project:") + SAVE_FILE_NAME).GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  // Whatever stands there is the save file, loaded or refused: a link that
  // leads nowhere is not a project without one.
  if (fs && fs->GetKind(path.c_str()) != FileSystem::NO_ENTRY) {
    LoadResult result = PersistencyService::GetInstance()->Load();
    if (result) {
      saveFile_ = SAVE_FILE_LOADED;
      return;
    }
    // Nothing of a file that fails is restored: the project is as new.
    saveFile_ = SAVE_FILE_UNREADABLE;
    saveFileErrors_ = result.Reasons();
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
