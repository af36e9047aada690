#include "foundation/PersistencyService.h"

#include "foundation/FileSystem.h"
#include "foundation/LoadResult.h"
#include "foundation/Lz77Decoder.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "foundation/XmlNesting.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char *const PersistencyService::SAVE_FILE_NAME = "zntrsav.dat";
const char *const PersistencyService::RECOVERY_FILE_NAME = "zntrsav.autosave";

PersistencyService::PersistencyService() : Service(PERSISTENCY_SERVICE_ID) {}

std::string PersistencyService::SaveFilePath() { return Path(std::string("project:") + SAVE_FILE_NAME).GetPath(); }

bool PersistencyService::Save() { return SaveTo(SaveFilePath()); }

LoadResult PersistencyService::Load() { return LoadFrom(SaveFilePath()); }

std::string PersistencyService::BuildText() {
  TiXmlDocument document;
  TiXmlElement rootElement("ZINTOR");
  TiXmlNode *root = document.InsertEndChild(rootElement);
  if (!root) {
    Trace::Error("Could not build save document");
    return std::string();
  }
  for (Node *n = FirstNode(); n; n = n->next) {
    Persistent *part = dynamic_cast<Persistent *>(n->item);
    if (part) part->Save(root);
  }
  // The document as the XML library formats it (four-space indents, no
  // declaration).
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  document.Accept(&printer);
  return printer.Str();
}

bool PersistencyService::SaveTo(const std::string &path) {
  const std::string text = BuildText();
  if (text.empty()) return false;
  return WriteText(path, text);
}

bool PersistencyService::WriteText(const std::string &path, const std::string &text) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) {
    Trace::Error("Could not save %s: no file system", path.c_str());
    return false;
  }
  // Through a link the file it leads to is replaced, beside itself, so that
  // the link stays and the file it names is the one that changes.
  const std::string target = fs->ResolveLinks(path.c_str());
  if (target.empty()) {
    Trace::Error("Could not save %s: it is a link that leads to no file", path.c_str());
    return false;
  }
  int mode = -1;
  switch (fs->GetKind(target.c_str())) {
    case FileSystem::NO_ENTRY:
      break;
    case FileSystem::REGULAR_FILE:
      // The new file gets the old one's permissions: a private save stays
      // private, and one the musician made read-only is not replaced.
      mode = fs->GetMode(target.c_str());
      if (mode >= 0 && (mode & 0200) == 0) {
        Trace::Error("Could not save %s: the save file is read-only", path.c_str());
        return false;
      }
      break;
    case FileSystem::FOLDER:
      Trace::Error("Could not save %s: a folder stands in its place", path.c_str());
      return false;
    default:
      Trace::Error("Could not save %s: it is not a regular file", path.c_str());
      return false;
  }

  const std::string temporary = target + ".new";
  // A side file a save cut short left behind is never read. It goes before
  // the new one is made: a link standing there is removed, not written
  // through, and a FIFO cannot block the save.
  if (fs->GetKind(temporary.c_str()) != FileSystem::FOLDER) fs->Delete(temporary.c_str());
  I_File *file = fs->Open(temporary.c_str(), "w");
  if (!file) {
    Trace::Error("Could not save %s: cannot create %s", path.c_str(), temporary.c_str());
    return false;
  }
  // Before any byte is written, so the text is never readable by more
  // people than the old file allowed. Only when it differs: a card's file
  // system that gives every file one mode may refuse any change of it.
  bool ok = mode < 0 || fs->GetMode(temporary.c_str()) == mode || fs->SetMode(temporary.c_str(), mode);
  const int size = static_cast<int>(text.size());
  ok = ok && (size == 0 || file->Write(text.data(), 1, size) == size);
  file->Close();
  ok = ok && !file->HasError();
  delete file;
  if (!ok) {
    Trace::Error("Could not save %s: write failed", path.c_str());
    fs->Delete(temporary.c_str());
    return false;
  }
  if (!fs->Rename(temporary.c_str(), target.c_str())) {
    Trace::Error("Could not save %s: cannot replace the previous save", path.c_str());
    fs->Delete(temporary.c_str());
    return false;
  }
  // The new save is in place, but until its folder is on the device a power
  // cut may bring back the old one, or none.
  const std::string::size_type slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
  if (!fs->SyncFolder(folder.c_str())) {
    Trace::Error(
        "Could not save %s: the folder could not be forced to the storage device, the new save may not "
        "survive a power cut",
        path.c_str());
    return false;
  }
  return true;
}

