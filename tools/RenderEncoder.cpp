/*
 * Picks the encoder class for a container and a sample kind at run time, while ZINTOR_HAVE_FLAC
 * settles at build time whether FLAC is offered at all. The caller owns the encoder that Create
 * returns.
 */
#include "tools/RenderEncoder.h"

#include "tools/WavEncoder.h"
#ifdef ZINTOR_HAVE_FLAC
#include "tools/FlacEncoder.h"
#endif

bool RenderEncoder::HasFlac() {
#ifdef ZINTOR_HAVE_FLAC
  return true;
#else
  return false;
#endif
}

const char *RenderEncoder::Extension(Container container) { return container == FLAC ? ".flac" : ".wav"; }

WavFileWriter::Format RenderEncoder::WavFormat(Sample sample) {
  return sample == PCM24 ? WavFileWriter::PCM24 : (sample == FLOAT32 ? WavFileWriter::FLOAT32 : WavFileWriter::PCM16);
}

RenderEncoder *RenderEncoder::Create(Container container, Sample sample, const std::string &path, std::string &error) {
  if (container == WAV) {
    WavEncoder *wav = new WavEncoder(path, WavFormat(sample));
    // The constructor cannot return a failure, so the open state is asked for afterwards.
    if (!wav->IsOpen()) {
      delete wav;
      error = "cannot write " + path;
      return nullptr;
    }
    return wav;
  }
#ifdef ZINTOR_HAVE_FLAC
  if (sample == FLOAT32) {
    error = "FLAC holds whole numbers only: --float needs a WAV file";
    return nullptr;
  }
  FlacEncoder *flac = new FlacEncoder();
  // Open gets `error` to fill in, so only the unused encoder is left to delete.
  if (!flac->Open(path, sample == PCM24 ? 24 : 16, error)) {
    delete flac;
    return nullptr;
  }
  return flac;
#else
  (void)sample;
  (void)path;
  error = "this build writes no FLAC: it was built without libFLAC (Debian's libflac-dev)";
  return nullptr;
#endif
}
