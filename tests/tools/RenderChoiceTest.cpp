// The choices a musician makes about a render: where it starts, which
// channels are heard, how many passes, where the WAV goes.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "support/TempDir.h"
#include "support/WavFixture.h"
#include "tools/RenderOptions.h"
#include "tools/WaveOverview.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string &arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Three channels, each a looped constant of its own level, one phrase on
// song row 0; a one-pass render is 96 ticks of 882 frames.
ProjectFixture ThreeTones() {
  ProjectFixture p(125);
  // Each level is twice the one before, which the channel peak test relies on; the sum, 7000,
  // stays far from the 16-bit limit.
  const int levels[] = {1000, 2000, 4000};
  for (int c = 0; c < 3; c++) {
    std::string name = "tone" + std::to_string(c) + ".wav";
    p.Sample(name, ProjectFixture::ConstantWav(static_cast<int16_t>(levels[c]), 1000));
    // The sample has only 1000 frames and a pass has 96 x 882 = 84672, so the loop is what keeps
    // the tone sounding.
    p.Instrument(c, name, {{"loopmode", "loop"}});
    // The same number serves as phrase, instrument, chain and channel, so a test can move or clear
    // one tone by its channel number.
    p.Note(c, 0, 60, c).ChainStep(c, 0, c).Cell(0, c, c);
  }
  return p;
}

struct RowCase {
  const char *text;
  bool ok;
  int row;
};

TEST(RenderChoice, SongRowsAndChannelListsAreRead) {
  // Plain digits are hexadecimal and a leading # makes them decimal, so "1F" and "#31" are both
  // row 31. "100" is 256 in hexadecimal, one past the last row, and fails just as "#256" does.
  const RowCase rows[] = {{"0", true, 0},     {"04", true, 4},   {"1F", true, 31},    {"1f", true, 31},
                          {"FF", true, 255},  {"#31", true, 31}, {"#255", true, 255}, {"100", false, 0},
                          {"#256", false, 0}, {"", false, 0},    {"#", false, 0},     {"-1", false, 0},
                          {"G", false, 0},    {"0x1", false, 0}, {"#1F", false, 0}};
  for (const RowCase &c : rows) {
    // No case expects -1, so a parser that accepts the text without storing a row is caught. After
    // a refusal the value is not checked.
    int row = -1;
    EXPECT_EQ(ParseSongRow(c.text, row), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(row, c.row) << c.text;
    }
  }
  // Channel n is bit n: "0,3,5-7" gives 1 + 8 + 32 + 64 + 128 = 0xE9. A backward range, a stray
  // comma or a space makes the whole list fail.
  const struct {
    const char *text;
    bool ok;
    unsigned mask;
  } lists[] = {{"0", true, 0x01},   {"0,3,5-7", true, 0xE9}, {"7", true, 0x80}, {"2-2", true, 0x04},
               {"0-7", true, 0xFF}, {"8", false, 0},         {"3-1", false, 0}, {"1,", false, 0},
               {",1", false, 0},    {"1 2", false, 0},       {"", false, 0},    {"1-", false, 0}};
  for (const auto &c : lists) {
    unsigned mask = 0;
    EXPECT_EQ(ParseChannelList(c.text, mask), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(mask, c.mask) << c.text;
    }
  }
  RenderOptions o;
  o.muteMask = 0x01;
  o.solo = true;
  o.soloMask = 0x03;
  // Solo 0x03 mutes the other six channels, 0xFC, and the mute adds channel 0, which gives 0xFD. A
  // channel both soloed and muted stays muted.
  EXPECT_EQ(o.MutedChannels(), 0xFDu);
}

