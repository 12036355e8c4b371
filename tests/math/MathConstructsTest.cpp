// Fractions, radicals, stretching delimiters and the script commands: how
// they are read (and what bad input reports), written back, laid out at
// the default preferences, edited through the DOM, and how deep nesting of
// them stays within the bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/DomInterface.h"
#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtRootNode.h"
#include "math/TFmtScriptedNode.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/LatexRun.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

// The symbol classes the mathematics reads, as start-up gives them.
class SymbolClasses {
 public:
  SymbolClasses() {
    SetSymbolFlag("sum", InternSymbol("_CENTEREDSCRIPTS"));
    SetSymbolFlag("langle", InternSymbol("_DELIMITER"));
    SetSymbolFlag("rangle", InternSymbol("_DELIMITER"));
  }
  ~SymbolClasses() {
    RemoveSymbolProperty("sum", InternSymbol("_CENTEREDSCRIPTS"));
    RemoveSymbolProperty("langle", InternSymbol("_DELIMITER"));
    RemoveSymbolProperty("rangle", InternSymbol("_DELIMITER"));
  }
};

std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The first item of the first formula of a tree, inside its braces when
// the formula begins with a group.
TFmtNode* FirstInFormula(const TexTree& tree) {
  auto* formula = CheckedCast<TFmtCompoundNode>(tree.List()->GetFirstItem());
  TFmtNode* first = formula ? formula->GetFirstItem() : nullptr;
  if (first && first->GetType() == &TFmtGroupNode::classType) first = static_cast<TFmtGroupNode*>(first)->GetFirstItem();
  return first;
}

// The line thickness on screen: the device height of the minus sign's bar.
int LineThickness() { return GetFontPreferences()->GetLineThickness(); }

TEST(MathConstructs, ReadWrittenBackAndReadAgain) {
  SymbolClasses classes;
  const char* const e25036 =
      "error 1: Improper use of \\right before a \\left, without a \\left, or in a nested group. The \\right was "
      "ignored.\n";
  const struct {
    const char* text;
    const char* latex;
    const char* errors;
  } rows[] = {
      {"$\\frac{a}{b}$", "$\\frac{a}{b}$", ""},
      {"$\\frac a b$", "$\\frac{a}{b}$", ""},
      {"$a+b \\over c$", "$a+b\\over c$", ""},
      {"$x_1$", "${x}_{1}$", ""},
      {"$x\\sb{1}\\sp 2$", "${x}_{1}^{2}$", ""},
      {"$\\root 3 \\of x$", "$\\root{3} \\of {x}$", ""},
      {"$\\sqrt[3]{x}$", "$\\root{3} \\of {x}$", ""},
      {"$\\sqrt{x}$", "$\\sqrt{x}$", ""},
      {"$\\sqrt{a+b}$", "$\\sqrt{a+b}$", ""},
      {"$\\left( x \\right)$", "$\\left( x \\right)$", ""},
      {"$\\left. x \\right|$", "$\\left. x \\right|$", ""},
      {"$\\left\\{ x \\right\\}$", "$\\left\\{ x \\right\\}$", ""},
      {"$\\left\\langle x \\right\\rangle$", "$\\left\\langle  x \\right\\rangle $", ""},
      {"$\\left.x \\right)$", "$\\left. x \\right)$", ""},
      {"$\\bigl(x\\bigr)$", "$\\bigl(x\\bigr)$", ""},
      {"$a \\Bigm| b$", "$a\\Bigm|b$", ""},
      {"$\\dfrac{a}{b}$", "$\\dfrac{a}{b}$", ""},
      {"$\\tfrac[2pt]{a}{b}$", "$\\tfrac[2pt]{a}{b}$", ""},
      {"$\\cfrac[l]{1}{x}$", "$\\cfrac[l]{1}{x}$", ""},
      {"$\\rcfrac{1}{x}$", "$\\cfrac[r]{1}{x}$", ""},
      {"$\\zig{a}{b} \\zag{c}{d}$", "$\\zig{a}{b}\\zag{c}{d}$", ""},
      {"${n \\choose k}$", "${n\\choose k}$", ""},
      {"$\\sum\\limits_{i}$", "$\\sum \\limits _{i}$", ""},
      {"$\\sum\\nolimits_{i}$", "$\\sum \\nolimits _{i}$", ""},
      {"$\\int\\displaylimits^{n}$", "$\\int \\displaylimits ^{n}$", ""},
      // Bad input: each reports once, and nothing that was written is lost.
      {"$\\root 3 x$", "$\\root{3} \\of {}x$", "error 1: Could not find \\of following \\root.\n"},
      {"$\\left x \\right)$", "$\\left. x \\right)$",
       "error 1: Invalid delimiter following \\left. A '.' was used in its place.\n"},
      {"$\\left( x \\right x$", "$\\left( x \\right.x$",
       "error 1: Invalid delimiter following \\right. A '.' was used in its place.\n"},
      {"$\\left( {a \\right)} b \\right)$", "$\\left( {a)}b \\right)$", e25036},
      {"$\\right)$", "$)$", e25036},
      {"$\\left( x$ y", "$\\left( x \\right.$ y",
       "error 1: Unexpected end of document reached before finding a \\right to match a \\left.\n"},
      {"$\\left", "$\\left.  \\right.$", "error 1: Unexpected end of document reached immediately after parsing \\left.\n"},
      {"$\\left(x\\right", "$\\left( x \\right.$",
       "error 1: Unexpected end of document reached immediately after parsing \\right.\n"},
      {"$\\bigl x$", "$\\bigl.x$",
       "error 1: Invalid delimiter following \\big or related control sequence. A '.' was used in its place.\n"},
  };
  std::vector<std::string> written;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_EQ(latex, row.latex);
    // Read again it writes itself; the blank after the formula is read as
    // a space, which writes one more.
    TexTree again = ReadTexTree(latex, nullptr);
    EXPECT_EQ(JoinLines(again.errors), "");
    EXPECT_EQ(TrimEnd(LaTeXOf(again.root.get())), TrimEnd(latex));
    // latex reads what is written, but for this system's own commands.
    if (latex.find("\\zig") == std::string::npos) written.push_back(latex);
  }
  if (!LatexInstalled()) GTEST_SKIP() << "latex is not installed";
  const LatexResult result = RunLatex(written);
  EXPECT_TRUE(result.accepted) << result.log;
}

