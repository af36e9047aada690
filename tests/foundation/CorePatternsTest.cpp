/*
 * Pins down the contracts of the small foundation templates and classes: list, stack, factory,
 * singleton, observable and result. The container tests use items that log their own destruction,
 * so the order and the moment of each delete can be compared as a list of numbers. The observer
 * tests log calls in the same way. Much of what is checked is ownership: who deletes an item, and
 * which Result holds a cause after a copy.
 */
#include "foundation/Observable.h"
#include "foundation/Result.h"
#include "foundation/T_Factory.h"
#include "foundation/T_SimpleList.h"
#include "foundation/T_Singleton.h"
#include "foundation/T_Stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records its own destruction so that ownership is visible.
struct Item {
  // The log may be null for items whose destruction does not matter. Otherwise it must outlive the
  // item, because the destructor writes to it.
  Item(int v, std::vector<int> *log) : value(v), deaths(log) {}
  virtual ~Item() {
    if (deaths) deaths->push_back(value);
  }
  int value;
  std::vector<int> *deaths;
};

// GetIterator allocates the iterator and the caller deletes it.
std::vector<int> Walk(T_SimpleList<Item> &list, bool reverse) {
  std::vector<int> seen;
  I_Iterator<Item> *it = list.GetIterator(reverse);
  for (it->Begin(); !it->IsDone(); it->Next()) seen.push_back(it->CurrentItem()->value);
  delete it;
  return seen;
}

}  // namespace

TEST(SimpleListTest, KeepsInsertionOrderBothWays) {
  // The flag says whether the list owns its items. It must be false here, since the items are
  // stack objects that must not be deleted.
  T_SimpleList<Item> list(false);
  Item a(1, nullptr), b(2, nullptr), c(3, nullptr);
  list.Insert(a);
  list.Insert(&b);
  list.Insert(c);
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(Walk(list, false), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Walk(list, true), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list.GetFirst(), &a);
  EXPECT_EQ(list.GetLast(), &c);
}

TEST(SimpleListTest, EmptyListIteratesNothing) {
  T_SimpleList<Item> list(true);
  I_Iterator<Item> *it = list.GetIterator();
  // Holds without a call to Begin, so a fresh iterator on an empty list can be tested straight
  // away.
  EXPECT_TRUE(it->IsDone());
  delete it;
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  list.Empty();
  EXPECT_EQ(list.Size(), 0);
}

TEST(SimpleListTest, RemoveUnlinksFirstMatchAndIgnoresStrangers) {
  T_SimpleList<Item> list(false);
  Item a(1, nullptr), b(2, nullptr), stranger(9, nullptr);
  list.Insert(a);
  list.Insert(b);
  list.Insert(a);  // a non-owning list may hold an item twice
  list.Remove(&stranger);
  EXPECT_EQ(Walk(list, false), (std::vector<int>{1, 2, 1}));
  // Only the first match goes: 1,2,1 becomes 2,1, and the item is still contained.
  list.Remove(&a);
  EXPECT_EQ(Walk(list, false), (std::vector<int>{2, 1}));
  EXPECT_TRUE(list.Contains(&a));
  list.Remove(&a);
  EXPECT_FALSE(list.Contains(&a));
  // Walked backwards because the last element was just removed: the back links and the tail must
  // have been repaired too.
  EXPECT_EQ(Walk(list, true), (std::vector<int>{2}));
  list.Remove(&b);
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
}

