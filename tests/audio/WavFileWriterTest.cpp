/*
 * Feeds known fixed-point stereo samples to a WAV writer and decodes the resulting bytes by offset
 * to check header sizes, sample conversion, limits and failure handling. The bytes come back from
 * a temporary file, from a pipe, or from a string filled by an in-memory file system that is
 * installed in place of the current one for one scope. The bytes are read only after the writer
 * has been closed, explicitly or by its destructor, so that gathered frames and the final sizes
 * are in place. Where a failure or a limit is expected, captured log messages are counted as well,
 * since each has to be reported exactly once.
 */
#include "AudioTestSupport.h"

#include "audio/WavFileWriter.h"
#include "foundation/FileSystem.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <cstring>

namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own temporary folder
// object and reinstalls the platform before its body runs.
class WavFileWriterTest : public ::testing::Test {
protected:
  void SetUp() override { InstallHeadlessPlatform(); }
  TempDir dir;
};

// The ramp runs over the interleaved values, not over the frames: left and right of one frame
// differ by one 16-bit step (1 << 15). Ramp(3, 0) therefore converts to 0, 1, 2, 3, 4, 5, and a
// swapped channel or a lost value shows up as a wrong number.
std::vector<fixed> Ramp(int frames, fixed start) {
  std::vector<fixed> values;
  for (int i = 0; i < 2 * frames; ++i) values.push_back(start + (i << 15));
  return values;
}

// A pipe cannot seek back: its header says "until the end" from the start,
// and nothing after the samples is written or logged as a failure.
TEST_F(WavFileWriterTest, PipeGetsTheStreamSizes) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // Opening this path gives the writer a descriptor of its own on the pipe, separate from fds[1],
  // which the test still has to close itself.
  const std::string path = "/dev/fd/" + std::to_string(fds[1]);
  {
    WavFileWriter writer(path.c_str());
    ASSERT_TRUE(writer.IsOpen());
    std::vector<fixed> frames = Ramp(3, 0);
    writer.AddBuffer(frames.data(), 3);
  }
  // The read loop below ends only at end of file, which a pipe reports once every write end is
  // closed. The writer's end went with its scope; leaving this one open would block the test
  // forever. Writing before anyone reads works because 56 bytes fit in the pipe's buffer.
  close(fds[1]);
  std::string wav;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) wav.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  ASSERT_EQ(44u + 12u, wav.size());
  EXPECT_EQ(36u + WavFileWriter::STREAM_DATA_SIZE, static_cast<uint32_t>(Le32(wav, 4)));
  EXPECT_EQ(WavFileWriter::STREAM_DATA_SIZE, static_cast<uint32_t>(Le32(wav, 40)));
  // Value 5 is the right sample of the third and last frame.
  EXPECT_EQ(5, Le16(wav, 44 + 2 * 5));
}

