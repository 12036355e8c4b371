#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/DOMException.h"
#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/TFmtMarkupNode.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtScriptedNode.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlElementNode.h"
#include "platform/CObject.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexLoadState.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// A fixture table, current in the documents that load it.
constexpr char kFixtureTable[] = R"(<SymbolTable name="T">
  <symbol name="default"><markup>\Arg[0]\Paren{\Infix{,}{\Arg[*]}}</markup></symbol>
  <symbol name="blank"><markup></markup></symbol>
  <symbol name="rep"><markup>\Repeat{3}{\Arg[1]}</markup></symbol>
  <symbol name="huge"><markup>\Repeat{99999999999}{\Arg[1]}</markup></symbol>
  <symbol name="inf"><markup>\Infix{f}{\Arg[*]}</markup></symbol>
  <symbol name="com"><markup>\Infix{,}{\Arg[*]}</markup></symbol>
  <symbol name="sub"><markup>\Supscript{\Subscript{\Arg[1]}{1}}{2}</markup></symbol>
  <symbol name="aug"><markup>\AugMatrix[1]{\Arg[*]}</markup></symbol>
  <symbol name="mat"><markup>\Matrix{\Arg[*]}</markup></symbol>
  <symbol name="tab"><markup>\Tableau{{\Arg[1,*]}{\Arg[2,*]}}</markup></symbol>
  <symbol name="narrow"><markup>\Table{{\Arg[1,*]}{\Arg[2,*]}}</markup></symbol>
  <symbol name="brace"><markup>\Brace{\Arg[1]}</markup></symbol>
  <symbol name="frac"><markup>\Fraction{\Arg[1]}{\Arg[2]}</markup></symbol>
  <symbol name="b\Apply{c}{x}"><markup>\Fraction{\Arg[1]}{9}</markup></symbol>
  <symbol name="op"><markup>\Arg[0]</markup></symbol>
  <symbol name="sn"><markup>\sin\Paren{\Arg[1]}</markup></symbol>
  <symbol name="odd"><markup>\Paren{\Arg[1]}}</markup></symbol>
  <symbol name="last"><markup>\Arg[-1]</markup></symbol>
  <symbol name="five"><markup>\Arg[5]</markup></symbol>
  <symbol name="deep"><markup>\Arg[2,1]</markup></symbol>
  <symbol name="twelve"><markup>\Arg[12]</markup></symbol>
  <symbol name="far"><markup>\Arg[99999999999]</markup></symbol>
  <symbol name="whole"><markup>\Paren{\Arg}</markup></symbol>
  <symbol name="self"><markup>\Apply{self}{\Arg[1]}</markup></symbol>
  <symbol name="ping"><markup>\Apply{pong}{{\Arg[1]}{\Arg[1]}}</markup></symbol>
  <symbol name="pong"><markup>\Apply{ping}{\Arg[1]}</markup></symbol>
  <symbol name="twice"><markup>\Fraction{\Apply{once}{\Arg[1]}}{\Apply{once}{\Arg[1]}}</markup></symbol>
  <symbol name="once"><markup>\Apply{twice}{\Arg[1]}!</markup></symbol>
</SymbolTable>)";

class LiveExprs : public DocumentTest {
 protected:
  // Reads the text into a new document that has loaded the fixture table
  // (when asked) and shows it.
  void Read(const std::string& text, bool fixture = true) {
    DeleteDocument();
    NewDocument();
    if (fixture) {
      LoadLiveSymbolTableText("fixture", kFixtureTable, int(std::strlen(kFixtureTable)), node_);
      SetCurrentMarkupTable(InternSymbol("T"), node_);
    }
    TexTree tree = ReadTexTree(text, node_, false);
    errors_ = tree.errors;
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    Show();
  }
  // The content nodes of the outermost expressions, in document order.
  std::vector<TFmtContentNode*> Outermost() {
    std::vector<TFmtContentNode*> found;
    node_->WalkSubtree([&](TFmtNode* node, int) {
      if (!LiveExprOf(node)) return TFmtWalk::kEnter;
      found.push_back(static_cast<TFmtContentNode*>(node));
      return TFmtWalk::kSkipChildren;
    });
    return found;
  }
  // The document's plain text without its closing blanks and line ends.
  std::string PlainText() {
    const std::string text = Text();
    return text.substr(0, text.find_last_not_of(" \n") + 1);
  }
  TFmtContentNode* First() {
    std::vector<TFmtContentNode*> nodes = Outermost();
    return nodes.empty() ? nullptr : nodes.front();
  }
  // The plain text of the first expression's display: what its markup
  // nodes show, written as linear text.
  std::string DisplayText() {
    TFmtContentNode* node = First();
    if (!node || !node->RefreshContent()) return "(none)";
    CString text;
    node->RefreshContent()->GetText(text);
    return text.str();
  }
  std::string Outline() {
    std::string out;
    for (TFmtContentNode* node : Outermost()) out += LiveExprOutline(LiveExprOf(node)).str() + ";";
    return out;
  }
  template <class T>
  std::vector<T*> InDisplay() {
    TFmtContentNode* node = First();
    return node ? All<T>(node->RefreshContent()) : std::vector<T*>();
  }
  std::string ArrayLaTeX() {
    std::vector<TFmtArrayNode*> arrays = InDisplay<TFmtArrayNode>();
    if (arrays.size() != 1) return "(arrays: " + std::to_string(arrays.size()) + ")";
    return LaTeXOf(arrays.front());
  }
  // The collected parse errors with the message ID.
  static int Collected(UINT id) {
    int n = 0;
    for (POSITION at = GetCollectedParseErrors().GetHeadPosition(); at;)
      n += static_cast<TParseError*>(GetCollectedParseErrors().GetNext(at))->m_messageId == id;
    return n;
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
};

// The live classes are classes of the class library, listed and made by
// name: each record names its class and its base, and makes a default
// instance of its own class.
TEST(LiveClasses, AreListedAndMadeByName) {
  const struct {
    const char* name;
    const CRuntimeClass* record;
    const CRuntimeClass* base;
  } rows[] = {{"CLiveContent", RUNTIME_CLASS(CLiveContent), RUNTIME_CLASS(CObject)},
              {"CLiveExpr", RUNTIME_CLASS(CLiveExpr), RUNTIME_CLASS(CLiveContent)},
              {"CLiveSymbol", RUNTIME_CLASS(CLiveSymbol), RUNTIME_CLASS(TProperty)},
              {"CLiveSymbolTable", RUNTIME_CLASS(CLiveSymbolTable), RUNTIME_CLASS(TProperty)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindRuntimeClass(row.name), row.record);
    EXPECT_STREQ(row.record->m_lpszClassName, row.name);
    EXPECT_EQ(row.record->m_pBaseClass, row.base);
    std::unique_ptr<CObject> made(row.record->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), row.record);
    EXPECT_TRUE(made->IsKindOf(row.base));
  }
  // An expression made by name is an empty one; its own content node is
  // made when first asked for.
  std::unique_ptr<CObject> made(FindRuntimeClass("CLiveExpr")->CreateObject());
  auto* expression = dynamic_cast<CLiveExpr*>(made.get());
  ASSERT_NE(expression, nullptr);
  EXPECT_TRUE(expression->IsExpression());
  EXPECT_FALSE(expression->IsAtom() || expression->IsApplication());
  EXPECT_TRUE(expression->GetNodes().empty());
  EXPECT_NE(expression->GetPrimaryNode(), nullptr);
  EXPECT_EQ(expression->GetNodes().size(), 1u);
  EXPECT_TRUE(expression->IsKindOf(InternSymbol("CLiveContent")));
  std::unique_ptr<CObject> symbol(FindRuntimeClass("CLiveSymbol")->CreateObject());
  EXPECT_STREQ(static_cast<CLiveSymbol*>(symbol.get())->GetName(), "");
}

