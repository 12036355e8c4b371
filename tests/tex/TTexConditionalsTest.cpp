#include <gtest/gtest.h>

#include <string>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexTokenSource.h"

namespace {

using qvtest::JoinLines;
using qvtest::ReadTexTokenLines;
using qvtest::TexReadStage;

std::string Conditionals(const std::string& text, bool math = false) {
  TTexTokenSource source("test", text.c_str());
  source.SetMath(math);
  return JoinLines(ReadTexTokenLines(source, TexReadStage::kConditionals));
}

TEST(TTexConditionals, BranchesAreSelected) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"\\iftrue A\\else B\\fi", "char A\n"},
      {"\\iffalse A\\else B\\fi", "char B\n"},
      {"\\ifquorvex Q\\fi", "char Q\n"},
      {"\\iffalse A\\fi", ""},
      {"\\ifcase 2 a\\or b\\or c\\else d\\fi", "char c\n"},
      {"\\ifcase 0 a\\or b\\fi", "char a\n"},
      {"\\ifcase 5 a\\or b\\else d\\fi", "char d\n"},
      {"\\ifcase 99999999999999999999 a\\or b\\else d\\fi", "char d\n"},
      {"\\ifcase x a\\or b\\fi", "char x\nspace\nchar a\n"},
      // The operands of TeX's tests are not evaluated: they stay in the first branch.
      {"\\ifnum 1>2 A\\else B\\fi", "char 1\nchar >\nchar 2\nspace\nchar A\n"},
      {"\\ifx\\a\\b Y\\else N\\fi", "cs a\ncs b\nchar Y\n"},
      // Nested conditionals are resolved inside kept and dropped branches alike.
      // The kept tokens are read again before what follows the \fi, so the
      // blank after it is read mid-line.
      {"\\iftrue a\\iffalse b\\else c\\fi d\\else e\\iftrue f\\fi\\fi", "char a\nchar c\nspace\nchar d\n"},
      {"\\iffalse \\iftrue x\\else y\\fi\\else z\\fi", "char z\n"},
      // A name that only begins with "if", and a stray \fi, \else, \or, are ordinary.
      {"\\if ab\\ifoo", "cs if\nseq \"ab\"\ncs ifoo\n"},
      {"\\fi\\else\\or", "cs fi\ncs else\ncs or\n"},
      // The end of input ends a conditional; the kept tokens go on.
      {"\\iftrue ab", "seq \"ab\"\n"},
      {"x\\iftrue", "char x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Conditionals(c.text), c.tokens) << c.text;
}

TEST(TTexConditionals, MathModeTest) {
  EXPECT_EQ(Conditionals("\\ifmmode M\\else T\\fi"), "char T\n");
  EXPECT_EQ(Conditionals("\\ifmmode M\\else T\\fi", true), "char M\n");
}

TEST(TTexConditionals, NewIfSwitches) {
  EXPECT_EQ(Conditionals("\\newif\\iffoo \\iffoo A\\else B\\fi \\footrue \\iffoo A\\else B\\fi"
                         "\\foofalse\\iffoo A\\else B\\fi"),
            "char B\nspace\nchar A\nchar B\n");
  // A switch inside a dropped branch still takes effect.
  EXPECT_EQ(Conditionals("\\newif\\ifbar\\iffalse \\bartrue\\fi\\ifbar Y\\else N\\fi"), "char Y\n");
  // \newif before anything but an \if name is dropped; the name goes on.
  EXPECT_EQ(Conditionals("\\newif\\relax x"), "cs relax\nchar x\n");
  // The condition and its switches are global properties.
  auto* value = dynamic_cast<TBooleanProperty*>(GetSymbolProperty("ifbar", InternSymbol("ifval")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->m_flag, 1);
  auto* sets = dynamic_cast<TBooleanProperty*>(GetSymbolProperty("barfalse", InternSymbol("newif")));
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->m_flag, 0);
}

