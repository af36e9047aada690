// A project whose sample folder holds SoundFont banks: what --info lists of
// them, and a song that plays a preset.

#include "ProjectFixture.h"
#include "RenderHarness.h"

#include "support/Sf2Fixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

typedef Sf2Fixture F;

// "Bass" (program 33) plays a constant sample on keys 36..72; "Kit" (bank
// 128) has no zone at all.
std::string Bank() {
  Sf2Fixture f;
  int s = f.AddSample("dc", std::vector<int16_t>(4000, 8000), 44100, 0, 4000);
  int inst = f.AddInstrument("dc");
  f.AddInstrumentZone(inst, {F::KeyRange(36, 72), F::Modes(1), F::SampleId(s)});
  f.AddPresetZone(f.AddPreset("Bass", 33, 0), {F::Instrument(inst)});
  f.AddPreset("Kit", 0, 128);
  return f.Bytes();
}

TEST(SoundFontInfo, ListsEveryBankWithItsPresetsAndPlaysOne) {
  TempDir dir;
  ProjectFixture p(125);
  const std::string bank = Bank();
  p.Sample("keys.sf2", bank).Sample("broken.sf2", bank.substr(0, bank.size() - 1));
  p.Instrument(0, "Bass");
  p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).Cell(0, 0, 0);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  ToolRun info = RunTool({"--info", dir.Path()});
  ASSERT_EQ(info.status, RENDER_EXIT_OK) << info.err;
  const std::string &json = info.out;
  EXPECT_NE(json.find("{\"index\": 0, \"name\": \"Bass\", \"multi\": true}"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"index\": 1, \"name\": \"Kit\", \"multi\": true}"), std::string::npos) << json;
  EXPECT_NE(json.find("  \"soundfonts\": [\n"
                      "    {\"file\": \"broken.sf2\", \"error\": \"Bad soundfont broken.sf2: bad RIFF size\"},\n"
                      "    {\"file\": \"keys.sf2\", \"presets\": [\n"
                      "      {\"name\": \"Bass\", \"bank\": 0, \"program\": 33, \"notes\": 37},\n"
                      "      {\"name\": \"Kit\", \"bank\": 128, \"program\": 0, \"notes\": 0}\n"
                      "    ]}\n"
                      "  ],\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("Failed to load soundfont broken.sf2"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"id\": \"00\", \"type\": \"Sample\", \"sample\": \"Bass\""), std::string::npos) << json;

  ToolRun render = RunTool({"--quiet", "--ticks", "2", dir.Path()});
  ASSERT_EQ(render.status, RENDER_EXIT_OK) << render.err;
  RenderedWav wav = ReadRendered(dir.File("mixdown.wav"));
  ASSERT_TRUE(wav.valid);
  size_t loud = 0;
  for (int16_t s : wav.samples) loud += s != 0;
  EXPECT_GT(loud, wav.samples.size() / 2);
}

}  // namespace

namespace {

// One preset named after the bank over a sample of `frames` frames.
std::string NamedBank(const std::string &name, int frames) {
  Sf2Fixture f;
  int s = f.AddSample("s", std::vector<int16_t>(frames, 100), 44100, 0, 0);
  int inst = f.AddInstrument("i");
  f.AddInstrumentZone(inst, {F::SampleId(s)});
  f.AddPresetZone(f.AddPreset(name, 0, 0), {F::Instrument(inst)});
  return f.Bytes();
}

// The banks as the pool took them: three get the slots in name order, a
// bank past the memory bound or past the slots is listed with its reason
// and no presets, in --info and in the render's report alike.
TEST(SoundFontInfo, RefusedBanksAreListedWithTheirReasonAndNoPresets) {
  TempDir dir;
  ProjectFixture p(125);
  // Created last to first, so no file system's listing order helps.
  p.Sample("e.sf2", NamedBank("E", 10)).Sample("d.sf2", NamedBank("D", 10)).Sample("c.sf2", NamedBank("C", 10));
  p.Sample("b.sf2", NamedBank("B", 5000)).Sample("a.sf2", NamedBank("A", 10));
  p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).Cell(0, 0, 0);
  ASSERT_TRUE(p.WriteTo(dir.Path()));

  const std::string memory = "Sample memory limit of 2000 bytes reached: b.sf2 (10000 bytes) not loaded";
  ToolRun info = RunTool({"--info", "SAMPLEMEMORYLIMIT=2000", dir.Path()});
  ASSERT_EQ(info.status, RENDER_EXIT_OK) << info.err;
  const std::string listed =
      "  \"soundfonts\": [\n"
      "    {\"file\": \"a.sf2\", \"presets\": [\n"
      "      {\"name\": \"A\", \"bank\": 0, \"program\": 0, \"notes\": 128}\n"
      "    ]},\n"
      "    {\"file\": \"b.sf2\", \"error\": \"" +
      memory +
      "\"},\n"
      "    {\"file\": \"c.sf2\", \"presets\": [\n"
      "      {\"name\": \"C\", \"bank\": 0, \"program\": 0, \"notes\": 128}\n"
      "    ]},\n"
      "    {\"file\": \"d.sf2\", \"presets\": [\n"
      "      {\"name\": \"D\", \"bank\": 0, \"program\": 0, \"notes\": 128}\n"
      "    ]},\n"
      "    {\"file\": \"e.sf2\", \"error\": \"No free soundfont bank for e.sf2\"}\n"
      "  ],\n";
  EXPECT_NE(info.out.find(listed), std::string::npos) << info.out;

  ToolRun render = RunTool({"--quiet", "--ticks", "1", "SAMPLEMEMORYLIMIT=2000", dir.Path()});
  ASSERT_EQ(render.status, RENDER_EXIT_OK) << render.err;
  const std::string samples = dir.Path() + "/samples/";
  EXPECT_NE(render.err.find("zintor-render: SoundFont bank not read: " + samples + "b.sf2: " + memory + "\n"),
            std::string::npos)
      << render.err;
  EXPECT_NE(render.err.find("zintor-render: SoundFont bank not read: " + samples +
                            "e.sf2: No free soundfont bank for e.sf2\n"),
            std::string::npos)
      << render.err;
  EXPECT_EQ(render.err.find("a.sf2"), std::string::npos) << render.err;
}

}  // namespace
