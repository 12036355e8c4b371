// The formatted-node root and the formatted element: construction and
// copies with their companions, caret points, walks, selection, the DOM
// face (interfaces, child lists, attributes) and the LaTeX writers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XElement.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/NodeAreaCollector.h"
#include "format/TFmtEltNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "platform/SmallBlocks.h"
#include "mathml/MathMLNames.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {
namespace {

TEST(FmtNode, NewNodeIsEmptyWithAnXNodeCompanionAndANodeInterface) {
  TFmtNode node;
  EXPECT_EQ(node.GetExtent().TotalSize(), 0);
  EXPECT_EQ(node.GetFlags(), 0);
  EXPECT_EQ(node.GetX(), 0);
  EXPECT_EQ(node.GetY(), 0);
  XObject* companion = node.GetImplementation();
  ASSERT_NE(companion, &node);
  EXPECT_EQ(companion->GetType(), &XNode::classType);
  EXPECT_EQ(companion->GetOuter(), &node);
  QVDomNode* iface = InterfaceFromNode(&node);
  EXPECT_EQ(iface, node.GetInterface());
  EXPECT_EQ(QV_DOM_NODE_TYPE(iface), 0);
  EXPECT_STREQ(iface->table->getNodeName(iface), "#node");
  EXPECT_EQ(NodeFromInterface(iface), companion);
  // The companion forwards to the node's interface: a real table.
  EXPECT_STREQ(static_cast<XDomNode*>(companion)->getNodeName(), "#node");
  // The namespace query answers the formatted namespace.
  iface->table->setNodeValue(iface, nullptr);
  EXPECT_STREQ(iface->table->getNodeValue(iface), "tex");
}

TEST(FmtNode, CopyKeepsStateFlagsAndPositionWithItsOwnExtentAndCompanion) {
  TFmtNode node;
  node.SetSelected(TRUE);
  node.SetFlag(TFmtNode::kFlagRangeMark, TRUE);
  node.SetFlag(0x80, TRUE);  // a subclass bit is not copied by TFmtNode
  node.SetPosition(100, 50);
  node.GetExtent().Set(10, 3, 5);
  std::unique_ptr<TFmtNode> copy(node.Duplicate());
  EXPECT_TRUE(copy->IsSelected());
  EXPECT_EQ(copy->GetFlags(), TFmtNode::kFlagSelected | TFmtNode::kFlagRangeMark);
  EXPECT_EQ(copy->GetX(), 100);
  EXPECT_EQ(copy->GetY(), 50);
  EXPECT_NE(&copy->GetExtent(), &node.GetExtent());
  EXPECT_EQ(copy->GetExtent().width, 5);
  EXPECT_NE(copy->GetImplementation(), node.GetImplementation());
  EXPECT_EQ(copy->GetImplementation()->GetOuter(), copy.get());
}

// A document holds a formatted node for every word and blank (a megabyte
// of text, over a million of them): their sizes are watched here. Each node
// is made with the one companion of its class, never with a default one
// that its class then replaces; characters, words, blanks and elements make
// theirs only when first asked for it, and a copy does the same until then.
// An element's copy always makes a new one (a new serial), never a clone.
TEST(FmtNode, NodesAndCompanionsStaySmall) {
  EXPECT_LE(sizeof(XNode), 56u);
  EXPECT_LE(sizeof(XElement), 72u);
  EXPECT_LE(sizeof(TFmtNode), 64u);
  EXPECT_LE(sizeof(TFmtEltNode), 72u);
  EXPECT_LE(sizeof(TFmtCharacterDataNode), 64u);
  EXPECT_LE(sizeof(TFmtGlueNode), 80u);
  EXPECT_LE(sizeof(TFmtSequenceNode), 80u);
  InternSymbol("ab");
  const struct {
    const char* what;
    TFmtNode* (*make)();
    // Whether the companion is made on first use rather than with the node.
    bool late;
    // Whether a copy of a node whose companion is made takes a clone of it.
    bool copyClones;
  } rows[] = {
      {"node", [] { return new TFmtNode; }, false, true},
      {"character", []() -> TFmtNode* { return new TFmtCharacterNode('a'); }, true, true},
      {"word", []() -> TFmtNode* { return new TFmtSequenceNode("ab"); }, true, true},
      {"blank", []() -> TFmtNode* { return new TFmtGlueNode(kGlueTextSpace); }, true, true},
      {"element", []() -> TFmtNode* { return new TFmtEltNode; }, true, false},
  };
  for (const auto& row : rows) {
    const uint64_t blocks = row.late ? 1u : 2u;
    uint64_t before = qv::SmallBlockAllocations();
    std::unique_ptr<TFmtNode> node(row.make());
    EXPECT_EQ(qv::SmallBlockAllocations() - before, blocks) << row.what;
    EXPECT_EQ(node->IsImplementationMade(), !row.late) << row.what;
    before = qv::SmallBlockAllocations();
    std::unique_ptr<TFmtNode> early(node->Duplicate());
    EXPECT_EQ(qv::SmallBlockAllocations() - before, blocks) << row.what << " copied";
    // Asked for, the companion is made once, with its outer.
    before = qv::SmallBlockAllocations();
    XObject* companion = node->GetImplementation();
    EXPECT_EQ(qv::SmallBlockAllocations() - before, row.late ? 1u : 0u) << row.what << " asked";
    EXPECT_EQ(node->GetImplementation(), companion) << row.what;
    EXPECT_NE(companion, node.get()) << row.what;
    EXPECT_EQ(companion->GetOuter(), node.get()) << row.what;
    // A copy of a node whose companion is made takes a clone of it, or
    // (an element) makes a new one when asked.
    before = qv::SmallBlockAllocations();
    std::unique_ptr<TFmtNode> copy(node->Duplicate());
    EXPECT_EQ(qv::SmallBlockAllocations() - before, row.copyClones ? 2u : 1u) << row.what << " copied after";
    EXPECT_EQ(copy->IsImplementationMade(), row.copyClones) << row.what;
    for (TFmtNode* made : {copy.get(), early.get()}) {
      EXPECT_EQ(made->GetImplementation()->GetType(), companion->GetType()) << row.what;
      EXPECT_EQ(made->GetImplementation()->GetOuter(), made) << row.what;
    }
  }
}

TEST(FmtNode, CaretPoint) {
  struct Row {
    int height, depth, width;
    BOOL result;
    int y;
  };
  const Row rows[] = {{10, 0, 5, TRUE, 51}, {10, 3, 5, TRUE, 50}, {0, 0, 5, FALSE, 50}, {10, 3, 0, FALSE, 50}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.height << "," << r.depth << "," << r.width);
    TFmtNode node;
    node.SetPosition(100, 50);
    node.GetExtent().Set(r.height, r.depth, r.width);
    POINT p{};
    EXPECT_EQ(node.GetCaretPoint(&p), r.result);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, r.y);
  }
}

