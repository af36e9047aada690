#include "foundation/PersistencyService.h"

#include "foundation/Lz77Decoder.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"
#include "foundation/XmlNesting.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char *const PersistencyService::SAVE_FILE = "project:zntrsav.dat";

PersistencyService::PersistencyService() : Service(PERSISTENCY_SERVICE_ID) {}

bool PersistencyService::Save() { return SaveTo(Path(SAVE_FILE).GetPath()); }

bool PersistencyService::Load() { return LoadFrom(Path(SAVE_FILE).GetPath()); }

bool PersistencyService::SaveTo(const std::string &path) {
  TiXmlDocument document;
  TiXmlElement rootElement("ZINTOR");
  TiXmlNode *root = document.InsertEndChild(rootElement);
  if (!root) {
    Trace::Error("Could not build save document");
    return false;
  }
  for (Node *n = FirstNode(); n; n = n->next) {
    Persistent *part = dynamic_cast<Persistent *>(n->item);
    if (part) part->Save(root);
  }

  // The document as the XML library formats it (four-space indents, no
  // declaration), written to the side first.
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  document.Accept(&printer);
  const std::string &text = printer.Str();

  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) {
    Trace::Error("Could not save %s: no file system", path.c_str());
    return false;
  }
  const std::string temporary = path + ".new";
  I_File *file = fs->Open(temporary.c_str(), "w");
  if (!file) {
    Trace::Error("Could not save %s: cannot create %s", path.c_str(), temporary.c_str());
    return false;
  }
  const int size = static_cast<int>(text.size());
  bool ok = size == 0 || file->Write(text.data(), 1, size) == size;
  file->Close();
  ok = ok && !file->HasError();
  delete file;
  if (!ok) {
    Trace::Error("Could not save %s: write failed", path.c_str());
    fs->Delete(temporary.c_str());
    return false;
  }
  if (!fs->Rename(temporary.c_str(), path.c_str())) {
    Trace::Error("Could not save %s: cannot replace the previous save", path.c_str());
    fs->Delete(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

// Reads the whole file; false when it cannot be opened or read or is larger
// than the limit.
bool ReadWholeFile(const std::string &path, std::vector<char> *buffer) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return false;
  I_File *file = fs->Open(path.c_str(), "r");
  if (!file) return false;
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

} // namespace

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
    // Not XML: an older compressed save file, a 32-bit little-endian size
    // and then the compressed text. Every size in it is checked before use.
    document.Clear();
    document.ClearError();
    if (fileSize < 4) {
      Trace::Error("could not find master node");
      return false;
    }
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    uint32_t declared = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (declared > MAX_UNCOMPRESSED_SIZE) {
      Trace::Error("could not allocate space for %d bytes", static_cast<int>(declared > 0x7FFFFFFEu ? 0x7FFFFFFF : declared + 1));
      return false;
    }
    std::vector<uint8_t> text(static_cast<size_t>(declared) + 1, 0);
    size_t written = 0;
    Lz77Decoder::Status status =
        Lz77Decoder::Decode(bytes + 4, fileSize - 4, text.data(), declared, &written);
    if (status != Lz77Decoder::OK) {
      Trace::Error("Corrupt compressed save file %s", path.c_str());
      return false;
    }
    text[written] = 0;
    if (!XmlNesting::Acceptable(reinterpret_cast<const char *>(text.data()), written, path.c_str())) return false;
    document.Parse(reinterpret_cast<const char *>(text.data()));
    // A text that does not parse either leaves a partial tree: nothing of it
    // is restored.
    if (document.Error()) document.Clear();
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