TEST(RenderChoice, RowStartsTheSongThereAndAnEmptyRowSaysWhere) {
  TempDir dir;
  ProjectFixture p = ThreeTones();
  // Channel 1 only, on row 4.
  p.Cell(0, 1, 0xFF).Cell(0, 0, 0xFF).Cell(0, 2, 0xFF).Cell(4, 1, 1);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  // Without --row the render starts at row 0 and does not skip ahead to the first chain; it stops
  // and names the row to use.
  ToolRun empty = RunTool({"--quiet", dir.Path()});
  EXPECT_EQ(empty.status, RENDER_EXIT_EMPTY_SONG);
  EXPECT_NE(empty.err.find("no chain on song row 00; the first is on row 04 (use --row 04)"), std::string::npos)
      << empty.err;
  // Row 05 lies past the only chain, so there is no later row to suggest and the message differs.
  EXPECT_NE(RunTool({"--quiet", "--row", "05", dir.Path()}).err.find("no chain on song row 05 or below it"),
            std::string::npos);

  // Both spellings, hexadecimal and decimal, mean row 4.
  for (const char *row : {"04", "#4"}) {
    ToolRun run = RunTool({"--quiet", "--row", row, "-o", dir.File("row.wav"), dir.Path()});
    ASSERT_EQ(run.status, RENDER_EXIT_OK) << run.err;
    RenderedWav wav = ReadRendered(dir.File("row.wav"));
    ASSERT_TRUE(wav.valid);
    // The length is that of a single phrase, so the four empty rows above add no time. Length
    // alone would also fit a silent file, hence the check for sound after it.
    EXPECT_EQ(wav.Frames(), 96u * 882u) << row;
    EXPECT_NE(wav.Left(100), 0) << row;
  }
}

TEST(RenderChoice, MuteAndSoloAgreeBetweenStemsAndMix) {
  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.Path()));
  // Four renders of one project: stems with and without the mute, then two mixes that should leave
  // the same channels audible.
  ASSERT_EQ(RunTool({"--quiet", "--split", "-o", dir.File("all"), dir.Path()}).status, 0);
  ASSERT_EQ(RunTool({"--quiet", "--split", "--mute", "1", "-o", dir.File("muted"), dir.Path()}).status, 0);
  ASSERT_EQ(RunTool({"--quiet", "--mute", "1", "-o", dir.File("mute.wav"), dir.Path()}).status, 0);
  ASSERT_EQ(RunTool({"--quiet", "--solo", "0,2", "-o", dir.File("solo.wav"), dir.Path()}).status, 0);

  // A muted channel's stem is silent; the others are as without the mute.
  RenderedWav silent = ReadRendered(dir.File("muted/channel1.wav"));
  ASSERT_TRUE(silent.valid);
  ASSERT_EQ(silent.Frames(), 96u * 882u);
  // ASSERT ends the test at the first bad sample; EXPECT would report a failure for each of many
  // thousands.
  for (int16_t s : silent.samples) ASSERT_EQ(s, 0);
  for (int c : {0, 2}) {
    std::string name = "/channel" + std::to_string(c) + ".wav";
    // The files are compared inside EXPECT_TRUE because EXPECT_EQ would print both binary contents
    // on a mismatch.
    EXPECT_TRUE(ReadFile(dir.File("muted") + name) == ReadFile(dir.File("all") + name)) << c;
  }
  // Muting 1 and soloing 0 and 2 are the same mix, and it is the sum of
  // the two stems (each conversion to 16 bits floors, so by one or two).
  EXPECT_TRUE(ReadFile(dir.File("mute.wav")) == ReadFile(dir.File("solo.wav")));
  RenderedWav mix = ReadRendered(dir.File("mute.wav"));
  RenderedWav a = ReadRendered(dir.File("muted/channel0.wav"));
  RenderedWav b = ReadRendered(dir.File("muted/channel2.wav"));
  ASSERT_EQ(mix.samples.size(), a.samples.size());
  // Silent files would pass the sum check as 0 = 0 + 0, so at least one sample of the mix has to
  // be non-zero.
  bool loud = false;
  for (size_t i = 0; i < mix.samples.size(); i++) {
    int sum = a.samples[i] + b.samples[i];
    // If the stems were 10.6 and 20.7, they would be stored as 10 and 20, while the mix of 31.3
    // would be stored as 31, one more than their sum.
    ASSERT_NEAR(mix.samples[i], sum, 2) << i;
    loud = loud || mix.samples[i] != 0;
  }
  EXPECT_TRUE(loud);
}

