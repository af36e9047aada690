#include "foundation/Service.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/SubService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<SubService *> Members(Service &s) {
  std::vector<SubService *> out;
  for (T_SimpleList<SubService>::Node *n = s.FirstNode(); n; n = n->next) out.push_back(n->item);
  return out;
}

} // namespace

TEST(ServiceTest, SubServicesAttachToEveryMatchingServiceInOrder) {
  Service audio(ServiceCode("TSAU"));
  Service audioToo(ServiceCode("TSAU"));
  Service other(ServiceCode("TSOT"));
  SubService first(ServiceCode("TSAU"));
  SubService second(ServiceCode("TSAU"));
  SubService stranger(ServiceCode("TSOT"));

  EXPECT_EQ(Members(audio), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(audioToo), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(other), (std::vector<SubService *>{&stranger}));

  {
    SubService passing(ServiceCode("TSAU"));
    EXPECT_EQ(audio.Size(), 3);
  } // detaches when destroyed
  EXPECT_EQ(Members(audio), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(audioToo), (std::vector<SubService *>{&first, &second}));
}

TEST(ServiceTest, EarlySubServiceNeverAttachesToALaterService) {
  SubService early(ServiceCode("TSLT"));
  Service late(ServiceCode("TSLT"));
  EXPECT_EQ(late.Size(), 0);
  SubService onTime(ServiceCode("TSLT"));
  EXPECT_EQ(Members(late), (std::vector<SubService *>{&onTime}));
}

TEST(ServiceTest, CodesSpellTheirCharactersInMemory) {
  uint32_t code = ServiceCode("SVPS");
  EXPECT_EQ(memcmp(&code, "SVPS", 4), 0);
}

// A destroyed service leaves the registry: a sub-service made afterwards
// must not touch it.
TEST(ServiceTest, DestroyedServiceIsForgotten) {
  Service *temporary = new Service(ServiceCode("TSGN"));
  delete temporary;
  SubService after(ServiceCode("TSGN"));
  Service kept(ServiceCode("TSGN"));
  EXPECT_EQ(kept.Size(), 0);
}
