#include "tools/LoadReport.h"

#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "session/ProjectSession.h"

#include <cstring>

void LoadReport::Print(FILE *err, const char *program, const ProjectSession &project, const std::string &folder,
                       const std::vector<std::string> &loadLog) {
  const std::vector<ProjectSession::FailedSample> &failed = project.GetFailedSamples();
  for (const ProjectSession::FailedSample &sample : failed)
    std::fprintf(err, "%s: sample file not loaded: %s/samples/%s: %s\n", program, folder.c_str(), sample.name.c_str(),
                 sample.reason.c_str());
  InstrumentBank *bank = project.GetProject()->GetInstrumentBank();
  for (int i = 0; i < SAMPLE_INSTRUMENT_COUNT; i++) {
    const std::string &wanted = bank->GetMissingSample(i);
    if (wanted.empty()) continue;
    bool present = false;
    for (const ProjectSession::FailedSample &sample : failed) present = present || sample.name == wanted;
    std::fprintf(err, "%s: instrument %02X wants %s, which %s\n", program, i, wanted.c_str(),
                 present ? "did not load" : "is not in samples/");
  }
  // A refused bank: the pool's last word on it, with the reader's cause
  // logged since the pool started on the file.
  static const char LOADING[] = "[SAMPLEPOOL] Loading ";
  static const char ERROR_TAG[] = "[*ERROR*] ";
  static const char BANK_ERROR[] = "[*ERROR*] Failed to load soundfont ";
  std::string cause;
  for (const std::string &line : loadLog) {
    if (line.compare(0, std::strlen(LOADING), LOADING) == 0) {
      cause.clear();
    } else if (line.compare(0, std::strlen(BANK_ERROR), BANK_ERROR) == 0) {
      std::fprintf(err, "%s: SoundFont bank not read: %s/samples/%s%s%s\n", program, folder.c_str(),
                   line.c_str() + std::strlen(BANK_ERROR), cause.empty() ? "" : ": ", cause.c_str());
      cause.clear();
    } else if (line.compare(0, std::strlen(ERROR_TAG), ERROR_TAG) == 0 && cause.empty()) {
      cause = line.substr(std::strlen(ERROR_TAG));
    }
  }
}