TEST(SimpleListTest, OwnerDeletesWhatItRemovesInListOrder) {
  // Declared outside the inner block, so the log still exists when the list's destructor deletes
  // the remaining items.
  std::vector<int> deaths;
  {
    T_SimpleList<Item> list(true);
    for (int i = 1; i <= 3; i++) list.Insert(new Item(i, &deaths));
    Item *handedOut = list.GetFirst();
    list.Remove(handedOut, false);  // handed out: not deleted
    EXPECT_TRUE(deaths.empty());
    list.Remove(list.GetLast());
    EXPECT_EQ(deaths, (std::vector<int>{3}));
    list.Insert(new Item(4, &deaths));
    list.Insert(new Item(5, &deaths));
    // The list holds 2, 4, 5 at this point, so deleting from the back logs 5, 4, 2 after the
    // earlier 3.
    list.Empty(true);  // from the back
    EXPECT_EQ(deaths, (std::vector<int>{3, 5, 4, 2}));
    list.Insert(new Item(6, &deaths));
    list.Insert(new Item(7, &deaths));
    // Removed with false, item 1 belongs to the caller, who must delete it. That is why 1 is
    // logged before 6 and 7, which die with the list.
    delete handedOut;
  }  // destruction empties front to back
  EXPECT_EQ(deaths, (std::vector<int>{3, 5, 4, 2, 1, 6, 7}));
}

TEST(SimpleListTest, NonOwnerDeletesNothing) {
  std::vector<int> deaths;
  // Removing, emptying and destroying a non-owning list must each leave this stack object alone.
  // It is declared after the log, so its own destructor, which runs after the check, still finds
  // the log alive.
  Item a(1, &deaths);
  {
    T_SimpleList<Item> list(false);
    list.Insert(a);
    list.Remove(&a);
    list.Insert(a);
    list.Empty();
    list.Insert(a);
  }
  EXPECT_TRUE(deaths.empty());
}

TEST(StackTest, PopsFromEitherEndAndHandsOwnershipOver) {
  std::vector<int> deaths;
  T_Stack<Item> stack(true);
  EXPECT_EQ(stack.Pop(true), nullptr);
  EXPECT_EQ(stack.Pop(false), nullptr);
  EXPECT_EQ(stack.Count(), 0);
  stack.Insert(new Item(1, &deaths));  // A
  stack.Insert(new Item(2, &deaths));  // B
  stack.Insert(new Item(3, &deaths));
  EXPECT_EQ(stack.Count(), 3);
  // True takes the oldest item and false the newest: from 1, 2, 3 they give 1 and 3. Item 2 stays
  // in the owning stack.
  Item *front = stack.Pop(true);
  Item *back = stack.Pop(false);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(front->value, 1);
  EXPECT_EQ(back->value, 3);
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Size(), 1);
  EXPECT_TRUE(deaths.empty());  // popping does not delete
  // A popped item is no longer the stack's, so the test has to delete it.
  delete front;
  delete back;
}

namespace {
class Widget {
public:
  virtual ~Widget() {}
};
class WidgetFactory : public T_Factory<WidgetFactory> {};
class Counter : public T_Singleton<Counter> {
public:
  int value = 0;
};
}  // namespace

TEST(FactoryTest, NullBeforeInstallAndReplacedWithoutDeleting) {
  // Holds only while nothing in the process has installed a WidgetFactory before.
  EXPECT_EQ(WidgetFactory::GetInstance(), nullptr);
  WidgetFactory first, second;
  WidgetFactory::Install(&first);
  EXPECT_EQ(WidgetFactory::GetInstance(), &first);
  WidgetFactory::Install(&second);  // first is a stack object: deleting it would crash
  EXPECT_EQ(WidgetFactory::GetInstance(), &second);
  // The installed pointer outlives the test while both factories are stack objects, so it is
  // cleared before they go.
  WidgetFactory::Install(nullptr);
}

TEST(SingletonTest, CreatedOnceOnFirstUse) {
  Counter *a = Counter::GetInstance();
  // The instance lives on after the test, so a later user of Counter in this process would find 7
  // and not 0.
  a->value = 7;
  EXPECT_EQ(Counter::GetInstance(), a);
  EXPECT_EQ(Counter::GetInstance()->value, 7);
}

namespace {

struct Recorder : I_Observer {
  explicit Recorder(std::vector<std::string> *log, const char *name) : log(log), name(name) {}
  // Data is taken to be a C string: "tick" logs "first:tick", and null logs the name alone.
  void Update(Observable &, void *data) override {
    log->push_back(name + (data ? std::string(":") + static_cast<const char *>(data) : std::string()));
    // Called after the entry is logged, so an observer that detaches itself here is still recorded
    // as called.
    if (onUpdate) onUpdate();
  }
  std::vector<std::string> *log;
  std::string name;
  std::function<void()> onUpdate;
};

}  // namespace

