#include "foundation/PersistencyService.h"

#include "foundation/FileSystem.h"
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

bool PersistencyService::Load() { return LoadFrom(SaveFilePath()); }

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

// The file's own name, as the musician knows it.
std::string BaseName(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether what stands at the path may be read as a save file. Only a
// regular file (or a link to one) is: a FIFO would block the load, and a
// link that leads nowhere is not the same as no save file at all. Only the
// absence of any entry goes unreported.
bool IsReadableKind(FileSystem *fs, const std::string &path) {
  const std::string name = BaseName(path);
  switch (fs->GetKind(path.c_str())) {
    case FileSystem::NO_ENTRY:
      return false;
    case FileSystem::REGULAR_FILE:
      return true;
    case FileSystem::FOLDER:
      Trace::Error("%s is a folder, not a save file", name.c_str());
      return false;
    case FileSystem::BROKEN_LINK:
      Trace::Error("%s is a link that leads to no file", name.c_str());
      return false;
    case FileSystem::SPECIAL_FILE:
      break;
  }
  Trace::Error("%s is not a regular file", name.c_str());
  return false;
}

// Reads the whole file; false when it is no regular file, cannot be opened
// or read, or is larger than the limit.
bool ReadWholeFile(const std::string &path, std::vector<char> *buffer) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs || !IsReadableKind(fs, path)) return false;
  I_File *file = fs->Open(path.c_str(), "r");
  if (!file) {
    Trace::Error("%s cannot be opened", BaseName(path).c_str());
    return false;
  }
  bool ok = file->Seek(0, 2) == 0;
  long size = ok ? file->Tell() : -1;
  ok = ok && size >= 0 && static_cast<unsigned long>(size) <= PersistencyService::MAX_FILE_SIZE;
  if (!ok && size > 0)
    Trace::Error("could not allocate space for %llu bytes", static_cast<unsigned long long>(size) + 1);
  if (ok) {
    buffer->assign(static_cast<size_t>(size) + 1, 0);
    ok = file->Seek(0, 0) == 0 && (size == 0 || file->Read(buffer->data(), 1, static_cast<int>(size)) == size);
  }
  file->Close();
  delete file;
  return ok;
}

// What the XML parser found wrong and where: "<name> is damaged: <its
// words> at line N". An empty text has no position; its fault is on line 1.
std::string DamagedMessage(const std::string &path, const TiXmlDocument &document) {
  std::string description = document.ErrorDesc() ? document.ErrorDesc() : "unreadable";
  if (!description.empty() && description[description.size() - 1] == '.') description.erase(description.size() - 1);
  const int line = document.ErrorRow() > 0 ? document.ErrorRow() : 1;
  return BaseName(path) + " is damaged: " + description + " at line " + std::to_string(line);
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
    *reason = path + " is nested more than " + std::to_string(XmlNesting::MAX_DEPTH) + " levels deep";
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

bool PersistencyService::LoadFrom(const std::string &path) {
  std::vector<char> buffer;
  if (!ReadWholeFile(path, &buffer)) return false;
  const size_t fileSize = buffer.size() - 1;

  // The library parses nested elements recursively: a text nested deeper
  // than any real save file is refused before it can overflow the stack.
  // The scan stops at the first zero byte, as the library does, so a
  // compressed file (whose size field holds one) passes it.
  if (!XmlNesting::Acceptable(buffer.data(), fileSize, path.c_str())) return false;
  PersistencyDocument document(path.c_str());
  document.Parse(buffer.data());
  if (document.Error()) {
    // Not XML: perhaps an older compressed save file. When it is not that
    // either, the file is damaged, and what the XML parser found is what
    // tells the musician so; why the bytes are no compressed file comes
    // second.
    const std::string damaged = DamagedMessage(path, document);
    document.Clear();
    document.ClearError();
    std::string reason;
    if (!ParseCompressed(reinterpret_cast<const unsigned char *>(buffer.data()), fileSize, path, &document, &reason)) {
      Trace::Error("%s", damaged.c_str());
      Trace::Error("%s", reason.c_str());
      return false;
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
    Trace::Error("could not find master node");
    return false;
  }

  for (TiXmlElement *element = master->FirstChildElement(); element; element = element->NextSiblingElement()) {
    for (Node *n = FirstNode(); n; n = n->next) {
      Persistent *part = dynamic_cast<Persistent *>(n->item);
      if (part && part->Restore(element)) break;
    }
  }
  return true;
}
