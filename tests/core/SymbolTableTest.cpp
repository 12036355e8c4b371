#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// Reading names through a document's table (every control sequence a
// document reads is looked up there) makes no entries in it: only the
// names the document defines have one. The global table still interns what
// it is asked about, as it always has.
TEST(SymbolTable, LookupsThroughADocumentTableAddNoEntries) {
  const char* key = InternSymbol("_READKEY");
  TSymbolTable doc(31, GetGlobalSymbolTable());
  SetSymbolProperty("_read-global", key, new TIntegerProperty(1));
  const struct {
    const char* name;
    bool found;
  } rows[] = {{"_read-global", true}, {"_read-nowhere", false}};
  for (const auto& row : rows) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.GetProperty(row.name, key) != nullptr, row.found) << row.name;
    EXPECT_EQ(doc.GetProperty(InternSymbol(row.name), key) != nullptr, row.found) << row.name;
    EXPECT_EQ(doc.Find(row.name), nullptr) << row.name;
    EXPECT_NE(FindInternedSymbol(row.name), nullptr) << row.name;
  }
  doc.SetProperty("_read-global", key, new TIntegerProperty(2));
  ASSERT_NE(doc.Find("_read-global"), nullptr);
  EXPECT_EQ(static_cast<TIntegerProperty*>(doc.GetProperty("_read-global", key))->m_value, 2);
  RemoveSymbolProperty("_read-global", key);
}

