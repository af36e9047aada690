#include "foundation/Config.h"
#include "foundation/Path.h"
#include "input/ButtonControllerSource.h"
#include "input/HatControllerSource.h"
#include "input/JoystickControllerSource.h"
#include "input/KeyboardControllerSource.h"
#include "input/core/Channel.h"
#include "input/core/ControllerService.h"
#include "platform/GUIWindow.h"
#include "platform/HeadlessPlatform.h"
#include "platform/sdl/SDLEventManager.h"
#include "support/SDLThreadSanitizer.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes the setting in as a command-line argument would arrive, KEY=VALUE after the program name.
// The arguments are writable char pointers, hence the local copies instead of literals.
void SetConfig(const std::string &key, const std::string &value) {
  std::string argument = key + "=" + value;
  char program[] = "test";
  char *argv[] = {program, &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

// The machine has no joysticks: this many stand in (none can be opened,
// the sources are made all the same).
class FakeJoysticks : public SDLEventManager {
public:
  explicit FakeJoysticks(int count) : count_(count) {}

protected:
  // Returned unclamped, so limiting the number is left to the manager: 6 here becomes a
  // GetJoystickCount() of 4.
  int CountJoysticks() override { return count_; }

private:
  int count_;
};

// A window back end that draws nothing. It still reports a 320 by 240 area, so a GUIWindow can be
// built on it.
class NullImp : public I_GUIWindowImp {
public:
  void Clear(const RGBColor &, bool) override {}
  void SetColor(const RGBColor &) override {}
  void ClearRect(const CellRect &) override {}
  void DrawString(const char *, const CellPoint &, const TextStyle &, bool) override {}
  void DrawChar(char, const CellPoint &, const TextStyle &) override {}
  CellRect GetRect() override { return CellRect(0, 0, 320, 240); }
  void Invalidate() override {}
  void Lock() override {}
  void Unlock() override {}
  void Flush() override {}
  // The event belongs to the receiver, so dropping it means deleting it.
  void PushEvent(WindowEvent *event) override { delete event; }
};

// Records what the loop hands it; a quit ends the loop, as the
// application window's does.
class RecordingWindow : public GUIWindow {
public:
  explicit RecordingWindow(EventManager &manager) : GUIWindow(new NullImp()), manager_(manager) {}
  void OnUpdate() override { updates++; }
  void ProcessEvent(const WindowEvent &event) override {
    // Stores a copy, because the loop frees the event it delivered and the tests look at it after
    // the loop has ended.
    events.push_back(event);
    if (event.type == WINDOW_EVENT_QUIT) manager_.PostQuitMessage();
  }
  int updates = 0;
  std::vector<WindowEvent> events;

private:
  EventManager &manager_;
};

// Builds a key event as SDL would queue it. The modifier matters: with none the key is offered to
// the window as typed text first, with ctrl, shift, alt or meta it goes straight to its channel.
SDL_Event Key(SDLKey key, bool pressed, SDLMod mod = KMOD_NONE) {
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

// Takes the typed keys it is told to, as a screen with note keys does.
class TypingWindow : public RecordingWindow {
public:
  TypingWindow(EventManager &manager, std::vector<std::string> takes) : RecordingWindow(manager), takes_(takes) {}
  bool ProcessKey(const char *keyName) override {
    // Recorded before the match, so the list also shows keys that were offered and turned down.
    offered.push_back(keyName);
    for (const std::string &k : takes_)
      if (k == keyName) return true;
    return false;
  }
  std::vector<std::string> offered;

private:
  std::vector<std::string> takes_;
};
// The value must fit SDL's signed 16 bits, -32768 to 32767; anything beyond would be changed by
// the cast.
SDL_Event Axis(int which, int axis, int value) {
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.which = static_cast<Uint8>(which);
  e.jaxis.axis = static_cast<Uint8>(axis);
  e.jaxis.value = static_cast<Sint16>(value);
  return e;
}
// The value is a bit mask of directions: up is 1, right 2, down 4 and left 8, with diagonals as
// sums, so SDL_HAT_RIGHTUP is 3.
SDL_Event Hat(int which, int hat, int value) {
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = static_cast<Uint8>(which);
  e.jhat.hat = static_cast<Uint8>(hat);
  e.jhat.value = static_cast<Uint8>(value);
  return e;
}
SDL_Event Button(int which, int button, bool pressed) {
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  e.jbutton.which = static_cast<Uint8>(which);
  e.jbutton.button = static_cast<Uint8>(button);
  e.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
SDL_Event OfType(Uint8 type) {
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = type;
  return e;
}

// SDL copies the event into its queue, so a temporary may be passed. A full queue fails the test
// here instead of losing the event silently.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }

// A missing channel fails the test and gives -1, which no check expects, so the test can go on
// without touching a null pointer.
float Value(const char *channel) {
  Channel *c = ControllerService::GetInstance()->GetChannel(channel);
  EXPECT_NE(c, nullptr) << channel;
  return c ? c->GetValue() : -1.0f;
}

class SDLEventManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // SDL reads the driver name when its video part starts, so this has to come before the
    // manager's Init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    InstallHeadlessPlatform();
  }
  void TearDown() override {
    // The manager is a local of the test body and is already destroyed at this point, so the
    // global pointer to it must be dropped.
    EventManager::SetInstance(nullptr);
    SDL_Quit();
  }
  // A manager as start-up makes it, serving `window`.
  void Start(FakeJoysticks &manager) {
    EventManager::SetInstance(&manager);
    ASSERT_TRUE(manager.Init());
    // Empties the queue of anything that starting SDL put there; otherwise it would mix with the
    // events a test pushes and counts.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
};

}  // namespace

TEST_F(SDLEventManagerTest, TheLoopFeedsTheSourcesUntilAQuit) {
  FakeJoysticks manager(2);
  Start(manager);
  RecordingWindow window(manager);
  manager.SetWindowImp(window.GetImp());
  // Key channels exist once asked for, as the mapping does.
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:x"), nullptr);
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:z"), nullptr);

  Push(Key(SDLK_x, true));
  // An axis has two on/off channels, "-" and "+", which switch at half way. The fractions here
  // come from dividing by 32767: 16384 / 32767 is 0.50002 and passes, 16383 / 32767 is 0.49998 and
  // does not.
  Push(Axis(0, 1, -32768));  // just below -1.0
  Push(Axis(0, 2, -16384));  // -0.50002: past half way
  Push(Axis(0, 3, 16383));   // 0.49998: not yet
  Push(Hat(1, 0, SDL_HAT_RIGHTUP));
  Push(Button(0, 12, true));
  // Pressed and released within one run: the channel must end at 0, and joystick 1 must not
  // disturb button 12 of joystick 0.
  Push(Button(1, 3, true));
  Push(Button(1, 3, false));
  SDL_Event user = OfType(SDL_USEREVENT);
  // Window events travel through the SDL queue as a pointer in data1, so they keep their order
  // among the input events.
  user.user.data1 = new WindowEvent(WINDOW_EVENT_BUTTON_PRESSED, 7);  // freed by the loop
  Push(user);
  Push(OfType(SDL_VIDEOEXPOSE));
  Push(OfType(SDL_MOUSEMOTION));  // ignored
  Push(OfType(SDL_QUIT));
  Push(Key(SDLK_z, true));  // after the quit: never handled

  EXPECT_EQ(manager.MainLoop(), 0);

  EXPECT_EQ(Value("key:0:x"), 1.0f);
  EXPECT_EQ(Value("joy:0:1-"), 1.0f);
  EXPECT_EQ(Value("joy:0:1+"), 0.0f);
  EXPECT_EQ(Value("joy:0:2-"), 1.0f);
  EXPECT_EQ(Value("joy:0:3+"), 0.0f);
  // Channel d follows bit d of the mask: 3 sets bits 0 and 1, so up and right are on, down and
  // left off.
  const float hat[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  for (int d = 0; d < 4; d++) {
    std::string name = "hat:1:0:" + std::to_string(d);
    EXPECT_EQ(Value(name.c_str()), hat[d]) << name;
  }
  EXPECT_EQ(Value("but:0:12"), 1.0f);
  EXPECT_EQ(Value("but:1:3"), 0.0f);
  EXPECT_EQ(Value("key:0:z"), 0.0f);

  // Input events do not show up here; the window receives the user event and the SDL quit,
  // translated to WINDOW_EVENT_QUIT.
  ASSERT_EQ(window.events.size(), 2u);
  EXPECT_EQ(window.events[0].type, static_cast<uint32_t>(WINDOW_EVENT_BUTTON_PRESSED));
  EXPECT_EQ(window.events[0].value, 7u);
  EXPECT_EQ(window.events[1].type, static_cast<uint32_t>(WINDOW_EVENT_QUIT));
  // The one update comes from the expose event.
  EXPECT_EQ(window.updates, 1);
  EXPECT_TRUE(manager.IsQuitRequested());

  // The loop stops right after the quit was handled and leaves the rest of the queue untouched, so
  // the z press can still be polled.
  SDL_Event left;
  ASSERT_EQ(SDL_PollEvent(&left), 1);
  EXPECT_EQ(left.type, SDL_KEYDOWN);
  EXPECT_EQ(left.key.keysym.sym, SDLK_z);
}

TEST_F(SDLEventManagerTest, AQuitPostedBeforeTheLoopEndsItAtOnce) {
  FakeJoysticks manager(0);
  Start(manager);
  TraceCapture log;
  // The request is remembered until MainLoop runs, which must check it before taking an event;
  // otherwise the x press below would be consumed.
  manager.PostQuitMessage();
  EXPECT_TRUE(log.Saw("[EVENT] SDEM:PostQuitMessage()"));
  Push(Key(SDLK_x, true));
  EXPECT_EQ(manager.MainLoop(), 0);
  SDL_Event left;
  EXPECT_EQ(SDL_PollEvent(&left), 1);  // still queued
}

TEST_F(SDLEventManagerTest, JoysticksBeyondFourAndIndicesBeyondTheTablesAreIgnored) {
  // Has to exist before Start, because the joystick lines are logged during Init.
  TraceCapture log;
  FakeJoysticks manager(6);
  Start(manager);
  ASSERT_EQ(manager.GetJoystickCount(), 4);
  EXPECT_EQ(log.CountContaining("[EVENT] joystick["), 4);
  EXPECT_TRUE(log.Saw("[EVENT] Number of buttons:0"));
  // The sources of the second joystick by name.
  EXPECT_EQ(manager.GetButtonSource(1)->GetName(), "buttonJoy1");
  EXPECT_EQ(manager.GetAxisSource(1)->GetName(), "axisJoy1");
  EXPECT_EQ(manager.GetHatSource(1)->GetName(), "hatJoy1");
  EXPECT_EQ(manager.GetKeyboardSource()->GetName(), "keyboard");
  // A channel can be addressed by source name as well as by number: this is the button that
  // "but:3:24" means further down.
  EXPECT_NE(ControllerService::GetInstance()->GetChannel("but:buttonJoy3:24"), nullptr);
  EXPECT_EQ(manager.GetButtonSource(4), nullptr);

  // None of these has a table entry; each would have been written out of
  // bounds.
  const SDL_Event ignored[] = {Button(4, 0, true), Button(5, 1, true), Button(0, 25, true),   Button(0, 255, false),
                               Axis(4, 0, 32767),  Axis(0, 10, 32767), Hat(4, 0, SDL_HAT_UP), Hat(0, 4, SDL_HAT_UP)};
  // Passed directly, without the queue. The valid joysticks are 0 to 3 and the valid buttons 0 to
  // 24, so Button(4, 0) and Button(0, 25) are each one step too far.
  for (const SDL_Event &e : ignored) manager.HandleEvent(e);
  for (int b = 0; b < ButtonControllerSource::BUTTON_COUNT; b++) {
    std::string name = "but:0:" + std::to_string(b);
    ASSERT_EQ(Value(name.c_str()), 0.0f) << name;
  }
  manager.HandleEvent(Button(3, 24, true));  // the last of the table
  EXPECT_EQ(Value("but:3:24"), 1.0f);
}

TEST_F(SDLEventManagerTest, DumpedEventsOnlyForYes) {
  struct Case {
    const char *value;
    bool dumps;
  };
  const Case cases[] = {{"yes", false}, {"YES", true}};
  for (const Case &c : cases) {
    SetConfig("DUMPEVENT", c.value);
    FakeJoysticks manager(1);
    Start(manager);
    // Created after Start so that start-up lines stay out of the exact comparison below.
    TraceCapture log;
    manager.HandleEvent(Key(SDLK_x, true));
    manager.HandleEvent(Axis(0, 1, -32768));
    manager.HandleEvent(Hat(0, 0, SDL_HAT_RIGHTUP));
    manager.HandleEvent(Button(0, 12, true));
    manager.HandleEvent(Button(0, 12, false));
    // Five events give five lines, but not one each: the diagonal hat gives two, one per
    // direction, and the button release gives none.
    const std::vector<std::string> dumped = {"[EVENT] key(x):1", "[EVENT] joy(0)::1=-32768", "[EVENT] hat(0)::0::0",
                                             "[EVENT] hat(0)::0::1", "[EVENT] but(0):12"};
    EXPECT_EQ(log.lines, c.dumps ? dumped : std::vector<std::string>()) << c.value;
    // The manager goes out of scope with each pass, so the global pointer is cleared before that.
    EventManager::SetInstance(nullptr);
  }
}

TEST_F(SDLEventManagerTest, KeyCodesBySDLNameCaseSensitive) {
  FakeJoysticks manager(0);
  EXPECT_EQ(manager.GetKeyCode("x"), -1);  // no names before Init
  Start(manager);
  const struct {
    const char *name;
    int code;
  } cases[] = {{"x", SDLK_x},     {"return", SDLK_RETURN},
               {"up", SDLK_UP},   {"left shift", SDLK_LSHIFT},
               {"f12", SDLK_F12}, {"X", -1},
               {"Return", -1},    {"nosuchkey", -1},
               {"", -1}};
  for (const auto &c : cases) EXPECT_EQ(manager.GetKeyCode(c.name), c.code) << c.name;
  // Code 0 is SDL's unknown key: below 1, not a key.
  EXPECT_LT(manager.GetKeyCode("unknown key"), 1);
}

TEST_F(SDLEventManagerTest, F12SavesTheNextFreeScreenshotAndStillReachesTheKeyboard) {
  TempDir dir;
  // Screenshots are written under "bin:", so the alias is pointed at the temporary folder. It
  // outlives the test and is therefore set back at the end.
  Path::SetAlias("bin", dir.Path().c_str());
  FakeJoysticks manager(0);
  Start(manager);
  // A screenshot is taken from the screen surface, which does not exist until a video mode is set.
  ASSERT_NE(SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE), nullptr) << SDL_GetError();
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:f12"), nullptr);
  // With number 001 occupied, the first press takes 000 and the second has to skip to 002.
  ASSERT_TRUE(dir.Write("zntr_shot_001.bmp", "taken"));

  manager.HandleEvent(Key(SDLK_F12, true));
  EXPECT_EQ(Value("key:0:f12"), 1.0f);
  manager.HandleEvent(Key(SDLK_F12, false));  // a release takes nothing
  manager.HandleEvent(Key(SDLK_F12, true));

  // "BM" is the signature at the start of a BMP file, so this shows that an image was really
  // written.
  EXPECT_EQ(dir.Read("zntr_shot_000.bmp").substr(0, 2), "BM");
  EXPECT_EQ(dir.Read("zntr_shot_001.bmp"), "taken");
  EXPECT_EQ(dir.Read("zntr_shot_002.bmp").substr(0, 2), "BM");
  EXPECT_FALSE(dir.Exists("zntr_shot_003.bmp"));
  Path::SetAlias("bin", ".");
}

// A key the window takes as typed text never reaches its channel, so no
// button mapped to it is pressed; with a modifier held the key is not
// offered at all (ctrl+q is a chord, not a note).
TEST_F(SDLEventManagerTest, PlainKeysTheWindowTakesPressNoMappedButton) {
  FakeJoysticks manager(0);
  Start(manager);
  TypingWindow window(manager, {"q", "delete"});
  manager.SetWindowImp(window.GetImp());
  // Key channels are created on request, so they have to exist before the presses; otherwise a 0
  // would not show that the window held the key back.
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:q"), nullptr);
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:w"), nullptr);
  ASSERT_NE(ControllerService::GetInstance()->GetChannel("key:0:delete"), nullptr);

  manager.HandleEvent(Key(SDLK_q, true));
  EXPECT_EQ(Value("key:0:q"), 0.0f);
  manager.HandleEvent(Key(SDLK_q, false));
  manager.HandleEvent(Key(SDLK_DELETE, true));
  EXPECT_EQ(Value("key:0:delete"), 0.0f);
  manager.HandleEvent(Key(SDLK_DELETE, false));
  manager.HandleEvent(Key(SDLK_w, true));
  EXPECT_EQ(Value("key:0:w"), 1.0f) << "a key the window leaves goes to its channel";
  manager.HandleEvent(Key(SDLK_w, false));
  EXPECT_EQ(Value("key:0:w"), 0.0f);
  // Left and right variants are mixed, since either side must count as a modifier. The window
  // would take a plain q, so the 1 shows it was not asked.
  for (SDLMod mod : {KMOD_LCTRL, KMOD_RSHIFT, KMOD_LALT, KMOD_RMETA}) {
    manager.HandleEvent(Key(SDLK_q, true, mod));
    EXPECT_EQ(Value("key:0:q"), 1.0f) << mod;
    manager.HandleEvent(Key(SDLK_q, false, mod));
    EXPECT_EQ(Value("key:0:q"), 0.0f) << mod;
  }
  manager.HandleEvent(Key(SDLK_q, true, KMOD_NUM));  // a lock is no modifier
  EXPECT_EQ(Value("key:0:q"), 0.0f);
  // Four offers in all: three plain presses and the one with num lock. Releases are not offered,
  // and neither are the presses with a modifier.
  EXPECT_EQ(window.offered, (std::vector<std::string>{"q", "delete", "w", "q"}));
  // The window is declared after the manager and so destroyed before it; clearing the pointer
  // keeps the manager from holding a dead window.
  manager.SetWindowImp(nullptr);
}
