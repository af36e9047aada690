#include "model/Groove.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

class GrooveTest : public ::testing::Test {
protected:
  void SetUp() override {
    groove = Groove::GetInstance();
    groove->Reset();
  }
  void TearDown() override { groove->Reset(); }

  void SetSteps(int g, std::vector<unsigned char> steps) {
    unsigned char *data = groove->GetGroove(g);
    for (int i = 0; i < 16; ++i) data[i] = i < static_cast<int>(steps.size()) ? steps[i] : GROOVE_EMPTY;
  }

  // The ticks (counted from 1 after a start) on which channel 0 begins a
  // step, the way the sequencer drives it: no TickChannels on the first tick.
  std::vector<int> StepTicks(int ticks) {
    std::vector<int> result;
    groove->ResetChannels();
    for (int t = 1; t <= ticks; ++t) {
      if (t > 1) groove->TickChannels();
      if (groove->IsStepTick(0)) result.push_back(t);
    }
    return result;
  }

  Groove *groove = nullptr;
};

}  // namespace

TEST_F(GrooveTest, ChannelStepsLastTheirTickCount) {
  struct Case {
    std::vector<unsigned char> steps;
    int ticks;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{6, 6}, 20, {1, 7, 13, 19}},
      {{3, 5}, 20, {1, 4, 9, 12, 17, 20}},
      {{1}, 4, {1, 2, 3, 4}},
      // Step 0 empty too: the empty value counts as 255 ticks.
      {{}, 600, {1, 256, 511}},
      // A 0 can only come from a file; it plays as a one-tick step.
      {{0, 2}, 7, {1, 2, 4, 5, 7}},
  };
  for (const Case &c : cases) {
    SetSteps(0, c.steps);
    EXPECT_EQ(c.expected, StepTicks(c.ticks)) << c.steps.size();
  }
}

TEST_F(GrooveTest, TableModeTriggers) {
  // Without a groove every call triggers.
  GrooveState free = {NO_GROOVE, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(groove->Trigger(free, true));

  // With groove 0 (6, 6) every sixth call triggers, and the position moves.
  GrooveState state = {0, 0, 0};
  std::vector<int> triggers;
  for (int call = 1; call <= 18; ++call)
    if (groove->Trigger(state, true)) triggers.push_back(call);
  EXPECT_EQ((std::vector<int>{6, 12, 18}), triggers);
  EXPECT_EQ(1, state.position);

  // A zero step from a file must not stall the runner for 256 calls.
  SetSteps(1, {0});
  GrooveState zero = {1, 0, 0};
  EXPECT_TRUE(groove->Trigger(zero, true));
  EXPECT_TRUE(groove->Trigger(zero, true));
}

TEST_F(GrooveTest, SetChannelGrooveIgnoresNumbersAbove31) {
  SetSteps(31, {4, 2});
  groove->SetChannelGroove(2, 31);
  int g = -1, position = -1;
  groove->GetChannelData(2, &g, &position);
  EXPECT_EQ(31, g);
  EXPECT_EQ(0, position);
  groove->SetChannelGroove(2, 0x20);
  groove->GetChannelData(2, &g, &position);
  EXPECT_EQ(31, g);
  EXPECT_EQ(nullptr, groove->GetGroove(32));
}

TEST_F(GrooveTest, GroovesAreSavedAsEightChunksAndComeBack) {
  TiXmlElement element("GROOVES");
  groove->SaveContent(&element);
  const TiXmlElement *data = element.FirstChildElement();
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string("DATA"), data->ValueStr());
  EXPECT_EQ(nullptr, data->NextSiblingElement());
  int chunks = 0;
  const std::string quarter = "0606FFFFFFFFFFFFFFFFFFFFFFFFFFFF";
  for (const TiXmlElement *c = data->FirstChildElement(); c; c = c->NextSiblingElement()) {
    ASSERT_TRUE(c->GetText());
    EXPECT_EQ(quarter + quarter + quarter + quarter, c->GetText());
    ++chunks;
  }
  EXPECT_EQ(8, chunks);

  SetSteps(7, {3, 5, 2});
  TiXmlElement changed("GROOVES");
  groove->SaveContent(&changed);
  groove->Reset();
  groove->RestoreContent(&changed);
  EXPECT_EQ(3, groove->GetGroove(7)[0]);
  EXPECT_EQ(5, groove->GetGroove(7)[1]);
  EXPECT_EQ(2, groove->GetGroove(7)[2]);
  EXPECT_EQ(GROOVE_EMPTY, groove->GetGroove(7)[3]);

  // The first child holds the grooves whatever its name; later ones are
  // not read.
  TiXmlDocument doc;
  doc.Parse("<GROOVES><G><DATA VALUE='4' LENGTH='2'/></G><DATA><DATA VALUE='9' LENGTH='512'/></DATA></GROOVES>");
  ASSERT_FALSE(doc.Error());
  groove->Reset();
  groove->RestoreContent(doc.RootElement());
  EXPECT_EQ(4, groove->GetGroove(0)[0]);
  EXPECT_EQ(4, groove->GetGroove(0)[1]);
  EXPECT_EQ(GROOVE_EMPTY, groove->GetGroove(0)[2]);
  EXPECT_EQ(6, groove->GetGroove(1)[0]);
}
