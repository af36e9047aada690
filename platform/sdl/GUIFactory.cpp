/*
 * Opens SDL windows, discarding one whose video mode failed, and points the event manager at each
 * new window before handing it out.
 */
#include "platform/sdl/GUIFactory.h"

#include "platform/sdl/SDLEventManager.h"
#include "platform/sdl/SDLGUIWindowImp.h"

I_GUIWindowImp *GUIFactory::CreateWindowImp(const WindowCreateParams &params) {
  SDLGUIWindowImp *imp = new SDLGUIWindowImp(params);
  if (!imp->IsOpen()) {
    delete imp;
    return nullptr;
  }
  SDLEventManager::GetInstance()->SetWindowImp(imp);
  return imp;
}

EventManager *GUIFactory::GetEventManager() { return SDLEventManager::GetInstance(); }
