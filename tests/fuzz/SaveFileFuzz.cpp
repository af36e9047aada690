// Any bytes as a project's "zntrsav.dat" (plain XML, or the compressed form
// when it does not parse), loaded the way opening a project does, with a
// small sample pool; the instruments are then initialised and started as
// after a real load.
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "support/WavFixture.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;

bool SetUpOnce() {
  InstallHeadlessPlatform();
  char name[] = "/tmp/zintor-savefile-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) return false;
  folder = name;
  std::string samples = folder + "/samples";
  mkdir(samples.c_str(), 0755);
  WavFixture().Samples16(WavFixture::Ramp16(40, 1, 300)).WriteTo(samples + "/a.wav");
  WavFixture().Channels(2).Samples16(WavFixture::Ramp16(30, 2, 700)).WriteTo(samples + "/b.wav");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;

  std::string path = folder + "/zntrsav.dat";
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  ProjectSession project;
  if (project.Open(folder) && project.GetSaveFile() == ProjectSession::SAVE_FILE_LOADED)
    project.GetProject()->GetInstrumentBank()->OnStartAll();
  return 0;
}
