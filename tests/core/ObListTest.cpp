#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObLists.h"
#include "tests/core/TestClasses.h"
#include "tests/support/TestEnvironment.h"

namespace {

class ObListTest : public ::testing::Test {
 protected:
  void SetUp() override { TTestCounted::live = 0; }
  void TearDown() override { EXPECT_EQ(TTestCounted::live, 0); }
};

// The values of the list in order, read with a forward cursor walk.
template <class List>
std::vector<int> Values(List& list) {
  std::vector<int> v;
  for (CObject* o = list.First(); o; o = list.Next()) v.push_back(static_cast<TTestCounted*>(o)->value);
  return v;
}

TEST_F(ObListTest, TObListDeletesItsElementsAndXObListDoesNot) {
  TTestCounted a(1), b(2);
  {
    XObList x;
    x.AddTail(&a);
    x.AddTail(&b);
    XPtrList p;
    p.AddTail(&a);
  }
  EXPECT_EQ(TTestCounted::live, 2);
  {
    TObList t;
    t.AddTail(new TTestCounted(3));
    t.AddTail(new TTestCounted(4));
    CObject* removed = t.RemoveHead();
    EXPECT_EQ(TTestCounted::live, 4);
    delete removed;
  }
  EXPECT_EQ(TTestCounted::live, 2);
  TObList cleared;
  cleared.AddTail(&a);
  cleared.RemoveAll();  // unlinks, deletes nothing
  EXPECT_EQ(TTestCounted::live, 2);
}

TEST_F(ObListTest, InsertionRules) {
  TTestCounted e[6] = {TTestCounted(0), TTestCounted(1), TTestCounted(2),
                       TTestCounted(3), TTestCounted(4), TTestCounted(5)};
  TTestCounted absent(9);
  XObList list;
  list.AddTail(&e[1]);
  list.AddTail(&e[3]);
  EXPECT_EQ(list.InsertBefore(&e[3], &e[2]), &e[2]);
  EXPECT_EQ(list.InsertAfter(&absent, &e[0]), &e[0]);    // absent reference: at the head
  EXPECT_EQ(list.InsertBefore(&absent, &e[5]), &e[5]);   // absent reference: at the tail
  EXPECT_EQ(list.InsertAt(list.GetCount(), &e[4]), &e[4]);  // index = count appends
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 5, 4}));
  list.Remove(&e[4]);
  EXPECT_EQ(list.InsertAt(4, &e[4]), &e[4]);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(list.InsertAfter(&e[5], &absent), &absent);
  EXPECT_EQ(list.GetAt(6), &absent);
  EXPECT_EQ(list.Remove(&absent), &absent);
  EXPECT_EQ(list.Remove(&absent), &absent);  // XObList returns the element passed either way
}

TEST_F(ObListTest, IndexOperationsAndReplace) {
  TTestCounted a(1), b(2), c(3);
  XObList list;
  list.AddTail(&a);
  list.AddTail(&b);
  EXPECT_EQ(list.GetAt(1), &b);
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.SetAt(1, &c), &b);
  EXPECT_EQ(list.SetAt(5, &b), nullptr);
  EXPECT_EQ(list.Replace(&c, &b), &c);
  EXPECT_EQ(list.Replace(&c, &a), &c);  // absent: no change
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));

  TObList owning;
  owning.AddTail(&a);
  EXPECT_NE(owning.SetAt(0, &b), nullptr);  // TObList answers the position
  EXPECT_EQ(owning.SetAt(3, &b), nullptr);
  EXPECT_EQ(owning.Remove(&c), nullptr);  // not found
  EXPECT_EQ(owning.Remove(&b), &b);
}

