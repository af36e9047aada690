/*
 * Passes a sub-service's attach and detach on to the services whose id equals its code.
 */
#include "foundation/ServiceRegistry.h"

#include "foundation/Service.h"
#include "foundation/SubService.h"

ServiceRegistry::ServiceRegistry() : services_(false) {}

void ServiceRegistry::Register(Service *service) { services_.Insert(service); }

void ServiceRegistry::Unregister(Service *service) { services_.Remove(service, false); }

void ServiceRegistry::RegisterSubService(SubService *sub) {
  // No break: services sharing an id all get the sub-service. With no match it attaches nowhere,
  // and nothing reports that.
  for (T_SimpleList<Service>::Node *n = services_.FirstNode(); n; n = n->next)
    if (n->item->GetID() == sub->GetServiceID()) n->item->Register(sub);
}

void ServiceRegistry::UnregisterSubService(SubService *sub) {
  for (T_SimpleList<Service>::Node *n = services_.FirstNode(); n; n = n->next)
    if (n->item->GetID() == sub->GetServiceID()) n->item->Unregister(sub);
}
