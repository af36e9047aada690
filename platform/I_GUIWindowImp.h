#pragma once

#include "platform/I_GUIGraphics.h"

class GUIWindow;

// The platform side of the one window: positions and rectangles in logical
// pixels of the 320x240 screen (right and bottom exclusive). Owned by the
// GUIWindow that serves it, which sets `window` in its constructor; the
// event loop reaches the window through it.
//
// Threads: drawing runs on the main thread only. Invalidate and PushEvent
// only post events and may be called from any thread.
class I_GUIWindowImp : public I_GUIGraphics {
public:
  I_GUIWindowImp() : window(nullptr) {}
  ~I_GUIWindowImp() override {}

  // Posts `event` (heap allocated) to the event loop, which hands it to the
  // window's DispatchEvent and deletes it. When it cannot be posted it is
  // deleted here.
  virtual void PushEvent(WindowEvent *event) = 0;

  GUIWindow *window;
};