TEST_F(LiveExprs, ApplyWritesItsCommandOutlineAndText) {
  const struct {
    const char* text;
    const char* latex;
    const char* outline;
    const char* plain;
  } rows[] = {
      {"$\\Apply{f}{{x}{y}}$", "\\Apply{f}{{x}{y}}", "f(x, y);", "f(x,y)"},
      {"$\\Apply{f}{x}$", "\\Apply{f}{x}", "f(x);", "f(x)"},
      {"$\\Apply{f}{}$", "\\Apply{f}{}", "f();", "f()"},
      {"$\\Apply{f}{{x} {y}}$", "\\Apply{f}{{x}{y}}", "f(x, y);", "f(x,y)"},
      {"$\\Apply{+}{{a}{\\Apply{-}{b}}}$", "\\Apply{+}{{a}{\\Apply{-}{b}}}", "+(a, -(b));", "a+-b"},
      // The display is written too, in braces, where its own "]" cannot
      // end the option.
      {"$\\Apply{g}[\\Arg[1]!]{x}$", "\\Apply{g}[{\\Arg[1]!}]{x}", "x!;", "g(x)"},
      {"$\\Apply{g}[\\Paren{\\Arg[1]}]{x}$", "\\Apply{g}[{\\Paren{\\Arg[1]}}]{x}", "(x);", "g(x)"},
      {"$\\Apply{\\Apply{f}{x}}{y}$", "\\Apply{\\Apply{f}{x}}{y}", "f(x)(y);", "f(x)(y)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text, false);
    EXPECT_TRUE(errors_.empty());
    EXPECT_NE(LaTeX().find(std::string("$") + row.latex + "$"), std::string::npos) << LaTeX();
    EXPECT_EQ(Outline(), row.outline);
    EXPECT_EQ(PlainText(), row.plain);
  }
}

TEST_F(LiveExprs, ArgumentsByIndexAndOneNullAtomPerExpression) {
  CLiveExpr application(node_);
  application.SetOperator(MakeLiveAtom("f", node_));
  application.AddArgument(MakeLiveAtom("x", node_));
  application.AddArgument(MakeLiveAtom("y", node_));
  EXPECT_EQ(application.GetArgument(0), application.GetOperator());
  EXPECT_EQ(application.GetArgument(-1), application.GetArguments()[1].get());
  EXPECT_EQ(application.GetArgument(-2), application.GetArguments()[0].get());
  EXPECT_EQ(application.IndexOfArgument(application.GetArguments()[1].get()), 2);
  EXPECT_EQ(application.IndexOfArgument(application.GetOperator()), 0);
  CLiveExpr* missing = application.GetArgument(3);
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing->GetSymbol()->GetName(), "{\\color{red} [NULL]}");
  // Every missing request answers the same atom, which the expression owns.
  EXPECT_EQ(application.GetArgument(-3), missing);
  EXPECT_EQ(application.GetArgument(99), missing);
  CLiveExpr atom(GetLiveSymbol(InternSymbol("z"), nullptr, node_), node_);
  EXPECT_EQ(atom.GetArgument(0), atom.GetArgument(1));
  EXPECT_NE(atom.GetArgument(0), missing);
  EXPECT_EQ(application.GetOperatorName().str(), "f");
  EXPECT_TRUE(application.GetArgumentNode(1)->HasLiveOperator());
}

TEST_F(LiveExprs, DisplaysWrapOnlyTopLevelAtomsAndApplications) {
  CLiveExpr application(node_);
  application.SetOperator(MakeLiveAtom("f", node_));
  application.AddArgument(MakeLiveAtom("x", node_));
  TFmtNodePtr<> top(application.BuildDisplay());
  EXPECT_TRUE(IsExactFmtClass(top.get(), "TFmtMathNode"));
  TFmtNodePtr<> nested(application.GetArguments()[0]->BuildDisplay());
  EXPECT_FALSE(IsExactFmtClass(nested.get(), "TFmtMathNode"));
  TFmtNodePtr<> alone(MakeLiveAtom("x", node_)->CreateContentNode(TRUE));
  TFmtNodePtr<> atomDisplay(LiveExprOf(alone.get())->BuildDisplay());
  EXPECT_TRUE(IsExactFmtClass(atomDisplay.get(), "TFmtMathNode"));
  CLiveExpr empty(node_);
  TFmtNodePtr<> emptyDisplay(empty.BuildDisplay());
  EXPECT_TRUE(IsExactFmtClass(emptyDisplay.get(), "TFmtCompoundNode"));
  CString text, linear;
  int column = 0;
  empty.WriteLaTeX(text, column);
  empty.GetText(linear);
  EXPECT_EQ(text.str(), "{}");
  EXPECT_EQ(linear.str(), "()");
  CString atomText;
  column = 0;
  LiveExprOf(alone.get())->WriteLaTeX(atomText, column);
  EXPECT_EQ(atomText.str(), "$x$");
  EXPECT_EQ(column, 3);
  // A change raises the changed expression's revision only.
  const int parent = application.GetRevision();
  CLiveExpr* argument = application.GetArguments()[0].get();
  const int before = argument->GetRevision();
  argument->SetOperator(MakeLiveAtom("g", node_));
  EXPECT_GT(argument->GetRevision(), before);
  EXPECT_EQ(application.GetRevision(), parent);
}

TEST_F(LiveExprs, ConvertingAContentNodeGivesItsExpression) {
  CLiveExpr* expression = MakeLiveAtom("x", node_);
  TFmtContentNode* node = expression->CreateContentNode(TRUE);
  CLiveExpr* converted = ConvertNodeToLiveExpr(node, node_);
  EXPECT_EQ(converted, expression);
  EXPECT_STREQ(converted->GetSymbol()->GetName(), "x");
  delete converted;
  // Any other node: an atom named by its LaTeX.
  std::unique_ptr<CLiveExpr> atom(ConvertNodeToLiveExpr(new TFmtCharacterNode('q'), node_));
  EXPECT_STREQ(atom->GetSymbol()->GetName(), "q");
  std::unique_ptr<CLiveExpr> empty(ConvertNodeToLiveExpr(new TFmtGroupNode, node_));
  EXPECT_FALSE(empty->IsAtom() || empty->IsApplication());
}

// A formula or a group stands for what it holds, nested in one another or
// not: all of a formula's items, not its first alone.
TEST_F(LiveExprs, AFormulaOrGroupReadAsAPartStandsForAllItHolds) {
  const struct {
    const char* text;
    const char* outline;
  } rows[] = {
      {"\\Apply{$a+b$}{y}", "a+b(y)"},
      {"\\Apply{f}{$a+b$}", "f(a+b)"},
      {"\\Apply{{$x$}}{y}", "x(y)"},
      {"\\Apply{f}{{$x$}}", "f(x)"},
      {"\\Apply{f}{{a+b}}", "f(a+b)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text);
    TFmtContentNode* first = First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(LiveExprOutline(LiveExprOf(first))), row.outline);
  }
}

