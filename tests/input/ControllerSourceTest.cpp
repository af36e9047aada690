#include "input/ButtonControllerSource.h"
#include "input/HatControllerSource.h"
#include "input/JoystickControllerSource.h"
#include "input/KeyboardControllerSource.h"
#include "input/core/ControllerService.h"

#include "InputFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the notifications of the channels it observes.
class CountingObserver : public I_Observer {
public:
  void Update(Observable &, void *) override { count++; }
  int count = 0;
};

// Sources registered in this order: two button sources, the second named
// "x", then one of each other kind.
class ControllerServiceTest : public ::testing::Test {
protected:
  ButtonControllerSource first{"buttonJoy0"};
  ButtonControllerSource second{"x"};
  KeyboardControllerSource keyboard{"keyboard"};
  JoystickControllerSource axes{"axisJoy0"};
  HatControllerSource hats{"hatJoy0"};
  ScopedEventManager events;

  void SetUp() override { ASSERT_NE(first.GetChannel("3"), second.GetChannel("3")); }
  Channel *Get(const char *name) { return ControllerService::GetInstance()->GetChannel(name); }
};

TEST_F(ControllerServiceTest, FindsTheChannelANameSelects) {
  const struct {
    const char *name;
    Channel *expected;
  } cases[] = {
      {"but:0:3", first.GetChannel("3")},
      {"but:1:3", second.GetChannel("3")},  // the second running button source
      {"but:x:3", second.GetChannel("3")},  // by name
      {"but::3", first.GetChannel("3")},    // empty device reads as 0
      {"but:0:24", first.GetChannel("24")},
      {"joy:0:1-", axes.GetChannel("1-")},
      {"hat:0:0:3", hats.GetChannel("0:3")},
      {"but:2:3", nullptr},                     // only two button sources
      {"but:buttonJoy9:3", nullptr},            // no source of that name
      {"but:99999999999999999999:3", nullptr},  // too long to read: no source
      {"but:0", nullptr},
      {"but", nullptr},
      {"mouse:0:1", nullptr},
      {"BUT:0:3", nullptr},  // the class is compared exactly
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Get(c.name), c.expected) << c.name;
  }
}

