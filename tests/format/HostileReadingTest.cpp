// Documents written to hurt the reader: nesting far past any real document,
// input that is not TeX, documents that wait for an \input file in the
// middle of a construct, numbers past the int range, parameters outside
// definitions. The reader reports, keeps what it read, restores its state
// and never recurses past its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "format/CommandTable.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexLoadState.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

const char kNestedTooDeep[] =
    "Groups, arguments and formulas are nested more than 1000 deep: the inner ones are read as plain material.";

int CountOf(const std::vector<std::string>& errors, const std::string& message) {
  return int(std::count_if(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(message) != std::string::npos; }));
}

int CountPieces(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * size_t(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(HostileReading, NestingPastTheBoundIsReadFlatAndReportedOnce) {
  const int depth = 3000;
  const struct {
    std::string text;
    const char* kept;  // a piece of text the write-back keeps
    // Whether the written text reads back to itself. A script's slot is
    // written in a second pair of braces, so the scripts read back one
    // level deeper each and the bound falls elsewhere.
    bool fixedPoint = true;
  } rows[] = {
      {Repeat("{", depth) + "x" + Repeat("}", depth), "x"},
      {Repeat("{a", depth), "a"},
      {"$" + Repeat("x^{", depth) + "y" + Repeat("}", depth) + "$", "y", false},
      {Repeat("\\fbox{", depth) + "z" + Repeat("}", depth), "z"},
      {Repeat("\\buttonbox[", depth) + "w", "w"},
      {"$" + Repeat("\\(", depth) + "q", "q"},
      // Commands that nest: the kept ones stand unexpanded, and their
      // braces are literal characters.
      {Repeat("\\ensuremath{", depth) + "e" + Repeat("}", depth), "e"},
      {"$" + Repeat("\\sqrt[n]{", depth) + "r" + Repeat("}", depth) + "$", "r"},
      {"$" + Repeat("\\frac{a}{", depth) + "b" + Repeat("}", depth) + "$", "b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 24));
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(CountOf(tree.errors, kNestedTooDeep), 1);
    const std::string written = LaTeXOf(tree.root.get());
    EXPECT_NE(written.find(row.kept), std::string::npos);
    // The deepest material stays in the tree: nothing was dropped. A
    // character TeX reads as markup, kept as text past the bound, is
    // written by its code.
    const char counted = row.text[0] == '$' ? '^' : row.text[1];
    const std::string code = "\\char" + std::to_string(int(counted)) + " ";
    EXPECT_GE(std::count(written.begin(), written.end(), counted) + CountPieces(written, code),
              std::count(row.text.begin(), row.text.end(), counted) - 1);
    // What the bound kept reads back as the same material: the written text
    // is a fixed point.
    if (row.fixedPoint) {
      TexTree again = ReadTexTree(written, nullptr);
      EXPECT_EQ(LaTeXOf(again.root.get()), written);
    }
    // Laying out and drawing such a tree stays within the stack too.
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
  }
}

TEST(HostileReading, RandomBytesNeverCrashTheReader) {
  std::mt19937 random(20240517);
  const std::string alphabet = "{}$^_\\#%&~[]()'`=:+-,. \n\tab1\\\\";
  const char* words[] = {"\\def",   "\\gdef\\a",       "\\newcommand", "\\newenvironment", "\\begin{x}", "\\end{x}",
                         "\\over", "\\iftrue",        "\\fi",         "\\else",           "\\csname",   "\\endcsname",
                         "#1",     "\\input{nothing}", "\\verb|",      "\\fbox",           "$$",         "\\global"};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    const int length = 1 + int(random() % 600);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = random() % 10;
      if (pick < 6)
        text += alphabet[random() % alphabet.size()];
      else if (pick < 9)
        text += words[random() % (sizeof words / sizeof words[0])];
      else
        text += char(random() % 256);
    }
    SCOPED_TRACE(round);
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(text, &scope);
    const std::string written = LaTeXOf(tree.root.get());
    // What was written reads again.
    TFmtDocumentScope again;
    TexTree reread = ReadTexTree(written, &again);
    if (round % 10 == 0) {
      FormatPass pass(200, 100);
      pass.LayOutAndDraw(tree.root.get(), 0, -50, false);
    }
  }
}

class WaitingForInput : public ::testing::Test {
 protected:
  void SetUp() override { scope_.SetBaseUrl("http://w.org/d/page.tex"); }
  TestHost host_;
  TFmtDocumentScope scope_;
};

TEST_F(WaitingForInput, TheLoadEndsWithTheWaitingTextAndRestoresTheReader) {
  const char* texts[] = {
      "a $x^\\input{b.tex} y$ zqx",
      "a {\\fbox{\\input b.tex} x} zqx",
      "a \\buttonbox[\\input b.tex]{x} zqx",
      "a \\newcommand{\\m}[1][\\input b.tex]{#1} zqx",
      "a $\\input b.tex$ zqx",
      // A rule or a parameter whose value the missing file cuts off goes
      // with the load (the sanitizers' leak check sees it).
      "a \\vrule height \\input b.tex zqx",
      "a \\rule[\\input b.tex]{1pt}{2pt} zqx",
      "a \\font\\big=\\input b.tex zqx",
      "a \\parindent=\\input b.tex zqx",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TTexTokenSource source("page", text);
    source.SetDocument(&scope_);
    TexTree tree = ReadTexTree(source);
    const std::string written = LaTeXOf(tree.root.get());
    EXPECT_NE(written.find("\\popupLink"), std::string::npos) << written;
    EXPECT_NE(written.substr(written.size() - 12).find('}'), std::string::npos)
        << "the load ends with the waiting text, where the file is missing";
    EXPECT_EQ(written.find("zqx"), std::string::npos);
    EXPECT_TRUE(source.IsWaitingForInput());
    EXPECT_EQ(source.GetToken(TRUE, TRUE), nullptr);
    // The reader's flags and stacks are as before the load.
    EXPECT_FALSE(source.IsMath());
    EXPECT_FALSE(source.GetScriptFlag());
    EXPECT_EQ(source.GetNesting(), 0);
    EXPECT_EQ(source.PopDefinitionName(), nullptr);
    // No group is reported unclosed for a file that has not arrived.
    for (const std::string& error : tree.errors) EXPECT_EQ(error.find("looking for a '}'"), std::string::npos);
  }
}

// A built-in macro whose body is cut off by a missing file (the document
// made a word of the body wait for an \input document) is left counted as
// active by no load: built-in macros live for the process, and a count kept
// from load to load would refuse \textbf in every document after a few
// reloads.
TEST_F(WaitingForInput, ABuiltInMacroCutOffByAMissingFileIsNotLeftActive) {
  for (int load = 0; load < 25; ++load) {
    TFmtDocumentScope scope;
    scope.SetBaseUrl("http://w.org/d/page.tex");
    TTexTokenSource source("page", "\\def\\bf{\\input b.tex}\\textbf{x} zqx");
    source.SetDocument(&scope);
    ReadTexTree(source);
    if (!source.IsWaitingForInput()) {
      ADD_FAILURE() << "load " << load << " did not reach the \\input: \\textbf was refused";
      break;
    }
  }
  TFmtDocumentScope scope;
  TexTree tree = ReadTexTree("\\textbf{y}", &scope);
  EXPECT_EQ(CountOf(tree.errors, "Recursive macro"), 0);
  EXPECT_EQ(tree.errors.size(), 0u);
  EXPECT_EQ(PlainTextOf(tree.root.get()), "y");
}

// Every command of the reader, with the missing file in each place an
// argument or a value can stand: the load ends there, the reader's state is
// as before, and nothing a command had made before the file cut it off is
// left behind (the sanitizers' leak check sees what would be).
TEST_F(WaitingForInput, EveryCommandCutOffByAMissingFileLeavesNothingBehind) {
  const char* forms[] = {
      "a \\%s \\input b.tex zqx",          "a \\%s{\\input b.tex} zqx",
      "a \\%s[\\input b.tex]{x}{y} zqx",    "a \\%s{a}{\\input b.tex} zqx",
      "a \\%s{a}{b}{\\input b.tex} zqx",   "a \\%s{a}{b}{c}{\\input b.tex} zqx",
      "a \\%s 1pt plus \\input b.tex zqx", "a $\\%s{\\input b.tex}$ zqx",
      "a \\begin{%s}\\input b.tex zqx",
  };
  const std::vector<TCommandOrigin> commands = CommandOrigins();
  ASSERT_GT(commands.size(), 300u);
  for (const TCommandOrigin& command : commands) {
    for (const char* form : forms) {
      char text[512];
      std::snprintf(text, sizeof text, form, command.name);
      SCOPED_TRACE(text);
      TFmtDocumentScope scope;
      scope.SetBaseUrl("http://w.org/d/page.tex");
      TTexTokenSource source("page", text);
      source.SetDocument(&scope);
      TexTree tree = ReadTexTree(source);
      EXPECT_FALSE(source.IsMath());
      EXPECT_FALSE(source.GetScriptFlag());
      EXPECT_EQ(source.GetNesting(), 0);
      EXPECT_EQ(source.PopDefinitionName(), nullptr);
    }
  }
}

// Primes read ahead for more primes: a file that cuts them off leaves
// nothing behind either.
TEST_F(WaitingForInput, PrimesCutOffByAMissingFileLeaveNothingBehind) {
  for (const char* text : {"a $x'\\input b.tex$ zqx", "a $x''\\input b.tex$ zqx", "$'\\input b.tex"}) {
    SCOPED_TRACE(text);
    TFmtDocumentScope scope;
    scope.SetBaseUrl("http://w.org/d/page.tex");
    TTexTokenSource source("page", text);
    source.SetDocument(&scope);
    TexTree tree = ReadTexTree(source);
    EXPECT_TRUE(source.IsWaitingForInput());
  }
}

// A recursion that branches refuses its macro at every leaf, and every
// refused name becomes a node of the tree: refusals are charged to the
// load's budget, so a few bytes of document build some ten thousand
// nodes, not millions. Reading goes on after the budget is spent.
TEST(HostileReading, BranchingRecursionBuildsABoundedTree) {
  for (const char* text : {"\\def\\bb{\\bb\\bb\\bb\\bb}\\bb after", "\\def\\bb{x\\bb y\\bb}\\bb after"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    EXPECT_EQ(CountOf(tree.errors, "Too much macro expansion"), 1);
    const std::string written = LaTeXOf(tree.root.get());
    size_t refused = 0;
    for (size_t at = written.find("\\bb"); at != std::string::npos; at = written.find("\\bb", at + 1)) ++refused;
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, 100000u);
    EXPECT_LT(written.size(), 1000000u);
    EXPECT_NE(written.find("after"), std::string::npos);
  }
}

// An argument handed on four times at every level is one word that
// quadruples: the word's letters are charged, not the one token, so the
// word the tree keeps stays within the budget.
TEST(HostileReading, AWordThatQuadruplesAtEveryLevelStopsWithTheBudget) {
  TexTree tree = ReadTexTree("\\def\\t#1{\\t{#1#1#1#1}}\\t{x} after", nullptr);
  EXPECT_EQ(CountOf(tree.errors, "Too much macro expansion"), 1);
  const std::string written = LaTeXOf(tree.root.get());
  EXPECT_GT(std::count(written.begin(), written.end(), 'x'), 1000);
  EXPECT_LT(written.size(), size_t(TTexLoadState::kDefaultExpansionBudget) + 1000);
  EXPECT_NE(written.find("after"), std::string::npos);
}

TEST(HostileReading, ParametersOutsideDefinitionsAreReportedOnce) {
  TFmtDocumentScope scope;
  TexTree tree = ReadTexTree("\\newcommand{\\m}[1]{#1#1#1}\\m{#2} and #3", &scope);
  EXPECT_EQ(CountOf(tree.errors, "Macro token encountered outside macro definition."), 2);
  EXPECT_EQ(tree.errors.size(), 2u);
}

TEST(HostileReading, NumbersPastTheIntRange) {
  TexTree cases = ReadTexTree("\\ifcase 99999999999999999999999 a\\or b\\else c\\fi", nullptr);
  EXPECT_EQ(PlainTextOf(cases.root.get()), "c");
  TexTree characters = ReadTexTree("\\clubpenalty 99999999999999999999", nullptr);
  EXPECT_EQ(LaTeXOf(characters.root.get()), "\\clubpenalty 99999999999999999999");
}

}  // namespace
}  // namespace qvtest
