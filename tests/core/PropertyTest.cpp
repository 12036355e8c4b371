/*
 * Checks who deletes the node a property holds, and that cloning, capsules and symbol tables keep
 * to that rule. The fixture's count of live TTestCounted objects is the evidence: tests compare it
 * after each ownership change, and it must be back at zero when a test ends. The plain value
 * properties are checked for their contents after cloning and after creation by runtime class.
 */
#include <gtest/gtest.h>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "tests/core/TestClasses.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PropertyTest : public ::testing::Test {
 protected:
  void SetUp() override { TTestCounted::live = 0; }
  // Runs after the test body's locals are destroyed, so objects on the stack and nodes owned by
  // local properties no longer count here.
  void TearDown() override { EXPECT_EQ(TTestCounted::live, 0); }
};

TEST_F(PropertyTest, OwnedNodePropertyDeletesItsNodeAndUnownedDoesNot) {
  auto* node = new TTestCounted;
  delete new TNodeProperty(node, FALSE);
  EXPECT_EQ(TTestCounted::live, 1);
  delete new TNodeProperty(node, TRUE);
  EXPECT_EQ(TTestCounted::live, 0);
}

TEST_F(PropertyTest, SetNodeDeletesAnOwnedPreviousNodeEvenForAnUnownedNewOne) {
  TTestCounted kept;
  TNodeProperty p(new TTestCounted, TRUE);
  EXPECT_EQ(TTestCounted::live, 2);
  p.SetNode(&kept, FALSE);
  EXPECT_EQ(TTestCounted::live, 1);
  p.SetNode(new TTestCounted, TRUE);  // the unowned one is not deleted
  EXPECT_EQ(TTestCounted::live, 2);
}

TEST_F(PropertyTest, SetNodeWithTheOwnedNodeAssertsAndKeepsIt) {
  qvtest::AssertCounter asserts;
  auto* node = new TTestCounted(4);
  TNodeProperty p(node, TRUE);
  // Deleting the previous node here would leave the property holding a freed pointer, so the same
  // node must survive and be deleted once, with p.
  p.SetNode(node, TRUE);
  EXPECT_EQ(TTestCounted::live, 1);
  EXPECT_EQ(static_cast<TTestCounted*>(p.m_node)->value, 4);
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(1));
}

TEST_F(PropertyTest, CloningCopiesOwnedNodesAndSharesUnownedOnes) {
  TTestCounted shared(2);
  TNodeProperty owned(new TTestCounted(9), TRUE);
  TNodeProperty unowned(&shared, FALSE);
  auto* ownedCopy = static_cast<TNodeProperty*>(owned.Clone());
  auto* unownedCopy = static_cast<TNodeProperty*>(unowned.Clone());
  ASSERT_NE(ownedCopy->m_node, owned.m_node);
  EXPECT_EQ(static_cast<TTestCounted*>(ownedCopy->m_node)->value, 9);
  EXPECT_TRUE(ownedCopy->m_owned);
  EXPECT_EQ(unownedCopy->m_node, &shared);
  EXPECT_FALSE(unownedCopy->m_owned);
  delete ownedCopy;
  delete unownedCopy;
  // Three were alive before the deletes: shared, the node in owned, and its copy. Only the copy
  // goes, with ownedCopy.
  EXPECT_EQ(TTestCounted::live, 2);
}

TEST_F(PropertyTest, ValueClassesCloneAndCreateByRuntimeClass) {
  TStringProperty s("text");
  // The temporaries are destroyed at the end of this declaration, so the clones must stand on
  // their own afterwards.
  TProperty* clones[] = {TBooleanProperty(FALSE).Clone(), TColorProperty(0x123456).Clone(),
                         TIntegerProperty(-7).Clone(), TVersionProperty(2, 3).Clone(), s.Clone(),
                         TProperty().Clone()};
  EXPECT_EQ(static_cast<TBooleanProperty*>(clones[0])->m_flag, 0);
  EXPECT_EQ(static_cast<TColorProperty*>(clones[1])->m_color, 0x123456u);
  EXPECT_EQ(static_cast<TIntegerProperty*>(clones[2])->m_value, -7);
  EXPECT_EQ(static_cast<TVersionProperty*>(clones[3])->m_minor, 3);
  EXPECT_EQ(static_cast<TStringProperty*>(clones[4])->m_text, s.m_text);
  EXPECT_EQ(clones[5]->GetRuntimeClass(), RUNTIME_CLASS(TProperty));
  for (TProperty* p : clones) {
    EXPECT_FALSE(p->IsOwned());
    delete p;
  }
  // TRUE even with no node and FALSE passed, so for a node property IsOwned does not report
  // m_owned.
  EXPECT_TRUE(TNodeProperty(nullptr, FALSE).IsOwned());

  CObject* b = RUNTIME_CLASS(TBooleanProperty)->CreateObject();
  CObject* v = RUNTIME_CLASS(TVersionProperty)->CreateObject();
  EXPECT_EQ(static_cast<TBooleanProperty*>(b)->m_flag, 1);
  EXPECT_EQ(static_cast<TVersionProperty*>(v)->m_major, 1);
  EXPECT_EQ(static_cast<TVersionProperty*>(v)->m_minor, 0);
  EXPECT_TRUE(b->IsKindOf(RUNTIME_CLASS(TProperty)));
  EXPECT_EQ(RUNTIME_CLASS(TXTypeListProperty)->CreateObject(), nullptr);
  delete b;
  delete v;
}

TEST_F(PropertyTest, CapsuleSavesACloneOrNull) {
  TIntegerProperty value(12);
  TPropertyCapsule saved("sym", "_KEY", &value);
  ASSERT_NE(saved.m_saved, nullptr);
  EXPECT_NE(saved.m_saved, &value);
  EXPECT_EQ(static_cast<TIntegerProperty*>(saved.m_saved)->m_value, 12);
  delete saved.m_saved;  // whoever restores takes the clone over
  TPropertyCapsule empty("sym", "_KEY", nullptr);
  EXPECT_EQ(empty.m_saved, nullptr);
}

TEST_F(PropertyTest, SymbolTableReleasesOwnedNodes) {
  const char* key = InternSymbol("_NODE");
  {
    // The inner scope destroys the table before the final count. Both values sit under one name
    // with different keys, so releasing just one of them would leave the count at 1.
    TSymbolTable doc(31, GetGlobalSymbolTable());
    doc.SetProperty("n", key, new TNodeProperty(new TTestCounted, TRUE));
    doc.SetProperty("n", InternSymbol("_OTHER"), new TNodeProperty(new TTestCounted, TRUE));
    EXPECT_EQ(TTestCounted::live, 2);
  }
  EXPECT_EQ(TTestCounted::live, 0);
}

}  // namespace
