// Any bytes as "config.xml", then the keys the audio and start-up code read.
#include "foundation/Config.h"
#include "platform/HeadlessPlatform.h"

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Config reads from a path, so each input is written to one temporary file, named on the first
// call and overwritten afterwards. If the file cannot be made, path stays empty and the next call
// tries again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    InstallHeadlessPlatform();
    char name[] = "/tmp/zintor-config-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return 0;
    close(fd);
    path = name;
  }
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  Config config(path.c_str());
  const char *keys[] = {"ROOTFOLDER", "RENDER", "AUDIOAPI", "AUDIOBUFFERSIZE", "VOLUME", "KEYREPEAT"};
  for (const char *key : keys) {
    const char *value = config.GetValue(key);
    if (value != nullptr) {
      // volatile keeps the compiler from dropping the read of the value.
      volatile size_t n = std::string(value).size();
      (void)n;
    }
  }
  return 0;
}
