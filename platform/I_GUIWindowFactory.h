#pragma once

#include "foundation/T_Factory.h"
#include "platform/GUITypes.h"

class EventManager;
class I_GUIWindowImp;

// Installed at start-up: makes the platform's window implementation and
// hands out the platform's event manager.
class I_GUIWindowFactory : public T_Factory<I_GUIWindowFactory> {
public:
  virtual ~I_GUIWindowFactory() {}
  virtual I_GUIWindowImp *CreateWindowImp(const WindowCreateParams &params) = 0;
  virtual EventManager *GetEventManager() = 0;
};