TEST_F(WavFileWriterTest, HeaderAndSizesDescribeWhatWasWritten) {
  const std::string path = dir.File("a.wav");
  {
    WavFileWriter writer(path.c_str());
    ASSERT_TRUE(writer.IsOpen());
    std::vector<fixed> first = Ramp(3, 0);
    std::vector<fixed> second = Ramp(5, 100 << 15);
    writer.AddBuffer(first.data(), 3);
    writer.AddBuffer(second.data(), 5);  // grows the conversion buffer
    EXPECT_EQ(8u, writer.GetFramesWritten());
  }  // the destructor closes
  const std::string wav = ReadBytes(path);
  ASSERT_EQ(44u + 4u * 8, wav.size());
  // Offset, width in bytes and expected value of each little-endian header number. Eight frames of
  // 4 bytes give 32 data bytes, and 44100 frames a second times 4 gives the byte rate 176400.
  struct Field {
    size_t at;
    int size;
    uint32_t value;
  } fields[] = {
      {4, 4, 36 + 32}, {16, 4, 16}, {20, 2, 1},  {22, 2, 2},  {24, 4, 44100},
      {28, 4, 176400}, {32, 2, 4},  {34, 2, 16}, {40, 4, 32},
  };
  EXPECT_EQ(0, wav.compare(0, 4, "RIFF"));
  EXPECT_EQ(0, wav.compare(8, 8, "WAVEfmt "));
  EXPECT_EQ(0, wav.compare(36, 4, "data"));
  for (const Field &f : fields) {
    // The 16-bit reader returns signed values, so the cast keeps a large field from being
    // sign-extended when it is widened to 32 bits.
    const uint32_t got = f.size == 4 ? Le32(wav, f.at) : static_cast<uint16_t>(Le16(wav, f.at));
    EXPECT_EQ(f.value, got) << "offset " << f.at;
  }
  EXPECT_EQ(0, Le16(wav, 44));
  EXPECT_EQ(5, Le16(wav, 44 + 2 * 5));
  // The second buffer starts after three frames, 12 bytes into the data. Its ten values run from
  // 100 to 109, and the last of them ends the file.
  EXPECT_EQ(100, Le16(wav, 44 + 12));
  EXPECT_EQ(109, Le16(wav, wav.size() - 2));
}

// Frames are gathered into blocks before they are written: ticks that
// straddle a block and a buffer longer than a block arrive whole and in
// order, and the count reports them once they are in the file.
TEST_F(WavFileWriterTest, FramesGatheredIntoBlocksReachTheFileInOrder) {
  const std::string path = dir.File("b.wav");
  const int total = WavFileWriter::BLOCK_FRAMES * 2 + 5000;
  std::vector<fixed> values(2 * static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    // The modulus stays below 32767, so no left value saturates and hides an ordering mistake.
    values[2 * i] = (i % 32749) << 15;            // left: a ramp that never repeats within a block
    // The extra -1 puts each value just under a whole step. For i = 1 it is -32769, which rounds
    // down to -2, where truncation towards zero would give -1.
    values[2 * i + 1] = -((i % 1000) << 15) - 1;  // right: negative, rounded down
  }
  {
    WavFileWriter writer(path.c_str());
    int at = 0;
    // Ticks of 919 frames continue past the first block boundary and stop at or before
    // BLOCK_FRAMES + 3000. At least BLOCK_FRAMES + 2000 frames are then left for the single call
    // after the loop, which makes it longer than a block.
    for (int tick = 0; at + 919 <= WavFileWriter::BLOCK_FRAMES + 3000; ++tick, at += 919)
      writer.AddBuffer(values.data() + 2 * at, 919);
    writer.AddBuffer(values.data() + 2 * at, total - at);  // longer than a block
    EXPECT_EQ(static_cast<uint32_t>(total), writer.GetFramesWritten());
  }
  const std::string wav = ReadBytes(path);
  ASSERT_EQ(44u + 4u * total, wav.size());
  EXPECT_EQ(4u * total, Le32(wav, 40));
  for (int i = 0; i < total; ++i) {
    ASSERT_EQ(i % 32749, Le16(wav, 44 + 4 * i)) << i;
    ASSERT_EQ(-(i % 1000) - 1, Le16(wav, 46 + 4 * i)) << i;
  }
}

TEST_F(WavFileWriterTest, SamplesSaturateLikeTheOutput) {
  const std::string path = dir.File("s.wav");
  // One unit beyond each end of the 16-bit range, then exactly on each end. -0x40000001 shifts
  // down to -32769, which without clamping would wrap to +32767 in 16 bits.
  fixed values[] = {0x3FFF8001, -0x40000001, 0x3FFF8000, -0x40000000};
  {
    WavFileWriter writer(path.c_str());
    writer.AddBuffer(values, 2);
  }
  const std::string wav = ReadBytes(path);
  ASSERT_EQ(44u + 8, wav.size());
  EXPECT_EQ(32767, Le16(wav, 44));
  EXPECT_EQ(-32768, Le16(wav, 46));
  EXPECT_EQ(32767, Le16(wav, 48));
  EXPECT_EQ(-32768, Le16(wav, 50));
}

