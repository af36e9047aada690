#include "app/Application.h"

#include "audio/Audio.h"
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"
#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
#include "midi/MidiService.h"
#include "ui/AppWindow.h"

Application::Application() : window_(nullptr) {}

bool Application::Init(const WindowCreateParams &params) {
  const char *root = Config::GetInstance()->GetValue("ROOTFOLDER");
  if (root) Path::SetAlias("root", root);

  window_ = AppWindow::Create(params);
  if (!window_) return false;
  // The window's buttons come through the dispatcher; registering again
  // with the same window changes nothing.
  EventDispatcher::GetInstance()->SetWindow(window_);

  PersistencyService::GetInstance();
  Audio *audio = Audio::GetInstance();
  if (audio) audio->Init();
  CommandDispatcher::GetInstance()->Init();
  ActivateMidiControl();
  ControlRoom::GetInstance()->LoadMapping("bin:mapping.xml");
  return true;
}

void Application::ActivateMidiControl() {
  // The window has built the device lists by now.
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->ActivateControlDevices(Config::GetInstance()->GetValue("MIDICTRLDEVICE"));
}
