/*
 * Resolves path texts through a process-wide alias table and answers questions about name, parent
 * and type. GetUnixPath, GetParent and Probe build on GetPath, while GetName, Matches and Compare
 * use the stored text. Exists, IsFile and IsDirectory share the type that Probe remembers. The
 * table has no lock, so SetAlias must not overlap lookups on other threads.
 */
#include "foundation/Path.h"

#include "foundation/FileSystem.h"
#include "foundation/T_SimpleList.h"
#include "foundation/Trace.h"
#include "foundation/Wildcard.h"

#include <atomic>
#include <cstring>

namespace {

struct Alias {
  std::string name;
  std::string path;
};

// In order of first registration; never shrinks.
T_SimpleList<Alias> &Aliases() {
  // Never deleted, so paths can still be resolved while static objects are being destroyed.
  static T_SimpleList<Alias> *aliases = new T_SimpleList<Alias>(true);
  return *aliases;
}

const Alias *FindAlias(const std::string &name) {
  for (T_SimpleList<Alias>::Node *n = Aliases().FirstNode(); n; n = n->next)
    if (n->item->name == name) return n->item;
  return nullptr;
}

// Atomic because several threads may resolve at once; the exchange lets just one of them log.
std::atomic<bool> loopLogged(false);

}  // namespace

Path::Path() : typeKnown_(false), type_(0) {}
Path::Path(const char *path) : path_(path ? path : ""), typeKnown_(false), type_(0) {}
Path::Path(const std::string &path) : path_(path), typeKnown_(false), type_(0) {}
Path::Path(const Path &other) : path_(other.path_), typeKnown_(other.typeKnown_), type_(other.type_) {}

Path &Path::operator=(const Path &other) {
  if (this != &other) {
    path_ = other.path_;
    resolved_.clear();
    typeKnown_ = false;
    type_ = 0;
  }
  return *this;
}

Path::~Path() {}

void Path::SetAlias(const char *alias, const char *path) {
  if (!alias) return;
  std::string name(alias);
  std::string target(path ? path : "");
  for (T_SimpleList<Alias>::Node *n = Aliases().FirstNode(); n; n = n->next) {
    // Replacing in place keeps one entry per name, which FindAlias relies on, as it returns the
    // first match.
    if (n->item->name == name) {
      n->item->path = target;
      return;
    }
  }
  Alias *a = new Alias;
  a->name = name;
  a->path = target;
  Aliases().Insert(a);
}

std::string Path::GetPath() const {
  std::string text = path_;
  for (int expansions = 0;; expansions++) {
    // With samples set to "project:samples" and project to "/songs/a", "samples:kick.wav" becomes
    // "project:samples/kick.wav" and then "/songs/a/samples/kick.wav", where no colon is left.
    std::string::size_type colon = text.find(':');
    if (colon == std::string::npos) break;
    const Alias *alias = FindAlias(text.substr(0, colon));
    if (!alias) break;
    // Tested after the lookup, so a text that needs exactly 16 expansions still resolves without a
    // log line.
    if (expansions == MAX_ALIAS_EXPANSIONS) {
      // A self-referring alias would otherwise hang the program (and grow
      // the text without end).
      if (!loopLogged.exchange(true)) Trace::Error("Alias loop while resolving %s", path_.c_str());
      break;
    }
    text = alias->path + "/" + text.substr(colon + 1);
  }
  resolved_ = text;
  return text;
}

std::string Path::GetUnixPath() const {
  std::string text = GetPath();
  for (std::string::size_type i = 0; i < text.size(); i++)
    if (text[i] == '\\') text[i] = '/';
  return text;
}

std::string Path::GetName() const {
  std::string::size_type slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0) return path_.substr(slash + 1);
  return path_;
}

std::string Path::BaseName(const std::string &text) {
  const std::string::size_type slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

Path Path::GetParent() const {
  std::string text = GetUnixPath();
  // Shorter texts would make size() - 2 wrap. Searching from there skips the last character, so
  // "a/b/" gives "a".
  if (text.size() < 2) return Path(text);
  std::string::size_type slash = text.rfind('/', text.size() - 2);
  if (slash == std::string::npos) return Path(text);
  return Path(text.substr(0, slash));
}

void Path::Probe() {
  if (typeKnown_) return;
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return;  // not remembered: a file system may be installed later
  // Probed on the resolved text: an aliased path ("samples:kick.wav") would
  // otherwise never exist. A text without a registered alias resolves to
  // itself, so nothing else changes.
  type_ = fs->GetFileType(GetPath().c_str());
  typeKnown_ = true;
}

// With no file system installed, type_ is still 0, so this and the two checks below answer false.
bool Path::Exists() {
  Probe();
  return type_ != 0;
}

bool Path::IsFile() {
  Probe();
  return type_ == 1;
}

bool Path::IsDirectory() {
  Probe();
  return type_ == 2;
}

// Only the name is folded, so letters in the pattern must be lower case to match.
bool Path::Matches(const char *pattern) const { return WildcardMatchFolded(pattern, GetName()); }

int Path::Compare(const Path &other) const { return strcmp(path_.c_str(), other.path_.c_str()); }
