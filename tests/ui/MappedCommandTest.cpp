// Commands from the mapping tree rather than a screen's keys: the screen
// shows what they changed at once.
#include "foundation/Path.h"
#include "input/AssignableControlNode.h"
#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "support/FakeSystem.h"
#include "support/TempDir.h"
#include "support/ui/WindowHarness.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

class MappedCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    CommandDispatcher::GetInstance()->Init();
    std::string folder = root.File("zntr_mapped");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/samples").c_str(), 0700);
    h.Window().LoadProject(Path(folder));
    while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
    // Over the platform's system, which gave the real clock until now.
    clock.reset(new FakeSystem);
  }
  void TearDown() override {
    clock.reset();
    ProjectSession::ResetProcessState();
  }

  // The node's value goes to `value` and back, as a mapped key's press
  // and release do.
  void Tap(const char *path, uint32_t at) {
    clock->clock = at;
    AssignableControlNode *node = ControlRoom::GetInstance()->GetOrCreateNode(path);
    ASSERT_NE(node, nullptr);
    node->SetValue(1.0f);
    node->Trigger();
    node->SetValue(0.0f);
    node->Trigger();
  }

  TempDir root;
  WindowHarness h;
  std::unique_ptr<FakeSystem> clock;
};

TEST_F(MappedCommandTest, ATappedTempoShowsWithoutAnotherKey) {
  h.Window().GetCurrentView()->SwitchView(VT_PROJECT);
  ASSERT_EQ(h.Row(4), "P G       tempo: 138 [8a]") << h.Dump();
  Tap("/tempo/tap", 1000);
  Tap("/tempo/tap", 1400);
  Tap("/tempo/tap", 1800);
  // Three taps 400 ms apart: 150 beats a minute.
  EXPECT_EQ(h.Row(4), "P G       tempo: 150 [96]") << h.Dump();
}

}  // namespace
