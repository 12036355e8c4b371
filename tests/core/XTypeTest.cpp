/*
 * Tests of the type registry: casts that follow recorded bases, lookups by class name, node name
 * or element, and creation through a record's factory. The fixture registers the test classes,
 * whose records partly differ from their C++ bases. Lookups that find nothing return a shared
 * default record instead of null, so a caller can use the result directly and gets null from its
 * conversions.
 */
#include <gtest/gtest.h>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "tests/core/TestClasses.h"

namespace {

class XTypeTest : public ::testing::Test {
 protected:
  // Runs before each test, so the registration has to bear being repeated.
  void SetUp() override { RegisterTestClasses(); }
};

TEST_F(XTypeTest, CastToTypeWalksBaseRecords) {
  TTestLeaf leaf;
  TTestDual dual;
  TTestLoner loner;
  struct Row {
    const char* what;
    const XType* type;
    const XObject* object;
    bool succeeds;
  };
  // The rows climb from the object's own record through one, two and three bases, then branch to a
  // second base. The last rows must fail; the loner one shows that the recorded bases decide, as
  // TTestLoner does derive from XObject in C++.
  const Row rows[] = {
      {"own record", &TTestLeaf::classType, &leaf, true},
      {"one level up", &TTestMid::classType, &leaf, true},
      {"two levels up", &TTestBase::classType, &leaf, true},
      {"three levels up", &XObject::classType, &leaf, true},
      {"second base", &g_testMixinType, &dual, true},
      {"first base of dual", &TTestBase::classType, &dual, true},
      {"unrelated record", &TTestDual::classType, &leaf, false},
      {"mixin not a base", &g_testMixinType, &leaf, false},
      {"class recording no base", &XObject::classType, &loner, false},
      {"null object", &TTestLeaf::classType, nullptr, false},
  };
  // Only success or failure is compared here; the line below checks the address.
  for (const Row& r : rows) EXPECT_EQ(CastToType(r.type, r.object) != nullptr, r.succeeds) << r.what;
  EXPECT_EQ(CastToType(&TTestLoner::classType, &loner), &loner);
}

TEST_F(XTypeTest, ExactCastsAndTheCheckedCastTemplate) {
  TTestLeaf leaf;
  XObject* object = &leaf;
  EXPECT_EQ(CastToExactType(&TTestLeaf::classType, object), object);
  // An exact cast refuses even a direct base, where CheckedCast to the same class succeeds.
  EXPECT_EQ(CastToExactType(&TTestMid::classType, object), nullptr);
  EXPECT_EQ(CheckedCast<TTestMid>(object), &leaf);
  EXPECT_EQ(CheckedCast<TTestDual>(object), nullptr);
  EXPECT_EQ(CheckedCast<TTestLeaf>(static_cast<XObject*>(nullptr)), nullptr);
  const XObject* constObject = &leaf;
  EXPECT_EQ(CheckedCast<TTestBase>(constObject), &leaf);
}

TEST_F(XTypeTest, CastByTypeNameConvertsWithoutTesting) {
  TTestLoner loner;
  // The loner is no TTestLeaf, yet its address comes back: the name merely picks the record that
  // converts the pointer. The caller must already know the type. An unknown name or a null object
  // gives null.
  EXPECT_EQ(CastByTypeName("TTestLeaf", &loner), static_cast<void*>(&loner));
  EXPECT_EQ(CastByTypeName("NoSuchClassAnywhere", &loner), nullptr);
  EXPECT_EQ(CastByTypeName("TTestLeaf", nullptr), nullptr);
  EXPECT_EQ(UpcastByTypeName("TTestLeaf", &loner), &loner);
  EXPECT_EQ(UpcastByTypeName("NoSuchClassAnywhere", &loner), nullptr);
}

TEST_F(XTypeTest, LookupsByNameAndElement) {
  EXPECT_EQ(FindTypeByName("TTestLeaf"), &TTestLeaf::classType);
  EXPECT_EQ(FindTypeByName("XObject"), &XObject::classType);
  EXPECT_EQ(FindTypeByName("#object"), &XObject::classType);
  // "leaf" is registered by two classes: by name the first wins, by
  // element the node type and namespace choose.
  EXPECT_EQ(FindTypeByName("leaf"), &TTestLeaf::classType);
  struct Row {
    int nodeType;
    const char* nameSpace;
    const XType* expected;
  };
  // A null namespace matches any. Otherwise node type and namespace have to fit the same class:
  // type 1 fits TTestLeaf and "XNode" fits TTestLoner, but the two together fit neither and give
  // the default record.
  const Row rows[] = {
      {1, nullptr, &TTestLeaf::classType}, {1, "tex", &TTestLeaf::classType},
      {3, nullptr, &TTestLoner::classType}, {3, "XNode", &TTestLoner::classType},
      {1, "XNode", GetDefaultType()},       {3, "tex", GetDefaultType()},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FindTypeByElement(r.nodeType, r.nameSpace, "leaf"), r.expected)
        << r.nodeType << " " << (r.nameSpace ? r.nameSpace : "(any)");
}

TEST_F(XTypeTest, UnknownNamesGiveTheDefaultRecord) {
  XType* def = FindTypeByName("NoSuchClassAnywhere");
  // The result is this one shared record, so comparing with GetDefaultType is the way to notice a
  // failed lookup.
  ASSERT_EQ(def, GetDefaultType());
  EXPECT_EQ(def->GetClassName(), nullptr);
  EXPECT_EQ(def->GetNodeName(), nullptr);
  EXPECT_EQ(def->GetNodeType(), 1);
  EXPECT_TRUE(def->GetBaseTypes().IsEmpty());
  // The int merely lends a non-null address. It is no object, so the conversions must return null
  // without reading through it.
  int dummy = 0;
  EXPECT_EQ(def->Create(nullptr), nullptr);
  EXPECT_EQ(def->ToObject(&dummy), nullptr);
  EXPECT_EQ(def->FromObject(reinterpret_cast<XObject*>(&dummy)), nullptr);
  EXPECT_EQ(def->ToInterface(&dummy), nullptr);
  EXPECT_EQ(def->FromInterface(reinterpret_cast<QVDomNode*>(&dummy)), nullptr);
  EXPECT_EQ(FindTypeByElement(1, nullptr, "no-such-element"), GetDefaultType());
  EXPECT_EQ(FindTypeByName(nullptr), GetDefaultType());
  // The default record creates nothing, so an unknown element yields null and not a generic node.
  EXPECT_EQ(CreateNodeByElement(1, "tex", "no-such-element", nullptr), nullptr);
}

TEST_F(XTypeTest, CreateNodeByElementUsesTheFactory) {
  // The caller owns the new object, hence the deletes. Node type and namespace pick the class as
  // in the lookup: type 1 with "tex" makes a TTestLeaf, type 3 with any namespace a TTestLoner.
  XObject* made = CreateNodeByElement(1, "tex", "leaf", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), &TTestLeaf::classType);
  delete made;
  made = CreateNodeByElement(3, nullptr, "leaf", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), &TTestLoner::classType);
  delete made;
}