// One buffer given again and again with other texts in it (as a reader's
// name buffer is): each time the name of the text it holds now.
TEST(SymbolTable, ABufferGivenAgainFindsItsNewText) {
  char buffer[32];
  const char* const texts[] = {"_buffer-a", "_buffer-b", "_buffer-a", "_buffer-c", "_buffer-c", "_buffer-b"};
  for (const char* text : texts) {
    std::snprintf(buffer, sizeof buffer, "%s", text);
    EXPECT_STREQ(InternSymbol(buffer), text);
    EXPECT_EQ(InternSymbol(buffer), InternSymbol(std::string(text).c_str())) << text;
    EXPECT_STREQ(FindInternedSymbol(buffer), text);
  }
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

// Records the order in which the table releases the node-holding values.
class TRecordingNodeValue : public TProperty {
 public:
  TRecordingNodeValue(std::string name, std::vector<std::string>* released) : m_name(std::move(name)), m_released(released) {}
  ~TRecordingNodeValue() override { m_released->push_back(m_name); }
  BOOL IsOwned() const override { return TRUE; }

 private:
  std::string m_name;
  std::vector<std::string>* m_released;
};

// A table releases node values bucket by bucket (the ELF hash modulo the
// bucket count), and within a bucket in the order the names came, however
// many names it holds.
TEST(SymbolTable, DestructionGoesByBucketThenArrival) {
  const char* key = InternSymbol("_NODE");
  std::vector<std::string> released;
  {
    TSymbolTable doc(31, GetGlobalSymbolTable());
    // Buckets: "b" 98 % 31 = 5; "#" 35 % 31 = 4; "a" 97 % 31 = 4.
    for (const char* name : {"b", "#", "a"}) doc.SetProperty(name, key, new TRecordingNodeValue(name, &released));
    for (int i = 0; i < 5000; ++i) doc.Enter(("filler" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(released, (std::vector<std::string>{"#", "a", "b"}));
}

// Lookups stay right as the tables grow far beyond their bucket counts: one
// pointer per text from any buffer, the cache hit by the interned pointer,
// the document table's texts the global ones.
TEST(SymbolTable, ManyNamesKeepOnePointerEach) {
  constexpr int kNames = 50000;
  std::vector<const char*> interned;
  for (int i = 0; i < kNames; ++i) interned.push_back(InternSymbol(("\\name" + std::to_string(i)).c_str()));
  TSymbolTable doc(31, GetGlobalSymbolTable());
  const char* key = InternSymbol("_MANY");
  for (int i = kNames - 1; i >= 0; i -= 7) doc.SetProperty(interned[size_t(i)], key, new TIntegerProperty(i));
  for (int i = 0; i < kNames; ++i) {
    std::string text = "\\name" + std::to_string(i);
    ASSERT_EQ(InternSymbol(text.c_str()), interned[size_t(i)]) << text;
    ASSERT_STREQ(interned[size_t(i)], text.c_str());
    auto* value = static_cast<TIntegerProperty*>(doc.GetProperty(text.c_str(), key));
    if ((kNames - 1 - i) % 7 == 0) {
      ASSERT_NE(value, nullptr) << text;
      EXPECT_EQ(value->m_value, i);
    } else {
      ASSERT_EQ(value, nullptr) << text;
    }
    ASSERT_EQ(doc.Enter(text.c_str())->m_text, interned[size_t(i)]);
  }
  EXPECT_EQ(InternSymbol(interned[42]), interned[42]);

  // Long names that differ only in their last byte, and bytes above 0x7F.
  std::string longName(1 << 20, 'x');
  const char* x = InternSymbol((longName + "a").c_str());
  const char* y = InternSymbol((longName + "b").c_str());
  EXPECT_NE(x, y);
  EXPECT_EQ(InternSymbol((longName + "a").c_str()), x);
  EXPECT_NE(InternSymbol("caf\xC3\xA9"), InternSymbol("caf\xC3\xA8"));
  EXPECT_EQ(InternSymbol(std::string("caf\xC3\xA9").c_str()), InternSymbol("caf\xC3\xA9"));
}

// A process that reads input after input takes the names each input
// entered out again: they go with their values, the older names stay with
// theirs and are found as before (the index is built again), and the
// generation tells caches of names to fill again. A reset registered since
// the mark (a table filled on first use keeps names) keeps the names.
TEST(SymbolTable, NamesEnteredSinceAMarkGoAgain) {
  const char* key = InternSymbol("_MARKED");
  std::vector<std::string> released;
  const char* before = SetSymbolProperty("_kept-before-mark", key, new TRecordingNodeValue("kept", &released));
  std::vector<const char*> older;
  for (int i = 0; i < 300; ++i) older.push_back(InternSymbol(("_older" + std::to_string(i)).c_str()));

  for (int round = 0; round < 3; ++round) {
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    const unsigned generation = GlobalSymbolTableGeneration();
    for (int i = 0; i < 5000; ++i) InternSymbol(("_input" + std::to_string(i)).c_str());
    SetSymbolProperty("_input7", key, new TRecordingNodeValue("input", &released));
    EXPECT_NE(FindInternedSymbol("_input4999"), nullptr);
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    EXPECT_EQ(FindInternedSymbol("_input0"), nullptr);
    EXPECT_EQ(FindInternedSymbol("_input4999"), nullptr);
    EXPECT_NE(GlobalSymbolTableGeneration(), generation);
    EXPECT_EQ(released, (std::vector<std::string>{"input"}));
    released.clear();
    EXPECT_EQ(FindInternedSymbol("_kept-before-mark"), before);
    EXPECT_NE(GetSymbolProperty(before, key), nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(InternSymbol(("_older" + std::to_string(i)).c_str()), older[size_t(i)]);
    // Nothing entered: nothing goes, the generation stays.
    const TGlobalSymbolMark empty = MarkGlobalSymbols();
    const unsigned unchanged = GlobalSymbolTableGeneration();
    EXPECT_TRUE(ForgetGlobalSymbolsSince(empty));
    EXPECT_EQ(GlobalSymbolTableGeneration(), unchanged);
  }

  // Forgetting a name rewrites a few index slots, not the whole index.
  const TGlobalSymbolMark one = MarkGlobalSymbols();
  const size_t rewritten = GetGlobalSymbolTable()->IndexSlotsRewrittenByForgetting();
  InternSymbol("_one more name");
  ASSERT_TRUE(ForgetGlobalSymbolsSince(one));
  EXPECT_LE(GetGlobalSymbolTable()->IndexSlotsRewrittenByForgetting() - rewritten, 16u);
  EXPECT_EQ(FindInternedSymbol("_one more name"), nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(FindInternedSymbol(("_older" + std::to_string(i)).c_str()), older[size_t(i)]);

  const TGlobalSymbolMark mark = MarkGlobalSymbols();
  const char* kept = InternSymbol("_entered-with-a-new-reset");
  RegisterSymbolTableReset("_a table filled on first use", [] {});
  EXPECT_FALSE(ForgetGlobalSymbolsSince(mark));
  EXPECT_EQ(FindInternedSymbol("_entered-with-a-new-reset"), kept);
  RemoveSymbolProperty(before, key);
  EXPECT_EQ(released, (std::vector<std::string>{"kept"}));
}

// A cache that asked for it lets go of its names whenever names go, before
// they go, and at a forget that takes nothing out too (what it filled since
// the mark goes with the mark). Every change of
// a global property shows in the count that caches of definitions compare.
int g_namesGoneResets = 0;

TEST(SymbolTable, CachesHearOfNamesGoingAndOfChangedDefinitions) {
  RegisterSymbolTableReset("_a cache of names", [] { ++g_namesGoneResets; }, true);
  RegisterSymbolTableReset("_a table kept to the end", [] { ADD_FAILURE() << "ran when names went"; });
  const char* key = InternSymbol("_CACHED");
  for (int round = 0; round < 2; ++round) {
    g_namesGoneResets = 0;
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    InternSymbol("_cached name");
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    EXPECT_EQ(g_namesGoneResets, 1);
    ASSERT_TRUE(ForgetGlobalSymbolsSince(MarkGlobalSymbols()));
    EXPECT_EQ(g_namesGoneResets, 2);
  }
  unsigned changes = GlobalSymbolPropertyChanges();
  SetSymbolFlag("_defined", key);
  EXPECT_NE(GlobalSymbolPropertyChanges(), changes);
  changes = GlobalSymbolPropertyChanges();
  RemoveSymbolProperty("_defined", key);
  EXPECT_NE(GlobalSymbolPropertyChanges(), changes);
  // A document's own definitions are not the global ones.
  changes = GlobalSymbolPropertyChanges();
  {
    TSymbolTable document(31, GetGlobalSymbolTable());
    document.SetProperty("_defined", key, new TBooleanProperty(TRUE));
  }
  EXPECT_EQ(GlobalSymbolPropertyChanges(), changes);
  RegisterSymbolTableReset("_a cache of names", [] {});
  RegisterSymbolTableReset("_a table kept to the end", [] {});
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
