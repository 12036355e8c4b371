// The horizontal list: the token loop, merging (flattening, infix
// fractions, scripts), layout, the LaTeX and plain-text writers, and its
// DOM face (one text node per run of words and spaces).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DomInterface.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtSequenceNode.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// A node whose extent a test chooses.
class TSizedLeaf : public TTestLeaf {
 public:
  TSizedLeaf(int height, int depth, int width) : m_h(height), m_d(depth), m_w(width) {}
  TFmtExtent* ComputeExtent(TFmtContext*) override {
    GetExtent().Set(m_h, m_d, m_w);
    return &GetExtent();
  }

 private:
  int m_h, m_d, m_w;
};

std::string Extent(const TFmtExtent& e) {
  return std::to_string(e.height) + " " + std::to_string(e.depth) + " " + std::to_string(e.width);
}

std::string Letters(TFmtCompoundNode* list) {
  std::string out;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    auto* leaf = dynamic_cast<TTestLeaf*>(list->ItemAt(i));
    out += leaf ? std::string(1, leaf->Letter()) : "?";
  }
  return out;
}

TEST(HorizontalList, PlainListsAreFlattenedGroupsKept) {
  const int live = TTestLeaf::LiveCount();
  {
    TFmtCompoundNode list;
    list.AppendItemMerging(new TTestLeaf('x'));
    auto* inner = new TFmtCompoundNode;
    inner->AppendItem(new TTestLeaf('a'));
    auto* innermost = new TFmtCompoundNode;
    innermost->AppendItem(new TTestLeaf('b'));
    inner->AppendItem(innermost);
    inner->AppendItem(new TTestLeaf('c'));
    list.AppendItemMerging(inner);  // and the emptied lists are deleted
    EXPECT_EQ(Letters(&list), "xabc");
    EXPECT_EQ(TTestLeaf::LiveCount(), live + 4);
    TFmtNode* group = CreateFmtNodeByClass("TFmtGroupNode");
    ASSERT_NE(group, nullptr);
    static_cast<TFmtCompoundNode*>(group)->AppendItem(new TTestLeaf('g'));
    list.AppendItemMerging(group);
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetLastItem(), group);
  }
  EXPECT_EQ(TTestLeaf::LiveCount(), live);
}

