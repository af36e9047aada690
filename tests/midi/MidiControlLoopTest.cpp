// MIDI input mapped onto the application's buttons, through the program's
// own event loop under SDL's dummy video: a thread stands in for a driver
// and queues messages, the loop wakes on its event and polls, and the song
// view gets the buttons.
#include "MidiInFakes.h"

#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
#include "model/Song.h"
#include "platform/sdl/SDLEventManager.h"
#include "session/ViewContext.h"
#include "support/MappingFixture.h"
#include "support/SDLThreadSanitizer.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/ui/WindowHarness.h"
#include "ui/SongView.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Polls for a state the loop brings about, for at most ten seconds.
bool Eventually(const std::function<bool()> &condition) {
  for (int i = 0; i < 10000 && !condition(); i++) SDL_Delay(1);
  return condition();
}

unsigned PressedMask() { return EventDispatcher::GetInstance()->GetPressedMask(); }

// Counts its polls (on the main thread).
class CountingDevice : public FakeMidiIn {
public:
  explicit CountingDevice(const char *name) : FakeMidiIn(name) {}
  void Poll() override {
    polls++;
    FakeMidiIn::Poll();
  }
  int polls = 0;
};

// The program's pieces, made once for the suite as start-up makes them:
// the MIDI service with one input device, the event manager, the window
// (which builds the device lists), the song view, the commands and a
// mapping file with a note on START and a controller on UP.
class MidiControlLoopTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    service = new FakeInputService();
    device = new CountingDevice("Test Keys");
    service->Offer(device);
    MidiService::Install(service);
    manager = SDLEventManager::GetInstance();
    EventManager::SetInstance(manager);
    ASSERT_TRUE(manager->Init());
    harness = new WindowHarness();
    ASSERT_EQ(service->GetInputDeviceCount(), 1);
    song = new Song();
    context = new ViewContext(nullptr);
    context->song = song;
    view = new SongView(harness->Window(), context, "demo");
    harness->Show(*view, VT_SONG);
    manager->SetWindowImp(&harness->Imp());
    CommandDispatcher::GetInstance()->Init();
    service->ActivateControlDevices("Test");
    TempDir dir;
    dir.Write("mapping.xml",
              MappingFixture().Map("midi:all:0:note:60", "/event/start").Map("midi:all:0:cc:1", "/event/up").Text());
    ASSERT_TRUE(ControlRoom::GetInstance()->LoadMapping(dir.File("mapping.xml").c_str()));
  }
  static void TearDownTestSuite() {
    manager->SetWindowImp(nullptr);
    delete view;
    delete context;
    delete song;
    delete harness;
    // The service and its devices stay: the control tree holds their
    // channels, as in the program until exit.
  }

  // Runs the loop until `driver` (on its own thread) is done, then quits.
  static void RunLoop(const std::function<void()> &driver) {
    std::thread thread([&] {
      driver();
      manager->PostQuitMessage();
      SDL_Event wake = {};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    });
    manager->MainLoop();
    thread.join();
  }

  // A message as the driver thread queues it, retried while the queue is
  // full (for at most ten seconds: a loop that never polls fails the test
  // instead of hanging it).
  static void Send(const MidiMessage &m) {
    for (int i = 0; i < 10000 && !device->Queue(m); i++) SDL_Delay(1);
  }

  // Note 60 pressed and released, each waited for: START went down and up.
  static bool TapStart() {
    Send(MidiMessage(0x90, 60, 100));
    const bool down = Eventually([] { return PressedMask() == EPBM_START; });
    Send(MidiMessage(0x80, 60, 0));
    return down && Eventually([] { return PressedMask() == 0; });
  }

  static FakeInputService *service;
  static CountingDevice *device;
  static SDLEventManager *manager;
  static WindowHarness *harness;
  static Song *song;
  static ViewContext *context;
  static SongView *view;
};

FakeInputService *MidiControlLoopTest::service = nullptr;
CountingDevice *MidiControlLoopTest::device = nullptr;
SDLEventManager *MidiControlLoopTest::manager = nullptr;
WindowHarness *MidiControlLoopTest::harness = nullptr;
Song *MidiControlLoopTest::song = nullptr;
ViewContext *MidiControlLoopTest::context = nullptr;
SongView *MidiControlLoopTest::view = nullptr;

// The loop quits for good once asked, so the whole walk is one run:
// START from a note; UP from a sweeping controller (down above 0.5, up at
// or below it, and values that move below 0.5 without crossing it change
// nothing; each press moves the cursor up); then a flood, which costs the
// event queue at most one waiting wake-up and the device its fixed queue,
// so that key events still find room and the loop keeps up.
TEST_F(MidiControlLoopTest, NotesStartAndStopPlaybackAControllerReleasesUpAndAFloodStaysBounded) {
  const int FLOOD = 100000;
  context->songRow = 10;
  harness->Player().calls.clear();
  TraceCapture log;
  bool tapped[2] = {false, false};
  bool swept = false;
  unsigned maskAfterSweep = 1;
  int mostWaiting = 0;
  bool roomForKeys = true;
  bool flooded = false;
  RunLoop([&] {
    tapped[0] = TapStart();
    tapped[1] = TapStart();

    for (int v : {127, 40, 30, 20, 10, 0, 100, 60, 64, 10, 5})
      Send(MidiMessage(0xB0, 1, static_cast<unsigned char>(v)));
    // Queued behind the sweep: once START is seen, the sweep is done.
    swept = TapStart();
    maskAfterSweep = PressedMask();

    for (int i = 0; i < FLOOD; ++i) {
      device->Queue(MidiMessage(0xB0, 7, static_cast<unsigned char>(i & 0x7F)));
      if (i % 5000 == 0) {
        SDL_Event waiting[8];
        const int n = SDL_PeepEvents(waiting, 8, SDL_PEEKEVENT, SDL_EVENTMASK(SDLEventManager::MIDI_INPUT_EVENT));
        if (n > mostWaiting) mostWaiting = n;
        SDL_Event key = {};
        key.type = SDL_KEYUP;
        key.key.keysym.sym = SDLK_q;
        roomForKeys = roomForKeys && SDL_PushEvent(&key) == 0;
      }
    }
    flooded = TapStart();
  });

  EXPECT_TRUE(tapped[0]);
  EXPECT_TRUE(tapped[1]);
  EXPECT_EQ(harness->Player().calls,
            (std::vector<std::string>{"OnSongStartButton(0,0,0,0)", "OnSongStartButton(0,0,0,0)",
                                      "OnSongStartButton(0,0,0,0)", "OnSongStartButton(0,0,0,0)"}));

  EXPECT_TRUE(swept);
  // Nothing after the sweep moves the cursor.
  EXPECT_EQ(context->songRow, 7) << "three presses of UP";
  EXPECT_EQ(maskAfterSweep, 0u);

  EXPECT_TRUE(flooded) << "the loop did not keep up";
  EXPECT_LE(mostWaiting, 1);
  EXPECT_TRUE(roomForKeys);
  EXPECT_GT(device->polls, 0);
  // Drops, if any, are logged once.
  EXPECT_LE(log.Errors(), 1);
  EXPECT_EQ(harness->Window().GetButtonMask(), 0);
}

}  // namespace
