#pragma once

#include "foundation/Fixed.h"

#include <cstdint>
#include <string>

class I_File;

// Writes what a mixer node renders to a RIFF/WAVE file: stereo at 44100 Hz,
// 16-bit PCM (what the program writes), or for the headless renderer 24-bit
// PCM or 32-bit IEEE float. The constructor creates the file and writes the 44-byte header
// with zero sizes; Close patches the sizes (36 + data bytes at offset 4, the
// data bytes at offset 40) and closes the file.
//
// Failures (a file that cannot be created, a write or the close failing)
// are logged and never stop playback; the sizes in the header always match
// the data that reached the file. RIFF sizes are 32 bits, so the writer
// stops adding frames before they would wrap (a little under 4 GB, about
// 6 h 45 min) and says so once.
//
// A file that cannot seek (a pipe) cannot have its sizes patched: its
// header carries STREAM_DATA_SIZE instead, which readers take as "until the
// end of the stream".
class WavFileWriter {
public:
  // The sample formats. 24 bits keep the 8 bits the 16-bit conversion
  // drops (v >> 7, saturated); float keeps everything unclipped, 1.0 being
  // the 16-bit full scale (v / 2^30).
  enum Format { PCM16, PCM24, FLOAT32 };
  // Bytes of one stereo frame of a format.
  static int FrameBytes(Format format);
  // Bytes before the samples: 44, or 58 for float (whose format chunk has
  // the extension size and which has a "fact" chunk with the frame count).
  static int HeaderBytes(Format format);
  // Largest number of frames a file of a format can hold.
  static uint32_t MaxFrames(Format format);

  // Largest number of frames a file can hold: 36 + 4k must fit 32 bits.
  static const uint32_t MAX_FRAMES = (0xFFFFFFFFu - 36u) / 4u;
  // The data size of a header written to a pipe (and 36 more for RIFF).
  static constexpr uint32_t STREAM_DATA_SIZE = 0x7FFFF000u;
  // Frames gathered before a write: 128 KB, about 0.74 s.
  static const int BLOCK_FRAMES = 32768;

  explicit WavFileWriter(const char *path, Format format = PCM16);
  ~WavFileWriter();

  bool IsOpen() const { return file_ != nullptr; }

  // Converts n frames (2n fixed values) with the output's saturation and
  // appends them. The converted frames are gathered into blocks of
  // BLOCK_FRAMES and written a block at a time (a tick is a few KB, and a
  // write per tick costs more than the conversion).
  void AddBuffer(const fixed *buffer, int frames);
  void Close();

  // Frames that reached the file; writes what is still gathered first.
  uint32_t GetFramesWritten();
  // Lowers the frame limit (tests).
  void SetFrameLimit(uint32_t frames) { frameLimit_ = frames; }

private:
  WavFileWriter(const WavFileWriter &) = delete;
  WavFileWriter &operator=(const WavFileWriter &) = delete;

  bool WriteBytes(const void *data, uint32_t size);
  // Writes the gathered frames; false once a write has failed.
  bool Flush();

  Format format_;
  int frameBytes_;
  uint32_t framesWritten_;  // frames that reached the file
  unsigned char *convBuffer_;
  int convCapacity_;        // frames
  uint32_t pendingFrames_;  // converted, not yet written
  I_File *file_;
  std::string path_;
  uint32_t dataBytes_;  // bytes of sample data that reached the file
  uint32_t frameLimit_;
  bool failed_;     // a write failed: nothing more is appended
  bool streaming_;  // the file cannot seek: the header is final
  bool limitLogged_;
};
