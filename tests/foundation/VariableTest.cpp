/*
 * Pins down how the five kinds of Variable convert between types, when a WatchedVariable notifies
 * its observers, and how VariableContainer looks things up. Two tables drive the conversions: one
 * reads each type through every getter, the other writes through a setter and reads the result
 * back as text and as integer. The notification tests rely on a switch common to all watched
 * variables, so a test that turns it off has to turn it on again.
 */
#include "foundation/VariableContainer.h"
#include "foundation/WatchedVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The list behind every CHAR_LIST variable here, passed with its count of 4, so valid indices run
// from 0 to 3. Mixed case and a space inside an entry exercise the text lookup.
const char *const kModes[] = {"off", "Loop", "ping pong", "slice"};
}

// Every getter on every type, from one table.
TEST(VariableTest, GettersConvertEachType) {
  Variable i("i", 0, -7);
  Variable f("f", 0, -2.75f);
  Variable b("b", 0, true);
  Variable s("s", 0, "12abc");
  Variable l("l", 0, kModes, 4, 2);

  struct Row {
    Variable *v;
    int asInt;
    float asFloat;
    bool asBool;
    const char *asString;
  };
  // A float loses its fraction towards zero, so -2.75 reads as -2. The text 12abc gives 12 from
  // its leading digits, yet is false as a bool. A list answers numbers with its index and text
  // with the entry at that index.
  const Row rows[] = {
      {&i, -7, -7.0f, true, "-7"},     {&f, -2, -2.75f, true, "-2.750000"}, {&b, 1, 1.0f, true, "true"},
      {&s, 12, 12.0f, false, "12abc"}, {&l, 2, 2.0f, true, "ping pong"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.v->GetName());
    EXPECT_EQ(r.v->GetInt(), r.asInt);
    EXPECT_FLOAT_EQ(r.v->GetFloat(), r.asFloat);
    EXPECT_EQ(r.v->GetBool(), r.asBool);
    EXPECT_STREQ(r.v->GetString(), r.asString);
  }
  EXPECT_EQ(i.GetType(), Variable::INT);
  EXPECT_EQ(f.GetType(), Variable::FLOAT);
  EXPECT_EQ(b.GetType(), Variable::BOOL);
  EXPECT_EQ(s.GetType(), Variable::STRING);
  EXPECT_EQ(l.GetType(), Variable::CHAR_LIST);
}