TEST_F(WavFileWriterTest, StopsBeforeTheSizesWouldWrapAndSaysSoOnce) {
  // The largest k for which the RIFF size 36 + 4k still fits 32 bits.
  EXPECT_LE(36 + 4 * static_cast<uint64_t>(WavFileWriter::MAX_FRAMES), 0xFFFFFFFFull);
  // Widening to 64 bits before multiplying keeps the sum itself from wrapping, which would make
  // the comparison meaningless.
  EXPECT_GT(36 + 4 * static_cast<uint64_t>(WavFileWriter::MAX_FRAMES + 1), 0xFFFFFFFFull);
  TraceCapture log;
  const std::string path = dir.File("l.wav");
  {
    WavFileWriter writer(path.c_str());
    // A tiny limit reaches the size check without gigabytes of data. Of the three buffers of three
    // frames, the first fits whole, the second gives one frame and the third none, yet the message
    // is expected once.
    writer.SetFrameLimit(4);
    std::vector<fixed> buffer = Ramp(3, 0x8000);
    writer.AddBuffer(buffer.data(), 3);
    writer.AddBuffer(buffer.data(), 3);
    writer.AddBuffer(buffer.data(), 3);
    EXPECT_EQ(4u, writer.GetFramesWritten());
  }
  EXPECT_EQ(1, log.CountContaining("largest size a WAV file can hold"));
  const std::string wav = ReadBytes(path);
  ASSERT_EQ(44u + 16, wav.size());
  EXPECT_EQ(36u + 16, Le32(wav, 4));
  EXPECT_EQ(16u, Le32(wav, 40));
}

TEST_F(WavFileWriterTest, PathThatCannotBeCreatedWritesNothingAndSaysSo) {
  TraceCapture log;
  WavFileWriter writer(dir.File("missing/folder/x.wav").c_str());
  EXPECT_FALSE(writer.IsOpen());
  fixed values[4] = {1, 2, 3, 4};
  // Adding and closing must be harmless on a writer that never opened, and must add no second
  // message to the one from the constructor.
  writer.AddBuffer(values, 2);
  writer.Close();
  EXPECT_EQ(1, log.CountContaining("Failed to create"));
  EXPECT_FALSE(dir.Exists("missing"));
}

// A file system whose files keep their bytes in memory and accept only so
// many bytes (a full disk), or fail when closed.
class LimitedFile : public I_File {
public:
  // The byte string is held by reference, so its owner must outlive the file, and the contents can
  // still be inspected after the file is gone.
  LimitedFile(std::string &bytes, size_t room, bool failClose) : bytes_(bytes), room_(room), failClose_(failClose) {}
  int Read(void *, int, int) override { return 0; }
  int Write(const void *buffer, int elementSize, int count) override {
    size_t want = static_cast<size_t>(elementSize) * static_cast<size_t>(count);
    // Room limits growth only: a write that stays within the existing bytes succeeds even when the
    // disk is full, which lets a header be rewritten at the end. A write that would grow past the
    // room is cut to what is left, or to nothing.
    if (pos_ + want > bytes_.size() && pos_ + want > room_) want = room_ > pos_ ? room_ - pos_ : 0;
    if (pos_ + want > bytes_.size()) bytes_.resize(pos_ + want);
    std::memcpy(&bytes_[pos_], buffer, want);
    pos_ += want;
    // Counts whole elements, so a partly stored element is in the bytes but not in the result. The
    // element size must not be zero.
    return static_cast<int>(want / static_cast<size_t>(elementSize));
  }
  int Printf(const char *, ...) override { return 0; }
  int Seek(long offset, int origin) override {
    // Origin 0 counts from the start, 2 goes to the end whatever the offset, and anything else
    // moves from the current position.
    pos_ = origin == 0 ? static_cast<size_t>(offset) : (origin == 2 ? bytes_.size() : pos_ + offset);
    return 0;
  }
  long Tell() override { return static_cast<long>(pos_); }
  void Close() override { closed_ = true; }
  // The error appears only after Close, so a caller that asks earlier sees none. A short write is
  // not reported here but through the count that Write returns.
  bool HasError() override { return failClose_ && closed_; }

private:
  std::string &bytes_;
  size_t room_;
  bool failClose_;
  size_t pos_ = 0;
  bool closed_ = false;
};

