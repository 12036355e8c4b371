/*
 * Checks live terms from text to tree and back. A term is parsed or built part by part, then
 * judged mostly by its printed form, with part counts, argument walks and symbol identity where
 * the print says too little. Matching a pattern against a value fills a set of bindings, and
 * substitution then reads them, so the tests match first. The last tests watch how the walks over
 * terms use memory: no heap for small terms, and no deep call stack for very deep ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <memory_resource>
#include <string>

#include "format/TFmtDocumentScope.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/TLiveTerm.h"

namespace qvtest {
namespace {

class LiveTerms : public ::testing::Test {
 protected:
  // The view that the parser advances is local, so text left after the first term is dropped
  // unnoticed. A test that cares about the remainder calls ParseLiveTerm itself.
  std::unique_ptr<TLiveTerm> Parse(const char* text) {
    std::string_view rest(text);
    return ParseLiveTerm(rest, &document_);
  }
  static std::string Print(const TLiveTerm* term) {
    // Text without a term parses to null. Giving it a spelling of its own keeps it apart from the
    // empty term, which prints "()".
    if (!term) return "(null)";
    CString out;
    term->Print(out);
    return out.str();
  }
  // The parsed term is a temporary that lives until the whole expression ends, so the raw pointer
  // stays valid while Print runs.
  std::string Reprint(const char* text) { return Print(Parse(text).get()); }

  TFmtDocumentScope document_;
};

// One argument prints after a space, any other number in parentheses. So "f()" gives "f " (one
// argument with an empty name), while the unclosed "f(" has no argument and gives "f()". In
// "f(a(b)c)" the c starts a new argument although no comma precedes it.
TEST_F(LiveTerms, ParsedTermsPrintInCanonicalSpacing) {
  const struct {
    const char* text;
    const char* printed;
  } rows[] = {
      {"R", "R"},
      {"  R  ", "R"},
      {"f(a, b)", "f(a, b)"},
      {"f( a ,b )", "f(a, b)"},
      // One argument: the atom with the empty name.
      {"f()", "f "},
      {"List Set R", "List Set R"},
      {"Map(R, T)", "Map(R, T)"},
      {"(R, R)", "(R, R)"},
      {"f (a)", "f a"},
      {"f(g x, h(y, z))", "f(g x, h(y, z))"},
      // An unclosed list ends at the end of the text, and a missing term
      // adds no argument.
      {"f(", "f()"},
      {"f(a,", "f a"},
      {"f(a, b", "f(a, b)"},
      {"f(a(b)c)", "f(a b, c)"},
      {"", "(null)"},
      {" \t ", "(null)"},
  };
  for (const auto& row : rows) EXPECT_EQ(Reprint(row.text), row.printed) << row.text;
}

// The parser moves the caller's text past the term and stops at the separator: "f(a), g" leaves ",
// g". Both kinds of text, a string view and a CString, are advanced alike.
TEST_F(LiveTerms, ParsingConsumesOneTerm) {
  std::string_view rest("f(a), g");
  std::unique_ptr<TLiveTerm> first = ParseLiveTerm(rest, &document_);
  EXPECT_EQ(Print(first.get()), "f a");
  EXPECT_EQ(rest, ", g");
  CString text("R, S");
  std::unique_ptr<TLiveTerm> atom = ParseLiveTerm(text, &document_);
  EXPECT_EQ(Print(atom.get()), "R");
  EXPECT_EQ(text.str(), ", S");
}

TEST_F(LiveTerms, PartsOfAParsedTerm) {
  std::unique_ptr<TLiveTerm> pair = Parse("(R, R)");
  ASSERT_TRUE(pair->IsApplication());
  // Part 0 is the head, here an atom with an empty name, and arguments start at part 1. With two
  // arguments the last part is 2, so asking for part 3 gives null.
  EXPECT_STREQ(pair->GetPart(0)->GetAtomName(), "");
  EXPECT_EQ(pair->GetArgumentCount(), 2);
  EXPECT_EQ(pair->GetPart(1)->GetAtom(), pair->GetPart(2)->GetAtom());
  EXPECT_EQ(pair->GetPart(3), nullptr);
  EXPECT_EQ(pair->GetAtomName(), nullptr);
  int walked = 0;
  // NextArgument is given no position, so the walk's place is not held by the caller. Don't nest
  // two walks over the same term.
  for (TLiveTerm* argument = pair->FirstArgument(); argument; argument = pair->NextArgument()) ++walked;
  EXPECT_EQ(walked, 2);
  // The empty term: "()" and no parts.
  TLiveTerm empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(Print(&empty), "()");
  std::unique_ptr<TLiveTerm> copy = CloneLiveTerm(pair.get());
  EXPECT_EQ(Print(copy.get()), "(R, R)");
  // A copy has parts of its own but shares the symbols its atoms refer to, so atoms can still be
  // compared by pointer.
  EXPECT_NE(copy->GetPart(1), pair->GetPart(1));
  EXPECT_EQ(copy->GetPart(1)->GetAtom(), pair->GetPart(1)->GetAtom());
}

// Terms built and changed part by part: the parts a term holds stay its
// own through heads replaced or taken away, arguments without a head, a
// term made its own part, and copies made before the original went.
TEST_F(LiveTerms, TermsBuiltPartByPartKeepTheirParts) {
  auto atom = [this](const char* name) { return std::make_unique<TLiveTerm>(GetLiveSymbol(name, nullptr, &document_)); };
  const struct {
    const char* name;
    // Each row holds a builder instead of a term, so the loop makes and checks one term at a time.
    // The lambdas capture locals by reference and must run inside this test.
    std::function<std::unique_ptr<TLiveTerm>()> build;
    const char* printed;
    // False whenever the term has no head, even if it holds arguments.
    bool application;
    int arguments;
  } rows[] = {
      {"head and two arguments",
       [&] {
         auto t = std::make_unique<TLiveTerm>();
         t->SetHead(atom("f"));
         t->AddArgument(atom("a"));
         t->AddArgument(Parse("g(b, c)"));
         return t;
       },
       "f(a, g(b, c))", true, 2},
      {"head replaced",
       [&] {
         auto t = Parse("f(a, b)");
         // A head may itself be an application: "h x" in front of (a, b) prints as "h x(a, b)".
         t->SetHead(Parse("h x"));
         return t;
       },
       "h x(a, b)", true, 2},
      {"arguments without a head",
       [&] {
         auto t = std::make_unique<TLiveTerm>();
         t->AddArgument(atom("a"));
         // A null argument is ignored, so the count stays at 1. Without a head the print is "()"
         // whatever the arguments are.
         t->AddArgument(nullptr);
         return t;
       },
       "()", false, 1},
      {"head taken away",
       [&] {
         auto t = Parse("f(a, b)");
         // Removing the head leaves both arguments in place, and the count is still 2.
         t->SetHead(nullptr);
         return t;
       },
       "()", false, 2},
      {"head given after the arguments",
       [&] {
         auto t = std::make_unique<TLiveTerm>();
         t->AddArgument(atom("a"));
         t->SetHead(atom("f"));
         return t;
       },
       "f a", true, 1},
      {"a part made the whole",
       [&] {
         // The assignment that follows moves from a term its own target owns. The target must take
         // over the contents of g(x, y) before it lets go of its old parts, or it would read a
         // deleted term.
         auto t = Parse("f(g(x, y), b)");
         *t = std::move(*t->GetPart(1));
         return t;
       },
       "g(x, y)", true, 2},
      {"a copy outlives its original",
       [&] {
         auto original = Parse("Map(List R, f(a, b c))");
         auto copy = CloneLiveTerm(original.get());
         original.reset();
         return copy;
       },
       "Map(List R, f(a, b c))", true, 2},
      {"moved from",
       [&] {
         auto t = Parse("f(a, b)");
         // The moved-from term must be left empty but usable: it prints "()", has no arguments and
         // can still be copied.
         TLiveTerm taken(std::move(*t));
         EXPECT_EQ(Print(&taken), "f(a, b)");
         return t;
       },
       "()", false, 0},
  };
  for (const auto& row : rows) {
    std::unique_ptr<TLiveTerm> term = row.build();
    EXPECT_EQ(Print(term.get()), row.printed) << row.name;
    EXPECT_EQ(term->IsApplication(), row.application) << row.name;
    EXPECT_EQ(term->GetArgumentCount(), row.arguments) << row.name;
    int walked = 0;
    for (TLiveTerm* argument = term->FirstArgument(); argument; argument = term->NextArgument()) ++walked;
    EXPECT_EQ(walked, row.arguments) << row.name;
    EXPECT_EQ(Print(CloneLiveTerm(term.get()).get()), row.printed) << row.name;
  }
}

// T is the variable. It counts when it stands alone or as an argument at any depth, as in "List
// Set T", but not as a head, as in "T(R)".
TEST_F(LiveTerms, TheVariableIsFoundInArgumentsNotHeads) {
  const struct {
    const char* text;
    bool contains;
  } rows[] = {{"T", true}, {"T(R)", false}, {"R(T)", true}, {"List Set T", true}, {"Map(R, Z)", false}};
  for (const auto& row : rows) EXPECT_EQ(Parse(row.text)->ContainsVariable(&document_), row.contains) << row.text;
}

TEST_F(LiveTerms, MatchingBindsTheVariable) {
  TLiveBindings bindings(&document_);
  // The pattern comes first, the value second: R equals R, then T is bound to Z. Both terms are
  // temporaries gone after this statement, so the bindings must not rely on them later.
  ASSERT_TRUE(bindings.Match(*Parse("Map(R, T)"), *Parse("Map(R, Z)")));
  EXPECT_EQ(Print(bindings.Substitute(*Parse("T")).get()), "Z");
  EXPECT_EQ(Print(bindings.Substitute(*Parse("List T")).get()), "List Z");
  // An atom without a binding is looked up as itself.
  EXPECT_EQ(Print(bindings.Lookup(*Parse("R")).get()), "R");
  // Heads are not compared.
  TLiveBindings heads(&document_);
  EXPECT_TRUE(heads.Match(*Parse("List R"), *Parse("Set R")));
  EXPECT_EQ(heads.GetCount(), 0);

  TLiveBindings failed(&document_);
  // R against Q fails before T is reached, so nothing is bound and substitution leaves "List T" as
  // it was.
  EXPECT_FALSE(failed.Match(*Parse("Map(R, T)"), *Parse("Map(Q, Z)")));
  EXPECT_EQ(failed.GetCount(), 0);
  EXPECT_EQ(Print(failed.Substitute(*Parse("List T")).get()), "List T");
  // Bindings made before a failure stay.
  TLiveBindings partial(&document_);
  // Arguments are matched from left to right: T takes Z, then R fails against Q. A caller that
  // wants all or nothing must discard the bindings after a failure.
  EXPECT_FALSE(partial.Match(*Parse("Map(T, R)"), *Parse("Map(Z, Q)")));
  EXPECT_EQ(Print(partial.Substitute(*Parse("T")).get()), "Z");

  TLiveTerm empty;
  const struct {
    const char* pattern;
    const char* value;
    // The variable does not match an empty value, an atom does not match an application in either
    // direction, and argument counts must agree. The last row passes with different heads and T
    // bound twice.
    bool matches;
  } rows[] = {{"T", nullptr, false}, {"R", "R", true},       {"R", "f(R)", false},
              {"f(R)", "R", false},  {"f(R)", "f(R, R)", false}, {"f(T, T)", "g(A, B)", true}};
  for (const auto& row : rows) {
    TLiveBindings b(&document_);
    std::unique_ptr<TLiveTerm> value = row.value ? Parse(row.value) : nullptr;
    EXPECT_EQ(b.Match(*Parse(row.pattern), value ? *value : empty), row.matches) << row.pattern;
  }
  EXPECT_TRUE(TLiveBindings(&document_).Match(empty, empty));
  // The newest binding wins.
  TLiveBindings twice(&document_);
  // T is bound to A and then to B, so h(T, R) becomes h(B, R).
  ASSERT_TRUE(twice.Match(*Parse("f(T, T)"), *Parse("g(A, B)")));
  EXPECT_EQ(Print(twice.Substitute(*Parse("h(T, R)")).get()), "h(B, R)");
}

// Counts what the walks' work lists take from the heap once their room on
// the stack is full.
class CountingResource : public std::pmr::memory_resource {
 public:
  int allocations = 0;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    ++allocations;
    // Memory comes from the new-delete resource by name. While this object is installed as the
    // default, asking the default resource would lead straight back here.
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Parsing, printing, matching, substituting and deleting the terms of
// signatures take no heap for their work lists; a term deeper than their
// room on the stack still gets one.
TEST_F(LiveTerms, WalksOfSignatureTermsKeepTheirWorkOnTheStack) {
  std::string deep, deepPrinted;
  // Builds 200 levels of one argument each. The text needs 200 closing parentheses, but the print
  // has none, because a single argument follows a space.
  for (int i = 0; i < 200; ++i) {
    deep += "F(";
    deepPrinted += "F ";
  }
  deep += "T";
  deep.append(200, ')');
  deepPrinted += "T";
  const struct {
    std::string pattern;
    // Null means the pattern is matched against a second parse of itself, which binds T to T and
    // leaves the substituted print unchanged.
    const char* value;
    std::string printed;  // the pattern, then the pattern substituted
    bool heap;
  } rows[] = {
      {"T", "R", "T R", false},
      {"(T, R)", "(Z, R)", "(T, R) (Z, R)", false},
      {"Map(List T, f(a, b, T))", "Map(List Z, f(a, b, Z))", "Map(List T, f(a, b, T)) Map(List Z, f(a, b, Z))",
       false},
      {deep, nullptr, deepPrinted + " " + deepPrinted, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern.substr(0, 30));
    CountingResource counting;
    // The default resource is global to the process, so it must be put back before the counting
    // object goes out of scope. Checks in between use EXPECT, since a failing ASSERT would return
    // early and leave a dangling default.
    std::pmr::memory_resource* previous = std::pmr::set_default_resource(&counting);
    {
      // The inner block destroys the terms and bindings while counting is still on, so deletion is
      // measured too.
      std::unique_ptr<TLiveTerm> pattern = Parse(row.pattern.c_str());
      std::unique_ptr<TLiveTerm> value = Parse(row.value ? row.value : row.pattern.c_str());
      CString printed;
      pattern->Print(printed);
      printed += " ";
      EXPECT_TRUE(pattern->ContainsVariable(&document_));
      TLiveBindings bindings(&document_);
      EXPECT_TRUE(bindings.Match(*pattern, *value));
      bindings.Substitute(*pattern)->Print(printed);
      EXPECT_EQ(printed.str(), row.printed);
    }
    std::pmr::set_default_resource(previous);
    EXPECT_EQ(counting.allocations > 0, row.heap) << counting.allocations;
  }
}

// Terms nested 100,000 deep, both ways a term nests, are parsed, printed,
// copied, matched, substituted and deleted without recursion.
TEST_F(LiveTerms, DeepTermsNeedNoDeepStack) {
  // Deep enough that a walk using one call per level would risk running out of stack.
  constexpr int kDepth = 100000;
  std::string spaced, parenthesised;
  for (int i = 0; i < kDepth; ++i) {
    spaced += "L ";
    parenthesised += "F(";
  }
  spaced += "T";
  parenthesised += "T";
  parenthesised.append(kDepth, ')');
  for (const std::string& text : {spaced, parenthesised}) {
    std::unique_ptr<TLiveTerm> term = Parse(text.c_str());
    ASSERT_NE(term, nullptr);
    // Every level has one argument: "L L ... T" and "F F ... T".
    const std::string printed = Print(term.get());
    // Each level prints one letter and a space, and the innermost T adds one: 200,001 characters.
    EXPECT_EQ(printed.size(), size_t(kDepth) * 2 + 1);
    EXPECT_TRUE(term->ContainsVariable(&document_));
    if (text == spaced) continue;  // the walks below are the same for both
    std::unique_ptr<TLiveTerm> copy = CloneLiveTerm(term.get());
    std::string valueText = text;
    // The only T is the innermost atom. It has to be searched for here because closing parentheses
    // follow it, while in the printed form it is the last character.
    valueText[valueText.find('T')] = 'Z';
    TLiveBindings bindings(&document_);
    ASSERT_TRUE(bindings.Match(*term, *Parse(valueText.c_str())));
    std::string expected = printed;
    expected.back() = 'Z';
    // The bindings come from the original term but are applied to the copy, so this checks the
    // deep copy as well.
    EXPECT_EQ(Print(bindings.Substitute(*copy).get()), expected);
  }
}

}  // namespace
}  // namespace qvtest
