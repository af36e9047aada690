/*
 * Creates the SDL window implementation and registers it with the event manager only once it
 * reports being open; otherwise it is deleted and the caller gets null.
 */
#include "platform/GUIFactory.h"

#include "platform/SDLEventManager.h"
#include "platform/SDLGUIWindowImp.h"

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