class LimitedFileSystem : public FileSystem {
public:
  LimitedFileSystem(size_t room, bool failClose) : room_(room), failClose_(failClose) {}
  // Path and mode are ignored: every opened file works on the same string, starting at position 0
  // without clearing it. No pointer to the file is kept here.
  I_File *Open(const char *, const char *) override { return new LimitedFile(bytes, room_, failClose_); }
  I_Dir *OpenDir(const char *) override { return nullptr; }
  Result MakeDir(const char *) override { return Result::NoError; }
  int Delete(const char *) override { return -1; }
  int GetFileType(const char *) override { return 0; }
  Kind GetKind(const char *) override { return NO_ENTRY; }
  bool Rename(const char *, const char *) override { return false; }
  bool SyncFolder(const char *) override { return true; }
  std::string ResolveLinks(const char *path) override { return path; }
  int GetMode(const char *) override { return -1; }
  bool SetMode(const char *, int) override { return false; }
  std::string bytes;

private:
  size_t room_;
  bool failClose_;
};

// Swaps the global file system for one scope and restores the previous one even when a failed
// ASSERT returns early. Declare it before the writer, so that the writer is destroyed, and closes
// its file, while the replacement is still installed.
class InstalledFileSystem {
public:
  explicit InstalledFileSystem(FileSystem *fs) : previous_(FileSystem::GetInstance()) { FileSystem::Install(fs); }
  ~InstalledFileSystem() { FileSystem::Install(previous_); }

private:
  FileSystem *previous_;
};

TEST_F(WavFileWriterTest, FullDiskIsLoggedAndTheHeaderMatchesTheDataThatReachedTheFile) {
  TraceCapture log;
  LimitedFileSystem fs(44 + 10, false);  // two and a half frames of room
  {
    InstalledFileSystem installed(&fs);
    WavFileWriter writer("x.wav");
    std::vector<fixed> buffer = Ramp(4, 0);
    writer.AddBuffer(buffer.data(), 4);
    writer.AddBuffer(buffer.data(), 4);
    // Sixteen bytes were offered and ten fitted: two whole frames of 4 bytes and half of a third.
    // The frame count leaves the half out, while the header sizes checked below include its two
    // bytes.
    EXPECT_EQ(2u, writer.GetFramesWritten());
    writer.Close();
  }
  EXPECT_EQ(1, log.CountContaining("Failed to write to"));
  EXPECT_EQ(1, log.CountContaining("incomplete"));
  ASSERT_EQ(44u + 10, fs.bytes.size());  // the pad byte did not fit either
  EXPECT_EQ(36u + 10, Le32(fs.bytes, 4));
  EXPECT_EQ(10u, Le32(fs.bytes, 40));
}

TEST_F(WavFileWriterTest, FailedCloseIsLogged) {
  TraceCapture log;
  // There is ample room here, so the failing close is the sole source of the message, and the
  // header must still carry the full 16 data bytes.
  LimitedFileSystem fs(1 << 20, true);
  {
    InstalledFileSystem installed(&fs);
    WavFileWriter writer("x.wav");
    std::vector<fixed> buffer = Ramp(4, 0);
    writer.AddBuffer(buffer.data(), 4);
  }
  EXPECT_EQ(1, log.CountContaining("incomplete"));
  EXPECT_EQ(16u, Le32(fs.bytes, 40));
}

