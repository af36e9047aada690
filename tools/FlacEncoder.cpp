/*
 * Turns fixed-point stereo buffers into a FLAC stream, with libFLAC writing through callbacks into
 * a file this class opens and closes. Open prepares the file and encoder, Add converts and feeds
 * each buffer, and Close flushes the rest and gives the verdict. The failed_ flag ties them
 * together: once a write or an encode fails, Add does nothing more and Close returns false.
 */
#include "tools/FlacEncoder.h"

#include "foundation/Path.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

FlacEncoder::FlacEncoder() : encoder_(nullptr), file_(nullptr), bits_(16), seekable_(false), failed_(false) {}

// The result is lost here, so a caller that needs to know whether the file is complete must call
// Close first.
FlacEncoder::~FlacEncoder() {
  std::string ignored;
  Close(ignored);
}

// The callbacks are static because libFLAC takes plain function pointers; `client` is the `this`
// that Open passed in.
FLAC__StreamEncoderWriteStatus FlacEncoder::WriteCallback(const FLAC__StreamEncoder *, const FLAC__byte data[],
                                                          size_t bytes, uint32_t, uint32_t, void *client) {
  FlacEncoder *self = static_cast<FlacEncoder *>(client);
  if (std::fwrite(data, 1, bytes, self->file_) != bytes) {
    self->failed_ = true;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  }
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Without these the encoder cannot go back to the stream header to store
// the length and checksum: a pipe says so, and gets a header without them.
FLAC__StreamEncoderSeekStatus FlacEncoder::SeekCallback(const FLAC__StreamEncoder *, FLAC__uint64 offset,
                                                        void *client) {
  FlacEncoder *self = static_cast<FlacEncoder *>(client);
  if (!self->seekable_) return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
  if (fseeko(self->file_, static_cast<off_t>(offset), SEEK_SET) != 0) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus FlacEncoder::TellCallback(const FLAC__StreamEncoder *, FLAC__uint64 *offset,
                                                        void *client) {
  FlacEncoder *self = static_cast<FlacEncoder *>(client);
  if (!self->seekable_) return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
  off_t at = ftello(self->file_);
  if (at < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
  *offset = static_cast<FLAC__uint64>(at);
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

bool FlacEncoder::Open(const std::string &path, int bits, std::string &error) {
  path_ = Path(path.c_str()).GetPath();
  bits_ = bits == 24 ? 24 : 16;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  seekable_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
  // The && chain stops at a null encoder before any setter touches it, and the settings must come
  // before the init call, which fixes them.
  encoder_ = FLAC__stream_encoder_new();
  bool ok = encoder_ && FLAC__stream_encoder_set_channels(encoder_, 2) &&
            FLAC__stream_encoder_set_bits_per_sample(encoder_, static_cast<uint32_t>(bits_)) &&
            FLAC__stream_encoder_set_sample_rate(encoder_, 44100) &&
            FLAC__stream_encoder_set_compression_level(encoder_, 5) &&
            FLAC__stream_encoder_init_stream(encoder_, WriteCallback, SeekCallback, TellCallback, nullptr, this) ==
                FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  if (!ok) {
    error = "the FLAC encoder could not start for " + path_;
    // With both pointers null again, a later Close or the destructor finds nothing to release.
    if (encoder_) FLAC__stream_encoder_delete(encoder_);
    encoder_ = nullptr;
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

// A frame is a left and right pair, so 2 * frames values are read. A null buffer is encoded as
// silence.
void FlacEncoder::Add(const fixed *buffer, int frames) {
  if (!encoder_ || failed_ || frames <= 0) return;
  samples_.resize(2 * static_cast<size_t>(frames));
  // The smaller shift keeps 8 more bits: 32768000 becomes 1000 at 16 bits and 256000 at 24. Values
  // out of range are clamped, so 40000 at 16 bits is stored as 32767.
  const int shift = bits_ == 24 ? 7 : 15;
  const FLAC__int32 high = bits_ == 24 ? 0x7FFFFF : 0x7FFF;
  for (size_t i = 0; i < samples_.size(); i++) {
    // The WAV writer's conversion of the same width.
    FLAC__int32 v = buffer ? buffer[i] >> shift : 0;
    samples_[i] = v > high ? high : (v < -high - 1 ? -high - 1 : v);
  }
  if (!FLAC__stream_encoder_process_interleaved(encoder_, samples_.data(), static_cast<uint32_t>(frames)))
    failed_ = true;
}

bool FlacEncoder::Close(std::string &error) {
  if (!file_) return !failed_;
  bool ok = !failed_;
  if (encoder_) {
    // Finishing still writes the last frames and may seek back to the header, so the file has to
    // stay open until after it.
    if (!FLAC__stream_encoder_finish(encoder_)) ok = false;
    FLAC__stream_encoder_delete(encoder_);
    encoder_ = nullptr;
  }
  if (std::fflush(file_) != 0 || std::ferror(file_)) ok = false;
  // Taken before fclose, which may change errno.
  const int saved = errno;
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (!ok) {
    error = "could not write " + path_ + (saved ? std::string(": ") + std::strerror(saved) : std::string());
    failed_ = true;
  }
  return ok;
}
