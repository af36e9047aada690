/*
 * Enters the service in the registry for its lifetime and keeps attached sub-services in its
 * inherited list.
 */
#include "foundation/Service.h"

#include "foundation/ServiceRegistry.h"

Service::Service(uint32_t id) : T_SimpleList<SubService>(false), id_(id) {
  ServiceRegistry::GetInstance()->Register(this);
}

Service::~Service() { ServiceRegistry::GetInstance()->Unregister(this); }

void Service::Register(SubService *sub) { Insert(sub); }

void Service::Unregister(SubService *sub) { Remove(sub, false); }
