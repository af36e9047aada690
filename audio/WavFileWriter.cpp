#include "audio/WavFileWriter.h"

#include "foundation/BlockMath.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Trace.h"

#include <cstdlib>
#include <cstring>

namespace {

const int HEADER_SIZE = 44;

void Put16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

WavFileWriter::WavFileWriter(const char *path)
    : framesWritten_(0), convBuffer_(nullptr), convCapacity_(0), pendingFrames_(0), file_(nullptr), dataBytes_(0),
      frameLimit_(MAX_FRAMES), failed_(false), streaming_(false), limitLogged_(false) {
  path_ = Path(path ? path : "").GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  if (fs) file_ = fs->Open(path_.c_str(), "wb");
  if (!file_) {
    Trace::Error("Failed to create %s", path_.c_str());
    return;
  }

  streaming_ = file_->Seek(0, 1) != 0;
  const uint32_t dataSize = streaming_ ? STREAM_DATA_SIZE : 0;

  unsigned char header[HEADER_SIZE];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, streaming_ ? 36 + dataSize : 0);  // else patched by Close
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  Put32(header + 16, 16);
  Put16(header + 20, 1);       // PCM
  Put16(header + 22, 2);       // channels
  Put32(header + 24, 44100);   // sample rate
  Put32(header + 28, 176400);  // bytes per second
  Put16(header + 32, 4);       // block align
  Put16(header + 34, 16);      // bits per sample
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, dataSize);  // else patched by Close
  if (file_->Write(header, 1, HEADER_SIZE) != HEADER_SIZE) {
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
    convBuffer_ = static_cast<short *>(std::malloc(static_cast<size_t>(BLOCK_FRAMES) * 4));
    if (!convBuffer_) {
      Trace::Error("Out of memory writing %s", path_.c_str());
      return;
    }
    convCapacity_ = BLOCK_FRAMES;
  }
  while (count > 0) {
    if (pendingFrames_ == static_cast<uint32_t>(convCapacity_) && !Flush()) return;
    uint32_t piece = static_cast<uint32_t>(convCapacity_) - pendingFrames_;
    if (piece > count) piece = count;
    // The output's conversion, little-endian whatever the host: the file
    // format says so.
    BlockMath::ToPcm16LE(buffer, convBuffer_ + 2 * pendingFrames_, static_cast<int>(2 * piece));
    pendingFrames_ += piece;
    buffer += 2 * piece;
    count -= piece;
  }
}

bool WavFileWriter::Flush() {
  if (!file_ || !pendingFrames_) return !failed_;
  const uint32_t before = dataBytes_;
  WriteBytes(convBuffer_, pendingFrames_ * 4);
  framesWritten_ += (dataBytes_ - before) / 4;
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
  if (data & 1) {
    // A chunk of odd size is followed by a pad byte.
    const unsigned char pad = 0;
    if (file_->Write(&pad, 1, 1) != 1) ok = false;
  }
  if (!streaming_) {
    unsigned char size[4];
    Put32(size, 36 + data + (data & 1));
    if (file_->Seek(4, 0) != 0 || file_->Write(size, 1, 4) != 4) ok = false;
    Put32(size, data);
    if (file_->Seek(40, 0) != 0 || file_->Write(size, 1, 4) != 4) ok = false;
    file_->Seek(0, 2);
  }
  file_->Close();
  if (file_->HasError()) ok = false;
  if (!ok) Trace::Error("Failed to write %s: the file is incomplete", path_.c_str());
  delete file_;
  file_ = nullptr;
  std::free(convBuffer_);
  convBuffer_ = nullptr;
  convCapacity_ = 0;
}
