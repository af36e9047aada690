#pragma once

#include "foundation/T_Singleton.h"
#include "platform/GUITypes.h"

class GUIWindow;

// The application shell: builds the program on the booted platform (the
// window with its user interface, persistency, audio, commands and the
// input mapping). Lives for the whole process.
class Application : public T_Singleton<Application> {
public:
  Application();
  // False only when the window cannot be opened (there is nothing to run
  // then; the reason is logged).
  bool Init(const WindowCreateParams &params);
  GUIWindow *GetWindow() { return window_; }

private:
  // Starts the MIDI input devices named by "MIDICTRLDEVICE".
  void ActivateMidiControl();

  GUIWindow *window_;
};
