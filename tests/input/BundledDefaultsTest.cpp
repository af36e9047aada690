// The configuration and mapping files shipped next to the program.
#include "foundation/Config.h"
#include "input/AssignableControlNode.h"
#include "input/ButtonControllerSource.h"
#include "input/ControlRoom.h"
#include "input/HatControllerSource.h"
#include "input/core/MultiChannelAdapter.h"

#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The source folder is fixed when the tests are built, so they read the shipped files themselves
// and not copies.
const std::string kApp = std::string(ZINTOR_SOURCE_DIR) + "/app/";

TEST(BundledDefaultsTest, TheConfigurationMapsTheDesktopKeys) {
  Config config((kApp + "config.xml").c_str());
  const struct {
    const char *key;
    const char *value;
  } keys[] = {{"KEY_UP", "up"},        {"KEY_DOWN", "down"}, {"KEY_LEFT", "left"},   {"KEY_RIGHT", "right"},
              {"KEY_A", "x"},          {"KEY_B", "z"},       {"KEY_LSHOULDER", "a"}, {"KEY_RSHOULDER", "s"},
              {"KEY_START", "return"}, {"SCREENMULT", "3"}};
  for (const auto &k : keys) {
    const char *value = config.GetValue(k.key);
    // A missing key ends the test here and is named in the message.
    ASSERT_NE(value, nullptr) << k.key;
    EXPECT_STREQ(value, k.value) << k.key;
  }
  // The volume commands stay on the handheld's fixed buttons.
  EXPECT_EQ(config.GetValue("KEY_VOLINC"), nullptr);
  EXPECT_EQ(config.GetValue("KEY_VOLDEC"), nullptr);
}

TEST(BundledDefaultsTest, TheMappingPutsAGamePadOnTheFirstJoystick) {
  // The sources must exist before the mapping is loaded, since a channel is looked up among the
  // sources alive at that time. The room is declared after them and so destroyed first, before the
  // channels its nodes refer to.
  ButtonControllerSource buttons("buttonJoy0");
  HatControllerSource hats("hatJoy0");
  ControlRoom room;
  const char *const paths[] = {"/event/a",     "/event/b",     "/event/up",        "/event/down",     "/event/left",
                               "/event/right", "/event/start", "/event/lshoulder", "/event/rshoulder"};
  // Loading does not make nodes: a destination that is not there yet is logged as an error while
  // the load still succeeds. That is why the error count is checked as well as the result.
  for (const char *p : paths) room.GetOrCreateNode(p);
  TraceCapture log;
  ASSERT_TRUE(room.LoadMapping((kApp + "mapping.xml").c_str()));
  EXPECT_EQ(log.Errors(), 0);
  // Hat channels are written as hat and direction, the directions running 0 up, 1 right, 2 down, 3
  // left.
  const struct {
    const char *node;
    Channel *channel;
  } expected[] = {{"/event/up", hats.GetChannel("0:0")},         {"/event/right", hats.GetChannel("0:1")},
                  {"/event/down", hats.GetChannel("0:2")},       {"/event/left", hats.GetChannel("0:3")},
                  {"/event/a", buttons.GetChannel("0")},         {"/event/b", buttons.GetChannel("1")},
                  {"/event/lshoulder", buttons.GetChannel("4")}, {"/event/rshoulder", buttons.GetChannel("5")},
                  {"/event/start", buttons.GetChannel("7")}};
  for (const auto &e : expected) {
    AssignableControlNode *node = room.GetOrCreateNode(e.node);
    ASSERT_NE(node->GetAdapter(), nullptr) << e.node;
    // With a size of one, finding the expected channel also proves that no other source is
    // attached to the node.
    EXPECT_EQ(node->GetAdapter()->Size(), 1) << e.node;
    EXPECT_TRUE(node->GetAdapter()->Contains(e.channel)) << e.node;
  }
}

}  // namespace