TEST(RenderChoice, TwoLoopsAreOnePassTwice) {
  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.Path()));
  ToolRun one = RunTool({"--quiet", "-o", dir.File("one.wav"), dir.Path()});
  ToolRun two = RunTool({"--quiet", "--loops", "2", "-o", dir.File("two.wav"), dir.Path()});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(two.status, 0) << two.err;
  RenderedWav a = ReadRendered(dir.File("one.wav"));
  RenderedWav b = ReadRendered(dir.File("two.wav"));
  ASSERT_EQ(a.Frames(), 96u * 882u);
  ASSERT_EQ(b.Frames(), 2 * a.Frames());
  for (size_t i = 0; i < a.samples.size(); i++) {
    // Both halves of the long file are held against the single pass, so the second pass must start
    // from the same state as the first. The length check above keeps the second index in range.
    ASSERT_EQ(b.samples[i], a.samples[i]) << i;
    ASSERT_EQ(b.samples[a.samples.size() + i], a.samples[i]) << i;
  }
  // --ticks still wins.
  ASSERT_EQ(RunTool({"--quiet", "--loops", "3", "--ticks", "5", "-o", dir.File("t.wav"), dir.Path()}).status, 0);
  // Three passes would be 288 ticks; the result is 5 x 882 = 4410 frames.
  EXPECT_EQ(ReadRendered(dir.File("t.wav")).Frames(), 5u * 882u);
}

// On a pipe the sizes cannot be patched afterwards; sox reads the stream to
// its end and gets the file's samples.
TEST(RenderChoice, StandardOutputCarriesTheSameSamples) {
  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.Path()));
  ASSERT_EQ(RunTool({"--quiet", "-o", dir.File("file.wav"), dir.Path()}).status, 0);
  RenderedWav file = ReadRendered(dir.File("file.wav"));
  ASSERT_TRUE(file.valid);

  const std::string raw = dir.File("pipe.raw");
  const std::string err = dir.File("err.txt");
  // With pipefail the pipeline fails when the renderer fails, even if sox ends well. That is a
  // bash option and std::system runs plain sh, so the whole command is quoted once more and handed
  // to bash -c.
  std::string command = "set -o pipefail 2>/dev/null; " + Quote(ZINTOR_RENDER_PATH) + " -o - " + Quote(dir.Path()) +
                        " 2>" + Quote(err) + " | sox -t wav - -t raw " + Quote(raw);
  int status = std::system(("bash -c " + Quote(command)).c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(err);
  std::string bytes = ReadFile(raw);
  // Raw output has no header, just two bytes a sample. The size must match first, or memcmp could
  // read past the shorter buffer.
  ASSERT_EQ(bytes.size(), 2 * file.samples.size());
  EXPECT_EQ(std::memcmp(bytes.data(), file.samples.data(), bytes.size()), 0);
  // The summary stays on standard error.
  EXPECT_NE(ReadFile(err).find("frames"), std::string::npos) << ReadFile(err);

  // Standard output that is a file gets a finished header.
  ToolRun run = RunTool({"--quiet", "-o", "-", dir.Path()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == ReadFile(dir.File("file.wav")));

  // Never a screenful of binary.
  int master = -1, slave = -1;
  // A pseudo-terminal pair gives the tool an output stream that counts as a terminal, even where
  // the tests run without one.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The stream takes over the slave descriptor, so closing the stream closes it too; the master is
  // closed on its own.
  FILE *terminal = fdopen(slave, "w");
  FILE *errors = std::tmpfile();
  const char *const argv[] = {"zintor-render", "--quiet", "-o", "-", dir.Path().c_str()};
  EXPECT_EQ(RunRenderTool(5, argv, terminal, errors), RENDER_EXIT_USAGE);
  // The text is read before the stream is closed, because a tmpfile disappears on closing.
  EXPECT_NE(ReadAll(errors).find("will not write a WAV file to a terminal"), std::string::npos);
  std::fclose(errors);
  std::fclose(terminal);
  close(master);

  // Stems are several files, which one stream cannot carry, so --split with "-" is a usage error.
  ToolRun split = RunTool({"--split", "-o", "-", dir.Path()});
  EXPECT_EQ(split.status, RENDER_EXIT_USAGE);
  EXPECT_NE(split.err.find("give it a folder"), std::string::npos) << split.err;
}

TEST(RenderChoice, VersionAndTheEndOfOptions) {
  ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zintor-render, build 1.3l_050\n");

  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.File("-song")));
  // A relative folder that looks like an option: run where it is.
  std::string command = "cd " + Quote(dir.Path()) + " && " + Quote(ZINTOR_RENDER_PATH) + " --quiet --ticks 2 -- -song";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadRendered(dir.File("-song/mixdown.wav")).valid);
}

}  // namespace