namespace {

// Every refusal of a load goes to the log and to the caller's result, in
// the same words.
bool Refuse(LoadResult *result, const std::string &reason) {
  Trace::Error("%s", reason.c_str());
  result->Fail(reason);
  return false;
}

// Whether what stands at the path may be read as a save file. Only a
// regular file (or a link to one) is: a FIFO would block the load, and a
// link that leads nowhere is not the same as no save file at all. Only the
// absence of any entry goes unreported.
bool IsReadableKind(FileSystem *fs, const std::string &path, LoadResult *result) {
  const std::string name = Path::BaseName(path);
  switch (fs->GetKind(path.c_str())) {
    case FileSystem::NO_ENTRY:
      result->Fail("");
      return false;
    case FileSystem::REGULAR_FILE:
      return true;
    case FileSystem::FOLDER:
      return Refuse(result, name + " is a folder, not a save file");
    case FileSystem::BROKEN_LINK:
      return Refuse(result, name + " is a link that leads to no file");
    case FileSystem::SPECIAL_FILE:
      break;
  }
  return Refuse(result, name + " is not a regular file");
}

// Reads the whole file; false when it is no regular file, cannot be opened
// or read, or is larger than the limit.
bool ReadWholeFile(const std::string &path, std::vector<char> *buffer, LoadResult *result) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return Refuse(result, "no file system");
  if (!IsReadableKind(fs, path, result)) return false;
  I_File *file = fs->Open(path.c_str(), "r");
  if (!file) return Refuse(result, Path::BaseName(path) + " cannot be opened");
  bool ok = file->Seek(0, 2) == 0;
  long size = ok ? file->Tell() : -1;
  ok = ok && size >= 0 && static_cast<unsigned long>(size) <= PersistencyService::MAX_FILE_SIZE;
  if (!ok && size > 0)
    Refuse(result,
           "could not allocate space for " + std::to_string(static_cast<unsigned long long>(size) + 1) + " bytes");
  if (ok) {
    buffer->assign(static_cast<size_t>(size) + 1, 0);
    ok = file->Seek(0, 0) == 0 && (size == 0 || file->Read(buffer->data(), 1, static_cast<int>(size)) == size);
  }
  file->Close();
  delete file;
  if (!ok && result->Succeeded()) Refuse(result, Path::BaseName(path) + " cannot be read");
  return ok;
}

// An XML document, perhaps after a byte order mark and white space; the
// older compressed form starts with its size, and a file too short to hold
// one is not of that form either.
bool LooksLikeXml(const char *text, size_t size) {
  if (size < 4) return true;
  size_t i = 0;
  if (static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    i = 3;
  while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) i++;
  return i < size && text[i] == '<';
}

// What the XML parser found wrong and where: "<name> is damaged: <its
// words> at line N". An empty text has no position; its fault is on line 1.
std::string DamagedMessage(const std::string &path, const TiXmlDocument &document) {
  std::string description = document.ErrorDesc() ? document.ErrorDesc() : "unreadable";
  if (!description.empty() && description[description.size() - 1] == '.') description.erase(description.size() - 1);
  const int line = document.ErrorRow() > 0 ? document.ErrorRow() : 1;
  return Path::BaseName(path) + " is damaged: " + description + " at line " + std::to_string(line);
}

