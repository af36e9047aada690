/*
 * Prints one line for each sample file, instrument sample and SoundFont bank that did not load, in
 * that order. It needs an open project, since it reads the instrument bank through it.
 */
#include "tools/LoadReport.h"

#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "session/ProjectSession.h"

void LoadReport::Print(FILE *err, const char *program, const ProjectSession &project, const std::string &folder) {
  const std::vector<ProjectSession::FailedSample> &failed = project.GetFailedSamples();
  for (const ProjectSession::FailedSample &sample : failed)
    std::fprintf(err, "%s: sample file not loaded: %s/samples/%s: %s\n", program, folder.c_str(), sample.name.c_str(),
                 sample.reason.c_str());
  InstrumentBank *bank = project.GetProject()->GetInstrumentBank();
  for (int i = 0; i < SAMPLE_INSTRUMENT_COUNT; i++) {
    const std::string &wanted = bank->GetMissingSample(i);
    // An empty name means this instrument misses nothing.
    if (wanted.empty()) continue;
    bool present = false;
    // An exact name match among the failed files tells a file that is there but unusable from one
    // that is absent.
    for (const ProjectSession::FailedSample &sample : failed) present = present || sample.name == wanted;
    std::fprintf(err, "%s: instrument %02X wants %s, which %s\n", program, i, wanted.c_str(),
                 present ? "did not load" : "is not in samples/");
  }
  for (const SamplePoolLoad::Bank &bank : project.GetBanks()) {
    // A bank with a slot of 0 or more was read.
    if (bank.slot >= 0) continue;
    const std::string reason = bank.result.Reason();
    std::fprintf(err, "%s: SoundFont bank not read: %s/samples/%s%s%s\n", program, folder.c_str(), bank.name.c_str(),
                 reason.empty() ? "" : ": ", reason.c_str());
  }
}
