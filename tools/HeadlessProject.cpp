/*
 * Builds a project from a folder in a fixed order: platform, services, path aliases, sample pool,
 * project, save file, instruments, and last the view context. Open begins with Close, because the
 * pool, tables and player are shared by the process and must not carry over from the previous
 * project. The outcome is left in the error text, the load log and the list of failed samples,
 * which Close leaves readable.
 */
#include "tools/HeadlessProject.h"

#include "engine/Player.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/WatchedVariable.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/SampleInstrument.h"
#include "model/TableHolder.h"
#include "platform/FileSystem.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "tools/LogCapture.h"
#include "ui/ViewContext.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

const char *const HeadlessProject::SAVE_FILE_NAME = "zntrsav.dat";

namespace {

bool IsDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool HasWavExtension(const std::string &name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // The cast matters because tolower is undefined for negative char values, which bytes outside
  // ASCII can be. "Kick.WAV" passes as well as "kick.wav".
  for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

HeadlessProject::HeadlessProject() : project_(nullptr), viewContext_(nullptr), hasSaveFile_(false) {}

HeadlessProject::~HeadlessProject() { Close(); }

HeadlessProject::Status HeadlessProject::Open(const std::string &folder, LogCapture &log) {
  // Comes before the folder check, so even an Open that fails leaves the earlier project closed.
  Close();
  error_.clear();
  loadLog_.clear();
  failedSamples_.clear();
  folder_ = folder;

  if (!IsDirectory(folder)) {
    error_ = Exists(folder) ? "not a folder: " + folder : "no such project folder: " + folder;
    return NO_FOLDER;
  }
  size_t mark = log.Mark();
  InstallHeadlessPlatform();

  // The persistency service must exist before the project's parts: each
  // Persistent attaches to the service that exists when it is built.
  PersistencyService::GetInstance();
  SampleInstrument::ResetEngineState();
  Player::GetInstance()->ResetPlaybackState();

  Path::SetAlias("project", folder.c_str());
  Path::SetAlias("samples", "project:samples");
  SamplePool::GetInstance()->Load();

  project_ = new Project();
  // Whatever stands there is the save file, loaded or refused: a link that
  // leads nowhere is not a project without one.
  FileSystem *fs = FileSystem::GetInstance();
  hasSaveFile_ = fs && fs->GetKind((folder + "/" + SAVE_FILE_NAME).c_str()) != FileSystem::NO_ENTRY;
  if (hasSaveFile_) {
    // A damaged file is reported in several lines, the most telling first.
    const size_t loadMark = log.Mark();
    if (!PersistencyService::GetInstance()->Load()) {
      // Searching from loadMark instead of mark keeps an error logged earlier, such as during the
      // pool's load, from being given as the reason.
      std::string reason = log.FirstError(loadMark);
      error_ = folder + "/" + SAVE_FILE_NAME + " does not load" + (reason.empty() ? std::string() : ": " + reason);
      loadLog_.assign(log.Lines().begin() + mark, log.Lines().end());
      // No view context owns the project yet, so it is deleted directly. The pool and tables are
      // reset here because a later Close sees two null pointers and skips them.
      delete project_;
      project_ = nullptr;
      SamplePool::GetInstance()->Reset();
      TableHolder::GetInstance()->Reset();
      return BAD_SAVE_FILE;
    }
  } else {
    project_->GetInstrumentBank()->AssignDefaultSamples();
  }

  WatchedVariable::Disable();
  project_->GetInstrumentBank()->InitAll();
  WatchedVariable::Enable();

  // The context takes over the project. Creating it last means IsOpen is true only after
  // everything before it has succeeded.
  viewContext_ = new ViewContext(project_);
  FindFailedSamples();
  loadLog_.assign(log.Lines().begin() + mark, log.Lines().end());
  return OPENED;
}

// Calling it again, or without an open project, does nothing, since both pointers are null.
void HeadlessProject::Close() {
  if (viewContext_) {
    delete viewContext_;  // deletes the project
  } else {
    delete project_;
  }
  if (viewContext_ || project_) {
    SamplePool::GetInstance()->Reset();
    TableHolder::GetInstance()->Reset();
    Player::GetInstance()->ResetPlaybackState();
  }
  viewContext_ = nullptr;
  project_ = nullptr;
}

void HeadlessProject::FindFailedSamples() {
  std::set<std::string> loaded;
  SamplePool *pool = SamplePool::GetInstance();
  char **names = pool->GetNames();
  // Slots without a name are skipped, as a std::string cannot be built from null.
  for (int i = 0; i < pool->GetNameListSize(); i++)
    if (names[i]) loaded.insert(names[i]);

  std::string samples = folder_ + "/samples";
  DIR *dir = opendir(samples.c_str());
  // A project without a samples folder has no failed samples; this is not an error.
  if (!dir) return;
  while (struct dirent *entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!HasWavExtension(name) || loaded.count(name)) continue;
    struct stat st;
    // Leaves out folders named like a WAV file and links that lead nowhere.
    if (stat((samples + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    failedSamples_.push_back(name);
  }
  closedir(dir);
  // readdir gives no fixed order. The sort compares bytes, so "Kick.wav" comes before "hat.wav".
  std::sort(failedSamples_.begin(), failedSamples_.end());
}