// An operator that is a list holding an expression (a letter before an
// \Apply) is an atom named by its LaTeX. Each level of such operators
// nested in one another shows the node it was read from: parsing its name
// again at every level would make every expression inside it again, and
// the expressions inside those, so that laying out n levels made about n^2
// expressions (n^3 characters written and hashed).
TEST_F(LiveExprs, NestedListOperatorsShowWhatWasReadWithoutMakingItAgain) {
  constexpr int kLevels = 100;
  std::string formula = "\\Apply{f}{x}";
  for (int i = 0; i < kLevels; ++i) formula = "\\Apply{a" + formula + "}{x}";
  const uint32_t before = CLiveContent::GetChangeCount();
  Read("$" + formula + "$");
  const uint32_t changes = CLiveContent::GetChangeCount() - before;
  // Each level is read as an application, its operator atom and argument:
  // a handful of changes a level, not one for every level inside it.
  EXPECT_LT(changes, uint32_t(8 * kLevels));
  TFmtContentNode* first = First();
  ASSERT_NE(first, nullptr);
  CLiveExpr* top = LiveExprOf(first);
  ASSERT_TRUE(top && top->IsApplication());
  CString written;
  int column = 0;
  top->WriteLaTeX(written, column);
  EXPECT_EQ(written.str(), formula);
  // The operators' names, each holding the text of every level inside it,
  // are not made while reading and laying out; asked for, a name is the
  // operator's LaTeX.
  const std::string name = formula.substr(std::strlen("\\Apply{"), formula.size() - std::strlen("\\Apply{}{x}"));
  EXPECT_EQ(top->GetOperator()->GetNameText().str(), name);
  EXPECT_EQ(FindInternedSymbol(name.c_str()), nullptr);
  ASSERT_NE(top->GetOperator()->GetSymbol(), nullptr);
  EXPECT_EQ(std::string(top->GetOperator()->GetSymbol()->GetName()), name);
  // Every level shows: one letter a for each, and the innermost f.
  int letters = 0, innermost = 0;
  std::function<void(TFmtNode*)> countShown = [&](TFmtNode* from) {
    from->WalkSubtree([&](TFmtNode* node, int) {
      auto* markup = node != from ? dynamic_cast<TFmtMarkupNode*>(node) : nullptr;
      if (!markup) {
        letters += node->IsCharacter('a');
        innermost += node->IsCharacter('f');
        return TFmtWalk::kEnter;
      }
      if (markup->GetDisplay()) countShown(markup->GetDisplay());
      return TFmtWalk::kSkipChildren;
    });
  };
  countShown(first);
  EXPECT_EQ(letters, kLevels);
  EXPECT_EQ(innermost, 1);
  // A copy of an operator atom shows the same, and goes on showing it once
  // the atom it was copied from is gone.
  std::unique_ptr<CLiveExpr> copy(top->GetOperator()->Clone());
  copy->SetParent(top);
  TFmtNodePtr<> original(top->GetOperator()->BuildDisplay());
  const std::string originalText = LaTeXOf(original.get());
  EXPECT_EQ(originalText.find("a\\Apply{a"), 0u) << originalText;
  original.reset();
  // Given another symbol, the atom shows that symbol's name.
  top->GetOperator()->SetSymbol(GetLiveSymbol(InternSymbol("h"), nullptr, node_));
  TFmtNodePtr<> renamed(top->GetOperator()->BuildDisplay());
  EXPECT_EQ(LaTeXOf(renamed.get()), "h");
  top->SetOperator(MakeLiveAtom("g", node_));
  TFmtNodePtr<> copied(copy->BuildDisplay());
  EXPECT_EQ(LaTeXOf(copied.get()), originalText);
}

// A column template's *{n}{...} stays as read: an expression in an @{...}
// that holds an array whose template repeats again is one node however
// often layout reads it, so it is read and written once per level, spends
// nothing of the load's budget, and the write-back reads back the same.
TEST_F(LiveExprs, AnExpressionInARepeatedTemplateIsReadAndWrittenOnce) {
  std::string text = "x";
  for (int level = 0; level < 7; ++level)
    text = "\\begin{array}{*{4}{c@{\\Apply{f}{" + text + "}}}} a \\end{array}";
  TTexTokenSource source("STRING", ("$" + text + "$ after").c_str());
  source.SetDocument(node_);
  source.GetLoadState().SetExpansionBudget(5000);
  TexTree tree = ReadTexTree(source);
  EXPECT_EQ(JoinLines(tree.errors), "");
  const std::string written = LaTeXOf(tree.root.get());
  EXPECT_EQ(Count(written, "\\Apply"), 7);
  EXPECT_EQ(Count(written, "*{4}"), 7);
  EXPECT_NE(written.find("after"), std::string::npos);
  TTexTokenSource again("STRING", written.c_str());
  again.SetDocument(node_);
  EXPECT_EQ(LaTeXOf(ReadTexTree(again).root.get()), written);
}

TEST_F(LiveExprs, TemplateLookupFallsBackToDefaultAndTheMarkupNodeNests) {
  LoadLiveSymbolTableText("fixture", kFixtureTable, int(std::strlen(kFixtureTable)), node_);
  auto templateOf = [&](const char* name) {
    TFmtNodePtr<> node(LookupMarkupTemplate(InternSymbol("T"), name ? InternSymbol(name) : nullptr, node_));
    return LaTeXOf(node.get());
  };
  const std::string fallback = templateOf("default");
  EXPECT_NE(fallback.find("\\Infix{,}{\\Arg[*]}"), std::string::npos) << fallback;
  EXPECT_EQ(templateOf("blank"), fallback);
  EXPECT_EQ(templateOf(nullptr), fallback);
  EXPECT_EQ(templateOf("unknown"), fallback);
  EXPECT_EQ(templateOf("rep"), "\\Repeat{3}{\\Arg[1]}");

  TFmtNodePtr<> outer(new TFmtCompoundNode), inner(new TFmtCompoundNode);
  EXPECT_EQ(SetCurrentMarkupNode(outer.get()), nullptr);
  EXPECT_EQ(SetCurrentMarkupNode(inner.get()), outer.get());
  EXPECT_EQ(SetCurrentMarkupNode(outer.get()), inner.get());
  EXPECT_EQ(SetCurrentMarkupNode(nullptr), outer.get());
}