TEST_F(ObListTest, CursorWalksBothWaysAndSurvivesRemoval) {
  TTestCounted e[4] = {TTestCounted(0), TTestCounted(1), TTestCounted(2), TTestCounted(3)};
  XObList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  for (auto& x : e) list.AddTail(&x);

  std::vector<int> backward;
  for (CObject* o = list.Last(); o; o = list.Previous()) backward.push_back(static_cast<TTestCounted*>(o)->value);
  EXPECT_EQ(backward, (std::vector<int>{3, 2, 1, 0}));

  // Removing the element just returned, and the one under the cursor.
  std::vector<int> seen;
  for (CObject* o = list.First(); o; o = list.Next()) {
    int v = static_cast<TTestCounted*>(o)->value;
    seen.push_back(v);
    if (v == 0) list.Remove(o);
    if (v == 1) list.Remove(&e[2]);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));

  seen.clear();
  for (CObject* o = list.Last(); o; o = list.Previous()) {
    seen.push_back(static_cast<TTestCounted*>(o)->value);
    list.Remove(&e[1]);  // the node under a backward cursor
  }
  EXPECT_EQ(seen, (std::vector<int>{3}));
}

// Step and Locate remember the place they answered: a walk costs one step
// an element, an element beside the remembered place or near either end is
// found without a search of the list, and removing the remembered element
// (or any other) leaves the walks right.
TEST_F(ObListTest, StepsAndLookupsRememberWhereTheyStood) {
  constexpr int kCount = 1000;
  std::vector<TTestCounted> e;
  e.reserve(kCount);
  XObList list;
  for (int i = 0; i < kCount; ++i) list.AddTail(&e.emplace_back(i));
  const uint64_t start = qv::g_listSearchSteps.load();
  int forward = 0, backward = 0;
  for (CObject* o = list.Step(nullptr, true); o; o = list.Step(o, true)) ++forward;
  for (CObject* o = list.Step(nullptr, false); o; o = list.Step(o, false)) ++backward;
  EXPECT_EQ(forward, kCount);
  EXPECT_EQ(backward, kCount);
  EXPECT_NE(list.Locate(&e[1]), nullptr);
  EXPECT_NE(list.Locate(&e[kCount - 2]), nullptr);
  EXPECT_NE(list.Locate(&e[kCount - 3]), nullptr);
  EXPECT_LE(qv::g_listSearchSteps.load() - start, 10u);

  // An element in the middle is searched for once, then stepped from.
  EXPECT_EQ(static_cast<CObList&>(list).GetAt(list.Locate(&e[500])), &e[500]);
  EXPECT_EQ(list.Step(&e[500], true), &e[501]);
  // The remembered element leaves the list: the next look finds the others.
  list.RemoveAt(list.Locate(&e[501]));
  EXPECT_EQ(list.RememberedPosition(), nullptr);
  EXPECT_EQ(list.Step(&e[500], true), &e[502]);
  EXPECT_EQ(list.Step(&e[502], false), &e[500]);
  bool found = true;
  EXPECT_EQ(list.Step(&e[501], true, &found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Locate(&e[501]), nullptr);
  list.Remove(&e[500]);
  EXPECT_EQ(list.Step(&e[499], true), &e[502]);
  EXPECT_EQ(int(list.GetCount()), kCount - 2);
  list.RemoveAll();
  EXPECT_EQ(list.RememberedPosition(), nullptr);
  EXPECT_EQ(list.Step(nullptr, true), nullptr);
}

TEST_F(ObListTest, EmptyListHeadAndTailAssertAndGiveNull) {
  qvtest::AssertCounter asserts;
  TObList t;
  XObList x;
  XPtrList p;
  EXPECT_EQ(t.GetHead(), nullptr);
  EXPECT_EQ(x.RemoveHead(), nullptr);
  EXPECT_EQ(x.RemoveTail(), nullptr);
  EXPECT_EQ(p.RemoveHead(), nullptr);
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(4));
  EXPECT_TRUE(x.IsEmpty());
}

TEST_F(ObListTest, RuntimeClasses) {
  TObList t;
  XObList x;
  XPtrList p;
  EXPECT_STREQ(t.GetRuntimeClass()->m_lpszClassName, "TObList");
  EXPECT_STREQ(x.GetRuntimeClass()->m_lpszClassName, "XObList");
  EXPECT_STREQ(p.GetRuntimeClass()->m_lpszClassName, "XPtrList");
  EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CObject)));
  CObject* made = RUNTIME_CLASS(TObList)->CreateObject();
  ASSERT_NE(made, nullptr);
  delete made;
}

}  // namespace
