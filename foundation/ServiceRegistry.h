#pragma once

#include "foundation/T_SimpleList.h"
#include "foundation/T_Singleton.h"

class Service;
class SubService;

// Knows every service, in construction order, and matches sub-services to
// them by code. The lists are changed on the main thread (the mixer attaches
// once from the audio thread before a save can be asked for); no lock.
class ServiceRegistry : public T_Singleton<ServiceRegistry> {
public:
  ServiceRegistry();

  void Register(Service *service);
  // Removes a service being destroyed (see ~Service).
  void Unregister(Service *service);
  // Service::Register / Unregister on every service whose id matches.
  void RegisterSubService(SubService *sub);
  void UnregisterSubService(SubService *sub);

private:
  T_SimpleList<Service> services_;
};