TEST(TTexConditionals, SwitchOfTheWrongKindChangesNothing) {
  TTexTokenSource source("test", "");
  source.DefineNewIf("ifbaz");
  source.SetConditionSwitch("baztrue", FALSE);  // "true" switches cannot clear
  auto* value = dynamic_cast<TBooleanProperty*>(GetSymbolProperty("ifbaz", InternSymbol("ifval")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->m_flag, 0);
  source.SetConditionSwitch("baztrue", TRUE);
  // A switch stores a new value (the one it finds may be another table's).
  value = dynamic_cast<TBooleanProperty*>(GetSymbolProperty("ifbaz", InternSymbol("ifval")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->m_flag, 1);
}

TEST(TTexConditionals, EnvironmentsBecomeOneControlSequence) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"\\begin{itemize}\\end{itemize}", "cs beginitemize\ncs enditemize\n"},
      {"\\begin {x y}", "cs beginx y\n"},
      {"\\begin{}", "cs begin \n"},
      {"\\begin{a*} x", "cs begina*\nchar x\n"},
      {"\\begin x", "cs beginx\n"},
      {"\\begin\\foo", "cs begin\\foo\n"},
      {"\\begin", "cs begin \n"},
      {"\\begin{ab", "error 1: Unexpected end of document reached while looking for a '}'.\ncs beginab\n"},
      {"\\iffalse\\begin{a}\\else\\end{b}\\fi", "cs endb\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Conditionals(c.text), c.tokens) << c.text;
}

TEST(TTexConditionals, ArgumentTokens) {
  const struct {
    const char* text;
    const char* argument;
    const char* rest;
  } cases[] = {
      {"{a {b} c}d", "char a\nspace\nchar {\nchar b\nchar }\nspace\nchar c\n", "char d\n"},
      {"{}d", "", "char d\n"},
      {"  xyz", "char x\n", "seq \"yz\"\n"},
      {"\\foo bar", "cs foo\n", "seq \"bar\"\n"},
      // Conditionals in an argument are not resolved while it is read.
      {"{\\iftrue a\\fi}", "cs iftrue\nspace\nchar a\ncs fi\n", ""},
  };
  for (const auto& c : cases) {
    TTexTokenSource source("test", c.text);
    std::unique_ptr<TTexTokenIterator> argument = source.ReadArgumentTokens();
    std::string lines;
    while (argument && !argument->AtEnd()) {
      TTexTokenRef token = argument->Next();  // an owning iterator hands its tokens over
      if (!token) continue;
      lines += qvtest::DescribeTexToken(*token.get()) + "\n";
    }
    EXPECT_EQ(lines, c.argument) << c.text;
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), c.rest) << c.text;
  }
  TTexTokenSource empty("test", "   ");
  EXPECT_EQ(empty.ReadArgumentTokens(), nullptr);
}

// A conditional nested beyond the limit is reported and dropped; its \fi
// closes an outer one, so one \fi is left over for each dropped conditional.
// The reader neither recurses without bound nor loses the text.
TEST(TTexConditionals, DeepNestingIsBounded) {
  const int depth = TTexTokenSource::kMaxConditionalNesting + 2;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "\\iftrue ";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "\\fi ";
  const std::string error = "error 1: Conditionals are nested more than 1000 deep: the inner ones are dropped.\n";
  EXPECT_EQ(Conditionals(text), error + error + "char x\nspace\ncs fi\ncs fi\n");
}

// Each token of nested conditionals is handed on once to the outermost
// one's list and once back to the stream, however deep they nest (handed
// back at every level and read again, a chain of n cost n * n / 2).
TEST(TTexConditionals, NestedBranchesAreHandedOnOnce) {
  // Each level nests two conditionals: the innermost stays within bounds.
  const int depth = TTexTokenSource::kMaxConditionalNesting - 2;
  std::string text, expected;
  for (int i = 0; i < depth; ++i) text += "\\iftrue x\\else y\\fi\\ifcase 1 z\\or ";
  for (int i = 0; i < depth; ++i) {
    text += "\\fi ";
    expected += "char x\n";
  }
  // The blank after the innermost \fi is read mid-line, the others not.
  expected += "space\n";
  const long long before = TTexTokenSource::BranchTokensHandedOn();
  EXPECT_EQ(Conditionals(text), expected);
  EXPECT_LE(TTexTokenSource::BranchTokensHandedOn() - before, 4 * depth);
}

}  // namespace
