#pragma once

#include <cstdint>

// A plug-in of the service with the same code: it attaches to every such
// service that exists when it is constructed (never to one made later) and
// detaches from them when it is destroyed.
class SubService {
public:
  explicit SubService(uint32_t serviceId);
  virtual ~SubService();

  uint32_t GetServiceID() const { return serviceId_; }

private:
  SubService(const SubService &) = delete;
  SubService &operator=(const SubService &) = delete;

  uint32_t serviceId_;
};