TEST_F(LiveExprs, TemplateCommandsShowTheirArguments) {
  const struct {
    const char* text;
    const char* shown;
  } rows[] = {
      {"$\\Apply{rep}{x}$", "xxx"},
      {"$\\Apply{inf}{}$", "f()"},
      {"$\\Apply{com}{}$", ""},
      {"$\\Apply{com}{x}$", "x"},
      {"$\\Apply{brace}{x}$", "(x)"},
      {"$\\Apply{frac}{{a}{b}}$", "a/b"},
      // An operator read as a list that holds an application, named by its
      // LaTeX when a table asks for that name.
      {"$\\Apply{b\\Apply{c}{x}}{y}$", "y/9"},
      {"$\\Apply{op}{{a}{b}}$", "op"},
      {"$\\Apply{last}{{a}{b}}$", "b"},
      {"$\\Apply{five}{{a}{b}}$", "{\\color{red} [NULL]}"},
      {"$\\Apply{far}{{a}{b}}$", "{\\color{red} [NULL]}"},
      {"$\\Apply{whole}{x}$", "(whole)"},
      {"$\\Apply{g}[\\Brace{\\Arg}]{x}$", "(g)"},
      {"$\\Apply{deep}{{a}{\\Apply{g}{{p}{q}}}}$", "p"},
      {"$\\Apply{twelve}{{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}{t}}$", "t"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(DisplayText(), row.shown);
  }
  Read("$\\Apply{five}{{a}{b}}$");
  // The red [NULL] shows as the red text.
  std::vector<TFmtMarkupNode*> markup = InDisplay<TFmtMarkupNode>();
  ASSERT_EQ(markup.size(), 1u);
  EXPECT_NE(LaTeXOf(markup.front()->GetDisplay()).find("\\color{red}"), std::string::npos);
}

// An argument a template shows is shown by the display's own node only:
// the expression makes no node of its own for it to be copied from.
TEST_F(LiveExprs, AnArgumentATemplateShowsHasOnlyTheDisplaysNode) {
  for (const char* text : {"$\\Apply{frac}{{a}{b}}$", "$\\Apply{inf}{{a}{b}}$", "$\\Apply{g}{{a}{b}}$"}) {
    SCOPED_TRACE(text);
    Read(text);
    TFmtContentNode* formula = First();
    ASSERT_NE(formula, nullptr);
    ASSERT_NE(formula->RefreshContent(), nullptr);
    CLiveExpr* expression = LiveExprOf(formula);
    ASSERT_EQ(expression->GetArgumentCount(), 2);
    for (int i = 1; i <= 2; ++i) {
      const std::vector<TFmtContentNode*>& nodes = expression->GetArgument(i)->GetNodes();
      ASSERT_EQ(nodes.size(), 1u) << i;
      TFmtNode* up = nodes.front();
      while (up && up != formula) up = up->GetParent();
      EXPECT_EQ(up, formula) << i;
    }
  }
}

TEST_F(LiveExprs, RepeatShowsAtMostAThousandCopiesAndKeepsItsNumber) {
  Read("$\\Apply{huge}{x}$");
  EXPECT_EQ(DisplayText(), std::string(kMaxMarkupRepeat, 'x'));
  std::vector<TFmtMarkupNode*> markup = InDisplay<TFmtMarkupNode>();
  ASSERT_FALSE(markup.empty());
  EXPECT_EQ(LaTeXOf(markup.front()), "\\Repeat{99999999999}{\\Arg[1]}");
}

TEST_F(LiveExprs, NestedRepeatsShowAThousandCopiesInAll) {
  // Nested, the counts multiply: three repeats of a thousand, a few dozen
  // bytes, asked a billion copies of the display and of the written text.
  const struct {
    const char* text;
    int shown;
  } rows[] = {
      {"$\\Repeat{1000}{\\Repeat{1000}{\\Repeat{1000}{x}}}$", 1000},
      {"$\\Repeat{10}{\\Repeat{1000}{x}}$", 1000},
      {"$\\Repeat{4}{\\Repeat{5}{x}}$", 20},
      {"$\\Repeat{1000}{x}\\Repeat{1000}{x}$", 2000},
      {"$\\Repeat{3}{\\Repeat{2}{x}y}$", 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text, false);
    EXPECT_TRUE(errors_.empty());
    // What the displays show: a markup node's own arguments are not shown.
    int shown = 0;
    std::function<void(TFmtNode*)> countShown = [&](TFmtNode* from) {
      from->WalkSubtree([&](TFmtNode* node, int) {
        auto* markup = node != from ? dynamic_cast<TFmtMarkupNode*>(node) : nullptr;
        if (!markup) {
          shown += node->IsCharacter('x');
          return TFmtWalk::kEnter;
        }
        if (markup->GetDisplay()) countShown(markup->GetDisplay());
        return TFmtWalk::kSkipChildren;
      });
    };
    countShown(node_);
    EXPECT_EQ(shown, row.shown);
    CString text;
    node_->GetText(text);
    EXPECT_EQ(Count(text.str(), "x"), row.shown);
  }
  // The copies are written in order, each with the copies inside it.
  Read("$\\Repeat{3}{\\Repeat{2}{x}y}$", false);
  EXPECT_EQ(Text(), "xxyxxyxxy");
}

TEST_F(LiveExprs, RepeatsDrawOnOneBudgetOfNodesPerLoad) {
  // The copies of a repeat are few, but each copy of an operator list over
  // a long expression shows all its arguments: a thousand copies of a list
  // of ARGUMENTS. One formula, then ten, as two contents of one document:
  // each content's repeats make a budget of nodes in all (their copies and
  // what the copies show), report it spent once, and show nothing more;
  // the document writes every formula back as it was read.
  constexpr long long kBudget = 20000;
  constexpr int kArguments = 200;
  std::string formula = "$\\Apply{g}[\\Repeat{1000}{\\Infix{,}{\\Arg[*]}}]{";
  for (int i = 0; i < kArguments; ++i) formula += "{x}";
  formula += "}$ ";
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (int formulas : {1, 10}) {
    SCOPED_TRACE(formulas);
    ClearCollectedParseErrors();
    std::string text;
    for (int i = 0; i < formulas; ++i) text += formula;
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    TTexLoadState* load = node_->GetContentLoadState();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetRepeatNodes(), 0);
    load->SetRepeatNodeBudget(kBudget);
    const std::string written = LaTeX();
    const long long madeBefore = TFmtNode::NodesMade();
    Show();
    // Past the budget, at most the one display a copy was building, a few
    // nodes for each argument (its copy and the comma before it).
    constexpr long long kOneDisplay = 8 * kArguments;
    EXPECT_TRUE(load->RepeatNodesSpent());
    EXPECT_LE(load->GetRepeatNodes(), kBudget + kOneDisplay);
    // Everything the layout made, the displays of the formulas with it.
    EXPECT_LE(TFmtNode::NodesMade() - madeBefore, kBudget + kOneDisplay + 100 * formulas);
    long long inTree = 0;
    node_->WalkSubtree([&](TFmtNode*, int) { ++inTree; });
    EXPECT_LE(inTree, kBudget + kOneDisplay + (kArguments * 8 + 100) * formulas);
    EXPECT_EQ(Collected(kMsgRepeatNodesSpent), 1);
    // The first repeat shows copies while the budget lasts; the last
    // formula's shows none.
    std::vector<TFmtContentNode*> shown = Outermost();
    ASSERT_EQ(shown.size(), size_t(formulas));
    auto repeatOf = [](TFmtContentNode* node) -> TFmtMarkupNode* {
      for (TFmtMarkupNode* markup : All<TFmtMarkupNode>(node->RefreshContent()))
        if (markup->GetKind() == kMarkupRepeat) return markup;
      return nullptr;
    };
    TFmtMarkupNode* first = repeatOf(shown.front());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetDisplay(), nullptr);
    EXPECT_GT(static_cast<TFmtCompoundNode*>(first->GetDisplay())->GetItemCount(), 0);
    if (formulas > 1) {
      TFmtMarkupNode* last = repeatOf(shown.back());
      ASSERT_NE(last, nullptr);
      ASSERT_NE(last->GetDisplay(), nullptr);
      EXPECT_EQ(static_cast<TFmtCompoundNode*>(last->GetDisplay())->GetItemCount(), 0);
    }
    EXPECT_EQ(LaTeX(), written);
    EXPECT_EQ(Count(written, "\\Repeat{1000}{\\Infix{,}{\\Arg[*]}}"), formulas);
    EXPECT_EQ(Count(written, "{x}"), formulas * kArguments);
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

TEST_F(LiveExprs, ColumnsTheTemplatesOfCopiesAddDrawOnTheRepeatBudget) {
  // A copy of an array holds the cells it was read with; as it is laid out
  // its column template adds a column and an empty cell in each row. A
  // thousand copies of an array of a thousand columns, 58 bytes, would be
  // two million nodes: the columns the templates of copies add draw on the
  // budget of repeat nodes, and past it a copy shows the columns its rows
  // have. Without a repeat, or within the budget, every column of the
  // template is laid out; the write-back keeps the formula as read.
  constexpr long long kSmallBudget = 20000;
  constexpr long long kBudget = TTexLoadState::kRepeatNodeBudget;
  // What a formula's own display and layout make besides its copies.
  constexpr long long kOwnNodes = 1000;
  const struct {
    const char* text;
    long long budget;
    int copies;   // arrays shown
    int columns;  // of the template
    int cells;    // of the widest row
    int full;     // arrays shown with every column; -1: some, not all
  } rows[] = {
      {"$\\begin{array}{*{1000}{c}} a \\end{array}$", kSmallBudget, 1, 1000, 1, 1},
      {"$\\Repeat{3}{\\begin{array}{*{1000}{c}} a \\end{array}}$", kSmallBudget, 3, 1000, 1, 3},
      {"$\\Repeat{200}{\\begin{array}{*{500}{c}} a&b \\\\ c \\end{array}}$", kSmallBudget, 200, 500, 2, -1},
      {"$\\Repeat{1000}{\\begin{array}{*{1000}{c}} a \\end{array}}$", kBudget, 1000, 1000, 1, -1},
  };
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    ClearCollectedParseErrors();
    DeleteDocument();
    NewDocument();
    TexTree tree = ReadTexTree(row.text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    TTexLoadState* load = node_->GetContentLoadState();
    ASSERT_NE(load, nullptr);
    load->SetRepeatNodeBudget(row.budget);
    const std::string written = LaTeX();
    const long long madeBefore = TFmtNode::NodesMade();
    Show();
    EXPECT_LE(TFmtNode::NodesMade() - madeBefore, row.budget + kOwnNodes);
    EXPECT_LE(load->GetRepeatNodes(), row.budget);
    // The arrays shown: the copies in a repeat's display, else the one.
    std::vector<TFmtArrayNode*> shown = All<TFmtArrayNode>(node_);
    for (TFmtMarkupNode* markup : All<TFmtMarkupNode>(node_))
      if (markup->GetKind() == kMarkupRepeat) shown = All<TFmtArrayNode>(markup->GetDisplay());
    ASSERT_EQ(int(shown.size()), row.copies);
    int full = 0;
    for (TFmtArrayNode* array : shown) {
      // A copy past the budget lays out the columns of its rows.
      EXPECT_TRUE(array->ColumnCount() == row.columns || array->ColumnCount() == row.cells);
      full += array->ColumnCount() == row.columns;
    }
    if (row.full >= 0) {
      EXPECT_EQ(full, row.full);
      EXPECT_EQ(Collected(kMsgRepeatNodesSpent), 0);
    } else {
      EXPECT_GT(full, 0);
      EXPECT_LT(full, row.copies);
      EXPECT_EQ(Collected(kMsgRepeatNodesSpent), 1);
    }
    EXPECT_EQ(LaTeX(), written);
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

TEST_F(LiveExprs, SumsAbsorbTheSignOfTheirNegations) {
  Read("$\\Apply{+}{{a}{\\Apply{-}{b}}}$", false);
  // What the displays show: a markup node's head stands in its display as
  // a copy.
  int plus = 0, minus = 0;
  std::function<void(TFmtNode*)> countShown = [&](TFmtNode* from) {
    from->WalkSubtree([&](TFmtNode* node, int) {
      auto* markup = node != from ? dynamic_cast<TFmtMarkupNode*>(node) : nullptr;
      if (!markup) {
        plus += node->IsCharacter('+') || node->IsControlSequence(InternSymbol("_PLUS"));
        minus += node->IsCharacter('-') || node->IsControlSequence(InternSymbol("_MINUS"));
        return TFmtWalk::kEnter;
      }
      if (markup->GetDisplay()) countShown(markup->GetDisplay());
      return TFmtWalk::kSkipChildren;
    });
  };
  countShown(First());
  EXPECT_EQ(plus, 0);
  EXPECT_EQ(minus, 1);
  // Elsewhere the operator stands between operands, and a lower binding
  // power is put in parentheses.
  Read("$\\Apply{\\times}{{\\Apply{+}{{a}{b}}}{c}}$", false);
  EXPECT_EQ(Text().substr(0, 7), "(a+b)*c");
}

// What a display shows, on one line: the displays of markup and content
// nodes, delimiters around what they enclose, a fraction as {top}/{bottom},
// scripts as _{..} and ^{..}, the plus and minus signs as characters and
// other control sequences by name.
std::string Shown(TFmtNode* node) {
  if (!node) return "";
  if (auto* markup = dynamic_cast<TFmtMarkupNode*>(node)) {
    markup->BuildMarkupDisplay();
    return Shown(markup->GetDisplay());
  }
  if (auto* content = dynamic_cast<TFmtContentNode*>(node)) return Shown(content->RefreshContent());
  if (auto* fence = dynamic_cast<TFmtLeftRightNode*>(node))
    return Shown(fence->GetLeftDelimiter()) + Shown(fence->GetContent()) + Shown(fence->GetRightDelimiter());
  if (auto* fraction = dynamic_cast<TFmtOverNode*>(node))
    return "{" + Shown(fraction->GetTop()) + "}/{" + Shown(fraction->GetBottom()) + "}";
  if (auto* scripted = dynamic_cast<TFmtScriptedNode*>(node)) {
    auto script = [](TFmtCompoundNode* part, const char* mark) {
      return part && part->GetItemCount() > 0 ? mark + ("{" + Shown(part) + "}") : std::string();
    };
    return Shown(scripted->GetNucleus()) + script(scripted->GetSubscript(), "_") +
           script(scripted->GetSuperscript(), "^");
  }
  if (auto* character = dynamic_cast<TFmtCharacterNode*>(node)) return std::string(1, character->GetCharacter());
  if (auto* sequence = dynamic_cast<TFmtSequenceNode*>(node))
    return sequence->GetSequenceText() ? sequence->GetSequenceText() : "";
  if (auto* command = dynamic_cast<TFmtControlSequenceNode*>(node)) {
    const std::string name = command->GetName() ? command->GetName() : "";
    return name == "_PLUS" ? "+" : name == "_MINUS" ? "-" : "\\" + name + " ";
  }
  if (auto* command = dynamic_cast<TFmtGenericArgumentedNode*>(node)) {
    std::string out = std::string("\\") + (command->GetCommandName() ? command->GetCommandName() : "");
    for (TFmtNode* argument = command->NextChild(nullptr); argument; argument = command->NextChild(argument))
      out += "{" + Shown(argument) + "}";
    return out;
  }
  std::string out;
  if (auto* list = dynamic_cast<TFmtCompoundNode*>(node))
    for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) out += Shown(item);
  return out;
}

// The shipped table keeps apart what does not associate: a right operand
// of minus or the slash at their own level, a left operand of the power,
// and a sum or difference under a unary minus stand in parentheses, shown
// and in the plain text; where the meaning is the same without them there
// are none.
TEST_F(LiveExprs, ParenthesesStandWhereTheMeaningNeedsThem) {
  const auto island = [](const std::string& content) {
    return "\\beginMathML<math>" + content + "</math>\\end{MathML}";
  };
  const std::string a = "<ci>a</ci>", b = "<ci>b</ci>", c = "<ci>c</ci>";
  const auto apply = [](const char* op, const std::string& x, const std::string& y = "") {
    return std::string("<apply><") + op + "/>" + x + y + "</apply>";
  };
  const struct {
    std::string text;
    const char* shown;
    const char* plain;
  } rows[] = {
      {"$\\Apply{-}{{a}{\\Apply{-}{{b}{c}}}}$", "a-(b-c)", "a-(b-c)"},
      {"$\\Apply{-}{{\\Apply{-}{{a}{b}}}{c}}$", "a-b-c", "a-b-c"},
      {"$\\Apply{-}{{a}{\\Apply{+}{{b}{c}}}}$", "a-(b+c)", "a-(b+c)"},
      {"$\\Apply{-}{{\\Apply{+}{{a}{b}}}{c}}$", "a+b-c", "a+b-c"},
      {"$\\Apply{+}{{a}{\\Apply{-}{{b}{c}}}}$", "a+b-c", "a+b-c"},
      {"$\\Apply{+}{{a}{\\Apply{-}{b}}}$", "a-b", "a+-b"},
      {"$\\Apply{-}{{a}{\\Apply{-}{b}}}$", "a-(-b)", "a-(-b)"},
      {"$\\Apply{-}{\\Apply{+}{{a}{b}}}$", "-(a+b)", "-(a+b)"},
      {"$\\Apply{-}{\\Apply{-}{{a}{b}}}$", "-(a-b)", "-(a-b)"},
      {"$\\Apply{-}{\\Apply{\\times}{{a}{b}}}$", "-a\\times b", "-a*b"},
      {"$\\Apply{-}{a}$", "-a", "-a"},
      {"$\\Apply{\\times}{{a}{\\Apply{+}{{b}{c}}}}$", "a\\times (b+c)", "a*(b+c)"},
      {"$\\Apply{/}{{a}{\\Apply{/}{{b}{c}}}}$", "{a}/{{b}/{c}}", "a/(b/c)"},
      {"$\\Apply{/}{{\\Apply{/}{{a}{b}}}{c}}$", "{{a}/{b}}/{c}", "a/b/c"},
      {"$\\Apply{/}{{a}{\\Apply{\\times}{{b}{c}}}}$", "{a}/{b\\times c}", "a/(b*c)"},
      {"$\\Apply{\\sin}{\\Apply{+}{{a}{b}}}$", "\\sin (a+b)", "sin(a+b)"},
      {island(apply("power", apply("power", a, b), c)), "(a^{b})^{c}", "(a^b)^c"},
      {island(apply("power", a, apply("power", b, c))), "a^{b^{c}}", "a^b^c"},
      {island(apply("power", a, apply("plus", b, c))), "a^{b+c}", "a^(b+c)"},
      {island(apply("power", apply("minus", a), "<cn>2</cn>")), "(-a)^{2}", "(-a)^2"},
      {island(apply("minus", a, apply("minus", b, c))), "a-(b-c)", "a-(b-c)"},
      {island(apply("minus", apply("plus", a, b))), "-(a+b)", "-(a+b)"},
      {island(apply("divide", a, apply("divide", b, c))), "{a}/{{b}/{c}}", "a/(b/c)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text, false);
    EXPECT_TRUE(errors_.empty());
    ASSERT_NE(First(), nullptr);
    EXPECT_EQ(Shown(First()), row.shown);
    EXPECT_EQ(PlainText(), row.plain);
  }
}

// A word operator stands apart from its operands in the plain text (a
// template is TeX mathematics, where blanks are dropped, so the shipped
// templates write them as control spaces), and a number in e-notation shows
// and reads as mantissa, "e", exponent, its type one the attribute table
// lists.
TEST_F(LiveExprs, PlainTextKeepsWordOperatorsApartAndShowsENotation) {
  const auto island = [](const std::string& content) {
    return "\\beginMathML<math>" + content + "</math>\\end{MathML}";
  };
  const struct {
    std::string text;
    const char* shown;
    const char* plain;
  } rows[] = {
      {island("<apply><and/><ci>a</ci><ci>b</ci></apply>"), "a\\wedge b", "a and b"},
      {island("<apply><in/><ci>x</ci><ci>S</ci></apply>"), "x\\in S", "x in S"},
      {island("<apply><rem/><ci>a</ci><ci>b</ci></apply>"), "a\\bmod b", "a mod b"},
      {island("<apply><setdiff/><ci>A</ci><ci>B</ci></apply>"), "A\\setminus B", "A minus B"},
      {island("<apply><not/><apply><or/><ci>p</ci><ci>q</ci></apply></apply>"), "\\neg (p\\vee q)",
       "not(p or q)"},
      {island("<cn type=\"e-notation\">1<sep/>2</cn>"), "1\\mathrm{e}2", "1e2"},
      {island("<apply><times/><cn type=\"e-notation\">-1.5<sep/>-3</cn><ci>x</ci></apply>"),
       "-1.5\\mathrm{e}-3\\times x", "-1.5e-3*x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Read(row.text, false);
    EXPECT_TRUE(errors_.empty());
    ASSERT_NE(First(), nullptr);
    EXPECT_EQ(Shown(First()), row.shown);
    EXPECT_EQ(PlainText(), row.plain);
  }
  Read(island("<cn type=\"e-notation\">1<sep/>2</cn>"), false);
  std::vector<TFmtMmlNode*> islands = All<TFmtMmlNode>(node_);
  ASSERT_EQ(islands.size(), 1u);
  auto* root = CheckedCast<TMmlElementNode>(islands[0]->GetMathMLRoot());
  ASSERT_NE(root, nullptr);
  auto* cn = CheckedCast<TMmlElementNode>(root->ChildAt(0));
  ASSERT_NE(cn, nullptr);
  EXPECT_STREQ(cn->GetAttributeValue("type"), "e-notation");
  // No template of the table "String" runs a letter of its own into an
  // operand: with the operands' places marked, no letter stands beside a
  // mark. E-notation joins its parts by the letter, as the number is
  // written.
  for (CLiveSymbol* symbol : GetLiveSymbolsOfTable("String")) {
    if (std::strcmp(symbol->GetName(), "cn:e-notation") == 0) continue;
    SCOPED_TRACE(symbol->GetName());
    Read(std::string("$\\Apply{") + symbol->GetName() + "}{{a1}{a2}{a3}}$", false);
    CString linear, mode("String");
    First()->WriteLinear(mode, linear);
    std::string marked = linear.str();
    for (const char* operand : {"a1", "a2", "a3"})
      for (size_t at = marked.find(operand); at != std::string::npos; at = marked.find(operand, at))
        marked.replace(at, 2, "#");
    for (size_t at = marked.find('#'); at != std::string::npos; at = marked.find('#', at + 1)) {
      const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(marked[at - 1]));
      const bool after = at + 1 < marked.size() && std::isalpha(static_cast<unsigned char>(marked[at + 1]));
      EXPECT_FALSE(before || after) << linear.str();
    }
  }
}

// What a document's content MathML names (a type no table lists for ci, a
// declared type) is made in the document's scope and goes with it: the
// process's tables never hold it.
TEST_F(LiveExprs, SymbolsAContentIslandNamesAreTheDocuments) {
  Read("\\beginMathML<math><list><ci type=\"islandfield\">F</ci><declare type=\"islandkind\"><ci>G</ci>"
       "</declare></list></math>\\end{MathML}",
       false);
  EXPECT_TRUE(errors_.empty());
  for (const char* name : {"ci:islandfield", "islandkind"}) {
    SCOPED_TRACE(name);
    CLiveSymbol* symbol = FindLiveSymbol(name, nullptr, node_);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetScope(), node_);
    EXPECT_EQ(FindLiveSymbol(name, nullptr), nullptr);
  }
  DeleteDocument();
  NewDocument();
  for (const char* name : {"ci:islandfield", "islandkind"}) EXPECT_EQ(FindLiveSymbol(name, nullptr), nullptr);
}

TEST_F(LiveExprs, ScriptsMergeIntoOneScriptedNode) {
  Read("$\\Apply{sub}{x}$");
  std::vector<TFmtScriptedNode*> scripted = InDisplay<TFmtScriptedNode>();
  ASSERT_EQ(scripted.size(), 1u);
  EXPECT_EQ(PlainTextOf(scripted.front()->GetSubscript()), "1");
  EXPECT_EQ(PlainTextOf(scripted.front()->GetSuperscript()), "2");
  // The DOM cannot take a markup node's children from it.
  TFmtMarkupNode* markup = InDisplay<TFmtMarkupNode>().front();
  TFmtNode* child = markup->NextChild(nullptr);
  ASSERT_NE(child, nullptr);
  int code = 0;
  try {
    markup->RemoveChildImpl(child);
  } catch (DOMException* e) {
    code = e->GetCode();
    e->Delete();
  }
  EXPECT_EQ(code, DOM_NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(markup->NextChild(nullptr), child);
}

TEST_F(LiveExprs, ArraysTakeTheirRowsFromTheArguments) {
  Read("$\\Apply{aug}{{\\Apply{r}{{1}{2}{3}}}{\\Apply{r}{{4}{5}{6}}}}$");
  EXPECT_NE(ArrayLaTeX().find("{c|cc}"), std::string::npos) << ArrayLaTeX();
  // Rows of 2, 3 and 1 elements: three columns, the short rows padded.
  Read("$\\Apply{mat}{{\\Apply{r}{{1}{2}}}{\\Apply{r}{{3}{4}{5}}}{\\Apply{r}{6}}}$");
  std::vector<TFmtArrayNode*> arrays = InDisplay<TFmtArrayNode>();
  ASSERT_EQ(arrays.size(), 1u);
  EXPECT_EQ(arrays.front()->RowCount(), 3);
  EXPECT_EQ(arrays.front()->ColumnCount(), 3);
  EXPECT_EQ(DisplayText(), "[1, 2, ], [3, 4, 5], [6, , ]");
  // A tableau: rules under the header and above the last row, the header
  // one cell longer than its source.
  Read("$\\Apply{tab}{{\\Apply{h}{{x}{y}}}{\\Apply{rows}{{\\Apply{r}{{1}{2}}}{\\Apply{r}{{3}{4}}}{\\Apply{r}{{5}{6}}}}}}}$");
  const std::string tableau = ArrayLaTeX();
  EXPECT_EQ(Count(tableau, "\\hline"), 2) << tableau;
  EXPECT_NE(tableau.find("{cc|c}"), std::string::npos) << tableau;
  EXPECT_EQ(DisplayText(), "[x, y, ], [1, 2, ], [3, 4, ], [5, 6, ]");
  // Body cells past the header's length are not shown (and not lost).
  Read("$\\Apply{narrow}{{\\Apply{h}{x}}{\\Apply{rows}{{\\Apply{r}{{1}{2}}}}}}$");
  EXPECT_EQ(InDisplay<TFmtArrayNode>().front()->ColumnCount(), 1);
}

TEST_F(LiveExprs, SelfApplyingTemplatesEndInTheOperatorsNameInRed) {
  for (const char* text : {"$\\Apply{self}{x}$", "$\\Apply{ping}{x}$"}) {
    SCOPED_TRACE(text);
    Read(text);
    TFmtContentNode* first = First();
    ASSERT_NE(first, nullptr);
    const size_t nested = All<TFmtContentNode>(first).size();
    EXPECT_LT(nested, size_t(kTemplateDisplayBudget) * 4);
    EXPECT_NE(LaTeXOf(first).find("\\Apply"), std::string::npos);
    bool red = false;
    first->WalkSubtree([&](TFmtNode* node, int) {
      if (auto* content = dynamic_cast<TFmtContentNode*>(node))
        if (LiveExprOf(content) && LiveExprOf(content)->GetTemplateDepth() > kMaxTemplateDepth) red = true;
      return TFmtWalk::kEnter;
    });
    EXPECT_TRUE(red || nested >= size_t(kMaxTemplateDepth));
  }
  // The self-applying one stops at the depth bound.
  Read("$\\Apply{self}{x}$");
  const int depth = int(All<TFmtContentNode>(First()).size());
  EXPECT_GE(depth, kMaxTemplateDepth);
  EXPECT_LE(depth, 2 * (kMaxTemplateDepth + 2));
}

TEST_F(LiveExprs, TemplatesThatApplyEachOtherShareOneBudgetPerLoad) {
  // twice's template applies once two times and once's applies twice: the
  // displays branch until the depth bound, some 2^32 of them. The content of
  // a load builds a budget of such displays in all, reports it spent once,
  // and the formulas whose templates are built after that show their LaTeX.
  // A second content of the same document has a budget of its own.
  constexpr long long kBudget = 300;
  constexpr int kFormulas = 6;
  std::string text;
  for (int i = 0; i < kFormulas; ++i) text += "$\\Apply{twice}{x" + std::to_string(i) + "}$ ";
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    ClearCollectedParseErrors();
    if (load == 0) {
      DeleteDocument();
      NewDocument();
      LoadLiveSymbolTableText("fixture", kFixtureTable, int(std::strlen(kFixtureTable)), node_);
      SetCurrentMarkupTable(InternSymbol("T"), node_);
    }
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    ASSERT_NE(node_->GetContentLoadState(), nullptr);
    EXPECT_FALSE(node_->GetContentLoadState()->TemplateDisplaysSpent());
    node_->GetContentLoadState()->SetTemplateDisplayBudget(kBudget);
    Show();
    // Each template display holds at most two expressions of templates.
    size_t made = 0;
    for (TFmtContentNode* node : All<TFmtContentNode>(node_))
      if (LiveExprOf(node) && LiveExprOf(node)->GetTemplateDepth() > 0) ++made;
    EXPECT_LE(made, size_t(2 * (kBudget + 2)));
    EXPECT_TRUE(node_->GetContentLoadState()->TemplateDisplaysSpent());
    EXPECT_EQ(Collected(kMsgTemplateDisplaysSpent), 1);
    // The first formula spent the budget; the last shows its LaTeX, and
    // the document writes every formula back as it was read.
    std::vector<TFmtContentNode*> formulas = Outermost();
    ASSERT_EQ(formulas.size(), size_t(kFormulas));
    EXPECT_NE(LaTeXOf(formulas.front()->RefreshContent()).find("\\Fraction"), std::string::npos);
    CString last;
    formulas.back()->RefreshContent()->GetText(last);
    EXPECT_NE(last.str().find("\\Apply{twice}"), std::string::npos) << last.str();
    EXPECT_EQ(Count(LaTeX(), "\\Apply{twice}"), kFormulas);
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

// A template of markup commands and symbols is parsed once for the
// content of a load and copied for each display: each copy shows its own
// expression's arguments, and a definition the document makes afterwards
// of a command the template names is what the next display follows.
TEST_F(LiveExprs, TemplatesParsedOnceShowTheirOwnArgumentsAndFollowNewDefinitions) {
  // What a formula's display shows: its text and its MathML.
  auto shown = [](TFmtContentNode* formula) {
    CString text;
    TFmtNode* display = formula->RefreshContent();
    display->GetText(text);
    text += "\n";
    display->WriteMathML(text, 0);
    return text.str();
  };
  for (const char* table : {"MathML", "String"}) {
    for (CLiveSymbol* symbol : GetLiveSymbolsOfTable(table)) {
      const int arity = symbol->GetArity() < 1 ? 2 : symbol->GetArity();
      SCOPED_TRACE(std::string(table) + " " + symbol->GetName());
      // Two formulas, arguments 31, 32... and 71, 72...: the second shows
      // what a document of it alone shows.
      std::string formulas[2];
      for (int k = 0; k < 2; ++k) {
        std::string arguments;
        for (int i = 0; i < arity; ++i) arguments += std::string("{") + "37"[k] + char('1' + i) + "}";
        formulas[k] = std::string("$\\Apply{") + symbol->GetName() + "}{" + arguments + "}$ ";
      }
      Read(formulas[1], false);
      ASSERT_EQ(Outermost().size(), 1u);
      const std::string alone = shown(Outermost()[0]);
      Read(formulas[0] + formulas[1], false);
      ASSERT_EQ(Outermost().size(), 2u);
      EXPECT_EQ(shown(Outermost()[1]), alone);
      // An operator standing alone shows no arguments, a matrix the
      // arguments of its arguments.
      if (symbol->GetArity() != 0 && alone.find("<mtable") == std::string::npos)
        EXPECT_NE(alone.find("71"), std::string::npos) << alone;
    }
  }
  // A plain template whose parse reports something is parsed at each
  // display, each showing its own arguments.
  Read("$\\Apply{odd}{x}$ $\\Apply{odd}{y}$");
  {
    std::vector<TFmtContentNode*> odd = Outermost();
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(shown(odd[0]).substr(0, 3), "(x)");
    EXPECT_EQ(shown(odd[1]).substr(0, 3), "(y)");
  }
  Read("$\\Apply{sn}{x}$ $\\Apply{sn}{y}$");
  std::vector<TFmtContentNode*> formulas = Outermost();
  ASSERT_EQ(formulas.size(), 2u);
  EXPECT_EQ(shown(formulas[0]).substr(0, 8), "sin (x)\n");
  EXPECT_EQ(shown(formulas[1]).substr(0, 8), "sin (y)\n");
  // \sin made a macro of the document within the same load: the displays
  // built from then on expand it.
  ASSERT_TRUE(ReadTexTree("\\renewcommand{\\sin}{S}", node_, false).errors.empty());
  for (TFmtContentNode* formula : formulas) LiveExprOf(formula)->Changed();
  Show();
  EXPECT_EQ(shown(formulas[0]).substr(0, 5), "S(x)\n");
  EXPECT_EQ(shown(formulas[1]).substr(0, 5), "S(y)\n");
}

TEST_F(LiveExprs, EveryShippedTemplateParsesAndShowsNoNull) {
  for (const char* table : {"MathML", "String"}) {
    for (CLiveSymbol* symbol : GetLiveSymbolsOfTable(table)) {
      if (std::strcmp(symbol->GetName(), "default") == 0) continue;
      SCOPED_TRACE(std::string(table) + " " + symbol->GetName());
      const int arity = symbol->GetArity() < 0 ? 3 : symbol->GetArity();
      std::string arguments;
      for (int i = 0; i < arity; ++i) arguments += std::string("{a") + char('1' + i) + "}";
      Read(std::string("$\\Apply{") + symbol->GetName() + "}{" + arguments + "}$", false);
      EXPECT_TRUE(errors_.empty());
      CString linear, mode(table);
      First()->WriteLinear(mode, linear);
      const std::string shown = LaTeXOf(First()->RefreshContent()) + " " + Text() + " " + linear.str();
      EXPECT_EQ(shown.find("NULL"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("&"), std::string::npos) << shown;
      // A head that takes no arguments (an operator standing alone) shows
      // none.
      if (symbol->GetArity() != 0) EXPECT_NE(shown.find("a1"), std::string::npos) << shown;
    }
  }
}

// \UseMarkup reads the table beside the document.
class UseMarkup : public LiveExprs {
 protected:
  UseMarkup() {
    folder_ = std::filesystem::temp_directory_path() / ("usemarkup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "table.xml") << kFixtureTable;
  }
  ~UseMarkup() override { std::filesystem::remove_all(folder_); }
  void ReadFrom(const std::string& base, const std::string& text) {
    DeleteDocument();
    NewDocument();
    node_->SetBaseUrl(base.c_str());
    TexTree tree = ReadTexTree(text, node_, false);
    errors_ = tree.errors;
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    Show();
  }
  std::string FileUrl(const char* name) { return "file://" + (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(UseMarkup, ReadsTheTableBesideTheDocumentAndWritesItselfBack) {
  const int mode = GetParseErrorMode();
  ReadFrom(FileUrl("doc.tex"), "\\UseMarkup[T]{table.xml} $\\Apply{rep}{x}$");
  EXPECT_STREQ(GetCurrentMarkupTable(node_), "T");
  EXPECT_EQ(DisplayText(), "xxx");
  EXPECT_NE(LaTeX().find("\\UseMarkup[T]{table.xml}"), std::string::npos) << LaTeX();
  EXPECT_EQ(Text().find("table"), std::string::npos) << Text();
  EXPECT_EQ(GetParseErrorMode(), mode);
  // The process and the next document keep their own current table.
  EXPECT_STREQ(GetCurrentMarkupTable(), "MathML");
  ReadFrom(FileUrl("other.tex"), "$\\Apply{rep}{x}$");
  EXPECT_STREQ(GetCurrentMarkupTable(node_), "MathML");
  EXPECT_EQ(DisplayText(), "rep(x)");
}

// A table that gives plus a look and a text of its own.
constexpr char kPlusTable[] = R"(<SymbolTable name="MathML">
  <symbol name="op:plus">
    <signature>Tuple _ -&gt; _</signature>
    <markup prec="28">\Infix{\oplus}{\Arg[*]}</markup>
  </symbol>
  <SymbolTable name="String">
    <symbol name="op:plus">
      <signature>Tuple _ -&gt; _</signature>
      <markup prec="28">\Infix{\ plus\ }{\Arg[*]}</markup>
    </symbol>
  </SymbolTable>
</SymbolTable>)";

// A document's table shows its content MathML as it shows its \Apply, in
// the display and in the plain text; the process and other documents keep
// the process's table.
TEST_F(UseMarkup, ADocumentsTableShowsItsContentMathML) {
  std::ofstream(folder_ / "plus.xml") << kPlusTable;
  const std::string use = "\\UseMarkup[MathML]{plus.xml} ";
  const std::string island = "\\beginMathML<math><apply><plus/><ci>a</ci><ci>b</ci></apply></math>\\end{MathML}";
  const struct {
    std::string text;
    const char* shown;
    const char* plain;
  } rows[] = {
      {use + island, "a\\oplus b", "a plus b"},
      {use + "$\\Apply{op:plus}{{a}{b}}$", "a\\oplus b", "a plus b"},
      {use + "\\beginMathML<math><apply><times/><apply><plus/><ci>a</ci><ci>b</ci></apply><ci>c</ci></apply>"
             "</math>\\end{MathML}",
       "(a\\oplus b)\\times c", "(a plus b)*c"},
      {island, "a+b", "a+b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    ReadFrom(FileUrl("doc.tex"), row.text);
    EXPECT_TRUE(errors_.empty());
    ASSERT_NE(First(), nullptr);
    EXPECT_EQ(Shown(First()), row.shown);
    EXPECT_EQ(PlainText(), row.plain);
  }
  // An island that the DOM edits, and a copy of it, show it anew through
  // the document's table.
  ReadFrom(FileUrl("doc.tex"), use + island);
  std::vector<TFmtMmlNode*> islands = All<TFmtMmlNode>(node_);
  ASSERT_EQ(islands.size(), 1u);
  islands[0]->RefreshMathML();
  TFmtNodePtr<TFmtMmlNode> copy(islands[0]->Duplicate());
  for (TFmtNode* shown : {static_cast<TFmtNode*>(islands[0]), static_cast<TFmtNode*>(copy.get())}) {
    std::vector<TFmtContentNode*> contents = All<TFmtContentNode>(shown);
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(Shown(contents.front()), "a\\oplus b");
  }
}

TEST_F(UseMarkup, ANetworkDocumentReadsNoLocalFile) {
  for (const std::string& name : {(folder_ / "table.xml").string(), FileUrl("table.xml")}) {
    SCOPED_TRACE(name);
    ReadFrom("http://example.com/doc.tex", "\\UseMarkup[T]{" + name + "} $\\Apply{rep}{x}$");
    // The table is current, but nothing was read into it.
    EXPECT_STREQ(GetCurrentMarkupTable(node_), "T");
    EXPECT_TRUE(GetLiveSymbol(InternSymbol("rep"), InternSymbol("T"), node_)->m_markup.IsEmpty());
    EXPECT_EQ(DisplayText(), "");
  }
}

}  // namespace
}  // namespace qvtest
