/*
 * Keeps a source registered from its base constructor to its base destructor, so Register must not
 * call its virtual methods.
 */
#include "input/core/ControllerSource.h"

#include "input/core/ControllerService.h"

ControllerSource::ControllerSource(const char *sourceClass, const char *name)
    : class_(sourceClass ? sourceClass : ""), name_(name ? name : "") {
  ControllerService::GetInstance()->Register(this);
}

ControllerSource::~ControllerSource() { ControllerService::GetInstance()->Unregister(this); }
