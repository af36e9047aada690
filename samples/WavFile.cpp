/*
 * Turns a WAV source into 16-bit samples in memory in two stages. Open parses the header and
 * copies its facts into a new object; Load can then be called repeatedly, each call replacing the
 * sample buffer's contents with another range of frames. Raw bytes pass through a reusable read
 * buffer, filled by Read, and PcmConversion writes the result into the sample memory. Close ends
 * loading but keeps the samples, which live until the destructor.
 */
#include "samples/WavFile.h"

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/TimeService.h"
#include "foundation/Trace.h"
#include "samples/ByteReader.h"
#include "samples/FileByteReader.h"
#include "samples/PcmConversion.h"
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

WavFile *WavFile::Open(const Path &path, std::string *reason) {
  std::string text = path.GetPath();
  FileSystem *fs = FileSystem::GetInstance();
  I_File *file = fs ? fs->Open(text.c_str(), "r") : nullptr;
  if (!file) {
    if (reason) *reason = "cannot be opened";
    return nullptr;
  }
  return Open(new FileByteReader(file), reason);
}

WavFile *WavFile::Open(I_ByteReader *source, std::string *reason) {
  if (!source) {
    if (reason) *reason = "cannot be opened";
    return nullptr;
  }
  // Made before the header is parsed, so it already owns the source: deleting it on a refusal also
  // closes and deletes the reader.
  WavFile *wav = new WavFile(source);
  WavHeader header;
  char error[128];
  if (!WavHeader::Parse(*source, header, error, sizeof error)) {
    Trace::Error("%s", error);
    if (reason) *reason = error;
    delete wav;
    return nullptr;
  }
  wav->size_ = header.frames;
  wav->sampleRate_ = header.sampleRate;
  wav->channelCount_ = header.channelCount;
  wav->bytesPerSample_ = header.bytesPerSample;
  wav->encoding_ = header.encoding;
  wav->description_ = header.Describe();
  wav->dataPosition_ = header.dataPosition;
  return wav;
}

WavFile::WavFile(I_ByteReader *source)
    : file_(source), readBuffer_(nullptr), readBufferSize_(0), samples_(nullptr), samplesSize_(0), size_(0),
      sampleRate_(0), channelCount_(1), bytesPerSample_(2), encoding_(WavHeader::PCM), dataPosition_(0) {
  if (!loadChunkSizeRead) {
    // Set once for the whole process: later changes to the setting have no effect. A missing value
    // becomes -1 and text without a leading number 0, and both select the default chunks.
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
    // The old bytes are not needed, so the buffer is replaced rather than resized. It only grows
    // until Close.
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
  // Subtracting instead of adding start and count avoids an int overflow. With 1000 frames and
  // start 900, count may be at most 100; start 1000 with count 0 is still accepted.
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

  // Read and converted chunk by chunk straight into the sample memory: a
  // file of wide samples is never held whole in its own format. A chunk
  // holds whole samples only.
  const int64_t total = static_cast<int64_t>(sampleCount) * bytesPerSample_;
  // Frames become bytes here: with data at 44, stereo 24-bit and start 100, reading begins at 44 +
  // 100 * 2 * 3 = 644.
  const uint64_t offset = dataPosition_ + static_cast<uint64_t>(start) * channelCount_ * bytesPerSample_;
  int64_t chunk = loadChunkSize > 0 ? loadChunkSize : (total < kDefaultChunk ? total : kDefaultChunk);
  // Rounded down to whole samples: 4096 bytes of 24-bit data become 4095, or 1365 samples. A
  // configured chunk smaller than one sample is raised to one, otherwise the loop would never
  // advance.
  chunk -= chunk % bytesPerSample_;
  if (chunk < bytesPerSample_) chunk = bytesPerSample_;
  const bool isFloat = encoding_ == WavHeader::FLOAT;
  for (int64_t done = 0; done < total;) {
    const int n = static_cast<int>(total - done < chunk ? total - done : chunk);
    // Exact, because every chunk before this one was a multiple of the sample size.
    const int first = static_cast<int>(done / bytesPerSample_);
    if (!Read(offset + done, n) ||
        !PcmConversion::Convert(readBuffer_, n / bytesPerSample_, isFloat, bytesPerSample_, samples_ + first)) {
      // Never leave stale samples of an earlier range behind the failure.
      memset(samples_ + first, 0, static_cast<size_t>(sampleCount - first) * 2);
      return false;
    }
    done += n;
    if (loadChunkSize > 0) TimeService::GetInstance()->Sleep(1);
  }
  return true;
}

// May be called again without effect. Afterwards Load returns false, while the getters keep
// answering.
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

// The note argument is ignored by all of these getters: one file gives the same answer for every
// note.
int WavFile::GetSize(int) { return size_; }
int WavFile::GetSampleRate(int) { return sampleRate_; }
int WavFile::GetChannelCount(int) { return channelCount_; }
short *WavFile::GetSampleBuffer(int) { return samples_; }
bool WavFile::IsMulti() { return false; }
int WavFile::GetRootNote(int) { return 60; }