TEST(FmtNode, BaseAnswers) {
  TFmtNode node;
  CString text("old");
  EXPECT_STREQ(node.GetDescription(text), "general expression");
  node.SetPosition(10, 20);
  node.GetExtent().Set(5, 2, 8);
  RECT r;
  node.GetBoundingRect(&r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(r.right, 18);
  EXPECT_EQ(r.bottom, 18);
  EXPECT_TRUE(node.HitTest(POINT{10, 20}));
  EXPECT_FALSE(node.HitTest(POINT{18, 20}));
  EXPECT_EQ(node.Parse(nullptr), &node);
  EXPECT_TRUE(node.IsSelectable());
  EXPECT_EQ(node.NextChild(nullptr), nullptr);
}

TEST(FmtNode, LaTeXGroupAndOptionalWrapTheNodesOwnText) {
  TTestLeaf leaf('a');
  CString text;
  int column = 3;
  leaf.WriteLaTeXGroup(text, column);
  EXPECT_EQ(column, 6);
  EXPECT_EQ(leaf.WriteLaTeXOptional(text, column), 9);
  EXPECT_STREQ(text, "{a}[a]");
}

TEST(FmtNode, MathMLPlaceholderIsAnUnknownLeafOnANewLine) {
  TFmtNode node;
  CString text("<mrow>");
  node.WriteMathML(text, 4);
  EXPECT_STREQ(text, "<mrow>\n    <mi>UNKNOWN</mi>");
  EXPECT_EQ(g_mmlMi, InternSymbol("mi"));
  EXPECT_EQ(g_mmlAnnotationXml, InternSymbol("annotation-xml"));
  EXPECT_EQ(g_mmlXor, InternSymbol("xor"));
}

// A lower library makes nodes of upper classes by class name: only a
// registered formatted-node class answers, and only to its class name.
TEST(FmtNode, CreatedByClassNameThroughTheRegistry) {
  std::unique_ptr<TFmtNode> unit(CreateFmtNodeByClass("TFmtUnitNode"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetType(), &TFmtUnitNode::classType);
  std::unique_ptr<TFmtNode> element(CreateFmtNodeByClass("TFmtElementNode", "column-info"));
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->getNodeName(), "column-info") << "the argument reaches the factory";
  for (const char* name : {"unit", "XElement", "TFmtNoSuchNode", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(std::unique_ptr<TFmtNode>(CreateFmtNodeByClass(name)), nullptr) << (name ? name : "(null)");
}

TEST(FmtNode, WriteVerbatim) {
  struct Row {
    const char* text;
    int column;
    BOOL forced;
    const char* output;
    int endColumn;
  };
  const Row rows[] = {
      {"a\nb", 5, FALSE, "\n\\begin{verbatim}\na\nb\n\\end{verbatim}%\n", 0},
      {"a\nb", 0, FALSE, "\\begin{verbatim}\na\nb\n\\end{verbatim}%\n", 0},
      {"ab", 0, TRUE, "\\begin{verbatim}\nab\n\\end{verbatim}%\n", 0},
      {"ab", 4, FALSE, "\\verb|ab|", 13},
      {"a|b", 0, FALSE, "\\verb!a|b!", 10},
      // A text is never written as TeX, even one that starts with \verb.
      {"\\verb+x+\\input{y}", 2, FALSE, "\\verb|\\verb+x+\\input{y}|", 26},
      // A carriage return would end a \verb's line: it is written by its code.
      {"a\rb", 0, FALSE, "\\verb|a|{\\char13}\\verb|b|", 25},
      // A line the verbatim environment cannot hold: lines of \verb pieces.
      {"a\n\\end{verbatim}x\n", 0, FALSE, "\\verbatimlines{%\n\\verb|a|\\\\%\n\\verb|\\end{verbatim}x|\\\\%\n\\verb||}%\n", 0},
      {"", 0, FALSE, "\\verb||", 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CString out;
    int column = r.column;
    WriteVerbatim(r.text, out, column, r.forced);
    EXPECT_STREQ(out, r.output);
    EXPECT_EQ(column, r.endColumn);
  }
}

// A text that holds every delimiter is written as \verb pieces whose own
// delimiter each piece lacks, and the pieces give the text back.
TEST(FmtNode, WriteVerbatimSplitsATextThatHoldsEveryDelimiter) {
  const std::string text = std::string("x") + VerbDelimiterCandidates() + "y" + VerbDelimiterCandidates() + "z";
  CString out;
  int column = 0;
  WriteVerbatim(text.c_str(), out, column, FALSE);
  const std::string written(static_cast<const char*>(out));
  EXPECT_EQ(column, int(written.size()));
  std::string back;
  size_t pos = 0;
  int pieces = 0;
  while (pos < written.size()) {
    ASSERT_EQ(written.compare(pos, 5, "\\verb"), 0) << written;
    const char delimiter = written[pos + 5];
    const size_t end = written.find(delimiter, pos + 6);
    ASSERT_NE(end, std::string::npos) << written;
    back += written.substr(pos + 6, end - pos - 6);
    pos = end + 1;
    ++pieces;
  }
  EXPECT_EQ(back, text);
  EXPECT_GE(pieces, 2);
}

class FmtNodeTreeTest : public FmtDocumentFixture {
 protected:
  // root[ a, e[ b, c ], d ]
  void Build() {
    a_ = root_->AppendItem(new TTestLeaf('a'));
    e_ = static_cast<TFmtElementNode*>(root_->AppendItem(new TFmtElementNode("group")));
    b_ = e_->AppendItem(new TTestLeaf('b'));
    c_ = e_->AppendItem(new TTestLeaf('c'));
    d_ = root_->AppendItem(new TTestLeaf('d'));
  }
  TFmtNode *a_, *b_, *c_, *d_;
  TFmtElementNode* e_;
};

TEST_F(FmtNodeTreeTest, WalksParentsAndLeaves) {
  Build();
  std::string order;
  root_->ForEachNode(
      [](TFmtNode* n, void* data) {
        auto* leaf = dynamic_cast<TTestLeaf*>(n);
        *static_cast<std::string*>(data) += leaf ? leaf->Letter() : '*';
      },
      &order);
  EXPECT_EQ(order, "*a*bcd");
  EXPECT_EQ(c_->GetParent(), e_);
  EXPECT_EQ(c_->GetRoot(), root_);
  EXPECT_EQ(c_->GetTopLevelNode(), e_);
  EXPECT_EQ(root_->GetTopLevelNode(), root_);
  EXPECT_EQ(root_->GetParent(), nullptr);  // the document is no formatted node
  EXPECT_EQ(c_->GetDepth(), 2);
  EXPECT_EQ(root_->GetSubtreeHeight(), 2);

  std::string forward, backward;
  for (TFmtNode* n = a_->NextLeaf(nullptr); n; n = n->GetParent() ? n->GetParent()->NextLeaf(n) : nullptr)
    forward += static_cast<TTestLeaf*>(n)->Letter();
  EXPECT_EQ(forward, "abcd");
  for (TFmtNode* n = d_->PreviousLeaf(nullptr); n; n = n->GetParent() ? n->GetParent()->PreviousLeaf(n) : nullptr)
    backward += static_cast<TTestLeaf*>(n)->Letter();
  EXPECT_EQ(backward, "dcba");
}

// Children under a point and in a rectangle (y grows upward: a box spans
// y - depth to y + height).
TEST_F(FmtNodeTreeTest, ChildrenUnderAPointAndInARectangle) {
  Build();
  a_->SetPosition(12, 0);
  a_->GetExtent().Set(10, 0, 4);
  e_->SetPosition(0, 0);
  e_->GetExtent().Set(8, 2, 10);
  d_->SetPosition(100, 0);
  d_->GetExtent().Set(10, 0, 10);
  EXPECT_EQ(root_->ChildAtPoint(POINT{13, 5}), a_);
  EXPECT_EQ(root_->ChildAtPoint(POINT{1, 5}), e_);
  EXPECT_EQ(root_->ChildAtPoint(POINT{50, 50}), nullptr);

  // Only what shows inside, largest visible area first.
  CNodeAreaCollector collector(RECT{14, 20, 0, 0});
  EXPECT_EQ(root_->CollectChildrenInRect(&collector), nullptr);
  ASSERT_EQ(collector.GetCount(), 2);
  EXPECT_EQ(collector.GetNode(0), e_);
  EXPECT_EQ(collector.GetArea(0), 8 * 10);  // the part below y = 0 is outside
  EXPECT_EQ(collector.GetNode(1), a_);
  EXPECT_EQ(collector.GetArea(1), 2 * 10);
  TTestLeaf flat;
  flat.GetExtent().Set(10, 0, 0);
  collector.Add(&flat);
  EXPECT_EQ(collector.GetCount(), 2);
}

TEST_F(FmtNodeTreeTest, SelectionCoversTheSubtreeAndClearingItClearsHighlights) {
  Build();
  e_->SetSelected(TRUE);
  e_->SetHighlighted(TRUE);
  EXPECT_TRUE(b_->IsSelected() && c_->IsSelected() && e_->IsSelected());
  EXPECT_FALSE(a_->IsSelected());
  EXPECT_TRUE(c_->IsHighlighted());
  e_->SetSelected(FALSE);
  EXPECT_FALSE(b_->IsSelected() || c_->IsSelected() || e_->IsSelected());
  EXPECT_EQ(static_cast<TTestLeaf*>(b_)->clearedHighlights, 1);
  EXPECT_EQ(static_cast<TTestLeaf*>(a_)->clearedHighlights, 0);
}

TEST_F(FmtNodeTreeTest, DomInterfaceOfAnElement) {
  Build();
  QVDomNode* e = e_->GetInterface();
  EXPECT_EQ(QV_DOM_NODE_TYPE(e), 1);
  EXPECT_STREQ(E(e)->getTagName(e), "group");
  EXPECT_EQ(E(e)->getTagName(e), e->table->getNodeName(e));
  EXPECT_EQ(e->table->getFirstChild(e), b_->GetInterface());
  EXPECT_EQ(e->table->getLastChild(e), c_->GetInterface());
  QVDomNode* b = b_->GetInterface();
  EXPECT_EQ(b->table->getNextSibling(b), c_->GetInterface());
  EXPECT_EQ(b->table->getParentNode(b), e);
  EXPECT_EQ(b->table->getOwnerDocument(b), doc_);
  EXPECT_TRUE(e->table->hasChildNodes(e));
  XNodeList* found = XNodeList::FromInterface(E(root_->GetInterface())->getElementsByTagName(root_->GetInterface(), "group"));
  ASSERT_EQ(found->getLength(), 1);
  EXPECT_EQ(found->item(0), e);
}

TEST_F(FmtNodeTreeTest, AttributesOfAFormattedElement) {
  Build();
  TFmtElementNode* left = NewElement("left");
  QVDomNode* l = left->GetInterface();
  EXPECT_STREQ(l->table->getNodeName(l), "left");
  EXPECT_STREQ(E(l)->getAttribute(l, "mod-type"), "read-write");
  left->AppendItem(new TTestLeaf('q'));
  left->SetSelected(TRUE);
  EXPECT_STREQ(E(l)->getAttribute(l, "is-selected"), "true");

  XNamedNodeMap* map = XNamedNodeMap::FromInterface(l->table->getAttributes(l));
  ASSERT_EQ(map->getLength(), 3);
  const char* names[] = {"serial", "mod-type", "is-selected"};
  for (int k = 0; k < 3; ++k) EXPECT_STREQ(map->item(k)->table->getNodeName(map->item(k)), names[k]);
  // Attribute nodes read the element's current values.
  auto* attr = reinterpret_cast<const QVDomAttrTable*>(map->item(2)->table);
  EXPECT_STREQ(attr->getValue(map->item(2)), "true");

  E(l)->setAttribute(l, "is-selected", "yes");
  EXPECT_STREQ(E(l)->getAttribute(l, "is-selected"), "false");
  EXPECT_STREQ(attr->getValue(map->item(2)), "false");
  EXPECT_FALSE(left->IsSelected() || left->ItemAt(0)->IsSelected());
  EXPECT_EQ(DomErrorOf([&] { E(l)->setAttribute(l, "foo", "1"); }), -7);
  EXPECT_EQ(E(l)->getAttributeNode(l, "is-selected"), map->item(2));
  EXPECT_EQ(E(l)->getAttributeNode(l, "foo"), nullptr);
  E(l)->normalize(l);  // nothing to merge
  E(l)->setAttribute(l, "is-selected", "true");
  EXPECT_TRUE(left->ItemAt(0)->IsSelected());
}

TEST_F(FmtNodeTreeTest, PlainElementIsReadOnly) {
  auto* plain = new TFmtEltNode;
  root_->AppendItem(plain);
  QVDomNode* p = plain->GetInterface();
  EXPECT_STREQ(E(p)->getAttribute(p, "mod-type"), "read-only");
  EXPECT_STREQ(p->table->getNodeName(p), "#element");
  TTestLeaf leaf;
  EXPECT_EQ(DomErrorOf([&] { p->table->appendChild(p, leaf.GetInterface()); }), -3);
  EXPECT_EQ(leaf.GetParent(), nullptr);
}

TEST_F(FmtNodeTreeTest, CopyOfAnElementHasItsOwnXElement) {
  Build();
  std::unique_ptr<TFmtElementNode> copy(e_->Duplicate());
  XElement* mine = copy->GetElementImplementation();
  ASSERT_NE(CheckedCast<XElement>(mine), nullptr);
  EXPECT_NE(mine, e_->GetElementImplementation());
  EXPECT_EQ(mine->GetOuter(), copy.get());
  EXPECT_NE(mine->GetSerial(), e_->GetElementImplementation()->GetSerial());
  EXPECT_STREQ(copy->getNodeName(), "group");
  EXPECT_EQ(Children(copy->GetInterface()), "bc");
  EXPECT_EQ(copy->ItemAt(0)->GetParent(), copy.get());
}

// Elements make their XElement when first asked, but take their serials
// when made: asked in the other order, they still count in the order they
// were made. A list that made no companion is the parent of its children
// all the same, through its own hooks and through the DOM, and the parent
// link holds when the list's companion is made after its children's.
TEST(FmtNode, LateElementsKeepTheirSerialsAndParents) {
  TFmtEltNode first;
  TFmtEltNode second;
  const int secondSerial = second.GetElementImplementation()->GetSerial();
  EXPECT_EQ(first.GetElementImplementation()->GetSerial(), secondSerial - 1);
  EXPECT_STREQ(second.getAttribute("serial"), std::to_string(secondSerial).c_str());

  auto* outer = new TFmtCompoundNode;
  auto* inner = new TFmtCompoundNode;
  auto* leaf = new TTestLeaf('x');
  inner->AppendItem(leaf);
  outer->AppendItem(inner);
  EXPECT_FALSE(outer->IsImplementationMade());
  EXPECT_FALSE(inner->IsImplementationMade());
  EXPECT_EQ(inner->GetParent(), outer);
  EXPECT_EQ(leaf->GetParent(), inner);
  EXPECT_FALSE(outer->IsEmpty());
  // The DOM reaches the leaf's parent, which makes the companions it needs.
  QVDomNode* parent = leaf->GetInterface()->table->getParentNode(leaf->GetInterface());
  EXPECT_EQ(parent, inner->GetInterface());
  QVDomNode* grand = parent->table->getParentNode(parent);
  EXPECT_EQ(grand, outer->GetInterface());
  EXPECT_EQ(inner->GetParent(), outer);
  QVDomNodeList* children = grand->table->getChildNodes(grand);
  ASSERT_EQ(children->table->getLength(children), 1);
  EXPECT_EQ(children->table->item(children, 0), inner->GetInterface());
  TFmtNode::DeleteNode(outer);
}

}  // namespace
}  // namespace qvtest