TEST(ObservableTest, NotifiesOnlyAfterSetChangedInAdditionOrder) {
  std::vector<std::string> log;
  Observable subject;
  Recorder first(&log, "first"), second(&log, "second");
  subject.AddObserver(first);
  subject.AddObserver(second);

  subject.NotifyObservers();
  EXPECT_TRUE(log.empty()) << "no SetChanged, no call";

  char data[] = "tick";
  subject.SetChanged();
  subject.NotifyObservers(data);
  // Without the clearing of the flag, the log would hold four entries instead of two.
  subject.NotifyObservers(data);  // the flag was cleared by the first call
  EXPECT_EQ(log, (std::vector<std::string>{"first:tick", "second:tick"}));
  EXPECT_FALSE(subject.HasChanged());
}

TEST(ObservableTest, RemoveErasesFirstEntryOnlyAndDuplicatesAreCalledTwice) {
  std::vector<std::string> log;
  Observable subject;
  Recorder a(&log, "a"), b(&log, "b"), absent(&log, "x");
  subject.AddObserver(a);
  subject.AddObserver(b);
  subject.AddObserver(a);
  subject.RemoveObserver(absent);
  subject.SetChanged();
  subject.NotifyObservers();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
  log.clear();
  // Takes out the first of the two entries for a, so a,b,a becomes b,a and a is now called after
  // b.
  subject.RemoveObserver(a);
  subject.SetChanged();
  subject.NotifyObservers();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// An observer that detaches itself while being notified must not make the
// walk read past the array.
TEST(ObservableTest, ObserverRemovingItselfDuringUpdateIsSafe) {
  std::vector<std::string> log;
  Observable subject;
  Recorder a(&log, "a"), b(&log, "b");
  a.onUpdate = [&] { subject.RemoveObserver(a); };
  b.onUpdate = [&] { subject.RemoveObserver(b); };
  subject.AddObserver(a);
  subject.AddObserver(b);
  subject.SetChanged();
  subject.NotifyObservers();
  // Each observer was either called (and left) or is still attached.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "a");
  // The sum allows both outcomes. If b is skipped once a has left, one observer is attached and
  // one call logged; if both ran, none is attached and two calls are logged. Either way it is 2.
  EXPECT_EQ(static_cast<size_t>(subject.ObserverCount()) + log.size(), 2u);
}

TEST(ResultTest, DescriptionChainsCausesAndCopiesMoveThem) {
  EXPECT_TRUE(Result::NoError.Succeeded());
  EXPECT_EQ(Result::NoError.GetDescription(), "success");

  Result root("disk gone");
  Result middle("cannot read", root);
  // Each Result takes the next as its cause. The description starts with the outermost text and
  // puts every cause on a new line after ">>>> ".
  Result top("cannot load", middle);
  EXPECT_TRUE(top.Failed());
  EXPECT_EQ(top.GetDescription(), "cannot load\n>>>> cannot read\n>>>> disk gone");

  // Copying changes the source: the chain of causes moves to the copy, and top keeps only its own
  // text. Code that still needs the full description must read it from the copy.
  Result copy(top);
  EXPECT_EQ(copy.GetDescription(), "cannot load\n>>>> cannot read\n>>>> disk gone");
  EXPECT_EQ(top.GetCause(), nullptr);
  EXPECT_EQ(top.GetDescription(), "cannot load");

  // The inner Result is a temporary that is gone after this statement, so the outer one has to
  // hold the cause itself for the description below to work.
  Result fromTemporary("outer", Result("inner"));
  EXPECT_EQ(fromTemporary.GetDescription(), "outer\n>>>> inner");

  Result assigned("x");
  // Assignment moves the chain just as copying does, leaving copy without a cause.
  assigned = copy;
  EXPECT_EQ(assigned.GetDescription(), "cannot load\n>>>> cannot read\n>>>> disk gone");
  EXPECT_EQ(copy.GetCause(), nullptr);
}
