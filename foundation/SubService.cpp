/*
 * Ties a sub-service's attachment to its lifetime, through the registry.
 */
#include "foundation/SubService.h"

#include "foundation/ServiceRegistry.h"

SubService::SubService(uint32_t serviceId) : serviceId_(serviceId) {
  // The derived part is not constructed yet at this point.
  ServiceRegistry::GetInstance()->RegisterSubService(this);
}

SubService::~SubService() { ServiceRegistry::GetInstance()->UnregisterSubService(this); }