// The renderer's wider formats: their headers, and each value converted as
// the format says (24 bits: v >> 7 saturated; float: v / 2^30 unclipped).
TEST_F(WavFileWriterTest, WiderFormatsConvertAndDescribeTheirSamples) {
  // Full scale is 2^30: the first two values are the 16-bit extremes, and the last two lie at
  // about twice full scale, so they saturate in 24 bits but come out as 2.0 and -2.0 in float.
  const std::vector<fixed> values = {0x3FFF8000, -0x40000000, 0x12345678, -1, 0x7FFFFFFF, INT32_MIN};
  const int frames = static_cast<int>(values.size() / 2);
  {
    WavFileWriter writer(dir.File("24.wav").c_str(), WavFileWriter::PCM24);
    writer.AddBuffer(values.data(), frames);
  }
  {
    WavFileWriter writer(dir.File("f.wav").c_str(), WavFileWriter::FLOAT32);
    writer.AddBuffer(values.data(), frames);
  }
  const std::string w24 = dir.Read("24.wav");
  ASSERT_EQ(44u + 18u, w24.size());
  EXPECT_EQ(36u + 18u, static_cast<uint32_t>(Le32(w24, 4)));
  EXPECT_EQ(1, Le16(w24, 20));
  EXPECT_EQ(44100u * 6, static_cast<uint32_t>(Le32(w24, 28)));
  EXPECT_EQ(6, Le16(w24, 32));
  EXPECT_EQ(24, Le16(w24, 34));
  EXPECT_EQ(18u, static_cast<uint32_t>(Le32(w24, 40)));
  // 0x3FFF8000 >> 7 is 8388352, and 0x12345678 >> 7 rounds down to 2386092.
  const int32_t expected24[] = {8388352, -8388608, 2386092, -1, 8388607, -8388608};
  for (size_t i = 0; i < values.size(); i++) {
    const size_t at = 44 + 3 * i;
    const uint32_t u = static_cast<unsigned char>(w24[at]) | static_cast<unsigned char>(w24[at + 1]) << 8 |
                       static_cast<uint32_t>(static_cast<unsigned char>(w24[at + 2])) << 16;
    // Shifting up and back down copies the sample's sign bit, bit 23, through the top byte, so FF
    // FF FF reads as -1.
    EXPECT_EQ(expected24[i], static_cast<int32_t>(u << 8) >> 8) << i;
  }

  const std::string wf = dir.Read("f.wav");
  // The float header is 14 bytes longer than the PCM one: 2 for the extension size and 12 for the
  // "fact" chunk. The data is 3 frames of two 4-byte values.
  ASSERT_EQ(58u + 24u, wf.size());
  EXPECT_EQ(50u + 24u, static_cast<uint32_t>(Le32(wf, 4)));
  EXPECT_EQ(18u, static_cast<uint32_t>(Le32(wf, 16)));  // with the extension size
  EXPECT_EQ(3, Le16(wf, 20));                           // IEEE float
  EXPECT_EQ(8, Le16(wf, 32));
  EXPECT_EQ(32, Le16(wf, 34));
  EXPECT_EQ(0, Le16(wf, 36));
  EXPECT_EQ(0, wf.compare(38, 4, "fact"));
  EXPECT_EQ(3u, static_cast<uint32_t>(Le32(wf, 46)));  // frames
  EXPECT_EQ(0, wf.compare(50, 4, "data"));
  EXPECT_EQ(24u, static_cast<uint32_t>(Le32(wf, 54)));
  const float expectedFloat[] = {1.0f - 1.0f / 32768.0f, -1.0f, 0.28444442f, -1.0f / 1073741824.0f, 2.0f, -2.0f};
  for (size_t i = 0; i < values.size(); i++) {
    float f;
    const uint32_t u = static_cast<uint32_t>(Le32(wf, 58 + 4 * i));
    // Copies the bit pattern into the float; a cast would convert the integer's value instead.
    std::memcpy(&f, &u, 4);
    EXPECT_FLOAT_EQ(expectedFloat[i], f) << i;
  }
}

}  // namespace
