/*
 * Keeps a source registered with the controller service from construction to destruction.
 */
#include "input/ControllerSource.h"

#include "input/ControllerService.h"

ControllerSource::ControllerSource(const char *sourceClass, const char *name)
    : class_(sourceClass ? sourceClass : ""), name_(name ? name : "") {
  // Runs before the derived class is constructed, after both names are set.
  ControllerService::GetInstance()->Register(this);
}

ControllerSource::~ControllerSource() { ControllerService::GetInstance()->Unregister(this); }
