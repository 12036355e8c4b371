/*
 * Tests of the link between an outer XObject and the implementation object it owns.
 * SetImplementation adopts an object and sets the way back to its outer; replacing, releasing or
 * destroying the outer deletes it. TTestCounted counts its live instances, which turns ownership
 * mistakes into wrong numbers. The remaining tests check that interfaces are taken from the outer,
 * that a copy gets its own implementation, and that type tests return the object.
 */
#include <gtest/gtest.h>

#include "core/XType.h"
#include "tests/core/TestClasses.h"
#include "tests/support/TestEnvironment.h"

namespace {

class XObjectTest : public ::testing::Test {
 protected:
  // The counter is static and shared between tests, so it starts again from zero here.
  void SetUp() override {
    RegisterTestClasses();
    TTestCounted::live = 0;
  }
  // Runs after the test body's locals are gone, so an implementation still held by a local outer
  // has been deleted by then. A count above zero is a leak, one below zero a double delete.
  void TearDown() override { EXPECT_EQ(TTestCounted::live, 0); }
};

TEST_F(XObjectTest, NewObjectIsPlain) {
  XObject o;
  EXPECT_EQ(GetImplementationOf(&o), &o);
  EXPECT_EQ(GetOuterOf(&o), &o);
  EXPECT_FALSE(o.HasOuter());
  EXPECT_FALSE(o.HasImplementation());
  EXPECT_EQ(GetImplementationOf(nullptr), nullptr);
  EXPECT_EQ(GetOuterOf(nullptr), nullptr);
  EXPECT_EQ(InterfaceFromNode(nullptr), nullptr);
  // Without an outer or a record of its own, the interface has the object's own address.
  EXPECT_EQ(static_cast<void*>(InterfaceFromNode(&o)), static_cast<void*>(&o));
}

TEST_F(XObjectTest, AdoptingAndReplacingAnImplementation) {
  TTestLeaf outer;
  auto* first = new TTestCounted(1);
  outer.SetImplementation(first);
  EXPECT_TRUE(outer.HasImplementation());
  EXPECT_TRUE(first->HasOuter());
  EXPECT_EQ(GetOuterOf(first), &outer);
  EXPECT_EQ(GetImplementationOf(&outer), first);
  // Asking the implementation gives the outer's interface, so both ends of the link look like one
  // node from outside.
  EXPECT_EQ(InterfaceFromNode(first), InterfaceFromNode(&outer));
  outer.SetImplementation(new TTestCounted(2));  // deletes the first
  EXPECT_EQ(TTestCounted::live, 1);
  outer.ReleaseImplementation();
  EXPECT_EQ(TTestCounted::live, 0);
  EXPECT_FALSE(outer.HasImplementation());
}

TEST_F(XObjectTest, InterfaceIsTheOutersThroughItsRecord) {
  TTestWithInterface outer;
  // Using the implementation's own record would return the address of impl unchanged. The expected
  // address lies inside outer, so the test fails if the wrong object or the wrong record is used.
  auto* impl = new TTestLeaf;  // identity conversions of its own
  outer.SetImplementation(impl);
  QVDomNode* expected = static_cast<QVDomNode*>(&outer);
  ASSERT_NE(static_cast<void*>(expected), static_cast<void*>(&outer)) << "the interface follows the XObject part";
  EXPECT_EQ(InterfaceFromNode(&outer), expected);
  EXPECT_EQ(InterfaceFromNode(impl), expected);
  EXPECT_EQ(TTestWithInterface::classType.FromInterface(expected), static_cast<void*>(&outer));
}

TEST_F(XObjectTest, CopyGetsItsOwnImplementation) {
  auto* source = new TTestLeaf;
  source->SetImplementation(new TTestCounted(5));
  auto* copy = static_cast<TTestLeaf*>(source->Clone());
  XObject* copied = copy->GetImplementation();
  // Clone must duplicate the implementation. If both shared one, the two deletes below would free
  // it twice.
  ASSERT_NE(copied, source->GetImplementation());
  EXPECT_EQ(static_cast<TTestCounted*>(copied)->value, 5);
  EXPECT_EQ(GetOuterOf(copied), copy);
  EXPECT_EQ(TTestCounted::live, 2);
  // Takes the copy's implementation with it, 2 to 1, and leaves the source's link as it was.
  delete copy;
  EXPECT_EQ(TTestCounted::live, 1);
  EXPECT_EQ(GetOuterOf(source->GetImplementation()), source);
  delete source;
}

TEST_F(XObjectTest, BrokenPreconditionsAssertAndDoNoHarm) {
  qvtest::AssertCounter asserts;
  TTestLeaf outer;
  outer.SetImplementation(nullptr);
  EXPECT_FALSE(outer.HasImplementation());
  auto* impl = new TTestCounted;
  outer.SetImplementation(impl);
  outer.SetImplementation(impl);  // adopting the current one again must not free it
  EXPECT_EQ(outer.GetImplementation(), impl);
  EXPECT_EQ(TTestCounted::live, 1);
  // The two broken calls are the null argument and the repeated adoption. Both leave the outer's
  // state as it was before.
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(2));
}

TEST_F(XObjectTest, IsKindOfAndIsExactly) {
  TTestLeaf leaf;
  // These tests return the object itself or null, not a bool.
  EXPECT_EQ(leaf.IsKindOf(&TTestBase::classType), &leaf);
  EXPECT_EQ(leaf.IsExactly(&TTestBase::classType), nullptr);
  EXPECT_EQ(leaf.IsExactly(&TTestLeaf::classType), &leaf);
  EXPECT_EQ(leaf.IsKindOf(&TTestLoner::classType), nullptr);
}

}  // namespace
