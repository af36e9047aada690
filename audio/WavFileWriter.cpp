/*
 * Turns stereo fixed-point buffers into a little-endian WAV file. The constructor opens the path
 * and writes a provisional header; AddBuffer converts into one block, and Flush hands that block
 * to WriteBytes, whose byte count is the base for both the frame count and the sizes Close writes
 * back. Whether the file can seek is tested once at opening and decides if Close patches the
 * header. After a failed write failed_ keeps further samples out, but Close must still run to
 * finish the header and release the file and the block; the destructor calls it.
 */
#include "audio/WavFileWriter.h"

#include "foundation/BlockMath.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"

#include <cstdlib>
#include <cstring>

namespace {

const int HEADER_SIZE = 44;
const int FLOAT_HEADER_SIZE = 58;

void Put16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// v >> 7 saturated to 24 bits: the 16-bit conversion's top bits, exactly.
void ToPcm24LE(const fixed *src, unsigned char *dst, int count) {
  for (int i = 0; i < count; ++i) {
    int32_t v = src[i] >> 7;
    // A full-scale 1 << 30 shifts to 0x800000, one past the 24-bit maximum, and is clamped to
    // 0x7FFFFF; -(1 << 30) gives -0x800000, which fits.
    if (v > 0x7FFFFF) v = 0x7FFFFF;
    if (v < -0x800000) v = -0x800000;
    const uint32_t u = static_cast<uint32_t>(v);
    dst[3 * i] = static_cast<unsigned char>(u & 0xFF);
    dst[3 * i + 1] = static_cast<unsigned char>((u >> 8) & 0xFF);
    dst[3 * i + 2] = static_cast<unsigned char>((u >> 16) & 0xFF);
  }
}

void ToFloatLE(const fixed *src, unsigned char *dst, int count) {
  for (int i = 0; i < count; ++i) {
    const float f = static_cast<float>(src[i]) * (1.0f / 1073741824.0f);
    uint32_t u;
    // Copies the float's bits into an integer without breaking the aliasing rules, so that Put32
    // can fix the byte order on any host.
    std::memcpy(&u, &f, 4);
    Put32(dst + 4 * i, u);
  }
}

}  // namespace

int WavFileWriter::FrameBytes(Format format) { return format == PCM16 ? 4 : (format == PCM24 ? 6 : 8); }

int WavFileWriter::HeaderBytes(Format format) { return format == FLOAT32 ? FLOAT_HEADER_SIZE : HEADER_SIZE; }

uint32_t WavFileWriter::MaxFrames(Format format) {
  // The RIFF size field leaves out the first 8 bytes of the file, hence the header less 8: for
  // PCM16, (0xFFFFFFFF - 36) / 4 gives 1073741814 frames.
  return (0xFFFFFFFFu - static_cast<uint32_t>(HeaderBytes(format) - 8)) / static_cast<uint32_t>(FrameBytes(format));
}

WavFileWriter::WavFileWriter(const char *path, Format format)
    : format_(format), frameBytes_(FrameBytes(format)), framesWritten_(0), convBuffer_(nullptr), convCapacity_(0),
      pendingFrames_(0), file_(nullptr), dataBytes_(0), frameLimit_(MaxFrames(format)), failed_(false),
      streaming_(false), limitLogged_(false) {
  path_ = Path(path ? path : "").GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  if (fs) file_ = fs->Open(path_.c_str(), "wb");
  if (!file_) {
    Trace::Error("Failed to create %s", path_.c_str());
    return;
  }

  // A zero-byte seek from the current position moves nothing; a nonzero result marks the file as
  // one that cannot seek, before the header sizes are chosen.
  streaming_ = file_->Seek(0, 1) != 0;
  const uint32_t dataSize = streaming_ ? STREAM_DATA_SIZE : 0;

  const int headerSize = HeaderBytes(format_);
  const bool isFloat = format_ == FLOAT32;
  unsigned char header[FLOAT_HEADER_SIZE];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, streaming_ ? headerSize - 8 + dataSize : 0);  // else patched by Close
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  Put32(header + 16, isFloat ? 18 : 16);
  Put16(header + 20, isFloat ? 3 : 1);  // PCM or IEEE float
  Put16(header + 22, 2);                // channels
  Put32(header + 24, 44100);            // sample rate
  Put32(header + 28, 44100u * static_cast<uint32_t>(frameBytes_));
  Put16(header + 32, static_cast<uint16_t>(frameBytes_));      // block align
  // Frame bytes * 8 bits / 2 channels: 4, 6 and 8 bytes give 16, 24 and 32 bits.
  Put16(header + 34, static_cast<uint16_t>(frameBytes_ * 4));  // bits per sample
  unsigned char *data = header + 36;
  if (isFloat) {
    Put16(header + 36, 0);  // no more format bytes
    std::memcpy(header + 38, "fact", 4);
    Put32(header + 42, 4);
    Put32(header + 46, streaming_ ? dataSize / static_cast<uint32_t>(frameBytes_) : 0);  // else patched by Close
    data = header + 50;
  }
  std::memcpy(data, "data", 4);
  Put32(data + 4, dataSize);  // else patched by Close
  if (file_->Write(header, 1, headerSize) != headerSize) {
    Trace::Error("Failed to write to %s", path_.c_str());
    failed_ = true;
  }
}

