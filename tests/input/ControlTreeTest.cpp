#include "input/AssignableControlNode.h"
#include "input/ButtonControllerSource.h"
#include "input/ControlRoom.h"
#include "input/KeyboardControllerSource.h"
#include "input/core/MultiChannelAdapter.h"

#include "InputFakes.h"
#include "support/MappingFixture.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CountingObserver : public I_Observer {
public:
  void Update(Observable &, void *) override { count++; }
  int count = 0;
};

// Mappings keep pointers to their source channels for good, as the
// program's sources live as long as the process: so do the tests' ones.
struct Sources {
  ButtonControllerSource buttons{"pad"};
  KeyboardControllerSource keyboard{"keyboard"};
};
Sources &TheSources() {
  static Sources *sources = new Sources;
  static FakeEventManager *events = new FakeEventManager;
  EventManager::SetInstance(events);
  return *sources;
}

ControlRoom *Room() { return ControlRoom::GetInstance(); }

// The tree lives as long as the process: each run of a test works under a
// folder of its own, so that repeated runs start from nothing.
std::string Fresh(const std::string &folder) {
  static int runs = 0;
  return folder + std::to_string(++runs);
}

TEST(ControlTreeTest, PathsFindAndMakeNodes) {
  AssignableControlNode *c = Room()->GetOrCreateNode("/tree/b/c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetPath(), "/tree/b/c");
  EXPECT_EQ(Room()->GetOrCreateNode("/tree/b/c"), c);
  EXPECT_EQ(Room()->GetOrCreateNode("tree/b/c"), c);
  const struct {
    const char *path;
    ControlNode *expected;
  } finds[] = {
      {"/tree/b/c", c},       {"tree/b/c", c},          // one leading '/' is optional
      {"/tree/b/c/", c},      {"//tree/b/c", nullptr},  // only one is dropped
      {"/tree/B/c", nullptr},                           // names are exact
      {"/tree/b/d", nullptr}, {"/tree/b", c->GetParent()},
  };
  for (const auto &f : finds) EXPECT_EQ(Room()->FindNode(f.path, false), f.expected) << f.path;
  EXPECT_EQ(c->GetParent()->GetKind(), ControlNode::PLAIN);
  EXPECT_EQ(c->GetKind(), ControlNode::ASSIGNABLE);

  // A plain node is no value node and does not become one.
  EXPECT_EQ(Room()->GetOrCreateNode("/tree/b"), nullptr);
  ControlNode *made = Room()->FindNode("/tree/new/deeper", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKind(), ControlNode::PLAIN);
  EXPECT_EQ(made->GetPath(), "/tree/new/deeper");
}

TEST(ControlTreeTest, AttachRefusesWhatIsNoAssignableNode) {
  Sources &s = TheSources();
  const std::string top = Fresh("/attach");
  const std::string path = top + "/node", missing = top + "/missing";
  AssignableControlNode *node = Room()->GetOrCreateNode(path.c_str());
  TraceCapture log;
  EXPECT_FALSE(Room()->Attach(top.c_str(), "but:0:1"));
  EXPECT_FALSE(Room()->Attach(missing.c_str(), "but:0:1"));
  EXPECT_TRUE(log.Saw("[*ERROR*] Trying to map unknown node " + top));
  EXPECT_TRUE(log.Saw("[*ERROR*] Trying to map unknown node " + missing));

  // An empty channel attaches nothing and is no error.
  log.lines.clear();
  EXPECT_TRUE(Room()->Attach(missing.c_str(), ""));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(node->GetAdapter(), nullptr);

  // A channel that cannot be found still gives the node its adapter.
  EXPECT_TRUE(Room()->Attach(path.c_str(), "but:0:99"));
  ASSERT_NE(node->GetAdapter(), nullptr);
  EXPECT_EQ(node->GetAdapter()->GetName(), "node-adapter");
  EXPECT_EQ(node->GetAdapter()->Size(), 0);
  EXPECT_TRUE(log.lines.empty());

  EXPECT_TRUE(Room()->Attach(path.c_str(), "but:pad:1"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"[MAPPING] Attached " + path + " to but:pad:1"});
  s.buttons.SetButton(1, true);
  EXPECT_EQ(node->GetValue(), 1.0f);
  s.buttons.SetButton(1, false);
}

TEST(ControlTreeTest, TwoSourcesOnOneNodeFollowTheLastChange) {
  Sources &s = TheSources();
  AssignableControlNode *node = Room()->GetOrCreateNode("/merge/node");
  ASSERT_TRUE(Room()->Attach("/merge/node", "but:pad:5"));
  ASSERT_TRUE(Room()->Attach("/merge/node", "key:0:x"));
  Channel *button = s.buttons.GetChannel("5");
  Channel *key = s.keyboard.GetChannel("x");
  CountingObserver nodeChanges, keyChanges;
  node->AddObserver(nodeChanges);
  key->AddObserver(keyChanges);

  s.buttons.SetButton(5, true);
  EXPECT_EQ(node->GetValue(), 1.0f);
  EXPECT_EQ(key->GetValue(), 1.0f);  // set too, but quietly
  EXPECT_EQ(keyChanges.count, 0);
  EXPECT_EQ(nodeChanges.count, 1);

  // The key is already down as far as the mapping knows: no second press.
  s.keyboard.SetKey(120, true);
  EXPECT_EQ(nodeChanges.count, 1);
  // Releasing the other source releases the node.
  s.keyboard.SetKey(120, false);
  EXPECT_EQ(node->GetValue(), 0.0f);
  EXPECT_EQ(button->GetValue(), 0.0f);
  EXPECT_EQ(nodeChanges.count, 2);

  // Setting the adapter's own value reaches every source without a word.
  int buttonBefore = nodeChanges.count;
  node->GetAdapter()->SetValue(0.25f, false);
  EXPECT_EQ(button->GetValue(), 0.25f);
  EXPECT_EQ(key->GetValue(), 0.25f);
  EXPECT_EQ(nodeChanges.count, buttonBefore);
  node->GetAdapter()->SetValue(0.0f, true);
  EXPECT_EQ(node->GetValue(), 0.0f);
  node->RemoveObserver(nodeChanges);
  key->RemoveObserver(keyChanges);
}

TEST(ControlTreeTest, SetAdapterTakesTheNewAdaptersValue) {
  AssignableControlNode *node = Room()->GetOrCreateNode(Fresh("/adapter").append("/node").c_str());
  MultiChannelAdapter firstAdapter("first"), secondAdapter("second");
  MultiChannelAdapter *first = &firstAdapter, *second = &secondAdapter;
  second->SetValue(1.0f, false);
  node->SetAdapter(first);
  EXPECT_EQ(node->GetValue(), 0.0f);
  CountingObserver changes;
  node->AddObserver(changes);
  node->SetAdapter(second);
  EXPECT_EQ(node->GetValue(), 1.0f);
  node->Trigger();  // taking the value was no change to send
  EXPECT_EQ(changes.count, 0);
  // The old adapter is no longer followed.
  first->SetValue(0.5f, true);
  EXPECT_EQ(node->GetValue(), 1.0f);
  second->SetValue(0.0f, true);
  EXPECT_EQ(node->GetValue(), 0.0f);
  EXPECT_EQ(changes.count, 1);
  node->RemoveObserver(changes);
  node->SetAdapter(nullptr);
}

TEST(ControlTreeTest, MappingFilesAreReadOrRefusedWithTheirMessages) {
  Sources &s = TheSources();
  const std::string top = Fresh("/file");
  const std::string goodPath = top + "/good", plainPath = top + "/plain";
  AssignableControlNode *good = Room()->GetOrCreateNode(goodPath.c_str());
  Room()->GetOrCreateNode((plainPath + "/child").c_str());
  TempDir dir;
  const MappingFixture valid = MappingFixture()
                                   .Map("but:pad:7", goodPath)
                                   .Entry("src=\"but:pad:8\"")         // no dst: skipped
                                   .Entry("dst=\"" + goodPath + "\"")  // no src: skipped
                                   .Map("but:pad:9", plainPath)        // a plain node
                                   .Map("but:pad:10", goodPath);
  const struct {
    const char *name;
    std::string text;
    bool loads;
    std::string message;
  } files[] = {
      {"valid.xml", valid.Text(), true, "[*ERROR*] Trying to map unknown node " + plainPath},
      {"malformed.xml", valid.Truncated(), false, ""},
      {"garbage.xml", "not xml at all <", false, ""},
      {"empty.xml", "", false, ""},
      {"wrongroot.xml", MappingFixture().Root("MAPPING").Map("but:pad:11", goodPath).Text(), false,
       "[*ERROR*] No master node for mappings"},
      {"deep.xml", "<MAPPINGS>" + std::string(100000, '<'), false, ""},
      // The fuzzer's find: a file that ends in the first byte of a four-byte
      // character made the reader step past the end of the text.
      {"cut-character.xml", "<MAPPINGS><MAP src=\"but:pad:12\" dst=\"" + goodPath + "\"/></MAPPINGS>\n\xf1", true,
       "[MAPPING] Attached " + goodPath + " to but:pad:12"},
      {"cut-in-text.xml", "<MAPPINGS>\xf0", false, ""},
  };
  for (const auto &f : files) {
    ASSERT_TRUE(dir.Write(f.name, f.text));
    TraceCapture log;
    const std::string path = dir.File(f.name);
    EXPECT_EQ(Room()->LoadMapping(path.c_str()), f.loads) << f.name;
    const std::string message = !f.message.empty() ? f.message : "[MAPPING] No (bad?) mapping file (" + path + ")";
    EXPECT_TRUE(log.Saw(message)) << f.name << ": " << message;
  }
  {
    TraceCapture log;
    const std::string missing = dir.File("missing.xml");
    EXPECT_FALSE(Room()->LoadMapping(missing.c_str()));
    EXPECT_TRUE(log.Saw("[MAPPING] No (bad?) mapping file (" + missing + ")"));
  }

  // What the valid file attached (and nothing from the refused ones).
  ASSERT_NE(good->GetAdapter(), nullptr);
  EXPECT_EQ(good->GetAdapter()->Size(), 3);
  EXPECT_TRUE(good->GetAdapter()->Contains(s.buttons.GetChannel("7")));
  EXPECT_TRUE(good->GetAdapter()->Contains(s.buttons.GetChannel("12")));
  EXPECT_TRUE(good->GetAdapter()->Contains(s.buttons.GetChannel("10")));
}

}  // namespace
