#include "app/Application.h"

#include "audio/Audio.h"
#include "foundation/Config.h"
#include "foundation/Path.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"
#include "input/CommandDispatcher.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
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
  // This platform has no MIDI input devices yet: nothing answers the name.
  const char *device = Config::GetInstance()->GetValue("MIDICTRLDEVICE");
  if (device) Trace::Log("MIDI", "No MIDI interface for control named %s", device);
}
