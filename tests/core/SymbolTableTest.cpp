#include <gtest/gtest.h>

#include <string>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(SymbolTable, InterningGivesOnePointerPerText) {
  std::string a = "alpha-intern", b = "alpha-intern";
  const char* p = InternSymbol(a.c_str());
  ASSERT_NE(p, a.c_str());
  EXPECT_EQ(p, InternSymbol(b.c_str()));
  EXPECT_EQ(p, InternSymbol(p));
  EXPECT_STREQ(p, "alpha-intern");
  EXPECT_NE(InternSymbol("Alpha-Intern"), p);  // case matters
  EXPECT_NE(InternSymbol(""), nullptr);
}

TEST(SymbolTable, HashIsElfHashOverSignedBytes) {
  struct Row {
    const char* text;
    unsigned hash;
  };
  // Plain ASCII gives the ELF hash; bytes 0x80-0xFF add negative amounts.
  const Row rows[] = {
      {"", 0},
      {"a", 0x61},
      {"ab", 0x672},
      {"par", 0x7682},
      {"\xe9", 0x0FFFFF19},  // h = 0xFFFFFFE9: top nibble folded in and cleared
      {"abcdefghij", 0x0ABAA66A},
  };
  for (const Row& r : rows) EXPECT_EQ(TSymbolTable::Hash(r.text), r.hash) << "text: " << r.text;
  EXPECT_EQ(TSymbolTable::Hash(nullptr), 0u);
}

TEST(SymbolTable, UnknownNameHasNoPropertyAndIsInternedAfterwards) {
  const char* key = InternSymbol("_TESTKEY");
  EXPECT_EQ(GetSymbolProperty("never-seen-before-name", key), nullptr);
  TSymbolTable* global = GetGlobalSymbolTable();
  std::string copy = "never-seen-before-name";
  EXPECT_STREQ(global->Enter(copy.c_str())->m_text, "never-seen-before-name");
}

TEST(SymbolTable, SettingTwiceKeepsOneValueAndKeysMustBeInterned) {
  const char* key = InternSymbol("_TESTKEY");
  SetSymbolProperty("twice", key, new TIntegerProperty(1));
  SetSymbolProperty("twice", key, new TIntegerProperty(2));  // the first is deleted (ASan checks the leak)
  auto* value = static_cast<TIntegerProperty*>(GetSymbolProperty("twice", key));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->m_value, 2);
  std::string uninterned = "_TESTKEY";
  EXPECT_EQ(GetSymbolProperty("twice", uninterned.c_str()), nullptr);
  RemoveSymbolProperty("twice", key);
  EXPECT_EQ(GetSymbolProperty("twice", key), nullptr);
}

TEST(SymbolTable, DocumentTableFallsBackToGlobalTable) {
  const char* key = InternSymbol("_TESTKEY");
  TSymbolTable doc(31, GetGlobalSymbolTable());
  SetSymbolProperty("global-only", key, new TIntegerProperty(7));
  doc.SetProperty("doc-only", key, new TIntegerProperty(8));

  auto* fromGlobal = static_cast<TIntegerProperty*>(doc.GetProperty("global-only", key));
  ASSERT_NE(fromGlobal, nullptr);
  EXPECT_EQ(fromGlobal->m_value, 7);
  EXPECT_NE(doc.GetProperty("doc-only", key), nullptr);
  EXPECT_EQ(GetSymbolProperty("doc-only", key), nullptr);
  EXPECT_EQ(doc.GetProperty("in-neither", key), nullptr);
  // The document table stores the global interned pointer of its texts.
  std::string copy = "doc-only";
  EXPECT_EQ(doc.Enter(copy.c_str())->m_text, InternSymbol("doc-only"));
  // A document value hides the global one.
  doc.SetProperty("global-only", key, new TIntegerProperty(9));
  EXPECT_EQ(static_cast<TIntegerProperty*>(doc.GetProperty("global-only", key))->m_value, 9);
  RemoveSymbolProperty("global-only", key);
}

TEST(SymbolTable, BrokenPreconditionsAssertAndDoNoHarm) {
  qvtest::AssertCounter asserts;
  const char* key = InternSymbol("_TESTKEY");
  EXPECT_EQ(InternSymbol(nullptr), nullptr);
  EXPECT_EQ(SetSymbolProperty(nullptr, key, new TIntegerProperty(1)), nullptr);  // value freed, not leaked
  auto* value = new TIntegerProperty(3);
  SetSymbolProperty("same-value", key, value);
  SetSymbolProperty("same-value", key, value);  // storing the stored value must not free it
  EXPECT_EQ(static_cast<TIntegerProperty*>(GetSymbolProperty("same-value", key))->m_value, 3);
  EXPECT_EQ(asserts.Count(), qvtest::AssertCounter::Expected(3));
  RemoveSymbolProperty("same-value", key);
}

TEST(SymbolTable, DestroyingReleasesFirstNodeValueBeforeTheRest) {
  // Each property list is newest first: the node value set last is released
  // in step one, the rest with the list. All values are freed (ASan).
  TSymbolTable doc(31, GetGlobalSymbolTable());
  const char* k1 = InternSymbol("_K1");
  const char* k2 = InternSymbol("_K2");
  doc.SetProperty("sym", k1, new TNodeProperty(nullptr, TRUE));
  doc.SetProperty("sym", k2, new TStringProperty("x"));
  EXPECT_NE(doc.GetProperty("sym", k1), nullptr);
}

TEST(SymbolTable, TableWithoutParentKeepsItsOwnCopies) {
  TSymbolTable table(701, nullptr);
  const char* key = "_KEY";
  std::string text = "x";
  const char* stored = table.SetProperty(text.c_str(), key, new TIntegerProperty(1));
  EXPECT_STREQ(stored, "x");
  EXPECT_NE(stored, text.c_str());
  EXPECT_NE(stored, InternSymbol("x"));
  std::string sameKey = "_KEY";
  EXPECT_EQ(table.GetProperty("x", sameKey.c_str()), nullptr) << "keys compare by pointer";
  EXPECT_NE(table.GetProperty("x", key), nullptr);
}

}  // namespace
