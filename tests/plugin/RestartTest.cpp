/*
 * Runs the type and symbol registries through an exit and a new start within one process. One
 * helper checks registration, casting, lookup by name and node creation, and runs on both sides of
 * the restart; in between, the globals must be null and the types unregistered. Atoms are compared
 * by address, so an atom held across the restart has to be interned again. Both tests leave the
 * application started.
 */
#include <gtest/gtest.h>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "plugin/AppStartUp.h"
#include "tests/core/TestClasses.h"

namespace {

void FillSides(XEnumTable& table) {
  static const char* const texts[] = {"top", "center", "bottom", nullptr};
  table.Fill(texts);
}
XEnumTable g_sides(FillSides);

void ExpectRegistryWorks() {
  RegisterTestClasses();
  TTestLeaf leaf;
  EXPECT_EQ(CastToType(&TTestBase::classType, &leaf), &leaf);
  EXPECT_EQ(CastToType(&TTestDual::classType, &leaf), nullptr);
  EXPECT_EQ(FindTypeByName("TTestLeaf"), &TTestLeaf::classType);
  EXPECT_EQ(FindTypeByName("XObject"), &XObject::classType);
  EXPECT_EQ(FindTypeByName("NoSuchClassAnywhere"), GetDefaultType());
  XObject* made = CreateNodeByElement(1, "tex", "leaf", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), &TTestLeaf::classType);
  delete made;
  // The count is exact, so entries kept from before a restart would show: a list that outlived the
  // exit could grow past 2 on the second call.
  EXPECT_EQ(static_cast<TXTypeListProperty*>(GetSymbolProperty("leaf", g_atomXType))->m_types.GetCount(), 2);
}

// Shut down and start again in the same process, as a second plug-in
// initialisation does: every registry, atom and once-flag starts afresh.
TEST(Restart, SecondStartRegistersAgain) {
  ExpectRegistryWorks();
  const char* oldPar = g_sym_par;
  ASSERT_NE(oldPar, nullptr);
  EXPECT_EQ(g_sides.GetName(2), InternSymbol("bottom"));
  EXPECT_TRUE(IsTrueAtom(GetBooleanAtom(1)));

  qv::AppExit();
  EXPECT_EQ(GetGlobalSymbolTable(), nullptr);
  EXPECT_EQ(g_sym_par, nullptr);
  EXPECT_EQ(g_atomXType, nullptr);
  EXPECT_FALSE(XObject::classType.IsRegistered());
  EXPECT_FALSE(TTestLeaf::classType.IsRegistered());
  EXPECT_EQ(XObject::classType.GetClassName(), nullptr);
  EXPECT_TRUE(TTestLeaf::classType.GetBaseTypes().IsEmpty());

  qv::AppStartUp();
  ASSERT_NE(GetGlobalSymbolTable(), nullptr);
  EXPECT_EQ(g_sym_par, InternSymbol("par"));
  EXPECT_EQ(g_atomXNode, InternSymbol("XNode"));
  EXPECT_STREQ(XObject::classType.GetClassName(), "XObject");
  ExpectRegistryWorks();
  // The same table object serves both runs, so its names must now be atoms of the new symbol
  // table.
  EXPECT_EQ(g_sides.GetName(2), InternSymbol("bottom"));
  EXPECT_EQ(g_sides.IndexOf(InternSymbol("center")), 1);
  EXPECT_TRUE(IsTrueAtom(GetBooleanAtom(1)));
  EXPECT_EQ(GetBooleanAtom(0), InternSymbol("false"));
}

TEST(Restart, RecreatedGlobalTableIsEmpty) {
  const char* key = InternSymbol("_RESTARTKEY");
  SetSymbolFlag("flagged-before-restart", key);
  // Shows the flag was really set, so the null after the restart means something.
  ASSERT_NE(GetSymbolProperty("flagged-before-restart", key), nullptr);
  qv::AppExit();
  qv::AppStartUp();
  EXPECT_EQ(GetSymbolProperty("flagged-before-restart", InternSymbol("_RESTARTKEY")), nullptr);
}

}  // namespace