TEST(VariableTest, SettersConvertIntoEachType) {
  // Each row holds its own Variable by value, so no row sees the changes of another. The setter is
  // a plain function pointer, so its lambda cannot capture anything.
  struct Row {
    const char *what;
    Variable v;
    void (*set)(Variable &);
    const char *expected;  // GetString afterwards
    int expectedInt;
  };
  // Only the exact text false makes a bool false: FALSE and 0 both give true. A list ignores case
  // but wants the whole entry, so loo does not match Loop and the index becomes -1. An index
  // outside the list, such as 5 or -2, is kept as it is and reads as (null) in text.
  Row rows[] = {
      {"int from float truncates", Variable("x", 0, 0), [](Variable &v) { v.SetFloat(-3.9f); }, "-3", -3},
      {"int from bool", Variable("x", 0, 5), [](Variable &v) { v.SetBool(true); }, "1", 1},
      {"int from 12abc", Variable("x", 0, 0), [](Variable &v) { v.SetString("12abc"); }, "12", 12},
      {"int from letters", Variable("x", 0, 9), [](Variable &v) { v.SetString("abc"); }, "0", 0},
      {"float from int", Variable("x", 0, 0.0f), [](Variable &v) { v.SetInt(3); }, "3.000000", 3},
      {"float from text", Variable("x", 0, 0.0f), [](Variable &v) { v.SetString("0.5"); }, "0.500000", 0},
      {"float from bool", Variable("x", 0, 0.0f), [](Variable &v) { v.SetBool(true); }, "1.000000", 1},
      {"bool from int 0", Variable("x", 0, true), [](Variable &v) { v.SetInt(0); }, "false", 0},
      {"bool from FALSE", Variable("x", 0, false), [](Variable &v) { v.SetString("FALSE"); }, "true", 1},
      {"bool from 0 text", Variable("x", 0, false), [](Variable &v) { v.SetString("0"); }, "true", 1},
      {"bool from false", Variable("x", 0, true), [](Variable &v) { v.SetString("false"); }, "false", 0},
      {"bool from float", Variable("x", 0, false), [](Variable &v) { v.SetFloat(0.25f); }, "true", 1},
      {"string from int", Variable("x", 0, ""), [](Variable &v) { v.SetInt(-42); }, "-42", -42},
      {"string from float", Variable("x", 0, ""), [](Variable &v) { v.SetFloat(1.5f); }, "1.500000", 1},
      {"string from bool", Variable("x", 0, ""), [](Variable &v) { v.SetBool(false); }, "false", 0},
      {"list from text, any case", Variable("x", 0, kModes, 4, 0), [](Variable &v) { v.SetString("PING PONG"); },
       "ping pong", 2},
      {"list from unknown text", Variable("x", 0, kModes, 4, 0), [](Variable &v) { v.SetString("loo"); }, "(null)", -1},
      {"list from int past end", Variable("x", 0, kModes, 4, 0), [](Variable &v) { v.SetInt(5); }, "(null)", 5},
      {"list from bool", Variable("x", 0, kModes, 4, 3), [](Variable &v) { v.SetBool(true); }, "Loop", 1},
      {"list from float truncates", Variable("x", 0, kModes, 4, 0), [](Variable &v) { v.SetFloat(2.9f); }, "ping pong",
       2},
      {"list from negative int", Variable("x", 0, kModes, 4, 0), [](Variable &v) { v.SetInt(-2); }, "(null)", -2},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.what);
    r.set(r.v);
    EXPECT_STREQ(r.v.GetString(), r.expected);
    EXPECT_EQ(r.v.GetInt(), r.expectedInt);
  }
}

// A saved list entry must load back to the same index whatever its case.
TEST(VariableTest, ListEntriesRoundTripThroughText) {
  Variable v("mode", 0, kModes, 4, 0);
  for (int i = 0; i < 4; i++) {
    Variable source("mode", 0, kModes, 4, i);
    v.SetString(source.GetString());
    EXPECT_EQ(v.GetInt(), i);
  }
}

TEST(VariableTest, ResetAndCopyFrom) {
  Variable s("s", 0, "start");
  s.SetString("changed");
  s.Reset();
  EXPECT_STREQ(s.GetString(), "start");

  Variable i("i", 1, 10);
  i.SetInt(99);
  i.Reset();
  EXPECT_EQ(i.GetInt(), 10);

  Variable list("list", 2, kModes, 4, 3);
  Variable target("target", 3, 0);
  // Takes over type, value and list, while the target keeps its own name and ID.
  target.CopyFrom(list);
  EXPECT_EQ(target.GetType(), Variable::CHAR_LIST);
  EXPECT_STREQ(target.GetString(), "slice");
  EXPECT_STREQ(target.GetName(), "target");
  EXPECT_EQ(target.GetID(), 3u);
  EXPECT_EQ(target.GetListSize(), 4);

  // A number turned into a text keeps its own texts, which it never had:
  // empty, then whatever is written, and empty again on a reset.
  Variable number("number", 4, 7);
  number.CopyFrom(s);
  EXPECT_EQ(number.GetType(), Variable::STRING);
  EXPECT_STREQ(number.GetString(), "");
  EXPECT_EQ(number.GetInt(), 0);
  number.SetBool(true);
  EXPECT_STREQ(number.GetString(), "true");
  number.Reset();
  EXPECT_STREQ(number.GetString(), "");
}