// A large operator, a limit-like function or a brace takes its scripts
// above and below when written back as when read: its nucleus is written
// bare, since TeX sets an ordinary atom ("{\sum}") with side scripts and
// stops at "\limits" after one. The tree read back is the same, and latex
// accepts every formula.
TEST(MathConstructs, LimitsWrittenAsTeXPlacesThem) {
  SymbolClasses classes;
  const char* const nuclei[] = {"\\sum", "\\int", "\\lim", "\\prod", "\\overbrace{a+b}", "\\underbrace{a+b}"};
  const char* const placements[] = {"", "\\limits", "\\nolimits"};
  const char* const fences[][2] = {{"$", "$"}, {"$$", "$$"}, {"\\[", "\\]"}};
  std::vector<std::string> written;
  for (const char* nucleus : nuclei)
    for (const char* placement : placements)
      for (const auto& fence : fences) {
        const std::string text = std::string("A ") + fence[0] + nucleus + placement + "_{k=0}^n x" + fence[1] + " B";
        SCOPED_TRACE(text);
        TexTree tree = ReadTexTree(text, nullptr);
        EXPECT_EQ(JoinLines(tree.errors), "");
        const std::string latex = LaTeXOf(tree.root.get());
        const std::string command = std::string(nucleus).substr(0, std::string(nucleus).find('{'));
        EXPECT_EQ(latex.find("{" + command), std::string::npos) << latex;
        EXPECT_NE(latex.find(command), std::string::npos) << latex;
        TexTree again = ReadTexTree(latex, nullptr);
        EXPECT_EQ(JoinLines(again.errors), "");
        EXPECT_EQ(DomOutline(again.root.get()), DomOutline(tree.root.get()));
        EXPECT_EQ(LaTeXOf(again.root.get()), latex);
        written.push_back(latex);
      }
  if (!LatexInstalled()) GTEST_SKIP() << "latex is not installed";
  const LatexResult result = RunLatex(written);
  EXPECT_TRUE(result.accepted) << result.log;
}

