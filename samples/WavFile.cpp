#include "samples/WavFile.h"

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/TimeService.h"
#include "foundation/Trace.h"
#include "samples/ByteReader.h"
#include "samples/FileByteReader.h"
#include "samples/WavHeader.h"

#include <cstdlib>
#include <cstring>

namespace {

// "SAMPLELOADCHUNKSIZE", read when the first WavFile is made. Not positive:
// chunks of up to 4096 bytes without pauses.
int loadChunkSize = 0;
bool loadChunkSizeRead = false;

const int kDefaultChunk = 4096;

}  // namespace

WavFile *WavFile::Open(const Path &path) {
  std::string text = path.GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  I_File *file = fs ? fs->Open(text.c_str(), "r") : nullptr;
  if (!file) return nullptr;
  return Open(new FileByteReader(file));
}

WavFile *WavFile::Open(I_ByteReader *source) {
  if (!source) return nullptr;
  WavFile *wav = new WavFile(source);
  WavHeader header;
  char error[128];
  if (!WavHeader::Parse(*source, header, error, sizeof error)) {
    Trace::Error("%s", error);
    delete wav;
    return nullptr;
  }
  wav->size_ = header.frames;
  wav->sampleRate_ = header.sampleRate;
  wav->channelCount_ = header.channelCount;
  wav->bytesPerSample_ = header.bytesPerSample;
  wav->dataPosition_ = header.dataPosition;
  return wav;
}

WavFile::WavFile(I_ByteReader *source)
    : file_(source), readBuffer_(nullptr), readBufferSize_(0), samples_(nullptr), samplesSize_(0), size_(0),
      sampleRate_(0), channelCount_(1), bytesPerSample_(2), dataPosition_(0) {
  if (!loadChunkSizeRead) {
    loadChunkSizeRead = true;
    const char *value = Config::GetInstance()->GetValue("SAMPLELOADCHUNKSIZE");
    loadChunkSize = value ? atoi(value) : -1;
  }
}

WavFile::~WavFile() {
  Close();
  free(samples_);
}

bool WavFile::Read(uint64_t offset, int n) {
  if (n <= 0) return true;
  if (readBufferSize_ < n) {
    free(readBuffer_);
    readBuffer_ = static_cast<unsigned char *>(malloc(n));
    readBufferSize_ = readBuffer_ ? n : 0;
    if (!readBuffer_) {
      Trace::Error("Failed to allocate read buffer of size %d", n);
      return false;
    }
  }
  return file_ && file_->ReadAt(offset, readBuffer_, static_cast<uint32_t>(n));
}

bool WavFile::Load(int start, int count) {
  if (!file_ || start < 0 || count < 0 || start > size_ || count > size_ - start) return false;

  // The header parser made sure size_ * channelCount_ * 2 fits in an int.
  const int sampleCount = count * channelCount_;
  // At least one frame, so that even an empty sample has a buffer (of
  // silence) behind it.
  const int needed = (sampleCount > 0 ? sampleCount : channelCount_) * 2;
  if (samplesSize_ < needed) {
    free(samples_);
    samples_ = static_cast<short *>(calloc(needed, 1));
    samplesSize_ = samples_ ? needed : 0;
    if (!samples_) {
      Trace::Error("Failed to allocate %d samples", sampleCount);
      return false;
    }
  }

  const int total = sampleCount * bytesPerSample_;
  const uint64_t offset = dataPosition_ + static_cast<uint64_t>(start) * channelCount_ * bytesPerSample_;
  const int chunk = loadChunkSize > 0 ? loadChunkSize : (total < kDefaultChunk ? total : kDefaultChunk);
  unsigned char *raw = reinterpret_cast<unsigned char *>(samples_);
  for (int done = 0; done < total;) {
    int n = total - done < chunk ? total - done : chunk;
    if (!Read(offset + done, n)) {
      // Never leave stale bytes of an earlier range behind the failure.
      memset(raw + done, 0, total - done);
      return false;
    }
    memcpy(raw + done, readBuffer_, n);
    done += n;
    if (loadChunkSize > 0) TimeService::GetInstance()->Sleep(1);
  }

  if (bytesPerSample_ == 1) {
    // Unsigned 8-bit to signed 16-bit, in place: each sample doubles in
    // size, so walk from the last one back to the first.
    for (int i = sampleCount - 1; i >= 0; i--) {
      samples_[i] = static_cast<short>(raw[i] * 256 - 32768);
    }
  } else {
    // Little-endian in the file, the machine's order in memory.
    for (int i = 0; i < sampleCount; i++) {
      unsigned v = raw[2 * i] | (static_cast<unsigned>(raw[2 * i + 1]) << 8);
      samples_[i] = static_cast<short>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    }
  }
  return true;
}

void WavFile::Close() {
  if (file_) {
    file_->Close();
    delete file_;
    file_ = nullptr;
  }
  free(readBuffer_);
  readBuffer_ = nullptr;
  readBufferSize_ = 0;
}

int WavFile::GetSize(int) { return size_; }
int WavFile::GetSampleRate(int) { return sampleRate_; }
int WavFile::GetChannelCount(int) { return channelCount_; }
short *WavFile::GetSampleBuffer(int) { return samples_; }
bool WavFile::IsMulti() { return false; }
int WavFile::GetRootNote(int) { return 60; }
