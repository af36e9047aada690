// Any bytes as a project's "zntrsav.dat" (plain XML, or the compressed form
// when it does not parse), loaded into a fresh project the way opening a
// project does, with a small sample pool; the instruments are then
// initialised as after a real load.
#include "engine/SyncMaster.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "support/WavFixture.h"

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string folder;

bool SetUpOnce() {
  InstallHeadlessPlatform();
  PersistencyService::GetInstance();
  char name[] = "/tmp/zintor-savefile-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) return false;
  folder = name;
  Path::SetAlias("project", folder.c_str());
  Path::SetAlias("samples", folder.c_str());
  WavFixture().Samples16(WavFixture::Ramp16(40, 1, 300)).WriteTo(folder + "/a.wav");
  WavFixture().Channels(2).Samples16(WavFixture::Ramp16(30, 2, 700)).WriteTo(folder + "/b.wav");
  SamplePool::GetInstance()->Load();
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;

  std::string path = folder + "/zntrsav.dat";
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  TableHolder::GetInstance()->Reset();
  Groove::GetInstance()->Reset();
  SyncMaster::GetInstance()->SetTableRatio(1);
  Project *project = new Project();
  if (PersistencyService::GetInstance()->Load()) {
    InstrumentBank *bank = project->GetInstrumentBank();
    bank->InitAll();
    bank->OnStartAll();
  }
  delete project;
  return 0;
}
