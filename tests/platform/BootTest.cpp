#include "audio/Audio.h"
#include "foundation/FileSystem.h"
#include "foundation/System.h"
#include "midi/MidiService.h"
#include "platform/EventManager.h"
#include "platform/GPSDLSystem.h"
#include "platform/I_GUIWindowFactory.h"
#include "platform/SysProcessFactory.h"
#include "platform/TimerService.h"
#include "support/SDLThreadSanitizer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace {

// Boots in a fresh folder (the log and the configuration are "bin:", the
// working folder) with the given command-line arguments. Start-up is once
// per process: each test here is its own process.
class BootTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  }
  void TearDown() override {
    GPSDLSystem::Shutdown();
    ASSERT_EQ(chdir(previous_), 0);
  }
  bool Boot(std::string argument) {
    char program[] = "zintor";
    char *argv[] = {program, &argument[0]};
    return GPSDLSystem::Boot(2, argv);
  }

  TempDir dir_;
  char previous_[4096];
};

const char *const HANDHELD_BUTTONS[EventManager::MAPPING_COUNT] = {
    "but:0:12", "but:0:13", "but:0:2", "but:0:6", "but:0:0", "but:0:4", "but:0:10", "but:0:11", "but:0:8", "", ""};

}  // namespace

TEST_F(BootTest, InstallsThePlatformAndMapsTheHandheldButtons) {
  ASSERT_TRUE(Boot("--INVERT=yes"));  // only "YES" swaps A and B
  EXPECT_NE(System::GetInstance(), nullptr);
  EXPECT_NE(FileSystem::GetInstance(), nullptr);
  EXPECT_NE(I_GUIWindowFactory::GetInstance(), nullptr);
  EXPECT_NE(TimerService::GetInstance(), nullptr);
  EXPECT_NE(Audio::GetInstance(), nullptr);
  EXPECT_NE(MidiService::GetInstance(), nullptr);
  EXPECT_NE(SysProcessFactory::GetInstance(), nullptr);
  EventManager *manager = EventManager::GetInstance();
  ASSERT_EQ(manager, I_GUIWindowFactory::GetInstance()->GetEventManager());
  for (int i = 0; i < EventManager::MAPPING_COUNT; i++) {
    EXPECT_EQ(manager->GetKeyMapping(i), HANDHELD_BUTTONS[i]) << i;
  }
  EXPECT_GT(manager->GetKeyCode("return"), 0);  // the key names are known
  EXPECT_TRUE(dir_.Exists("zntr.log"));
  // This machine has neither battery device.
  if (access("/dev/batt", R_OK) != 0 && access("/dev/mmsp2adc", R_OK) != 0) {
    EXPECT_EQ(System::GetInstance()->GetBatteryLevel(), GPSDLSystem::NO_BATTERY);
  }
  // A quit request goes to the event loop.
  System::GetInstance()->PostQuitMessage();
  EXPECT_EQ(manager->MainLoop(), 0);
}

TEST_F(BootTest, InvertYesSwapsAAndB) {
  ASSERT_TRUE(Boot("INVERT=YES"));
  EventManager *manager = EventManager::GetInstance();
  EXPECT_EQ(manager->GetKeyMapping(EventManager::MAP_A), "but:0:13");
  EXPECT_EQ(manager->GetKeyMapping(EventManager::MAP_B), "but:0:12");
  EXPECT_EQ(manager->GetKeyMapping(EventManager::MAP_START), "but:0:8");
}

TEST_F(BootTest, ADriverThatDoesNotExistFailsTheBoot) {
  setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
  EXPECT_FALSE(Boot("X=1"));
  EXPECT_EQ(EventManager::GetInstance(), nullptr);  // nothing after SDL was made
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}
