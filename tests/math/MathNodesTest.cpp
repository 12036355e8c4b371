// Groups, inline formulas, scripted nodes, infix fractions and picture
// points as the reader makes them: parsing, write-back, the DOM slots and
// the placement of scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DOMException.h"
#include "core/DomInterface.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtPointNode.h"
#include "math/TFmtScriptedNode.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

TEST(MathNodes, ReadingFormulasAndGroups) {
  const struct {
    const char* text;
    const char* latex;
    const char* errors;
  } rows[] = {
      {"${a}$", "${a}$", ""},
      {"$a}$", "$a$", "error 1: Out of context or unmatched '}' found while parsing in math mode. The '}' was ignored.\n"},
      {"{a", "{a}", "error 1: Unexpected end of document reached while looking for a '}'.\n"},
      {"$a", "$a$", ""},
      {"\\(a\\) b", "$a$ b", ""},
      {"$f''$", "${f}^{\\prime \\prime }$", ""},
      {"$f'$", "${f}^{\\prime }$", ""},
      // The red of a script outside mathematics is the reader's mark:
      // the script is written as it was read.
      {"a^b", "{a}^{b}",
       "error 1: A subscript or superscript was found outside math mode.\n"},
      {"$\\sum_{i}$", "$\\sum _{i}$", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
  }
  // A blank after a formula in text is a space again.
  TexTree spaced = ReadTexTree("$x$ y", nullptr);
  EXPECT_EQ(PlainTextOf(spaced.root.get()), "x y");
}

TEST(MathNodes, MakeGroupArgument) {
  auto* group = new TFmtGroupNode;
  EXPECT_EQ(MakeGroupArgument(group), group);
  TFmtNode::DeleteNode(group);
  auto* list = new TFmtCompoundNode;
  list->AppendItem(new TFmtGroupNode);
  FmtNodePtr bracketed(MakeGroupArgument(list));
  EXPECT_EQ(bracketed.get(), list);
  EXPECT_EQ(LaTeXOf(list), "{{}}");
  EXPECT_TRUE(list->GetFirstItem()->IsControlSequence(InternSymbol("_BEGINGROUP")));
  FmtNodePtr wrapped(MakeGroupArgument(new TFmtPointNode(1, 2)));
  EXPECT_EQ(wrapped->GetType(), &TFmtGroupNode::classType);
  EXPECT_EQ(LaTeXOf(wrapped.get()), "{(1,2)}");
}

class MathDom : public ::testing::Test {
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

  TFmtCompoundNode* root_ = nullptr;
  std::unique_ptr<XDocument> document_;
};

TEST_F(MathDom, ScriptSlotsAreReplacedNotInserted) {
  QVDomNode* script = Create("script");
  ASSERT_NE(script, nullptr);
  auto* e = reinterpret_cast<const QVDomElementTable*>(script->table);
  EXPECT_STREQ(e->getAttribute(script, "mod-type"), "replace-only");
  root_->GetInterface()->table->appendChild(root_->GetInterface(), script);
  EXPECT_EQ(DomOutline(root_), "compound\n  script\n    nucleus\n    subscript\n    superscript\n");
  XNodeList* slots = XNodeList::FromInterface(script->table->getChildNodes(script));
  QVDomNode* sub = slots->item(1);
  QVDomNode* x = document_->createTextNode("x");
  EXPECT_EQ(DomErrorOf([&] { script->table->appendChild(script, x); }), -3);
  QVDomNode* group = Create("group");
  group->table->appendChild(group, x);
  EXPECT_EQ(script->table->replaceChild(script, group, sub), sub);
  EXPECT_EQ(DomOutline(root_), "compound\n  script\n    nucleus\n    subscript\n      #text \"x\"\n    superscript\n");
  // x is no child of the script (the DOM refuses it before the slots do).
  EXPECT_EQ(DomErrorOf([&] { script->table->replaceChild(script, Create("group"), x); }), -8);
  auto* scripted = CheckedCast<TFmtScriptedNode>(root_->GetFirstItem());
  ASSERT_NE(scripted, nullptr);
  EXPECT_EQ(LaTeXOf(scripted), "{}_{x}");
  e->setAttribute(script, "limits", "nolimits");
  EXPECT_EQ(scripted->GetLimitsPlacement(), TFmtScriptedNode::kPlacementNoLimits);
  e->setAttribute(script, "limits", "sideways");
  EXPECT_STREQ(e->getAttribute(script, "limits"), "");
  // A group made by its role's name is a group of that name.
  QVDomNode* subscript = Create("subscript");
  EXPECT_STREQ(subscript->table->getNodeName(subscript), "subscript");
  EXPECT_EQ(ToFmtNode(GetOuterOf(NodeFromInterface(subscript)))->GetType(), &TFmtGroupNode::classType);
}

TEST_F(MathDom, FractionParts) {
  QVDomNode* over = Create("over");
  ASSERT_NE(over, nullptr);
  XNodeList* parts = XNodeList::FromInterface(over->table->getChildNodes(over));
  ASSERT_EQ(parts->getLength(), 2);
  EXPECT_STREQ(parts->item(0)->table->getNodeName(parts->item(0)), "top");
  EXPECT_STREQ(parts->item(1)->table->getNodeName(parts->item(1)), "bottom");
  EXPECT_EQ(DomErrorOf([&] { over->table->appendChild(over, Create("group")); }), -3);
  auto* fraction = static_cast<TFmtOverNode*>(ToFmtNode(GetOuterOf(NodeFromInterface(over))));
  EXPECT_TRUE(fraction->IsInfixFraction());
  CString description;
  EXPECT_STREQ(fraction->GetDescription(description), "\\over expression");
}

// A group whose subtree is exactly `height` levels high.
TFmtNode* NewChainOfHeight(int height) {
  auto* top = new TFmtGroupNode;
  TFmtCompoundNode* bottom = top;
  for (int level = 0; level < height; ++level) {
    auto* inner = new TFmtGroupNode;
    bottom->AppendItem(inner);
    bottom = inner;
  }
  return top;
}

QVDomNode* ChildOf(QVDomNode* node, int index) {
  return XNodeList::FromInterface(node->table->getChildNodes(node))->item(index);
}

int ChildCountOf(QVDomNode* node) { return XNodeList::FromInterface(node->table->getChildNodes(node))->getLength(); }

// Every class whose children sit in fixed slots takes DOM edits the same
// way: a slot's child is replaced or emptied in place, nothing is inserted
// or appended, and a new child whose subtree would reach one level deeper
// than the tree's bound is refused with the tree unchanged.
TEST_F(MathDom, FixedSlotsAreReplacedAndEmptiedAndRefuseTooDeepChildren) {
  // The element name of each class, its slots, and the levels a slot puts
  // between the node and a new child (2 where the slot may wrap it).
  const struct {
    const char* name;
    int slots;
    int levels;
  } kClasses[] = {
      {"over", 2, 1}, {"root", 2, 2}, {"script", 3, 1}, {"left-right", 3, 2}, {"link", 2, 2},
  };
  for (const auto& row : kClasses) {
    SCOPED_TRACE(row.name);
    QVDomNode* node = Create(row.name);
    ASSERT_NE(node, nullptr);
    root_->GetInterface()->table->appendChild(root_->GetInterface(), node);
    ASSERT_EQ(ChildCountOf(node), row.slots);
    const int depth = ToFmtNode(GetOuterOf(NodeFromInterface(node)))->GetDepth();
    // The highest subtree a slot takes: one more is a level too deep.
    const int fits = kMaxFmtTreeDepth - depth - row.levels;

    for (int slot = 0; slot < row.slots; ++slot) {
      SCOPED_TRACE(slot);
      QVDomNode* held = ChildOf(node, slot);
      TFmtNode* tooDeep = NewChainOfHeight(fits + 1);
      QVDomNode* deep = tooDeep->GetInterface();
      EXPECT_EQ(DomErrorOf([&] { node->table->replaceChild(node, deep, held); }), -3);
      EXPECT_EQ(ChildOf(node, slot), held);
      if (!tooDeep->GetParent()) TFmtNode::DeleteNode(tooDeep);

      TFmtNode* deepest = NewChainOfHeight(fits);
      EXPECT_EQ(node->table->replaceChild(node, deepest->GetInterface(), held), held);
      EXPECT_EQ(ChildCountOf(node), row.slots);
      EXPECT_EQ(deepest->GetRoot(), root_);
      EXPECT_LE(root_->GetSubtreeHeight(), kMaxFmtTreeDepth);

      // Removing empties the slot: the node keeps its number of children.
      QVDomNode* filled = ChildOf(node, slot);
      EXPECT_EQ(node->table->removeChild(node, filled), filled);
      EXPECT_EQ(ChildCountOf(node), row.slots);
      EXPECT_NE(ChildOf(node, slot), filled);
      EXPECT_NE(deepest->GetRoot(), root_);
    }

    const std::string before = DomOutline(root_);
    for (int height : {0, fits + 1}) {
      TFmtNode* child = NewChainOfHeight(height);
      QVDomNode* added = child->GetInterface();
      EXPECT_EQ(DomErrorOf([&] { node->table->appendChild(node, added); }), -3);
      EXPECT_EQ(DomErrorOf([&] { node->table->insertBefore(node, added, ChildOf(node, 0)); }), -3);
      if (!child->GetParent()) TFmtNode::DeleteNode(child);
    }
    EXPECT_EQ(DomOutline(root_), before);
  }
}

TEST(MathNodes, ScriptsArePlacedBesideOrAsLimits) {
  // The large operators carry the class of centred scripts.
  SetSymbolFlag("sum", InternSymbol("_CENTEREDSCRIPTS"));
  FormatPass pass;
  TexTree tree = ReadTexTree("$x_1^2 \\sum_i^n \\int_0^1 y_2 z^3$", nullptr);
  pass.LayOutAndDraw(tree.root.get(), 0, -200, false);
  auto* formula = static_cast<TFmtCompoundNode*>(tree.List()->GetFirstItem());
  ASSERT_EQ(formula->GetItemCount(), 5);
  auto* both = CheckedCast<TFmtScriptedNode>(formula->ItemAt(0));
  auto* sum = CheckedCast<TFmtScriptedNode>(formula->ItemAt(1));
  auto* integral = CheckedCast<TFmtScriptedNode>(formula->ItemAt(2));
  auto* low = CheckedCast<TFmtScriptedNode>(formula->ItemAt(3));
  auto* high = CheckedCast<TFmtScriptedNode>(formula->ItemAt(4));
  ASSERT_TRUE(both && sum && integral && low && high);
  EXPECT_FALSE(both->HasLimits());
  EXPECT_TRUE(sum->HasLimits()) << "\\sum takes limits inline too";
  EXPECT_FALSE(integral->HasLimits());
  const int t = GetFontPreferences()->GetLineThickness();
  // Beside: the subscript's top lies 4t below the superscript's bottom.
  const TFmtExtent& B = both->GetSubscript()->GetExtent();
  const TFmtExtent& P = both->GetSuperscript()->GetExtent();
  EXPECT_LE(both->GetSubscriptOffset() + B.height, both->GetSuperscriptOffset() - P.depth - 2 * t);
  EXPECT_GT(both->GetSuperscriptOffset(), 0);
  EXPECT_LT(both->GetSubscriptOffset(), 0);
  // Limits are centred on the operator.
  TFmtNode* nucleus = sum->GetNucleus();
  TFmtNode* below = sum->GetSubscript();
  const int centre = nucleus->GetX() + nucleus->GetExtent().width / 2;
  EXPECT_NEAR(below->GetX() + below->GetExtent().width / 2, centre, 1);
  EXPECT_LT(below->GetY(), nucleus->GetY() - nucleus->GetExtent().depth);
  // A lone subscript's top is never above 4H/5, a lone superscript's bottom
  // never below H/4.
  const int H = low->GetNucleus()->GetExtent().height;
  EXPECT_LE(low->GetSubscriptOffset() + low->GetSubscript()->GetExtent().height, 4 * H / 5);
  const int Hz = high->GetNucleus()->GetExtent().height;
  EXPECT_GE(high->GetSuperscriptOffset() - high->GetSuperscript()->GetExtent().depth, Hz / 4);
  RemoveSymbolProperty("sum", InternSymbol("_CENTEREDSCRIPTS"));
}

TEST(MathNodes, FractionsCentreTheNarrowerPart) {
  FormatPass pass;
  TexTree tree = ReadTexTree("$abc \\over d$ $a \\atop b$", nullptr);
  pass.LayOutAndDraw(tree.root.get(), 0, -200, false);
  auto* fraction = CheckedCast<TFmtOverNode>(static_cast<TFmtCompoundNode*>(tree.List()->ItemAt(0))->GetFirstItem());
  ASSERT_NE(fraction, nullptr);
  TFmtNode* top = fraction->GetTop();
  TFmtNode* bottom = fraction->GetBottom();
  const int small = GetFontPreferences()->GetSmallUnit();
  EXPECT_EQ(fraction->GetExtent().width, top->GetExtent().width + 2 * small);
  EXPECT_EQ(bottom->GetX() - fraction->GetX(), small + (top->GetExtent().width - bottom->GetExtent().width) / 2);
  EXPECT_GT(top->GetY(), fraction->GetY());
  EXPECT_LT(bottom->GetY(), fraction->GetY());
  EXPECT_GE(fraction->GetExtent().depth, 0);
  EXPECT_EQ(PlainTextOf(tree.root.get()), "(abc) / d a above b");
}

TEST(MathNodes, PicturePoints) {
  const struct {
    const char* text;
    double x, y;
    const char* next;
  } rows[] = {
      {"(1.5,-2)", 1.5, -2, ""}, {"(1,2", 0, 0, ""}, {"x", 0, 0, "x"}, {"( 3 , 4 )z", 3, 4, "z"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    TFmtPointNode point;
    point.Parse(&source);
    EXPECT_EQ(point.GetPointX(), row.x);
    EXPECT_EQ(point.GetPointY(), row.y);
    CString rest;
    source.GetToken(TRUE, TRUE) ? (void)(rest = "x") : (void)0;
    EXPECT_EQ(rest.IsEmpty(), std::string(row.next).empty());
  }
  TFmtPointNode point(1.5, -2);
  EXPECT_EQ(LaTeXOf(&point), "(1.5,-2)");
  TTexTokenSource again("test", "(1.5,-2)");
  TFmtPointNode read;
  read.Parse(&again);
  EXPECT_EQ(read.GetPointX(), 1.5);
  EXPECT_FALSE(read.IsEmpty());
  EXPECT_TRUE(TFmtPointNode().IsEmpty());
}

}  // namespace
}  // namespace qvtest
