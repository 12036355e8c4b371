#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>
#include <utility>

#include "core/ClassAnswers.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XElement.h"
#include "core/XType.h"

namespace {

struct Shape {
  virtual ~Shape() = default;
};
struct Marked {
  virtual ~Marked() = default;
};
// Many classes, every third one marked: far more classes than the table has
// slots, so classes share slots and push each other out.
template <int N>
struct Numbered : Shape {};
template <int N>
struct NumberedMarked : Shape, Marked {};

struct IsMarked {
  static bool Ask(const Shape& shape) { return dynamic_cast<const Marked*>(&shape) != nullptr; }
};

template <int... N>
void CheckAll(std::integer_sequence<int, N...>) {
  auto check = [](const Shape& shape, int n) {
    EXPECT_EQ(TClassAnswers<IsMarked>::For(shape), dynamic_cast<const Marked*>(&shape) != nullptr) << "class " << n;
  };
  // Twice over: the first pass works the answers out, the second reads
  // what the slots kept (or works them out again where a later class took
  // the slot).
  for (int pass = 0; pass < 2; ++pass) {
    (check(std::conditional_t<N % 3 == 0, NumberedMarked<N>, Numbered<N>>(), N), ...);
  }
}

TEST(ClassAnswers, EveryClassGetsItsOwnAnswer) { CheckAll(std::make_integer_sequence<int, 200>()); }

// A node's name comes from the caller's text, which the caller may change
// and set again from the same buffer; and a name the global table forgot is
// interned and registered for the class afresh.
TEST(ClassAnswers, ClassNamesFollowTheTextAndTheTable) {
  char buffer[32] = "_first-class-name";
  const char* first = xdom::InternClassName(XElement::classType, buffer);
  EXPECT_STREQ(first, "_first-class-name");
  std::snprintf(buffer, sizeof buffer, "%s", "_second-class-name");
  const char* second = xdom::InternClassName(XElement::classType, buffer);
  EXPECT_STREQ(second, "_second-class-name");
  EXPECT_EQ(second, InternSymbol("_second-class-name"));

  for (int round = 0; round < 2; ++round) {
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    const char* name = xdom::InternClassName(XElement::classType, "_name-entered-since-the-mark");
    EXPECT_EQ(FindFirstTypeOfName(name), &XElement::classType);
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    EXPECT_EQ(FindInternedSymbol("_name-entered-since-the-mark"), nullptr);
  }
  const char* again = xdom::InternClassName(XElement::classType, "_name-entered-since-the-mark");
  EXPECT_EQ(again, FindInternedSymbol("_name-entered-since-the-mark"));
  EXPECT_EQ(FindFirstTypeOfName(again), &XElement::classType);
}

}  // namespace