TEST_F(ControllerServiceTest, KeyChannelsAreMadeOnRequestAndNamedByTheKey) {
  Channel *a = Get("key:0:a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), "a");
  EXPECT_EQ(Get("key:keyboard:a"), a);  // one channel per key
  EXPECT_EQ(Get("key:0:nosuchkey"), nullptr);
  EXPECT_EQ(Get("key:0:"), nullptr);

  CountingObserver observer;
  a->AddObserver(observer);
  keyboard.SetKey(97, true);
  EXPECT_EQ(a->GetValue(), 1.0f);
  keyboard.SetKey(97, true);  // no change, no notification
  keyboard.SetKey(97, false);
  EXPECT_EQ(a->GetValue(), 0.0f);
  EXPECT_EQ(observer.count, 2);

  // Keys nobody asked for, and codes outside the table, are ignored.
  keyboard.SetKey(120, true);
  keyboard.SetKey(-1, true);
  keyboard.SetKey(KeyboardControllerSource::KEY_COUNT, true);
  EXPECT_EQ(Get("key:0:x")->GetValue(), 0.0f);
}

// "ctrl+z" is its own channel: z pressed with ctrl held goes there and not
// to plain z, and its release follows the press whichever key goes first.
TEST_F(ControllerServiceTest, ModifierSpecsTakeTheirKeyFromThePlainOne) {
  const int Z = 122;
  const int CTRL = KeyboardControllerSource::MOD_CTRL, SHIFT = KeyboardControllerSource::MOD_SHIFT;
  Channel *plain = Get("key:0:z");
  Channel *ctrl = Get("key:0:ctrl+z");
  Channel *both = Get("key:0:ctrl+shift+z");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(ctrl, nullptr);
  ASSERT_NE(both, nullptr);
  EXPECT_NE(plain, ctrl);
  EXPECT_EQ(Get("key:0:shift+ctrl+z"), both);
  EXPECT_EQ(Get("key:0:ctrl+"), nullptr);

  const struct {
    int modifiers;
    Channel *pressed;
  } cases[] = {{0, plain}, {CTRL, ctrl}, {CTRL | SHIFT, both}, {SHIFT, plain}};
  for (const auto &c : cases) {
    keyboard.SetKey(Z, true, c.modifiers);
    for (Channel *channel : {plain, ctrl, both})
      EXPECT_EQ(channel->GetValue(), channel == c.pressed ? 1.0f : 0.0f) << c.modifiers << " " << channel->GetName();
    // The modifier is let go first: the release still ends the press.
    keyboard.SetKey(Z, false, 0);
    EXPECT_EQ(c.pressed->GetValue(), 0.0f) << c.modifiers;
  }
}

TEST(ControllerSourceTest, SpecsBeyondASourcesTablesGiveNoChannel) {
  ButtonControllerSource buttons("b");
  JoystickControllerSource axes("j");
  HatControllerSource hats("h");
  const struct {
    ControllerSource *source;
    const char *spec;
    bool found;
  } cases[] = {
      {&buttons, "0", true},    {&buttons, "24", true}, {&buttons, "07", true},  {&buttons, "25", false},
      {&buttons, "100", false}, {&buttons, "", false},  {&buttons, "-1", false}, {&buttons, "1a", false},
      {&buttons, "012", false}, {&axes, "0+", true},    {&axes, "9-", true},     {&axes, "10+", false},
      {&axes, "0*", false},     {&axes, "0", false},    {&axes, "a+", false},    {&axes, "0+ ", false},
      {&hats, "0:0", true},     {&hats, "3x3", true},   {&hats, "4:0", false},   {&hats, "0:4", false},
      {&hats, "0:", false},     {&hats, "0:0:", false}, {&hats, "a:0", false},   {&hats, "00", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.source->GetChannel(c.spec) != nullptr, c.found) << c.source->GetClass() << " " << c.spec;
}

TEST(ControllerSourceTest, DevicesSetTheirChannelsAndSendOnlyChanges) {
  ButtonControllerSource buttons("b");
  JoystickControllerSource axes("j");
  HatControllerSource hats("h");
  CountingObserver observer;
  Channel *button = buttons.GetChannel("12");
  Channel *minus = axes.GetChannel("1-");
  Channel *plus = axes.GetChannel("1+");
  Channel *hatChannels[4];
  for (int d = 0; d < 4; d++) {
    hatChannels[d] = hats.GetChannel(("2:" + std::to_string(d)).c_str());
    hatChannels[d]->AddObserver(observer);
  }
  button->AddObserver(observer);
  minus->AddObserver(observer);
  plus->AddObserver(observer);

  buttons.SetButton(12, true);
  EXPECT_EQ(button->GetValue(), 1.0f);
  buttons.SetButton(12, true);
  EXPECT_EQ(observer.count, 1);
  buttons.SetButton(12, false);
  EXPECT_EQ(button->GetValue(), 0.0f);
  buttons.SetButton(25, true);  // outside the table: ignored
  buttons.SetButton(-1, true);
  EXPECT_EQ(observer.count, 2);

  // Thresholds at half way, strictly beyond.
  const struct {
    float position;
    float minus;
    float plus;
  } positions[] = {{-1.0001f, 1, 0}, {-0.5f, 0, 0}, {-0.51f, 1, 0}, {0.5f, 0, 0}, {0.51f, 0, 1}, {0.0f, 0, 0}};
  for (const auto &p : positions) {
    axes.SetAxis(1, p.position);
    EXPECT_EQ(minus->GetValue(), p.minus) << p.position;
    EXPECT_EQ(plus->GetValue(), p.plus) << p.position;
  }
  axes.SetAxis(10, 1.0f);

  observer.count = 0;
  hats.SetHat(2, 0x3);  // up and right
  EXPECT_EQ(observer.count, 2);
  const float expected[4] = {1, 1, 0, 0};
  for (int d = 0; d < 4; d++) EXPECT_EQ(hatChannels[d]->GetValue(), expected[d]) << d;
  hats.SetHat(2, 0x8);
  EXPECT_EQ(hatChannels[3]->GetValue(), 1.0f);
  EXPECT_EQ(hatChannels[0]->GetValue(), 0.0f);
  EXPECT_EQ(observer.count, 5);
  hats.SetHat(4, 0xf);
}

TEST(ControllerSourceTest, ASourceLeavesTheServiceWithItsLifetime) {
  Channel *channel = nullptr;
  {
    ButtonControllerSource buttons("temporary");
    channel = ControllerService::GetInstance()->GetChannel("but:temporary:1");
    EXPECT_EQ(channel, buttons.GetChannel("1"));
  }
  EXPECT_EQ(ControllerService::GetInstance()->GetChannel("but:temporary:1"), nullptr);
}

}  // namespace