namespace {

// What did not load is said on standard error and in --info, each in a
// line the musician can act on.
TEST(RenderReport, SaysWhatDidNotLoad) {
  TempDir dir;
  ProjectFixture p = ThreeTones();
  p.Sample("cut.wav", WavFixture::Truncated(ProjectFixture::ConstantWav(5, 100), 30));
  p.Sample("bank.sf2", "RIFF\x04\0\0\0sfbk");
  // Two different failures: kick.wav is never written to the folder, while cut.wav is there but
  // cannot be read. The messages have to tell them apart.
  p.Instrument(3, "kick.wav").Instrument(4, "cut.wav");
  ASSERT_TRUE(p.WriteTo(dir.Path()));
  // Past the pool's 128 samples: the names sort before the limit counts, so
  // the last name is the one left out on every file system (cut.wav takes
  // no entry).
  for (int i = 0; i < 126; i++)
    ASSERT_TRUE(ProjectFixture::WriteFile(dir.File("samples/zz" + std::to_string(1000 + i) + ".wav"),
                                          ProjectFixture::ConstantWav(1, 4)));

  ToolRun run = RunTool({"--quiet", "--ticks", "2", dir.Path()});
  // Samples that did not load are reported but do not fail the render.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string samples = dir.Path() + "/samples/";
  // The plain strings are wrapped in std::string because a braced list in a range-for needs
  // elements of a single type.
  for (const std::string &line : {"sample file not loaded: " + samples + "cut.wav: Truncated WAV file",
                                  std::string("instrument 03 wants kick.wav, which is not in samples/"),
                                  std::string("instrument 04 wants cut.wav, which did not load"),
                                  "SoundFont bank not read: " + samples + "bank.sf2: "})
    EXPECT_NE(run.err.find("zintor-render: " + line), std::string::npos) << line << "\n" << run.err;
  EXPECT_NE(run.err.find(samples + "zz1125.wav: not read: the pool holds 128 samples at most\n"), std::string::npos)
      << run.err;
  // zz1124.wav is entry 128, the last that fits, so it must not be named.
  EXPECT_EQ(run.err.find("zz1124.wav"), std::string::npos) << run.err;

  ToolRun info = RunTool({"--info", dir.Path()});
  ASSERT_EQ(info.status, 0) << info.err;
  // The report goes to standard output as data, with a null sample and the wanted name beside it;
  // the sentences for the musician still go to standard error.
  EXPECT_NE(info.out.find("{\"id\": \"03\", \"type\": \"Sample\", \"sample\": null, \"missingSample\": \"kick.wav\""),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\"missingSample\": \"cut.wav\""), std::string::npos);
  EXPECT_NE(info.err.find("instrument 03 wants kick.wav"), std::string::npos) << info.err;
}

// A sample in any format the pool converts renders exactly as its 16-bit
// twin: the same ramp as 16-bit, 24-bit, 32-bit, float and extensible
// 64-bit float gives one and the same file.
TEST(RenderReport, ConvertedSamplesRenderAsTheirSixteenBitTwins) {
  std::vector<int16_t> ramp = WavFixture::Ramp16(3000, 2, 77);
  std::vector<int64_t> wide24, wide32;
  std::vector<float> floats;
  std::vector<double> doubles;
  for (int16_t v : ramp) {
    // Widening by 256 or 65536 leaves the added low bits zero, so converting back to 16 bits loses
    // nothing: -3 becomes -768 and then -3 again. Dividing by 32768, a power of two, is exact in
    // float and double as well.
    wide24.push_back(v * 256);
    wide32.push_back(static_cast<int64_t>(v) * 65536);
    floats.push_back(v / 32768.0f);
    doubles.push_back(v / 32768.0);
  }
  const std::string formats[] = {
      WavFixture().Channels(2).Samples16(ramp).Bytes(),
      WavFixture().Channels(2).SamplesInt(24, wide24).Bytes(),
      WavFixture().Channels(2).SamplesInt(32, wide32).Extensible().Bytes(),
      WavFixture().Channels(2).SamplesFloat(floats).Bytes(),
      WavFixture().Channels(2).SamplesDouble(doubles).Extensible().Bytes(),
  };
  std::string first;
  for (const std::string &wav : formats) {
    TempDir dir;
    ProjectFixture p(125);
    p.Sample("ramp.wav", wav).Instrument(0, "ramp.wav", {{"loopmode", "loop"}});
    p.Note(0, 0, 60, 0).Note(0, 4, 67, 0).ChainStep(0, 0, 0).Cell(0, 0, 0);
    ASSERT_TRUE(p.WriteTo(dir.Path()));
    ToolRun run = RunTool({"--quiet", "--ticks", "12", dir.Path()});
    ASSERT_EQ(run.status, 0) << run.err;
    // An unread sample would be reported here, so empty error output shows that the pool took the
    // format.
    EXPECT_EQ(run.err, "");
    const std::string rendered = ReadFile(dir.File("mixdown.wav"));
    // 44 bytes is the size of a plain WAV header; more means there is sample data to compare.
    ASSERT_GT(rendered.size(), 44u);
    // The 16-bit file comes first in the list and becomes the reference for the rest.
    if (first.empty()) first = rendered;
    EXPECT_TRUE(rendered == first);
  }
}

