#pragma once

#include "foundation/LoadResult.h"
#include "foundation/Persistent.h"
#include "foundation/Service.h"
#include "foundation/T_Singleton.h"

#include <tinyxml.h>

#include <string>

// The document a save file is parsed into for loading.
class PersistencyDocument : public TiXmlDocument {
public:
  PersistencyDocument() : version(0) {}
  explicit PersistencyDocument(const char *path) : TiXmlDocument(path), version(0) {}
  int version;
};

// Saves the open project to "project:zntrsav.dat" and loads it back: one
// root element "ZINTOR" with one child per attached Persistent, written in
// attachment order and dispatched by name when read. Main thread only.
class PersistencyService : public Service, public T_Singleton<PersistencyService> {
public:
  PersistencyService();

  // Writes the whole document to a side file ("zntrsav.dat.new", any stale
  // one removed first), forces it to the storage device and only then
  // renames it over the save file, so that a failed save (full card,
  // unwritable folder) leaves the previous save untouched; the folder is
  // then forced to the device too. A save file that is a link is replaced
  // at the link's target; the old file's permissions are kept, and a
  // read-only save file is not replaced. Returns whether the new save is
  // in place and durable; a failure is logged.
  bool Save();

  // Reads the save file into the attached parts. Failed when the file is
  // missing (silently, without a reason), when its root is not "ZINTOR"
  // ("could not find master node"), or when it is neither XML nor a sound
  // compressed file; nothing is restored then. Such a file has two
  // reasons, both logged: "zntrsav.dat is damaged: <the XML parser's
  // error> at line N" and why it is no compressed file either, the
  // compressed reading's first when the file does not look like XML (does
  // not start with "<"), which is what tells of an older compressed save.
  LoadResult Load();

  // The same on explicit resolved paths (tools, tests).
  bool SaveTo(const std::string &path);
  // SaveTo in two halves: the document's text (empty when it could not be
  // built), and its durable write, which may run without the lock that
  // guarded the parts while the text was made.
  std::string BuildText();
  bool WriteText(const std::string &path, const std::string &text);
  LoadResult LoadFrom(const std::string &path);
  // Whether `path` reads as a save file, with the reasons Load would give;
  // nothing is restored.
  LoadResult Check(const std::string &path);

  // Largest uncompressed text a compressed save file may declare. Real
  // save files are a few hundred KB.
  static const uint32_t MAX_UNCOMPRESSED_SIZE = 64u * 1024u * 1024u;
  // Largest save file read at all.
  static const uint32_t MAX_FILE_SIZE = 64u * 1024u * 1024u;

  // The save file's name in its project folder, and the recovery copy's
  // beside it (same format, written while changes are unsaved).
  static const char *const SAVE_FILE_NAME;      // "zntrsav.dat"
  static const char *const RECOVERY_FILE_NAME;  // "zntrsav.autosave"

  // "project:" + SAVE_FILE_NAME, resolved.
  static std::string SaveFilePath();

private:
  // Reads and parses `path` into `document`: its root element "ZINTOR", or
  // null with the reasons in `result`.
  TiXmlElement *ReadDocument(const std::string &path, PersistencyDocument &document, LoadResult &result);
};