TEST_F(XTypeTest, RegistrationRunsOncePerStart) {
  XType* before = FindFirstTypeOfName(InternSymbol("TTestLeaf"));
  // SetUp has registered the classes already, so this and the direct Register below are
  // repetitions. The list under the name must still hold one record.
  RegisterTestClasses();
  TTestLeaf::classType.Register();
  // Each name keeps its records in a list stored as a property of its symbol. The list is read
  // directly because a lookup returns the first entry and would not show a duplicate.
  auto* list = static_cast<TXTypeListProperty*>(GetSymbolProperty("TTestLeaf", g_atomXType));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_types.GetCount(), 1);
  EXPECT_EQ(before, &TTestLeaf::classType);
  // A record already in a name's list is not appended again.
  TTestLeaf::classType.RegisterName("leaf-alias");
  TTestLeaf::classType.RegisterName("leaf-alias");
  EXPECT_EQ(static_cast<TXTypeListProperty*>(GetSymbolProperty("leaf-alias", g_atomXType))->m_types.GetCount(), 1);
  EXPECT_EQ(FindTypeByName("leaf-alias"), &TTestLeaf::classType);
}

TEST_F(XTypeTest, XObjectRecord) {
  XType* t = &XObject::classType;
  EXPECT_STREQ(t->GetClassName(), "XObject");
  EXPECT_STREQ(t->GetNodeName(), "#object");
  EXPECT_EQ(t->GetNodeType(), 0);
  EXPECT_EQ(t->GetNamespace(), InternSymbol("XNode"));
  // XObject records no base, so a walk up the records ends here.
  EXPECT_TRUE(t->GetBaseTypes().IsEmpty());
  XObject* made = t->Create(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), t);
  delete made;
}

}  // namespace