TEST(RenderReport, SilenceAndChannelPeaks) {
  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.Path()));
  ToolRun split = RunTool({"--split", "--ticks", "4", "-o", dir.File("stems"), dir.Path()});
  ASSERT_EQ(split.status, 0) << split.err;
  const std::string peaks = split.err.substr(split.err.find("channel peaks: "));
  const std::string quiet = "3 silent, 4 silent, 5 silent, 6 silent, 7 silent\n";
  // The text is found exactly its own length before the end, so the five silent channels close the
  // output with nothing after them.
  EXPECT_EQ(peaks.find(quiet), peaks.size() - quiet.size()) << peaks;
  // Channel 2 is twice channel 1, which is twice channel 0: 6 dB apart.
  double db[3];
  ASSERT_EQ(std::sscanf(peaks.c_str(), "channel peaks: 0 %lf dBFS, 1 %lf dBFS, 2 %lf dBFS", &db[0], &db[1], &db[2]), 3)
      << peaks;
  // Doubling the level adds 20 x log10(2), about 6.02 dB; the tolerance leaves room for rounding
  // in the printed values.
  EXPECT_NEAR(db[1] - db[0], 6.0, 0.2);
  EXPECT_NEAR(db[2] - db[1], 6.0, 0.2);
  // Five silent channels are normal here; the warning is for a render in which nothing sounds.
  EXPECT_EQ(split.err.find("silent: every sample"), std::string::npos);

  ToolRun muted = RunTool({"--quiet", "--mute", "0-7", "--ticks", "4", dir.Path()});
  ASSERT_EQ(muted.status, 0) << muted.err;
  // The warning appears in spite of --quiet, and the exit status is still 0.
  EXPECT_NE(muted.err.find("the render is silent: every sample is 0 (some channels are muted)"), std::string::npos)
      << muted.err;
}

}  // namespace

