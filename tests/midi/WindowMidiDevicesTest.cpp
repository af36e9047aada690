// The application window builds the MIDI device lists when it is created,
// so that the first project it opens lists the ports for its "midi" field.

#include "PseudoTerminal.h"

#include "midi/GP2XMidiService.h"
#include "model/Project.h"
#include "support/ui/WindowHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowMidiDevicesTest, WindowBuildsTheDeviceListsThatProjectsCopy) {
  GP2XMidiService midi;
  MidiService::Install(&midi);
  EXPECT_EQ(0, midi.GetOutputDeviceCount());
  {
    WindowHarness harness;
    ASSERT_EQ(1, midi.GetOutputDeviceCount());
    EXPECT_STREQ("GP2X Serial", midi.GetOutputDeviceName(0));
    std::unique_ptr<Project> project(new Project());
    EXPECT_STREQ("GP2X Serial", project->FindVariable("midi")->GetString());
  }
  MidiService::Install(nullptr);
}

}  // namespace
