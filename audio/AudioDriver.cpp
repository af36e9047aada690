/*
 * Hands PCM from a rendering thread to a device thread through a ring of atomic pointers.
 * AddBuffer copies the samples into a heap block and publishes it; TakeQueued swaps the entry for
 * null, which makes its caller the owner until FreeQueued. Each side moves its own index, and only
 * after a successful hand-over. Start and Init empty the ring before the derived driver's hook
 * runs.
 */
#include "audio/AudioDriver.h"

#include "audio/AudioEvent.h"
#include "foundation/Trace.h"

#include <cstdlib>
#include <cstring>

namespace {

// A queued buffer: this header, then the PCM bytes.
struct BlockHeader {
  // Bytes of PCM after the header, the header itself not counted.
  int size;
  int reserved;
};

// The ring holds pointers to the PCM, but the size and free need the start of the block.
char *BlockOf(char *pcm) { return pcm - sizeof(BlockHeader); }

const AudioEvent NEW_BUFFER_EVENT(AET_NEW_BUFFER);

}  // namespace

AudioDriver::AudioDriver(const AudioSettings &settings)
    : settings_(settings), active_(false), dropped_(0), writeIndex_(0), readIndex_(0) {
  for (int i = 0; i < AUDIO_POOL_SIZE; ++i) pool_[i].store(nullptr, std::memory_order_relaxed);
}

// Frees the ring only: the derived part is already destroyed here, so its CloseDriver can no
// longer be reached.
AudioDriver::~AudioDriver() { ClearPool(); }

bool AudioDriver::Init() {
  ClearPool();
  active_.store(false, std::memory_order_release);
  return InitDriver();
}

void AudioDriver::Close() { CloseDriver(); }

bool AudioDriver::Start() {
  // Set before StartDriver, because AddBuffer refuses everything while inactive, including silence
  // queued by QueuePreBuffers from there.
  active_.store(true, std::memory_order_release);
  ClearPool();
  return StartDriver();
}

void AudioDriver::Stop() {
  // Cleared first, so that empty reads no longer count as dropped while the device winds down.
  active_.store(false, std::memory_order_release);
  StopDriver();
}

void AudioDriver::AddBuffer(const short *pcm, int frames) {
  if (!active_.load(std::memory_order_acquire) || frames < 0) return;
  // Two 16-bit channels: 919 frames take 3676 bytes.
  const int bytes = frames * 4;
  if (bytes > 20000) Trace::Error("Alert: buffer size exceeded");

  std::atomic<char *> &entry = pool_[writeIndex_];
  if (entry.load(std::memory_order_acquire)) {
    char *old = entry.exchange(nullptr, std::memory_order_acq_rel);
    if (old) {
      // The device side has fallen 50 buffers behind: both the stale buffer
      // and the new one are dropped, and the next buffer reuses the entry.
      Trace::Error("Audio overrun, please report");
      FreeQueued(old);
      return;
    }
    // The device side took it in the meantime: the entry is free after all.
  }

  char *block = static_cast<char *>(std::malloc(sizeof(BlockHeader) + static_cast<size_t>(bytes)));
  // Without memory the buffer is lost, but the write index stays, so no gap is left in the ring.
  if (!block) return;
  reinterpret_cast<BlockHeader *>(block)->size = bytes;
  char *data = block + sizeof(BlockHeader);
  if (bytes) std::memcpy(data, pcm, static_cast<size_t>(bytes));
  // Stored last: the release makes the size and samples visible to the thread that acquires the
  // pointer.
  entry.store(data, std::memory_order_release);
  writeIndex_ = (writeIndex_ + 1) % AUDIO_POOL_SIZE;
}

void AudioDriver::OnNewBufferNeeded() {
  SetChanged();
  NotifyObservers(const_cast<AudioEvent *>(&NEW_BUFFER_EVENT));
}

char *AudioDriver::TakeQueued(int &size) {
  char *pcm = pool_[readIndex_].exchange(nullptr, std::memory_order_acq_rel);
  if (!pcm) {
    // Starved: the renderer did not keep up, and the device plays silence.
    if (IsActive()) dropped_.fetch_add(1, std::memory_order_relaxed);
    // The read index stays, so the next call looks at this same entry.
    size = 0;
    return nullptr;
  }
  size = reinterpret_cast<BlockHeader *>(BlockOf(pcm))->size;
  readIndex_ = (readIndex_ + 1) % AUDIO_POOL_SIZE;
  return pcm;
}

void AudioDriver::FreeQueued(char *pcm) {
  if (pcm) std::free(BlockOf(pcm));
}

void AudioDriver::QueuePreBuffers() {
  static const int PRE_BUFFER_FRAMES = 500;
  static const short silence[PRE_BUFFER_FRAMES * 2] = {};
  for (int i = 0; i < PRE_BUFFER_COUNT; ++i) AddBuffer(silence, PRE_BUFFER_FRAMES);
}

// With fill 5000 and unit 1000 the span is 4000: readPos 0 gives 0, 2000 gives 50 and 4000 gives
// 100.
int AudioDriver::PlayedPercentage(int fill, int readPos, int unit) {
  const int span = fill - unit;
  if (span <= 0) return 0;
  return 100 - 100 * (fill - readPos - unit) / span;
}

void AudioDriver::ClearPool() {
  for (int i = 0; i < AUDIO_POOL_SIZE; ++i) FreeQueued(pool_[i].exchange(nullptr, std::memory_order_acq_rel));
  writeIndex_ = 0;
  readIndex_ = 0;
}