WavFileWriter::~WavFileWriter() { Close(); }

bool WavFileWriter::WriteBytes(const void *data, uint32_t size) {
  const int written = file_->Write(data, 1, static_cast<int>(size));
  if (written > 0) dataBytes_ += static_cast<uint32_t>(written);
  if (written != static_cast<int>(size)) {
    // Anything appended after a gap would be out of time: stop here.
    Trace::Error("Failed to write to %s", path_.c_str());
    failed_ = true;
    return false;
  }
  return true;
}

void WavFileWriter::AddBuffer(const fixed *buffer, int frames) {
  if (!file_ || failed_ || frames <= 0) return;

  const uint32_t accepted = framesWritten_ + pendingFrames_;
  // Gathered frames count against the limit too, and the comparison keeps the unsigned subtraction
  // from wrapping when SetFrameLimit has gone below what is already accepted.
  uint32_t room = frameLimit_ > accepted ? frameLimit_ - accepted : 0;
  uint32_t count = static_cast<uint32_t>(frames);
  if (count > room) {
    count = room;
    if (!limitLogged_) {
      Trace::Error("%s has reached the largest size a WAV file can hold: the rest is not written", path_.c_str());
      limitLogged_ = true;
    }
  }
  if (!count) return;

  if (!convBuffer_) {
    // Once per file, on the first buffer; reused until Close.
    convBuffer_ = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(BLOCK_FRAMES) * frameBytes_));
    if (!convBuffer_) {
      Trace::Error("Out of memory writing %s", path_.c_str());
      return;
    }
    convCapacity_ = BLOCK_FRAMES;
  }
  while (count > 0) {
    // A full block stays gathered until more frames arrive. With 32000 pending and 1000 to add,
    // 768 fill the block, Flush empties it, and the other 232 start the next one.
    if (pendingFrames_ == static_cast<uint32_t>(convCapacity_) && !Flush()) return;
    uint32_t piece = static_cast<uint32_t>(convCapacity_) - pendingFrames_;
    if (piece > count) piece = count;
    // The output's conversion, little-endian whatever the host: the file
    // format says so.
    unsigned char *to = convBuffer_ + static_cast<size_t>(pendingFrames_) * frameBytes_;
    if (format_ == PCM16)
      BlockMath::ToPcm16LE(buffer, reinterpret_cast<int16_t *>(to), static_cast<int>(2 * piece));
    else if (format_ == PCM24)
      ToPcm24LE(buffer, to, static_cast<int>(2 * piece));
    else
      ToFloatLE(buffer, to, static_cast<int>(2 * piece));
    pendingFrames_ += piece;
    buffer += 2 * piece;
    count -= piece;
  }
}

bool WavFileWriter::Flush() {
  if (!file_ || !pendingFrames_) return !failed_;
  const uint32_t before = dataBytes_;
  WriteBytes(convBuffer_, pendingFrames_ * static_cast<uint32_t>(frameBytes_));
  // Only whole frames count: 10 bytes arriving for 4-byte frames add 2, although dataBytes_ keeps
  // all 10.
  framesWritten_ += (dataBytes_ - before) / static_cast<uint32_t>(frameBytes_);
  pendingFrames_ = 0;
  return !failed_;
}

uint32_t WavFileWriter::GetFramesWritten() {
  Flush();
  return framesWritten_;
}

void WavFileWriter::Close() {
  if (!file_) return;
  Flush();

  // The sizes describe the data that actually reached the file, so the file
  // is valid up to the last complete write even after a failure.
  uint32_t data = dataBytes_;
  bool ok = !failed_;
  // Frames are 4, 6 or 8 bytes long, so an odd count can only come from a write cut short.
  if (data & 1) {
    // A chunk of odd size is followed by a pad byte.
    const unsigned char pad = 0;
    if (file_->Write(&pad, 1, 1) != 1) ok = false;
  }
  if (!streaming_) {
    const int headerSize = HeaderBytes(format_);
    unsigned char size[4];
    // The RIFF size covers the pad byte, while the data size below leaves it out: 7 data bytes
    // after a 44-byte header give 44 here and 7 there.
    Put32(size, static_cast<uint32_t>(headerSize - 8) + data + (data & 1));
    if (file_->Seek(4, 0) != 0 || file_->Write(size, 1, 4) != 4) ok = false;
    if (format_ == FLOAT32) {
      Put32(size, data / static_cast<uint32_t>(frameBytes_));
      if (file_->Seek(46, 0) != 0 || file_->Write(size, 1, 4) != 4) ok = false;
    }
    Put32(size, data);
    // The data size is the header's last field: offset 40, or 54 for float.
    if (file_->Seek(headerSize - 4, 0) != 0 || file_->Write(size, 1, 4) != 4) ok = false;
    file_->Seek(0, 2);
  }
  file_->Close();
  // Asked after closing, so that an error raised by the close itself is seen too.
  if (file_->HasError()) ok = false;
  if (!ok) Trace::Error("Failed to write %s: the file is incomplete", path_.c_str());
  delete file_;
  file_ = nullptr;
  std::free(convBuffer_);
  convBuffer_ = nullptr;
  convCapacity_ = 0;
}