namespace {

// Reads a PNG integer, most significant byte first: 00 00 04 00 is 1024. The cast to unsigned char
// keeps bytes above 0x7F from being sign-extended and spoiling the upper bits.
uint32_t Be32(const std::string &b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

TEST(RenderPicture, PngOfOneRowOrOneRowPerChannel) {
  TempDir dir;
  ASSERT_TRUE(ThreeTones().WriteTo(dir.Path()));
  const struct {
    bool split;
    uint32_t height;
  } cases[] = {{false, 128}, {true, 8 * 128}};
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--quiet", "--ticks", "20", "--picture", dir.File("wave.png")};
    if (c.split) args.insert(args.end(), {"--split", "-o", dir.File("stems")});
    args.push_back(dir.Path());
    ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string png = ReadFile(dir.File("wave.png"));
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. Width and height are the first two data fields, at 16 and 20.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(Be32(png, 16), 1024u);
    EXPECT_EQ(Be32(png, 20), c.height) << c.split;
  }
  ToolRun bad = RunTool({"--quiet", "--ticks", "2", "--picture", dir.File("no/such/wave.png"), dir.Path()});
  // A picture that cannot be written fails the run, and the system's reason is passed on.
  EXPECT_EQ(bad.status, RENDER_EXIT_FAILED);
  EXPECT_NE(bad.err.find("No such file or directory"), std::string::npos) << bad.err;
}

TEST(RenderPicture, OverviewKeepsRangesAndClippingWithinItsSpans) {
  WaveOverview overview;
  // 64 frames a span at first: one span from -3 to 5, then a clipped one.
  std::vector<fixed> a(128, 5 << 15), b(128, 0);
  a[7] = -3 * 32768;
  // Shifted right by 15 this is 32768, just one above the largest 16-bit value.
  b[9] = 0x40000000;  // past 32767 after the shift: saturates
  overview.Add(a.data(), 64);
  overview.Add(b.data(), 64);
  // A null buffer stands for silence. These 10 frames do not fill a span, yet the partial span is
  // counted among the three.
  overview.Add(nullptr, 10);
  std::vector<WaveOverview::Span> spans = overview.Spans();
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].low, -3);
  EXPECT_EQ(spans[0].high, 5);
  EXPECT_FALSE(spans[0].clipped);
  EXPECT_TRUE(spans[1].clipped);
  EXPECT_EQ(spans[1].high, 32767);
  EXPECT_EQ(spans[2].low, 0);
  EXPECT_EQ(spans[2].high, 0);
  // Full: neighbours merge and the spans double, the clip is kept.
  for (int i = 0; i < WaveOverview::MAX_SPANS; i++) overview.Add(nullptr, 64);
  spans = overview.Spans();
  EXPECT_LE(spans.size(), static_cast<size_t>(WaveOverview::MAX_SPANS));
  EXPECT_GE(spans.size(), static_cast<size_t>(WaveOverview::MAX_SPANS / 2));
  EXPECT_TRUE(spans[0].clipped);
  EXPECT_EQ(spans[0].low, -3);
  // The frame total is not affected by merging.
  EXPECT_EQ(overview.Frames(), 64 * 2 + 10 + 64 * WaveOverview::MAX_SPANS);
}

}  // namespace

namespace {

// Reduces each run of blanks and line breaks to one space, so texts wrapped at different widths
// compare equal. A space is written only when another character follows, and none before the
// first, so both ends are trimmed: " a \n b " becomes "a b".
std::string Words(const std::string &text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The README's renderer section says what --help says, in its words: each
// option's meaning, the paragraphs, the settings and the exit status.
TEST(RenderHelp, ReadmeSaysWhatTheHelpSays) {
  const std::string readme = Words(ReadFile(std::string(ZINTOR_SOURCE_DIR) + "/README.md"));
  ASSERT_FALSE(readme.empty());
  const std::string help = RenderUsage();
  std::vector<std::string> pieces;
  std::string piece;
  size_t at = 0;
  while (at < help.size()) {
    size_t end = help.find('\n', at);
    std::string line = help.substr(at, end - at);
    at = end + 1;
    // An option line: two spaces, the option, its meaning from column 19
    // (17 for the settings), continued on lines that start with spaces.
    const bool option = line.compare(0, 3, "  -") == 0 || line.compare(0, 3, "  K") == 0;
    // A setting is known by a capital letter after the indent and an = somewhere in the line.
    const bool setting = line.size() > 2 && line[2] >= 'A' && line[2] <= 'Z' && line.find('=') != std::string::npos;
    if (option || setting || line.empty()) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      if (line.empty()) continue;
      // The search starts after the indent, so the next double space is the gap between the name
      // and its meaning. Without such a gap the piece starts empty and is filled from the lines
      // that follow.
      size_t meaning = line.find("  ", 2);
      piece = meaning == std::string::npos ? "" : line.substr(meaning);
    } else {
      piece += " " + line;
    }
  }
  // The last piece has no blank line or option after it to push it, so it is added here.
  if (!piece.empty()) pieces.push_back(piece);
  // If the splitting went wrong and left few pieces, the loop below would check almost nothing and
  // still pass.
  ASSERT_GT(pieces.size(), 20u);
  for (const std::string &p : pieces) {
    if (p.find("usage:") != std::string::npos) continue;
    EXPECT_NE(readme.find(Words(p)), std::string::npos) << Words(p);
  }
  // The pieces leave out the option names, so these are looked for separately, in the README's
  // backticks.
  for (const char *option : {"-o FILE", "--split", "--row R", "--mute LIST", "--solo LIST", "--loops N", "--seconds S",
                             "--ticks N", "--picture FILE", "--info", "--quiet", "--version", "--help"})
    EXPECT_NE(readme.find(std::string("`") + option + "`"), std::string::npos) << option;
}

}  // namespace
