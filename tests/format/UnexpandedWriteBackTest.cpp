// Macros the reader leaves unexpanded (the load's expansion budget spent, a
// recursion or a nesting of macros stopped) and those \noexpand leaves so:
// each stays one node that acts as no command, and the LaTeX written of it
// reads back as the same, so that writing, reading and writing again gives
// the first text and nothing grows at each round.
#include <gtest/gtest.h>

#include <string>

#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtDocumentScope.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// A small budget keeps the runaway documents fast; the rule is the same at
// any size.
constexpr long long kBudget = 20'000;

struct Reading {
  std::string latex;
  std::string plain;
  std::vector<std::string> errors;
};

Reading ReadAndWrite(const std::string& text) {
  TFmtDocumentScope scope;
  TTexTokenSource source("STRING", text.c_str());
  source.SetDocument(&scope);
  source.GetLoadState().SetExpansionBudget(kBudget);
  TexTree tree = ReadTexTree(source);
  return {LaTeXOf(tree.root.get()), PlainTextOf(tree.root.get()), tree.errors};
}

bool HasError(const Reading& reading, const std::string& what) {
  for (const std::string& line : reading.errors)
    if (line.find(what) != std::string::npos) return true;
  return false;
}

TEST(UnexpandedWriteBack, WhatExpansionStoppedReadsBackAsTheSame) {
  struct Row {
    const char* text;
    const char* stop;  // what the first reading reports
  };
  const Row rows[] = {
      // A recursion that branches: refused at every leaf until the budget
      // is spent.
      {"\\def\\a{\\def\\a{\\a\\a}\\a}\\a", "Too much macro expansion"},
      {"\\newcommand{\\b}{\\b\\b x}\\b end", "Too much macro expansion"},
      // A recursion stopped at its depth: the last call stays.
      {"\\def\\c{x\\c}\\c y", "Recursive macro"},
      {"\\def\\d#1{[#1\\d{#1}]}\\d{q} after", "Recursive macro"},
      // A control symbol made a macro.
      {"\\def\\!{\\!\\!}\\! z", "Recursive macro"},
      // A name made with \csname.
      {"\\def\\e{\\csname e\\endcsname\\csname e\\endcsname}\\e w", "Recursive macro"},
      // \input once the budget is spent stays unread, written as it was.
      {"\\def\\f{\\f\\f}\\f \\input{other.tex} v", "Too much macro expansion"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Reading first = ReadAndWrite(row.text);
    EXPECT_TRUE(HasError(first, row.stop));
    // What was stopped is written after \noexpand.
    EXPECT_NE(first.latex.find("\\noexpand\\"), std::string::npos) << first.latex;
    const Reading second = ReadAndWrite(first.latex);
    EXPECT_EQ(second.latex, first.latex);
    EXPECT_EQ(second.plain, first.plain);
    EXPECT_EQ(ReadAndWrite(second.latex).latex, first.latex);
    // Each token the budget allows writes a few bytes at most.
    EXPECT_LE(first.latex.size(), 8 * std::string(row.text).size() + size_t(kBudget)) << first.latex.size();
  }
}

TEST(UnexpandedWriteBack, NoexpandKeepsAMacroFromExpandingAndActsAsNoCommand) {
  struct Row {
    const char* text;
    const char* plain;  // the plain text of the reading
    const char* latex;  // a part the write-back holds
  };
  const Row rows[] = {
      // The macro's body never shows; the name is kept.
      {"\\def\\a{BODY}x\\noexpand\\a y", "xy", "x\\noexpand\\a y"},
      {"\\def\\a{BODY}\\def\\b{\\noexpand\\a}x\\b y", "xy", "x\\noexpand\\a y"},
      // A primitive's name after \noexpand reads no argument.
      {"x\\noexpand\\textbf{y}", "xy", "x\\noexpand\\textbf {y}"},
      // A name no control word spells.
      {"\\noexpand\\csname a b\\endcsname c", "c", "\\noexpand\\csname a b\\endcsname c"},
      // Anything else passes as it is.
      {"\\noexpand x", "x", "x"},
      {"a\\noexpand\\%b", "a%b", "a\\%b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Reading first = ReadAndWrite(row.text);
    EXPECT_EQ(first.plain, row.plain);
    EXPECT_NE(first.latex.find(row.latex), std::string::npos) << first.latex;
    const Reading second = ReadAndWrite(first.latex);
    EXPECT_EQ(second.latex, first.latex);
    EXPECT_EQ(second.plain, first.plain);
  }
}

}  // namespace
}  // namespace qvtest
