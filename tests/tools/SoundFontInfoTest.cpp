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