TEST(HorizontalList, FormulasScriptsAndFractions) {
  const struct {
    const char* text;
    const char* dom;
  } rows[] = {
      // An infix fraction takes the whole list before it as numerator.
      {"$a+b \\over c$",
       "compound\n  inline-math\n    over\n      top\n        #text \"a\"\n        control-sequence\n        #text \"b\"\n"
       "      bottom\n        #text \"c\"\n"},
      // ... also a fraction before it.
      {"$a \\over b \\over c$",
       "compound\n  inline-math\n    over\n      top\n        over\n          top\n            #text \"a\"\n"
       "          bottom\n            #text \"b\"\n      bottom\n        #text \"c\"\n"},
      // An infix fraction in an empty list has an empty numerator.
      {"$\\over c$", "compound\n  inline-math\n    over\n      top\n      bottom\n        #text \"c\"\n"},
      {"$x_1^2$",
       "compound\n  inline-math\n    script\n      nucleus\n        #text \"x\"\n      subscript\n        #text \"1\"\n"
       "      superscript\n        #text \"2\"\n"},
      {"$x^2_3$",
       "compound\n  inline-math\n    script\n      nucleus\n        #text \"x\"\n      subscript\n        #text \"3\"\n"
       "      superscript\n        #text \"2\"\n"},
      // A second superscript stays a script node of its own.
      {"$x^2^3$",
       "compound\n  inline-math\n    script\n      nucleus\n        #text \"x\"\n      subscript\n      superscript\n"
       "        #text \"2\"\n    script\n      nucleus\n      subscript\n      superscript\n        #text \"3\"\n"},
      // A script with nothing before it keeps its empty nucleus.
      {"$^2$", "compound\n  inline-math\n    script\n      nucleus\n      subscript\n      superscript\n        #text \"2\"\n"},
      {"$a$$b$", "compound\n  inline-math\n    #text \"a\"\n  inline-math\n    #text \"b\"\n"},
      {"$ a + b $", "compound\n  inline-math\n    #text \"a\"\n    control-sequence\n    #text \"b\"\n"},
      {"{a}", "compound\n  group\n    #text \"a\"\n"},
      {"foo bar\\foo baz", "compound\n  #text \"foo bar\"\n  control-sequence\n  #text \"baz\"\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_TRUE(tree.errors.empty());
    auto document = std::make_unique<XDocument>(tree.root->GetInterface());
    tree.root->SetParent(document.get());
    EXPECT_EQ(DomOutline(tree.root.get()), row.dom);
    tree.root.reset();
  }
}

TEST(HorizontalList, WritersOfTheList) {
  const struct {
    const char* text;
    const char* latex;
    const char* plain;
  } rows[] = {
      {"{a}", "{a}", "a"},
      {"$x$", "$x$", "x"},
      {"$a+b \\over c$", "$a+b\\over c$", "(a+b) / c"},
      {"$x_1$", "${x}_{1}$", "x_1"},
      {"a~b", "a~b", "a b"},
      {"``q'' -- x", "``q'' -- x", "\"q\" -- x"},
      {"\\%\\{", "\\%\\{", "%{"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
    // What the list writes reads back and writes itself again (a formula
    // writes a blank on each side, which reads back as one space).
    const std::string once = LaTeXOf(ReadTexTree(row.latex, nullptr).root.get());
    EXPECT_EQ(LaTeXOf(ReadTexTree(once, nullptr).root.get()), once);
    EXPECT_EQ(PlainTextOf(ReadTexTree(row.latex, nullptr).root.get()).substr(0, std::string(row.plain).size()),
              row.plain);
  }
}

TEST(HorizontalList, HandlersEndTheListAndGiveTokensBack) {
  TTexTokenSource source("test", "ab;cd");
  TFmtCompoundNode list;
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource*) { return token->IsCharacter(';') ? 1 : 2; };
  int stop = -1;
  list.ParseTokens(&source, &stop, &handlers);
  EXPECT_EQ(stop, kListEndedByHandler);
  EXPECT_EQ(list.GetItemCount(), 1);  // the word "ab"
  TTexTokenPtr next = source.GetToken(TRUE, TRUE);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsCharacter(';'));
  // Any other answer consumes the token and reads on.
  handlers.character = [](TTexToken*, TTexTokenSource*) { return 3; };
  TTexTokenSource skipping("test", "a;b");
  TFmtCompoundNode none;
  none.ParseTokens(&skipping, &stop, &handlers);
  EXPECT_EQ(stop, kListEndedWithInput);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(HorizontalList, LayoutPutsItemsEdgeToEdge) {
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtCompoundNode empty;
  empty.ComputeExtent(&pass.Context());
  EXPECT_EQ(Extent(empty.GetExtent()), "0 0 0");
  TFmtCompoundNode list;
  list.AppendItem(new TSizedLeaf(5, -3, 10));
  list.AppendItem(new TSizedLeaf(7, -1, 4));
  list.SetPosition(100, 50);
  list.ComputeExtent(&pass.Context());
  EXPECT_EQ(Extent(list.GetExtent()), "7 0 14") << "negative depths give depth 0";
  EXPECT_EQ(list.ItemAt(1)->GetX(), 110);
  EXPECT_EQ(list.ItemAt(1)->GetY(), 50);
}

TEST(HorizontalList, DetachedEndItemsLeaveTheirRun) {
  TexTree tree = ReadTexTree("ab cd", nullptr);
  TFmtCompoundNode* list = tree.List();
  auto* first = CheckedCast<TFmtCharacterDataNode>(list->GetFirstItem());
  ASSERT_NE(first, nullptr);
  XTextData* run = first->GetTextNode();
  EXPECT_STREQ(run->getData(), "ab cd");
  FmtNodePtr last(list->DetachLastItem());
  EXPECT_STREQ(run->getData(), "ab ");
  // Appended character data joins the run of the last item.
  list->AppendItem(new TFmtSequenceNode(InternSymbol("ef")));
  EXPECT_STREQ(run->getData(), "ab ef");
  list->PrependItem(new TFmtCharacterNode('>'));
  EXPECT_STREQ(run->getData(), ">ab ef");
  list->TrimTrailingSpace();
  list->TrimLeadingSpace();
  EXPECT_EQ(list->GetItemCount(), 4);
}

TEST(HorizontalList, TheDomEditsWordsAsTextsOfRuns) {
  TexTree tree = ReadTexTree("ab cd\\x ef", nullptr);
  auto document = std::make_unique<XDocument>(tree.root->GetInterface());
  tree.root->SetParent(document.get());
  QVDomNode* list = tree.root->GetInterface();
  EXPECT_STREQ(reinterpret_cast<const QVDomElementTable*>(list->table)->getAttribute(list, "mod-type"), "read-write");
  XNodeList* children = XNodeList::FromInterface(list->table->getChildNodes(list));
  ASSERT_EQ(children->getLength(), 3);
  QVDomNode* run = children->item(0);
  // Removing a run's text takes all its words out of the list.
  list->table->removeChild(list, run);
  EXPECT_EQ(tree.List()->GetItemCount(), 2);
  EXPECT_EQ(DomOutline(tree.root.get()), "compound\n  control-sequence\n  #text \"ef\"\n");
  // A DOM text inserted into the list becomes its words, before the
  // reference.
  QVDomNode* text = document->createTextNode("gh ij");
  list->table->insertBefore(list, text, list->table->getFirstChild(list));
  EXPECT_EQ(DomOutline(tree.root.get()), "compound\n  #text \"gh ij\"\n  control-sequence\n  #text \"ef\"\n");
  EXPECT_EQ(LaTeXOf(tree.root.get()), "gh ij\\x ef");
  // A fraction's numerator is a list named "top", made through the DOM too.
  QVDomNode* top = document->createElement("top");
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->table->getNodeName(top), "top");
  EXPECT_EQ(ToFmtNode(GetOuterOf(NodeFromInterface(top)))->GetType(), &TFmtCompoundNode::classType);
  tree.root.reset();
}

}  // namespace
}  // namespace qvtest
