/*
 * Checks that the pointer lists keep their order and positions, and that class records can be
 * compared and looked up. The list cases build a list out of order, take it apart again from both
 * ends and count the asserts an empty one raises. The class cases compare records by address, so a
 * lookup by name must give back the very record that was listed. The lists hold addresses of
 * locals and free none of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/CException.h"
#include "platform/CList.h"
#include "platform/CMenu.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::vector<int> Values(const CPtrList& list) {
  std::vector<int> v;
  // GetNext returns the element at pos and moves pos on, to null after the last, so the loop needs
  // no step of its own.
  for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(*static_cast<int*>(list.GetNext(pos)));
  return v;
}

TEST(CList, PositionsInsertFindAndRemove) {
  int n[5] = {0, 1, 2, 3, 4};
  CPtrList list;
  POSITION p1 = list.AddTail(&n[1]);
  list.AddTail(&n[3]);
  list.InsertBefore(list.Find(&n[3]), &n[2]);
  list.InsertAfter(list.GetTailPosition(), &n[4]);
  // A null position stands for the head here: 0 lands in front of 1.
  list.InsertBefore(nullptr, &n[0]);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.FindIndex(1), p1);
  EXPECT_EQ(list.FindIndex(5), nullptr);
  // The search starts after the given position, so from p1 the 1 itself is not found.
  EXPECT_EQ(list.Find(&n[1], p1), nullptr);
  list.RemoveAt(p1);
  EXPECT_EQ(list.RemoveTail(), &n[4]);
  EXPECT_EQ(list.RemoveHead(), &n[0]);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
  std::vector<int> backward;
  for (POSITION pos = list.GetTailPosition(); pos;) backward.push_back(*static_cast<int*>(list.GetPrev(pos)));
  EXPECT_EQ(backward, (std::vector<int>{3, 2}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CList, EmptyHeadAndTailAssertAndGiveNull) {
  // Must exist before the calls it counts: four calls, one assert from each.
  qvtest::AssertCounter asserts;
  CObList list;
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
  EXPECT_EQ(list.RemoveHead(), nullptr);
  EXPECT_EQ(list.RemoveTail(), nullptr);
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(4));
}

TEST(CObject, RuntimeClasses) {
  CObList list;
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(list.IsKindOf(RUNTIME_CLASS(CPtrList)));
  CException* e = new CException;
  char buffer[8] = "x";
  EXPECT_FALSE(e->GetErrorMessage(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "CException");
  e->Delete();
}

// A class creatable by name is listed while its module is loaded: the
// listing leaves the class list when it goes (as a module's statics do when
// it is unloaded), and the other classes stay.
TEST(CObject, TheClassListHoldsTheCreatableClassesOfLoadedModules) {
  static const CRuntimeClass record = {"QvTestListedClass", 8, nullptr, RUNTIME_CLASS(CObject)};
  EXPECT_EQ(FindRuntimeClass("QvTestListedClass"), nullptr);
  {
    CRuntimeClassListing listing(&record);
    EXPECT_EQ(FindRuntimeClass("QvTestListedClass"), &record);
    EXPECT_EQ(FindRuntimeClass("CMenu"), RUNTIME_CLASS(CMenu));
  }
  EXPECT_EQ(FindRuntimeClass("QvTestListedClass"), nullptr);
  EXPECT_EQ(FindRuntimeClass("CMenu"), RUNTIME_CLASS(CMenu));
  EXPECT_EQ(FindRuntimeClass(nullptr), nullptr);
  // Classes that cannot be created by name are not listed.
  EXPECT_EQ(FindRuntimeClass("CException"), nullptr);
}

}  // namespace
