#pragma once

#include "foundation/FourCC.h"
#include "foundation/SubService.h"
#include "foundation/T_SimpleList.h"

#include <cstdint>

// A service identified by a four-character code, holding the sub-services
// that carry the same code (non-owning, in the order they attached). It
// registers itself with the ServiceRegistry when constructed.
class Service : public T_SimpleList<SubService> {
public:
  explicit Service(uint32_t id);
  // Services live for the whole process in the program; one destroyed
  // earlier (a test's) leaves the registry so that no dangling pointer
  // stays behind.
  ~Service() override;

  virtual void Register(SubService *sub);
  virtual void Unregister(SubService *sub);

  uint32_t GetID() const { return id_; }

private:
  uint32_t id_;
};