// The "$" (or "$$", "\\)") that closes a formula is never an argument: the
// argument is empty with a message, and the text after the formula stays
// text.
TEST(MathConstructs, AFormulasEndIsNoArgument) {
  const std::string missing = "error 1: Missing argument: the formula ends before it, and the argument is empty.\n";
  const struct {
    const char* text;
    const char* latex;
    const char* plain;
    int messages;
  } rows[] = {
      {"$\\frac$ b $c$ d", "$\\frac{}{}$ b $c$ d", "() / () b c d", 2},
      {"$\\frac{a}$ b", "$\\frac{a}{}$ b", "a / () b", 1},
      {"$\\sqrt$ b", "$\\sqrt{}$ b", "sqrt() b", 1},
      {"\\(\\frac{a}\\) b", "$\\frac{a}{}$ b", "a / () b", 1},
      {"$$\\frac{a}$$ b", "", "", 1},
      // Outside a formula a "$" is an argument like any other token.
      {"\\fbox$x$", "\\fbox{$x$}", "x", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    std::string expected;
    for (int i = 0; i < row.messages; ++i) expected += missing;
    EXPECT_EQ(JoinLines(tree.errors), expected);
    if (*row.latex) EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    if (*row.plain) EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
  }
}

TEST(MathConstructs, PlainTextAndDescriptions) {
  const struct {
    const char* text;
    const char* plain;
    const char* description;
  } rows[] = {
      {"$\\frac{a}{b}$", "a / b", "\\frac expression"},
      {"$\\frac{a+b}{c}$", "(a+b) / c", "\\frac expression"},
      {"$\\dfrac{a}{b}$", "a / b", "\\dfrac expression"},
      {"$\\cfrac[r]{1}{x}$", "continuedFraction(1, x)", "\\cfrac[r] expression"},
      {"${n \\choose k}$", "n choose k", "\\choose expression"},
      {"$\\zag{a}{bc}$", "a zag (bc)", "\\zag expression"},
      {"$\\sqrt{x}$", "sqrt(x)", "\\root expression"},
      {"$\\root 3 \\of x$", "the 1/3 root of x", "\\root expression"},
      {"$\\left( x \\right]$", "(x]", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
    TFmtNode* construct = FirstInFormula(tree);
    ASSERT_NE(construct, nullptr);
    if (row.description) {
      CString description;
      EXPECT_STREQ(construct->GetDescription(description), row.description);
    }
  }
}

// Boxes at the default preferences: t = 2, u = 2, clearances 2.
class MathBoxes : public ::testing::Test {
 protected:
  TFmtNode* LayOut(const char* text) {
    tree_ = ReadTexTree(text, nullptr);
    pass_.LayOutAndDraw(tree_.root.get(), 0, -400, false);
    // The axis at the formula's size, as the constructs measure it.
    axis_ = GetFontTable()->GetMinusHeight(&pass_.Context());
    return FirstInFormula(tree_);
  }

  SymbolClasses classes_;
  FormatPass pass_;
  TexTree tree_;
  int axis_ = 0;
};

TEST_F(MathBoxes, RadicalSign) {
  auto* root = CheckedCast<TFmtRootNode>(LayOut("$\\sqrt{x}$"));
  ASSERT_NE(root, nullptr);
  TFmtNode* nucleus = root->GetNucleus();
  EXPECT_EQ(root->GetExtent().width - nucleus->GetExtent().width, 20);
  EXPECT_EQ(nucleus->GetX() - root->GetX(), 14);
  const POINT* sign = root->GetSign();
  EXPECT_EQ(sign[0].y, axis_);
  EXPECT_EQ(sign[2].y, -root->GetExtent().depth);
  EXPECT_EQ(sign[3].y, root->GetExtent().height);
  EXPECT_EQ(sign[4].x, 18 + nucleus->GetExtent().width);
  // An index wider than 3u pushes sign and nucleus right by its excess.
  auto* indexed = CheckedCast<TFmtRootNode>(LayOut("$\\root {abcdef} \\of x$"));
  ASSERT_NE(indexed, nullptr);
  const int excess = indexed->GetExponent()->GetExtent().width - 6;
  ASSERT_GT(excess, 0);
  EXPECT_EQ(indexed->GetNucleusOffset(), excess + 14);
  EXPECT_GT(indexed->GetIndexVerticalOffset(), axis_);
}

TEST_F(MathBoxes, FractionAroundTheAxis) {
  EXPECT_GE(axis_, 0);
  auto* fraction = CheckedCast<TFmtOverNode>(LayOut("$\\frac{a}{b}$"));
  ASSERT_NE(fraction, nullptr);
  EXPECT_GE(axis_, 6);
  EXPECT_LE(axis_, 8);
  TFmtNode* top = fraction->GetTop();
  TFmtNode* bottom = fraction->GetBottom();
  const int wider = std::max(top->GetExtent().width, bottom->GetExtent().width);
  EXPECT_EQ(fraction->GetExtent().width, wider + 4);
  const int numeratorBottom = top->GetY() - top->GetExtent().depth;
  const int denominatorTop = bottom->GetY() + bottom->GetExtent().height;
  EXPECT_EQ(numeratorBottom - denominatorTop, 4 * LineThickness());
  EXPECT_EQ((numeratorBottom + denominatorTop) / 2, fraction->GetY() + axis_);
  // A rule thicker than t lowers the denominator by the excess.
  auto* thick = CheckedCast<TFmtOverNode>(LayOut("$\\frac[4pt]{a}{b}$"));
  ASSERT_NE(thick, nullptr);
  const int lowered = thick->GetBottom()->GetY() + thick->GetBottom()->GetExtent().height;
  EXPECT_EQ(thick->GetY() + axis_ - 2 * LineThickness() - lowered, 4 * UnitsPerPoint() - LineThickness());
  // An empty denominator gives no negative depth.
  auto* empty = CheckedCast<TFmtOverNode>(LayOut("$\\frac{a}{}$"));
  ASSERT_NE(empty, nullptr);
  EXPECT_GE(empty->GetExtent().depth, 0);
}

TEST_F(MathBoxes, FractionKindsPlaceTheNumerator) {
  struct Row {
    const char* text;
    int topOffset;  // -1: centred
    int margin;
  };
  const Row rows[] = {
      {"$\\cfrac[l]{1}{x+y+z}$", 0, 0},
      {"$\\cfrac{1}{x+y+z}$", -1, 0},
      {"$\\frac{1}{x+y+z}$", -1, 2},
      {"$\\zag{1}{x+y+z}$", -1, 2 * (2 + LineThickness())},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto* fraction = CheckedCast<TFmtOverNode>(LayOut(row.text));
    ASSERT_NE(fraction, nullptr);
    const int diff = fraction->GetBottom()->GetExtent().width - fraction->GetTop()->GetExtent().width;
    ASSERT_GT(diff, 0);
    EXPECT_EQ(fraction->GetExtent().width, fraction->GetBottom()->GetExtent().width + 2 * row.margin);
    const int expected = row.margin + (row.topOffset < 0 ? diff / 2 : row.topOffset);
    EXPECT_EQ(fraction->GetTop()->GetX() - fraction->GetX(), expected);
  }
  auto* right = CheckedCast<TFmtOverNode>(LayOut("$\\cfrac[r]{1}{x+y+z}$"));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->GetTop()->GetX() + right->GetTop()->GetExtent().width,
            right->GetX() + right->GetExtent().width);
}

TEST_F(MathBoxes, DelimitersAreSymmetricAboutTheAxis) {
  for (const char* text : {"$\\left( \\frac{a}{b} \\right)$", "$\\left. x \\right|$", "$\\left[ x^2 \\right>$",
                           "$\\left\\{ x \\right\\}$"}) {
    SCOPED_TRACE(text);
    auto* pair = CheckedCast<TFmtLeftRightNode>(LayOut(text));
    ASSERT_NE(pair, nullptr);
    const TFmtExtent& e = pair->GetExtent();
    EXPECT_EQ(e.height - e.depth, 2 * axis_);
    EXPECT_GE(e.height, pair->GetContent()->GetExtent().height + 2 * UnitsPerPoint());
    for (TFmtNode* delimiter : {pair->GetLeftDelimiter(), pair->GetRightDelimiter()}) {
      if (delimiter->IsCharacter('.')) continue;
      // Centred on the axis, within a unit.
      const TFmtExtent& d = delimiter->GetExtent();
      const int centre = delimiter->GetY() + (d.height - d.depth) / 2;
      EXPECT_NEAR(centre, pair->GetY() + axis_, 1);
      EXPECT_GT(d.width, 0);
    }
  }
  // Bars and brackets stretch to the whole size; parentheses come from a
  // scaled font and cover at least the content.
  auto* bar = CheckedCast<TFmtLeftRightNode>(LayOut("$\\left| \\frac{a}{b} \\right|$"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetLeftDelimiter()->GetExtent().height, bar->GetExtent().height);
  EXPECT_EQ(bar->GetLeftDelimiter()->GetExtent().width, 3 * LineThickness());
  auto* parens = CheckedCast<TFmtLeftRightNode>(LayOut("$\\left( \\frac{a}{b} \\right)$"));
  ASSERT_NE(parens, nullptr);
  const TFmtExtent& content = parens->GetContent()->GetExtent();
  const TFmtExtent& paren = parens->GetLeftDelimiter()->GetExtent();
  EXPECT_GE(paren.height + paren.depth, content.height + content.depth);
}

TEST_F(MathBoxes, BigDelimitersScaleTheirNaturalSize) {
  TFmtNode* plain = LayOut("$|$");
  ASSERT_NE(plain, nullptr);
  const TFmtExtent natural = plain->GetExtent();
  const struct {
    const char* text;
    int numerator, denominator;
    bool relation;
  } rows[] = {
      {"$\\big|$", 5, 4, false},
      {"$\\Bigm|$", 15, 8, true},
      {"$\\biggl|$", 5, 2, false},
      {"$\\Biggr|$", 25, 8, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtNode* big = LayOut(row.text);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetExtent().height, MulDiv(natural.height, row.numerator, row.denominator));
    EXPECT_EQ(big->GetExtent().depth, MulDiv(natural.depth, row.numerator, row.denominator));
    const int thick = pass_.Context().ThickMathSpace();
    EXPECT_EQ(big->GetExtent().width, 3 * LineThickness() + (row.relation ? 2 * thick : 0));
  }
  // A parenthesis grows from a scaled font.
  TFmtNode* paren = LayOut("$($");
  ASSERT_NE(paren, nullptr);
  const int parenHeight = paren->GetExtent().height + paren->GetExtent().depth;
  TFmtNode* bigParen = LayOut("$\\Biggl($");
  ASSERT_NE(bigParen, nullptr);
  EXPECT_GT(bigParen->GetExtent().height + bigParen->GetExtent().depth, 2 * parenHeight);
}

// Glyph delimiters come from a font scaled by the size class: each class is
// taller than the one before (the first taller than the plain glyph), and
// the glyph's height plus depth lies near its natural size times the ratio.
TEST_F(MathBoxes, BigGlyphDelimitersGrowWithTheSizeClass) {
  const char* const classes[] = {"big", "Big", "bigg", "Bigg"};
  const int ratios[][2] = {{5, 4}, {15, 8}, {5, 2}, {25, 8}};
  for (const char* delimiter : {"(", ")", "\\{", "\\}"}) {
    for (const char* position : {"l", "r", ""}) {
      SCOPED_TRACE(std::string(delimiter) + " " + position);
      TFmtNode* plain = LayOut(("$" + std::string(delimiter) + "$").c_str());
      ASSERT_NE(plain, nullptr);
      const int natural = plain->GetExtent().height + plain->GetExtent().depth;
      ASSERT_GT(natural, 0);
      int previous = natural;
      for (int c = 0; c < 4; ++c) {
        const std::string text = "$\\" + std::string(classes[c]) + position + delimiter + "$";
        SCOPED_TRACE(text);
        TFmtNode* big = LayOut(text.c_str());
        ASSERT_NE(big, nullptr);
        const int total = big->GetExtent().height + big->GetExtent().depth;
        EXPECT_GT(total, previous);
        const int expected = MulDiv(natural, ratios[c][0], ratios[c][1]);
        EXPECT_NEAR(total, expected, expected / 10 + 1);
        previous = total;
      }
    }
  }
  // A parenthesis around a fraction covers it.
  auto* pair = CheckedCast<TFmtLeftRightNode>(LayOut("$\\left( \\frac{a}{b} \\right)$"));
  ASSERT_NE(pair, nullptr);
  const TFmtExtent& content = pair->GetContent()->GetExtent();
  for (TFmtNode* side : {pair->GetLeftDelimiter(), pair->GetRightDelimiter()}) {
    const int bottom = side->GetY() - side->GetExtent().depth;
    const int top = side->GetY() + side->GetExtent().height;
    EXPECT_LE(bottom, pair->GetContent()->GetY() - content.depth);
    EXPECT_GE(top, pair->GetContent()->GetY() + content.height);
  }
}

TEST_F(MathBoxes, LimitsAndSideScripts) {
  auto* sum = CheckedCast<TFmtScriptedNode>(LayOut("$\\sum_{i=1}^n$"));
  ASSERT_NE(sum, nullptr);
  EXPECT_TRUE(sum->HasLimits());
  TFmtNode* nucleus = sum->GetNucleus();
  const int centre = nucleus->GetX() + nucleus->GetExtent().width / 2;
  for (TFmtNode* limit : {static_cast<TFmtNode*>(sum->GetSubscript()), static_cast<TFmtNode*>(sum->GetSuperscript())})
    EXPECT_NEAR(limit->GetX() + limit->GetExtent().width / 2, centre, 1);
  auto* integral = CheckedCast<TFmtScriptedNode>(LayOut("$\\int_0^1$"));
  ASSERT_NE(integral, nullptr);
  EXPECT_FALSE(integral->HasLimits());
  EXPECT_EQ(integral->GetSubscript()->GetX(), integral->GetX() + integral->GetNucleus()->GetExtent().width);
  // \displaylimits sets limits only in displayed mathematics.
  auto* inline_ = CheckedCast<TFmtScriptedNode>(LayOut("$\\int\\displaylimits_0$"));
  ASSERT_NE(inline_, nullptr);
  EXPECT_FALSE(inline_->HasLimits());
  auto* forced = CheckedCast<TFmtScriptedNode>(LayOut("$\\int\\limits_0$"));
  ASSERT_NE(forced, nullptr);
  EXPECT_TRUE(forced->HasLimits());
  auto* side = CheckedCast<TFmtScriptedNode>(LayOut("$\\sum\\nolimits_0$"));
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(side->HasLimits());
}

TEST_F(MathBoxes, ChooseIsAnAtopBetweenParentheses) {
  auto* choose = CheckedCast<TFmtOverNode>(LayOut("${n \\choose k}$"));
  ASSERT_NE(choose, nullptr);
  TFmtNode* substitute = choose->GetSubstitute();
  ASSERT_NE(substitute, nullptr);
  EXPECT_EQ(choose->GetExtent().width, substitute->GetExtent().width);
  // The substitute stands in no formula of its own: written alone, its
  // content has no blanks around it.
  EXPECT_EQ(LaTeXOf(substitute), "\\left(n\\atop k\\right)");
  // The substitute follows the parts: a new numerator drops it and the
  // next layout makes it again from the new parts.
  choose->SetTop(MakeCompound(new TFmtCharacterNode('m')));
  EXPECT_EQ(choose->GetSubstitute(), nullptr);
  pass_.LayOutAndDraw(tree_.root.get(), 0, -400, false);
  ASSERT_NE(choose->GetSubstitute(), nullptr);
  EXPECT_EQ(LaTeXOf(choose->GetSubstitute()), "\\left(m\\atop k\\right)");
  // An edit inside the denominator (as a DOM edit makes it) reaches no
  // setter of the fraction: the next layout shows the new content and
  // width all the same.
  const int narrow = choose->GetExtent().width;
  auto* bottom = CheckedCast<TFmtCompoundNode>(choose->GetBottom());
  ASSERT_NE(bottom, nullptr);
  bottom->AppendItem(new TFmtCharacterNode('w'));
  pass_.LayOutAndDraw(tree_.root.get(), 0, -400, false);
  ASSERT_NE(choose->GetSubstitute(), nullptr);
  EXPECT_EQ(LaTeXOf(choose->GetSubstitute()), "\\left(m\\atop kw\\right)");
  EXPECT_GT(choose->GetExtent().width, narrow);
}

class MathConstructDom : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = new TFmtCompoundNode;
    document_ = std::make_unique<XDocument>(root_->GetInterface());
    root_->SetParent(document_.get());
  }
  void TearDown() override {
    TFmtNode::DeleteNode(root_);
    document_.reset();
  }
  QVDomNode* Create(const char* name) { return document_->createElement(name); }
  QVDomNode* Append(QVDomNode* node) {
    return root_->GetInterface()->table->appendChild(root_->GetInterface(), node);
  }

  TFmtCompoundNode* root_ = nullptr;
  std::unique_ptr<XDocument> document_;
};

