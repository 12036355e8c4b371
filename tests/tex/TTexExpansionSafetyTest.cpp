// Expansion under hostile input: arguments of any length, markers read
// while an argument is recorded, bodies replaced while they are lent, and
// the bounds of a load (input nesting, expansion work, reported errors).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/TUrl.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexTokenSource.h"

namespace {

using qvtest::DefineTexMacro;
using qvtest::JoinLines;
using qvtest::ReadTexTokenLines;
using qvtest::TexReadStage;

std::string Expanded(const std::string& text) {
  TTexTokenSource source("test", text.c_str());
  return JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * size_t(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// An argument is read whole however long it is, also when arguments nest
// and are handed down through several macros; nothing is read after it is
// freed (the sanitizers check that). A macro nested in its own argument
// does not recur: nested \p expand until 1,000 expansions are open (\p's
// body and its argument's text at each level, four with \g), reported
// once, and the rest is text.
TEST(TTexExpansionSafety, LongAndDeeplyNestedArgumentsAreReadWhole) {
  DefineTexMacro("p", 1, "(#1)");
  DefineTexMacro("g", 1, "\\p{#1}");
  const int longRun = 8200;
  const int deep = 2733;
  const auto nested = [&](const char* name, int expanded) {
    return Repeat("char (\n", expanded) +
           "error 1: Expansions are nested more than 1000 deep: the innermost is not expanded.\n" +
           Repeat(std::string("cs ") + name + "\nchar {\n", deep - expanded) + "char x\n" +
           Repeat("char }\n", deep - expanded) + Repeat("char )\n", expanded);
  };
  const struct {
    std::string text;
    std::string tokens;
  } cases[] = {
      {"\\p{\\p{\\p{" + Repeat("x ", longRun) + "}}}",
       Repeat("char (\n", 3) + Repeat("char x\nspace\n", longRun) + Repeat("char )\n", 3)},
      {Repeat("\\p{", deep) + "x" + Repeat("}", deep), nested("p", TTexTokenSource::kMaxConditionalNesting / 2)},
      {Repeat("\\g{", deep) + "x" + Repeat("}", deep), nested("g", TTexTokenSource::kMaxConditionalNesting / 4)},
      {Repeat("\\p{", 30) + "x" + Repeat("}", 30), Repeat("char (\n", 30) + "char x\n" + Repeat("char )\n", 30)},
  };
  for (const auto& c : cases) {
    const std::string tokens = Expanded(c.text);
    EXPECT_TRUE(tokens == c.tokens) << c.text.substr(0, 40) << "... gives " << tokens.size() << " characters:\n"
                                    << tokens.substr(0, 300);
  }
}

// Arguments nested in arguments are handed on without copying their
// tokens: each level takes its group as a slice of the argument it is read
// from. The tokens a load copies grow with the document, not with its
// length times its depth (before, reading a hundred levels of \p copied
// 15,151 tokens, and four hundred levels 240,601).
TEST(TTexExpansionSafety, NestedArgumentsAreHandedOnWithoutCopies) {
  DefineTexMacro("p", 1, "(#1)");
  DefineTexMacro("g", 1, "\\p{#1}");
  DefineTexMacro("tc", 2, "{\\color{#1}#2}");
  const struct {
    const char* open;
    int depth;  // the shallower document; the deeper one is four times as deep
  } cases[] = {{"\\p{", 100}, {"\\g{", 50}, {"\\tc{red}{", 100}, {"\\p{x \\p{", 60}};
  for (const auto& c : cases) {
    long long copied[2];
    size_t length[2];
    for (int i = 0; i < 2; ++i) {
      const int depth = c.depth << (2 * i);
      const std::string text = Repeat(c.open, depth) + "x" + Repeat("}", depth * Count(c.open, "{"));
      const long long before = TTexTokenStream::TokensCopied();
      const std::string tokens = Expanded(text);
      copied[i] = TTexTokenStream::TokensCopied() - before;
      length[i] = text.size();
      EXPECT_EQ(Count(tokens, "error"), 0) << c.open << " " << depth << " deep:\n" << tokens.substr(0, 300);
    }
    EXPECT_LE(copied[1], 5 * copied[0]) << c.open << ": " << copied[0] << " then " << copied[1];
    EXPECT_LE(size_t(copied[1]), 2 * length[1]) << c.open;
  }
}

// A refused recursive macro is reported once per macro and load, however
// often it is refused; the next load reports it again.
TEST(TTexExpansionSafety, RecursionIsReportedOncePerMacroAndLoad) {
  DefineTexMacro("ra", 0, "\\ra");
  DefineTexMacro("rb", 0, "\\rb");
  const std::string text = Repeat("\\ra \\rb ", 50);
  EXPECT_EQ(Count(Expanded(text), "error"), 2);
  EXPECT_EQ(Count(Expanded(text), "error"), 2) << "a new load reports again";
}

// A body that leaves a brace open through a conditional: the argument read
// after it runs past the body's end marker. The marker ends that expansion
// once; replaying the argument ends nothing again.
TEST(TTexExpansionSafety, MarkerReadInsideAnArgumentEndsItsExpansionOnce) {
  DefineTexMacro("p", 1, "(#1)");
  DefineTexMacro("c", 1, "#1\\iftrue\\p{\\else}\\fi");
  DefineTexMacro("w", 1, "[#1]");
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      // \p's argument runs on past c's end into " ab}".
      {"\\c z ab}", "char z\nchar (\nspace\nseq \"ab\"\nchar )\n"},
      // ... and past the ends of w's argument and of w's body: their
      // markers end w's substitution and w's expansion, each once.
      {"\\w{\\c z ab}q}", "char [\nchar z\nchar (\nspace\nseq \"ab\"\nchar ]\nchar q\nchar )\n"},
      {"\\w{\\w{\\c z ab}q}r}",
       "char [\nchar [\nchar z\nchar (\nspace\nseq \"ab\"\nchar ]\nchar q\nchar ]\nchar r\nchar )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expanded(c.text), c.tokens) << c.text;
}

// A macro redefined while its expansion is read, with an argument taken
// from the old body: the argument keeps its tokens after the old body goes.
TEST(TTexExpansionSafety, ArgumentOutlivesTheBodyItWasReadFrom) {
  DefineTexMacro("q", 2, "#1#2#1");
  DefineTexMacro("c", 0, "X\\q{ab}");
  TTexTokenSource source("test", "\\c{y}");
  TTexTokenPtr first = source.GetToken(FALSE, TRUE);
  ASSERT_TRUE(first && first->IsCharacter('X'));
  DefineTexMacro("c", 0, "new");  // the old body now lives only while it is read
  std::string rest;
  while (TTexTokenPtr token = source.GetToken(FALSE, TRUE)) rest += qvtest::DescribeTexToken(*token) + "\n";
  EXPECT_EQ(rest, "seq \"ab\"\nchar y\nseq \"ab\"\n");
}

const char* const kBudgetError = "error 1: Too much macro expansion in this document: macros and \\input are not expanded from here on.\n";

// Expansion that would run for hours stops when the load's budget is spent:
// one error, and from there on macros come back as control sequences and
// parameters vanish. What was read before stays.
TEST(TTexExpansionSafety, ExpansionStopsWhenTheLoadsBudgetIsSpent) {
  DefineTexMacro("bb", 0, "\\bb\\bb\\bb\\bb");
  DefineTexMacro("e", 0, "E");
  DefineTexMacro("t", 1, "\\t{#1#1}");
  const long long budget = 50000;
  for (const char* text : {"\\e\\bb\\e", "\\e\\t{x}\\e"}) {
    TTexTokenSource source("test", text);
    source.GetLoadState().SetExpansionBudget(budget);
    const std::string tokens = JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
    EXPECT_EQ(tokens.rfind("char E\n", 0), 0u) << text << ": what came before is expanded";
    EXPECT_EQ(Count(tokens, kBudgetError), 1) << text;
    EXPECT_TRUE(tokens.size() >= 6 && tokens.compare(tokens.size() - 5, 5, "cs e\n") == 0)
        << text << ": the macro after it is not expanded";
    EXPECT_TRUE(source.GetLoadState().IsExhausted());
    EXPECT_LT(source.GetLoadState().GetExpandedTokens(), 2 * budget) << text << ": the work stopped near the budget";
  }
}

// Readers that collect source text (an \input name, \csname, an
// environment's name) substitute the parameters they meet: those
// substitutions are expansion too, and stop with the budget. (Found by the
// fuzz target: an \input name collecting the text of a doubling macro.)
TEST(TTexExpansionSafety, TextCollectedByReadersStopsWithTheBudget) {
  DefineTexMacro("t", 1, "\\t{#1#1}");
  for (const char* text : {"\\t{x\\inputonce\\", "\\t{x\\csname", "\\t{x\\begin{"}) {
    TTexTokenSource source("test", text);
    source.GetLoadState().SetExpansionBudget(5000);
    const std::string tokens = JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
    EXPECT_EQ(Count(tokens, kBudgetError), 1) << text;
    EXPECT_LT(source.GetLoadState().GetExpandedTokens(), 10000) << text;
  }
}

// A source made while a load runs shares the load's budget.
TEST(TTexExpansionSafety, NestedSourcesShareTheLoadsBudget) {
  DefineTexMacro("e", 0, "EE");
  TTexTokenSource outer("outer", "\\e");
  // An expansion of \e costs 3 (the word's two letters and the end of the
  // body): the outer one spends 3 of 7, the inner first one 6, the second
  // one's word spends the budget as it is delivered, and the third \e is
  // not expanded.
  outer.GetLoadState().SetExpansionBudget(7);
  ReadTexTokenLines(outer, TexReadStage::kExpanded);
  EXPECT_FALSE(outer.GetLoadState().IsExhausted());
  TTexTokenSource inner("inner", "\\e\\e\\e");
  inner.ShareLoadState(outer.GetSharedLoadState());
  EXPECT_EQ(JoinLines(ReadTexTokenLines(inner, TexReadStage::kExpanded)),
            std::string("seq \"EE\"\n") + kBudgetError + "seq \"EE\"\ncs e\n");
  EXPECT_TRUE(outer.GetLoadState().IsExhausted());
}

class TTexInputBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::MakeTempDir("texinputbounds");
    document_ = host_.AddDocument(PathToFileUrl((dir_ + "/main.tex").c_str()));
  }
  void TearDown() override { qvtest::RemoveTree(dir_); }
  void Write(const char* name, const char* text) {
    FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }
  std::string Read(const char* text, long long budget = TTexLoadState::kDefaultExpansionBudget) {
    TTexTokenSource source("main", text);
    source.SetDocument(document_);
    source.GetLoadState().SetExpansionBudget(budget);
    return JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
  }

  qvtest::TestHost host_;
  std::string dir_;
  IFmtDocument* document_ = nullptr;
};

// A document that inputs itself opens 64 levels; the next \input is
// reported and skipped, and reading goes on.
TEST_F(TTexInputBounds, InputNestsAtMostSixtyFourDeep) {
  Write("self.tex", "x\\input{self}");
  const std::string tokens = Read("\\input{self}y");
  EXPECT_EQ(Count(tokens, "char x\n"), TTexTokenSource::kMaxInputNesting);
  EXPECT_EQ(Count(tokens, "error"), 1) << tokens;
  EXPECT_NE(tokens.find("error 1: \\input is nested more than 64 deep: the \\input commands deeper down are skipped.\n"),
            std::string::npos);
  EXPECT_TRUE(tokens.size() >= 7 && tokens.compare(tokens.size() - 7, 7, "char y\n") == 0) << "reading goes on";
  Write("chain.tex", "\\input{self}");
  EXPECT_EQ(Count(Read("\\input{chain}"), "char x\n"), TTexTokenSource::kMaxInputNesting - 1);
}

// A document that inputs itself twice would open 2^64 documents within the
// nesting bound: every \input is charged to the budget, and the refused
// ones are reported once.
TEST_F(TTexInputBounds, InputsAreChargedToTheBudget) {
  Write("twice.tex", "x\\input{twice}\\input{twice}");
  const std::string tokens = Read("\\input{twice}", 200 * TTexLoadState::kInputCharge);
  EXPECT_EQ(Count(tokens, kBudgetError), 1);
  EXPECT_EQ(Count(tokens, "error"), 2) << "the budget and, once, the depth";
  EXPECT_LE(Count(tokens, "char x\n"), 200);
  EXPECT_GT(Count(tokens, "cs input\n"), 0) << "after the budget \\input is not expanded";
}

}  // namespace
