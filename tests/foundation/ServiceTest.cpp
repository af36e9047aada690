/*
 * Checks how sub-services find services through a shared four-character code. Order of
 * construction decides the result: a sub-service joins the matching services that exist when it is
 * made, and leaves them when it is destroyed. No registry is passed in, so the tests that make
 * services use different codes to stay apart.
 */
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

}  // namespace

TEST(ServiceTest, SubServicesAttachToEveryMatchingServiceInOrder) {
  Service audio(FourCC("TSAU"));
  Service audioToo(FourCC("TSAU"));
  Service other(FourCC("TSOT"));
  SubService first(FourCC("TSAU"));
  SubService second(FourCC("TSAU"));
  SubService stranger(FourCC("TSOT"));

  EXPECT_EQ(Members(audio), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(audioToo), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(other), (std::vector<SubService *>{&stranger}));

  {
    SubService passing(FourCC("TSAU"));
    // The two lasting members plus the passing one.
    EXPECT_EQ(audio.Size(), 3);
  }  // detaches when destroyed
  EXPECT_EQ(Members(audio), (std::vector<SubService *>{&first, &second}));
  EXPECT_EQ(Members(audioToo), (std::vector<SubService *>{&first, &second}));
}

TEST(ServiceTest, EarlySubServiceNeverAttachesToALaterService) {
  SubService early(FourCC("TSLT"));
  Service late(FourCC("TSLT"));
  EXPECT_EQ(late.Size(), 0);
  SubService onTime(FourCC("TSLT"));
  EXPECT_EQ(Members(late), (std::vector<SubService *>{&onTime}));
}

TEST(ServiceTest, CodesSpellTheirCharactersInMemory) {
  uint32_t code = FourCC("SVPS");
  // Compares bytes, not the number: on a little-endian machine the S must therefore sit in the
  // lowest byte of the code.
  EXPECT_EQ(memcmp(&code, "SVPS", 4), 0);
}

// A destroyed service leaves the registry: a sub-service made afterwards
// must not touch it.
TEST(ServiceTest, DestroyedServiceIsForgotten) {
  Service *temporary = new Service(FourCC("TSGN"));
  delete temporary;
  SubService after(FourCC("TSGN"));
  // Made after the sub-service of the same code, so it has to start empty.
  Service kept(FourCC("TSGN"));
  EXPECT_EQ(kept.Size(), 0);
}