TEST_F(MathConstructDom, SlotsAreReplaceOnly) {
  const struct {
    const char* element;
    const char* outline;
  } rows[] = {
      {"root", "compound\n  root\n    nucleus\n    exponent\n"},
      {"left-right", "compound\n  left-right\n    left\n      #text \".\"\n    nucleus\n    right\n      #text \".\"\n"},
      {"over", "compound\n  over\n    top\n    bottom\n"},
      {"script", "compound\n  script\n    nucleus\n    subscript\n    superscript\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    root_->DeleteItems();
    QVDomNode* node = Create(row.element);
    ASSERT_NE(node, nullptr);
    auto* e = reinterpret_cast<const QVDomElementTable*>(node->table);
    EXPECT_STREQ(e->getAttribute(node, "mod-type"), "replace-only");
    Append(node);
    EXPECT_EQ(DomOutline(root_), row.outline);
    // No child can be added; a slot is replaced and the slots stay.
    EXPECT_EQ(DomErrorOf([&] { node->table->appendChild(node, Create("group")); }), -3);
    XNodeList* slots = XNodeList::FromInterface(node->table->getChildNodes(node));
    QVDomNode* first = slots->item(0);
    QVDomNode* replacement = Create("group");
    EXPECT_EQ(node->table->replaceChild(node, replacement, first), first);
    EXPECT_EQ(XNodeList::FromInterface(node->table->getChildNodes(node))->getLength(), slots->getLength());
  }
}

TEST_F(MathConstructDom, RadicalOffsetsAreAttributes) {
  QVDomNode* node = Create("root");
  Append(node);
  auto* e = reinterpret_cast<const QVDomElementTable*>(node->table);
  e->setAttribute(node, "nucleus-horz-offset", "17");
  EXPECT_STREQ(e->getAttribute(node, "nucleus-horz-offset"), "17");
  EXPECT_STREQ(e->getAttribute(node, "exponent-vert-offset"), "0");
  auto* root = CheckedCast<TFmtRootNode>(root_->GetFirstItem());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetNucleusOffset(), 17);
  EXPECT_EQ(LaTeXOf(root), "\\sqrt{}");
}

// Deep nesting of every construct reads within the nesting bound, reports
// it once, keeps the text, lays out, draws and frees.
TEST(MathConstructs, DeepNestingStaysBounded) {
  auto repeat = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const struct {
    std::string text;
    const char* keeps;
  } rows[] = {
      {"$" + repeat("\\left( ", 5000) + "x" + repeat("\\right) ", 5000) + "$", "\\right)"},
      {"$" + repeat("x^{", 5000) + "y" + repeat("}", 5000) + "$", "y"},
      {"$" + repeat("\\sqrt[n]{", 3000) + "x" + repeat("}", 3000) + "$", "x"},
      {"$" + repeat("\\frac{a}{", 3000) + "b" + repeat("}", 3000) + "$", "b"},
      {"$" + repeat("\\bigl(\\left[", 3000) + "b" + repeat("\\right]", 3000) + "$", "b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 20));
    TexTree tree = ReadTexTree(row.text, nullptr);
    ASSERT_FALSE(tree.errors.empty());
    EXPECT_NE(tree.errors.front().find("nested more than 1000 deep"), std::string::npos)
        << tree.errors.front();
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_NE(latex.find(row.keeps), std::string::npos);
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -400, false);
  }
}

}  // namespace
}  // namespace qvtest