// Absurd texts from a file must not overflow the integer.
TEST(VariableTest, HugeNumbersSaturate) {
  Variable i("i", 0, 0);
  i.SetString("99999999999999999999");
  EXPECT_EQ(i.GetInt(), INT32_MAX);
  // Converting a float beyond the range of int is undefined in C++, so both the setter here and
  // the getter below have to clamp before they cast.
  i.SetFloat(1e20f);
  EXPECT_EQ(i.GetInt(), INT32_MAX);
  Variable f("f", 0, 3e38f);
  EXPECT_EQ(f.GetInt(), INT32_MAX);
  // "%f" of 3e38 is longer than the 40-byte buffer: cut, still terminated.
  EXPECT_LT(std::string(f.GetString()).size(), 40u);
}

namespace {
// Records what each notification carried. lastData starts as a non-null pointer, so finding null
// later proves that Update really passed null.
struct CountingObserver : I_Observer {
  void Update(Observable &o, void *data) override {
    calls++;
    lastData = data;
    seen = dynamic_cast<WatchedVariable *>(&o);
    if (onUpdate) onUpdate();
  }
  int calls = 0;
  void *lastData = reinterpret_cast<void *>(1);
  WatchedVariable *seen = nullptr;
  void (*onUpdate)() = nullptr;
};
// Lets the captureless lambda in onUpdate reach the variable under test. It points at a local of
// one test and is valid only while that test runs.
WatchedVariable *reentrant = nullptr;
}  // namespace

TEST(WatchedVariableTest, NotifiesWithItselfAndNoData) {
  WatchedVariable v("volume", 0, 10);
  CountingObserver o;
  v.AddObserver(o);
  v.SetInt(11);
  EXPECT_EQ(o.calls, 1);
  EXPECT_EQ(o.seen, &v);
  EXPECT_EQ(o.lastData, nullptr);
  v.SetInt(12, false);  // no notify
  v.Reset();            // Reset never notifies
  EXPECT_EQ(o.calls, 1);
  // Unlike Reset, copying a value in does notify.
  v.CopyFrom(Variable("other", 0, 3));
  EXPECT_EQ(o.calls, 2);
}

TEST(WatchedVariableTest, ChangeFromWithinUpdateDoesNotNotifyAgain) {
  WatchedVariable v("volume", 0, 0);
  CountingObserver o;
  reentrant = &v;
  // SetInt(1) calls Update, which stores 2 without a second call. If the inner change notified
  // too, every Update would cause another and the recursion would not end.
  o.onUpdate = [] { reentrant->SetInt(reentrant->GetInt() + 1); };
  v.AddObserver(o);
  v.SetInt(1);
  EXPECT_EQ(o.calls, 1);
  EXPECT_EQ(v.GetInt(), 2);
}

TEST(WatchedVariableTest, DisabledSwitchDropsNotificationsForGood) {
  WatchedVariable v("volume", 0, 0);
  CountingObserver o;
  v.AddObserver(o);
  // The switch is static and silences every watched variable, not just this one. The value is
  // still stored while it is off.
  WatchedVariable::Disable();
  v.SetInt(5);
  WatchedVariable::Enable();
  EXPECT_EQ(v.GetInt(), 5);
  EXPECT_EQ(o.calls, 0);
  v.SetInt(6);
  EXPECT_EQ(o.calls, 1);  // the missed change is not replayed
}

TEST(VariableContainerTest, FindsFirstByExactNameOrId) {
  VariableContainer c;
  c.Insert(new Variable("tempo", 0x4F504D54, 138));
  // Same name as the entry before it: the lookup must return the earlier insertion, 138, and not
  // 1.
  c.Insert(new Variable("tempo", 0x11111111, 1));
  c.Insert(new Variable("volume", 0x4D4C4F56, 100));
  ASSERT_NE(c.FindVariable("tempo"), nullptr);
  EXPECT_EQ(c.FindVariable("tempo")->GetInt(), 138);
  // Names are matched with case and in full, unlike list entries, which ignore case.
  EXPECT_EQ(c.FindVariable("Tempo"), nullptr);
  EXPECT_EQ(c.FindVariable("temp"), nullptr);
  EXPECT_EQ(c.FindVariable(static_cast<uint32_t>(0x4D4C4F56))->GetInt(), 100);
  EXPECT_EQ(c.FindVariable(static_cast<uint32_t>(0x12345678)), nullptr);
  EXPECT_TRUE(c.IsOwner());
}
