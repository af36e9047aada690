// The built zintor-render run as a program: its exit codes and messages,
// its JSON, and its output against the program's own "FILE" render mode.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "audio/MixerService.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"
#include "tools/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace {

struct Exec {
  int status = -1;
  std::string output;  // stdout and stderr together
};

std::string Quote(const std::string &arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Exec RunCommand(const std::string &command) {
  Exec e;
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return e;
  e.output = ReadAll(p);
  int raw = pclose(p);
  e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return e;
}

Exec RunRender(const std::vector<std::string> &args) {
  std::string command = Quote(ZINTOR_RENDER_PATH);
  for (const std::string &a : args) command += " " + Quote(a);
  return RunCommand(command);
}

// A song that ends itself: two channels over two rows, notes with filter,
// feedback and pan moves, and a "STOP" on the second row. At 138 BPM a tick
// is 798.9 frames, so the buffers alternate in length and the file depends
// on the output's frame remainder being 0 when the song starts.
ProjectFixture EndingSong() {
  ProjectFixture p(138);
  p.Sample("ramp.wav", WavFixture().Samples16(WavFixture::Ramp16(2000, 1, 53)).Bytes());
  p.Sample("tone.wav", ProjectFixture::ConstantWav(1200, 500));
  p.Instrument(0, "ramp.wav", {{"loopmode", "loop"}, {"filter cut", "120"}, {"filter res", "90"}});
  p.Instrument(1, "tone.wav", {{"volume", "200"}, {"feedback mix", "40"}});
  p.Note(0, 0, 60, 0).Note(0, 6, 64, 0).Command(0, 6, 1, "PAN ", 0x0830).Note(0, 10, 53, 1);
  p.Note(1, 0, 48, 1).Command(1, 3, 1, "FCUT", 0x0440).Command(1, 12, 1, "STOP", 0);
  p.ChainStep(0, 0, 0).ChainStep(0, 1, 0, 5).ChainStep(1, 0, 1);
  p.Cell(0, 0, 0).Cell(0, 2, 0).Cell(1, 0, 1);
  return p;
}

struct ExitCase {
  const char *name;
  int status;
  const char *message;
};

// Each case writes what it needs into `dir` and returns the arguments.
class ExitCodeTest : public ::testing::TestWithParam<ExitCase> {};

std::vector<std::string> ArgsFor(const std::string &name, const TempDir &dir) {
  if (name == "MissingFolder") return {dir.File("nothing-here")};
  if (name == "BadSaveFile") {
    ProjectFixture().SaveText("<NOTZINTOR><SONG/></NOTZINTOR>\n").WriteTo(dir.Path());
    return {dir.Path()};
  }
  if (name == "DamagedSaveFile") {
    ProjectFixture().SaveText("<ZINTOR>\n  <SONG>\n</ZINTOR>\n").WriteTo(dir.Path());
    return {dir.Path()};
  }
  if (name == "SaveFileIsADanglingLink") {
    EndingSong().WriteTo(dir.Path());
    unlink(dir.File("zntrsav.dat").c_str());
    symlink("gone.dat", dir.File("zntrsav.dat").c_str());
    return {dir.Path()};
  }
  if (name == "EmptySong") {
    ProjectFixture p;
    p.Sample("tone.wav", ProjectFixture::ConstantWav(1000, 100)).Instrument(0, "tone.wav");
    // A chain is placed, but its step 0 names no phrase: nothing starts.
    p.ChainStep(0, 3, 0).Note(0, 0, 60, 0).Cell(0, 0, 0);
    p.WriteTo(dir.Path());
    return {dir.Path()};
  }
  if (name == "UnwritableOutput") {
    EndingSong().WriteTo(dir.Path());
    return {"-o", dir.File("no/such/folder/out.wav"), dir.Path()};
  }
  if (name == "NoFolderGiven") return {"--quiet"};
  if (name == "UnknownOption") return {"--frobnicate", dir.Path()};
  if (name == "BadTicks") return {"--ticks", "0", dir.Path()};
  if (name == "BothLimits") return {"--ticks", "3", "--seconds", "1", dir.Path()};
  return {};
}

TEST_P(ExitCodeTest, ExitsWithItsCodeAndSaysWhy) {
  TempDir dir;
  Exec e = RunRender(ArgsFor(GetParam().name, dir));
  EXPECT_EQ(e.status, GetParam().status) << e.output;
  EXPECT_NE(e.output.find(GetParam().message), std::string::npos) << e.output;
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ExitCodeTest,
    ::testing::Values(ExitCase{"MissingFolder", 3, "no such project folder"},
                      ExitCase{"BadSaveFile", 4, "could not find master node"},
                      ExitCase{"DamagedSaveFile", 4, "zntrsav.dat is damaged: Error reading end tag at line 3"},
                      ExitCase{"SaveFileIsADanglingLink", 4, "zntrsav.dat is a link that leads to no file"},
                      ExitCase{"EmptySong", 5, "the song is empty"}, ExitCase{"UnwritableOutput", 1, "cannot write"},
                      ExitCase{"NoFolderGiven", 2, "no project folder given"},
                      ExitCase{"UnknownOption", 2, "unknown option --frobnicate"},
                      ExitCase{"BadTicks", 2, "--ticks wants a whole number from 1 to 3895661"},
                      ExitCase{"BothLimits", 2, "cannot be combined"}),
    [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

// A save file that does not load is reported in every line the log has,
// in the log's order: for an older compressed file (it does not start with
// "<") the compressed reading's reason first, for XML the parser's.
TEST(Cli, DamagedSaveFilesAreReportedInEveryLine) {
  auto compressed = [](uint32_t declared, const std::string &stream) {
    std::string file;
    for (int i = 0; i < 4; i++) file += static_cast<char>((declared >> (8 * i)) & 0xFF);
    return file + stream;
  };
  const std::string head = "#<ZINTOR><SONG v=\"x\"/>";
  const uint32_t fits = static_cast<uint32_t>(head.size() + 64);
  const std::string empty = "zntrsav.dat is damaged: Error document empty at line 1";
  struct Case {
    const char *what;
    std::string file;
    std::string first, second;  // "%s" stands for the save file's path
  } cases[] = {
      {"reference before the start", compressed(fits, head + "#\x04\x64"), "Corrupt compressed save file %s", empty},
      {"truncated number", compressed(fits, head + "#\x85"), "Corrupt compressed save file %s", empty},
      {"huge declared size", compressed(0xFFFFFFFFu, ""), "could not allocate space for 2147483647 bytes", empty},
      {"XML cut short", "<ZINTOR>\n  <SONG>\n</ZINTOR>\n", "zntrsav.dat is damaged: Error reading end tag at line 3",
       "could not allocate space for 1313430077 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(ProjectFixture().SaveText(c.file).WriteTo(dir.Path()));
    const std::string save = dir.File("zntrsav.dat");
    auto fill = [&](std::string text) {
      size_t at = text.find("%s");
      return at == std::string::npos ? text : text.replace(at, 2, save);
    };
    Exec e = RunRender({"--quiet", dir.Path()});
    EXPECT_EQ(e.status, 4);
    EXPECT_EQ(e.output, "zintor-render: " + save + " does not load: " + fill(c.first) +
                            "\nzintor-render: " + fill(c.second) + "\n");
  }
}

TEST(Cli, InfoIsValidJson) {
  TempDir dir;
  ProjectFixture p = EndingSong();
  p.Sample("broken.wav", WavFixture::Truncated(ProjectFixture::ConstantWav(5, 100), 30));
  ASSERT_TRUE(p.WriteTo(dir.Path()));
  Exec e = RunCommand(Quote(ZINTOR_RENDER_PATH) + " --info " + Quote(dir.Path()) + " 2>/dev/null | python3 -c " +
                      Quote("import json,sys; d=json.load(sys.stdin); print(d['failedSamples'], len(d['phrases']))"));
  EXPECT_EQ(e.status, 0) << e.output;
  EXPECT_NE(e.output.find("['broken.wav'] 2"), std::string::npos) << e.output;
}

// Four sparse files of a billion 8-bit frames each: two billion bytes
// apiece once decoded, a few kilobytes on disk. Past the default bound of
// 1 GiB each is refused by name, and the rest loads; with a bound that
// would take them all, --info still reads their headers only.
TEST(Cli, InfoOnHugeSamplesStaysSmall) {
  TempDir dir;
  ProjectFixture p = EndingSong();
  ASSERT_TRUE(p.WriteTo(dir.Path()));
  const uint32_t frames = 1000000000u;
  for (int i = 0; i < 4; i++) {
    const std::string path = dir.File("samples/huge" + std::to_string(i) + ".wav");
    ASSERT_TRUE(WavFixture().Bits(8).Samples8({128}).DataSize(frames).WriteTo(path));
    ASSERT_EQ(truncate(path.c_str(), 44 + static_cast<off_t>(frames)), 0);
  }

  Exec bounded = RunRender({"--info", dir.Path()});
  EXPECT_EQ(bounded.status, 0) << bounded.output;
  for (int i = 0; i < 4; i++) {
    const std::string name = "huge" + std::to_string(i) + ".wav";
    EXPECT_NE(bounded.output.find("sample file not loaded: " + dir.Path() + "/samples/" + name +
                                  ": Sample memory limit of 1073741824 bytes reached: " + name +
                                  " (2000000000 bytes) not loaded"),
              std::string::npos)
        << bounded.output;
  }
  EXPECT_NE(bounded.output.find("\"failedSamples\": [\"huge0.wav\", \"huge1.wav\", \"huge2.wav\", \"huge3.wav\"]"),
            std::string::npos)
      << bounded.output;
  EXPECT_NE(bounded.output.find("\"name\": \"tone.wav\""), std::string::npos) << bounded.output;

  Exec all = RunRender({"--info", "SAMPLEMEMORYLIMIT=9000000000", dir.Path()});
  EXPECT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find("\"failedSamples\": []"), std::string::npos) << all.output;
  EXPECT_NE(all.output.find("\"name\": \"huge3.wav\", \"frames\": 1000000000"), std::string::npos) << all.output;

  // Neither run came near the gigabytes a decode would have taken.
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 512L * 1024) << usage.ru_maxrss << " kilobytes";
}

// The program's "FILE" mode: the silent output's own render thread drives
// the cycle (with its pauses) while this thread starts the song the way the
// song view does and waits for the "STOP". The tool must write the same
// bytes.
TEST(Cli, OutputEqualsTheApplicationFileMode) {
  TempDir dir;
  ASSERT_TRUE(EndingSong().WriteTo(dir.Path()));

  InstallHeadlessPlatform();
  LogCapture log;
  log.Install();
  {
    ProjectSession project;
    ASSERT_TRUE(project.Open(dir.Path())) << project.GetError();
    MixerService::GetInstance()->SetRenderMode(MSM_FILE);
    MixerService::GetInstance()->SetOfflineThread(true);
    Player *player = Player::GetInstance();
    ASSERT_TRUE(player->Init(project.GetProject(), project.GetViewContext()));
    // Let the thread run idle buffers first, as it does while the musician
    // looks at the song before pressing start.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player->OnSongStartButton(0, 7, false, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (player->IsRunning() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(player->IsRunning());
    player->Close();
  }
  std::string app = dir.Read("mixdown.wav");
  ASSERT_GT(app.size(), 44u);

  Exec e = RunRender({"-o", dir.File("cli.wav"), dir.Path()});
  ASSERT_EQ(e.status, 0) << e.output;
  EXPECT_NE(e.output.find("STOP on song row 01"), std::string::npos) << e.output;
  std::string cli = dir.Read("cli.wav");
  EXPECT_EQ(cli.size(), app.size());
  EXPECT_TRUE(cli == app);
  // Two phrases (192 ticks) on row 0, then "STOP" at step 12 of row 1: the
  // buffer lengths of 264 ticks with the remainder carried from 0.
  float tick = SyncMaster::TickLength(44100, 138), remainder = 0.0f;
  size_t frames = 0;
  for (int i = 0; i < 192 + 72; i++) {
    float t = remainder + tick;
    int n = static_cast<int>(t);
    remainder = t - n;
    frames += n;
  }
  EXPECT_EQ(cli.size(), 44u + 4u * frames);
}

// Names given on the command line are names, not path aliases: a relative
// "samples:mix.wav" is a file in the working folder, not a new sample in
// the project's "samples" folder.
TEST(Cli, OutputNameWithAColonIsTakenLiterally) {
  TempDir dir;
  ASSERT_TRUE(EndingSong().WriteTo(dir.File("proj")));
  Exec e = RunCommand("cd " + Quote(dir.Path()) + " && " + Quote(ZINTOR_RENDER_PATH) +
                      " --quiet --ticks 5 -o samples:mix.wav proj");
  ASSERT_EQ(e.status, 0) << e.output;
  EXPECT_TRUE(dir.Exists("samples:mix.wav"));
  EXPECT_FALSE(dir.Exists("proj/samples/mix.wav"));
}

TEST(Cli, TwoRunsWriteTheSameBytes) {
  TempDir dir;
  ASSERT_TRUE(EndingSong().WriteTo(dir.Path()));
  ASSERT_EQ(RunRender({"--quiet", "-o", dir.File("a.wav"), dir.Path()}).status, 0);
  ASSERT_EQ(RunRender({"--quiet", "-o", dir.File("b.wav"), dir.Path()}).status, 0);
  std::string a = dir.Read("a.wav");
  ASSERT_GT(a.size(), 44u);
  EXPECT_TRUE(a == dir.Read("b.wav"));
}

// A song whose render depends on state the program keeps for the whole
// process: no PROJECT element, so nothing in it sets the table ratio (ramps
// are measured in table ticks); a legato
// start (the glide starts from the channel's previous note), feedback and a
// resonant filter (their per-channel memory), a slow volume ramp.
ProjectFixture StateSong() {
  ProjectFixture p(125);
  p.Sample("saw.wav", WavFixture().Samples16(WavFixture::Ramp16(1500, 1, 31)).Bytes());
  p.Instrument(0, "saw.wav",
               {{"loopmode", "loop"},
                {"filter cut", "90"},
                {"filter res", "120"},
                {"feedback tune", "30"},
                {"feedback mix", "60"}});
  p.Note(0, 0, 55, 0).Command(0, 0, 1, "LEGA", 0x0810).Command(0, 0, 2, "VOLM", 0x1040);
  p.Note(0, 8, 62, 0).Command(0, 12, 1, "STOP", 0);
  p.ChainStep(0, 0, 0).Cell(0, 0, 0);
  std::string xml = p.Xml();
  size_t from = xml.find("<PROJECT");
  size_t to = xml.find("</PROJECT>\n");
  xml.erase(from, to + 11 - from);
  return p.SaveText(xml);
}

// The in-process renders go through the tool's own entry, one project after
// the other; each must write what a fresh process writes for it.
TEST(Cli, ProjectsOpenedInTurnRenderAsEachAlone) {
  TempDir dir;
  ProjectFixture ratio = EndingSong();
  std::string xml = ratio.Xml();
  const std::string tag = "<PROJECT VERSION=\"1.3\">";
  ASSERT_NE(xml.find(tag), std::string::npos);
  xml.replace(xml.find(tag), tag.size(), "<PROJECT VERSION=\"1.3\" TABLERATIO=\"3\">");
  ratio.SaveText(xml);
  ASSERT_TRUE(ratio.WriteTo(dir.File("a")));
  ASSERT_TRUE(StateSong().WriteTo(dir.File("b")));

  const char *const names[] = {"a", "b"};
  std::string alone[2];
  for (int i = 0; i < 2; i++) {
    std::string out = dir.File(std::string(names[i]) + "-alone.wav");
    ASSERT_EQ(RunRender({"--quiet", "-o", out, dir.File(names[i])}).status, 0);
    alone[i] = ReadFile(out);
    ASSERT_GT(alone[i].size(), 44u);
  }
  ASSERT_NE(alone[0], alone[1]);

  for (int turn = 0; turn < 4; turn++) {
    int i = turn % 2;
    std::string out = dir.File(std::string(names[i]) + "-turn.wav");
    ToolRun run = RunTool({"--quiet", "-o", out, dir.File(names[i])});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(out) == alone[i]) << "turn " << turn << ": project " << names[i];
  }
}

}  // namespace
