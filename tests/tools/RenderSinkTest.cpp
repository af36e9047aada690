// The fade the renderer's files get: held back until the end, then scaled
// by (m - 1 - k) / m over the last m frames.

#include "tools/RenderEncoder.h"
#include "tools/RenderSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps what reaches it; a null buffer as zeros.
class KeepingEncoder : public RenderEncoder {
public:
  explicit KeepingEncoder(std::vector<fixed> &kept) : kept_(kept) {}
  void Add(const fixed *buffer, int frames) override {
    for (int i = 0; i < 2 * frames; i++) kept_.push_back(buffer ? buffer[i] : 0);
  }
  bool Close(std::string &) override { return true; }

private:
  std::vector<fixed> &kept_;
};

// Frames (v, -v) for v = 1000, 2000, ...
std::vector<fixed> Frames(int n) {
  std::vector<fixed> values;
  for (int i = 1; i <= n; i++) {
    values.push_back(1000 * i);
    values.push_back(-1000 * i);
  }
  return values;
}

TEST(RenderSink, FadesTheLastFramesWhateverTheBufferSizes) {
  struct Case {
    int frames;
    int fade;
    std::vector<int> pieces;  // buffer sizes the frames arrive in
    std::vector<fixed> left;  // the left values written
  };
  const Case cases[] = {
      // Six frames, a fade of four: 1000 2000 kept, then 3000 * 3/4,
      // 4000 * 2/4, 5000 * 1/4, 6000 * 0.
      {6, 4, {6}, {1000, 2000, 2250, 2000, 1250, 0}},
      {6, 4, {1, 2, 3}, {1000, 2000, 2250, 2000, 1250, 0}},
      {6, 4, {5, 1}, {1000, 2000, 2250, 2000, 1250, 0}},
      // A render shorter than the fade fades all of itself.
      {3, 10, {2, 1}, {666, 666, 0}},
      // No fade: everything as it came.
      {3, 0, {3}, {1000, 2000, 3000}},
  };
  for (const Case &c : cases) {
    std::vector<fixed> kept;
    RenderSink sink;
    sink.Start(new KeepingEncoder(kept), c.fade);
    std::vector<fixed> values = Frames(c.frames);
    int at = 0;
    for (int piece : c.pieces) {
      sink.Add(values.data() + 2 * at, piece);
      at += piece;
    }
    std::string error;
    ASSERT_TRUE(sink.Finish(error));
    ASSERT_EQ(kept.size(), values.size()) << c.frames << "/" << c.fade;
    for (size_t i = 0; i < c.left.size(); i++) {
      EXPECT_EQ(kept[2 * i], c.left[i]) << c.frames << "/" << c.fade << " frame " << i;
      EXPECT_EQ(kept[2 * i + 1], -c.left[i]) << "right " << i;
    }
  }
}

TEST(RenderSink, SilenceIsHeldAndFadedToo) {
  std::vector<fixed> kept;
  RenderSink sink;
  sink.Start(new KeepingEncoder(kept), 2);
  std::vector<fixed> values = Frames(2);
  sink.Add(values.data(), 2);
  sink.Add(nullptr, 1);  // a silent buffer
  std::string error;
  ASSERT_TRUE(sink.Finish(error));
  const std::vector<fixed> expected = {1000, -1000, 1000, -1000, 0, 0};  // 2000 * 1/2, then silence
  EXPECT_EQ(kept, expected);
}

}  // namespace
