// Any bytes as the save file of a project folder with two samples: the
// folder is opened as the headless renderer opens it, and the song is
// played from row 0 for a few ticks through the program's own engine path
// (player, table runners, sample engine, mixer, WAV writer). A damaged song,
// table, groove or instrument must play inside its arrays and buffers.
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "support/WavFixture.h"
#include "tools/OfflineRender.h"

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
  char name[] = "/tmp/zintor-render-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) return false;
  folder = name;
  std::string samples = folder + "/samples";
  mkdir(samples.c_str(), 0755);
  WavFixture().Samples16(WavFixture::Ramp16(300, 1, 211)).WriteTo(samples + "/a.wav");
  WavFixture().Channels(2).Samples16(WavFixture::Ramp16(200, 2, 977)).WriteTo(samples + "/b.wav");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;

  FILE *f = fopen((folder + "/zntrsav.dat").c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  ProjectSession project;
  if (!project.Open(folder) || project.GetSaveFile() != ProjectSession::SAVE_FILE_LOADED) return 0;
  OfflineRender render;
  OfflineRender::Request request;
  request.mode = OfflineRender::TICKS;
  request.ticks = 24;
  request.output = folder + "/out.wav";
  OfflineRender::Result result;
  render.Run(project, request, result);
  project.Close();
  return 0;
}