// The older compressed form: a 32-bit little-endian size and then the
// compressed text. Every size in it is checked before use. On failure
// `reason` says why the bytes are not such a file and the document is left
// empty.
bool ParseCompressed(const unsigned char *bytes, size_t size, const std::string &path, PersistencyDocument *document,
                     std::string *reason) {
  if (size < 4) {
    *reason = "could not find master node";
    return false;
  }
  const uint32_t declared = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (declared > PersistencyService::MAX_UNCOMPRESSED_SIZE) {
    const uint32_t requested = declared > 0x7FFFFFFEu ? 0x7FFFFFFFu : declared + 1;
    *reason = "could not allocate space for " + std::to_string(requested) + " bytes";
    return false;
  }
  std::vector<uint8_t> text(static_cast<size_t>(declared) + 1, 0);
  size_t written = 0;
  if (Lz77Decoder::Decode(bytes + 4, size - 4, text.data(), declared, &written) != Lz77Decoder::OK) {
    *reason = "Corrupt compressed save file " + path;
    return false;
  }
  text[written] = 0;
  const char *xml = reinterpret_cast<const char *>(text.data());
  if (XmlNesting::Depth(xml, written) > XmlNesting::MAX_DEPTH) {
    *reason = XmlNesting::TooDeep(path);
    return false;
  }
  document->Parse(xml);
  if (document->Error()) {
    // A partial tree: nothing of it is restored.
    document->Clear();
    *reason = "could not find master node";
    return false;
  }
  return true;
}

}  // namespace

TiXmlElement *PersistencyService::ReadDocument(const std::string &path, PersistencyDocument &document,
                                               LoadResult &result) {
  std::vector<char> buffer;
  if (!ReadWholeFile(path, &buffer, &result)) return nullptr;
  const size_t fileSize = buffer.size() - 1;

  // The library parses nested elements recursively: a text nested deeper
  // than any real save file is refused before it can overflow the stack.
  // The scan stops at the first zero byte, as the library does, so a
  // compressed file (whose size field holds one) passes it.
  if (XmlNesting::Depth(buffer.data(), fileSize) > XmlNesting::MAX_DEPTH) {
    Refuse(&result, XmlNesting::TooDeep(path));
    return nullptr;
  }
  // Where each node stands in the text only matters for telling where a
  // damaged file goes wrong, and keeping it costs a fifth of the parse:
  // the text is parsed without it, and once more with it when it fails.
  const int tabSize = document.TabSize();
  document.SetTabSize(0);
  document.Parse(buffer.data());
  if (document.Error()) {
    document.Clear();
    document.ClearError();
    document.SetTabSize(tabSize);
    document.Parse(buffer.data());
    // Not XML: perhaps an older compressed save file. When it is not that
    // either, the file is damaged. For a file that looks like XML, what the
    // XML parser found is what tells the musician so, and why the bytes
    // are no compressed file comes second; for one that does not, the
    // compressed reading's reason comes first.
    const std::string damaged = DamagedMessage(path, document);
    document.Clear();
    document.ClearError();
    std::string reason;
    if (!ParseCompressed(reinterpret_cast<const unsigned char *>(buffer.data()), fileSize, path, &document, &reason)) {
      const bool xml = LooksLikeXml(buffer.data(), fileSize);
      Refuse(&result, xml ? damaged : reason);
      Refuse(&result, xml ? reason : damaged);
      return nullptr;
    }
  }

  TiXmlElement *master = nullptr;
  for (TiXmlNode *node = document.FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_ELEMENT && strcmp(node->Value(), "ZINTOR") == 0) {
      master = node->ToElement();
      break;
    }
  }
  if (!master) {
    Refuse(&result, "could not find master node");
    return nullptr;
  }

  return master;
}

LoadResult PersistencyService::Check(const std::string &path) {
  LoadResult result;
  PersistencyDocument document(path.c_str());
  ReadDocument(path, document, result);
  return result;
}

LoadResult PersistencyService::LoadFrom(const std::string &path) {
  LoadResult result;
  PersistencyDocument document(path.c_str());
  TiXmlElement *master = ReadDocument(path, document, result);
  if (!master) return result;

  for (TiXmlElement *element = master->FirstChildElement(); element; element = element->NextSiblingElement()) {
    for (Node *n = FirstNode(); n; n = n->next) {
      Persistent *part = dynamic_cast<Persistent *>(n->item);
      if (part && part->Restore(element)) break;
    }
  }
  return result;
}
