#include "foundation/Config.h"

#include "foundation/Path.h"
#include "foundation/SettingsFile.h"
#include "foundation/Trace.h"
#include "foundation/XmlNesting.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

Config::Config() { Load("bin:config.xml"); }

Config::Config(const char *pathText) { Load(pathText); }

Config::~Config() {}

void Config::Load(const char *pathText) {
  Path path(pathText ? pathText : "");
  std::string resolved = path.GetPath();
  Trace::Log("CONFIG", "Got config path=%s", resolved.c_str());

  // The file is read whole and measured before the XML library sees it (a
  // FIFO would block the start, a huge file exhaust memory, a deeply nested
  // one overflow the stack), then handed to the library as a file so that
  // it reads it exactly as it reads any other. Settings are plain ASCII:
  // read as single bytes, so that the library never steps over a
  // multi-byte character cut short by the end of the text (that step lands
  // past the terminator).
  std::string text;
  std::string reason;
  const SettingsFile::Outcome outcome = SettingsFile::Read(resolved, &text, &reason);
  if (outcome == SettingsFile::REFUSED) {
    refusal_ = Path::BaseName(resolved) + " " + reason + ": not read, every setting takes its default";
    Trace::Error("%s", refusal_.c_str());
  }
  TiXmlDocument document(resolved.c_str());
  bool loaded = outcome == SettingsFile::READ && !text.empty() &&
                XmlNesting::Acceptable(text.data(), text.size(), resolved.c_str());
  if (loaded) {
    FILE *file = fmemopen(&text[0], text.size(), "rb");
    loaded = file && document.LoadFile(file, TIXML_ENCODING_LEGACY) && !document.Error();
    if (file) fclose(file);
  }
  if (!loaded) {
    Trace::Log("CONFIG", "No (bad?) config.xml");
    return;
  }
  TiXmlElement *root = document.FirstChildElement("CONFIG");
  if (!root) root = document.FirstChildElement("GPCONFIG");
  if (!root) return;

  for (TiXmlElement *element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
    const char *value = element->Attribute("value");
    if (!value) value = element->Attribute("VALUE");
    if (!value) continue;
    Insert(new Variable(element->Value(), 0, value));
  }
}

void Config::ProcessArguments(int argc, char **argv) {
  if (!argv) return;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (!arg) continue;
    while (*arg == '-') arg++;
    const char *equals = strchr(arg, '=');
    if (!equals) continue;
    // Split on a copy: the process's argument texts stay as they were.
    std::string key(arg, equals - arg);
    const char *value = equals + 1;
    Variable *existing = FindVariable(key.c_str());
    if (existing)
      existing->SetString(value, true);
    else
      Insert(new Variable(key.c_str(), 0, value));
  }
}

const char *Config::GetValue(const char *key) {
  Variable *v = FindVariable(key);
  if (!v) return nullptr;
  const char *value = v->GetString();
  Trace::Log("CONFIG", "Got value for %s=%s", key, value);
  return value;
}
