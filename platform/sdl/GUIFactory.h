#pragma once

#include "platform/I_GUIWindowFactory.h"

// Makes SDL windows and hands out the SDL event manager (created on first
// use), which then serves the window made last.
class GUIFactory : public I_GUIWindowFactory {
public:
  // Null when the video mode cannot be set (the reason is logged).
  I_GUIWindowImp *CreateWindowImp(const WindowCreateParams &params) override;
  EventManager *GetEventManager() override;
};
