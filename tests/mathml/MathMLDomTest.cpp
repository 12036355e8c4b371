// The DOM of MathML trees, reached as other programs reach it: through the
// interface tables by entry number.
#include <gtest/gtest.h>

#include <string>

#include "core/XText.h"
#include "core/XType.h"
#include "mathml/MathMLAttributes.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"
#include "tests/mathml/MathMLTestSupport.h"
#include "tests/support/DomTestSupport.h"

namespace qvtest {
namespace {

// The table pointer of a node is reinterpreted without any check, so E may be given only elements
// (or the document, for the entries shared by all nodes) and T only text nodes. A wrong kind would
// call through the wrong entries.
const QVDomElementTable* E(QVDomNode* n) { return reinterpret_cast<const QVDomElementTable*>(n->table); }
const QVDomTextTable* T(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
// The list is fetched twice, once to reach its table and once as the object passed to item, so
// this relies on getChildNodes returning the same list for the same node.
QVDomNode* Child(QVDomNode* n, int i) { return n->table->getChildNodes(n)->table->item(n->table->getChildNodes(n), i); }
int ChildCount(QVDomNode* n) {
  QVDomNodeList* list = n->table->getChildNodes(n);
  return list->table->getLength(list);
}
// Turns a C string into something EXPECT_EQ compares by content, and keeps null apart from the
// empty string: null reads as "(null)", "" stays "". Expected values go through it too, so null
// matches null.
std::string Str(const char* text) { return text ? text : "(null)"; }

class MathMLDom : public MathMLFixture {
 protected:
  QVDomNode* ReadIface(const std::string& text) { return Read(text)->GetInterface(); }
  // A new element made by the document in the MathML namespace.
  QVDomNode* NewElement(const char* name) {
    return E(doc())->node.getOwnerDocument ? reinterpret_cast<const QVDomDocumentTable*>(doc()->table)
                                                  ->createElement(doc(), (std::string("mml:") + name).c_str())
                                            : nullptr;
  }
  QVDomNode* doc() { return document_->GetInterface(); }
};

TEST_F(MathMLDom, CloneNodeNeedsDeepAndCopiesSerialsAfterNewOnes) {
  QVDomNode* frac = ReadIface("<mfrac><mi>a</mi><mi>b</mi></mfrac>");
  QVDomNode* text = Child(Child(frac, 0), 0);
  // A shallow clone (deep is 0) raises -9 for an element and for its text alike; only the deep
  // call below yields a copy.
  for (QVDomNode* node : {frac, text}) EXPECT_EQ(DomErrorOf([&] { node->table->cloneNode(node, 0); }), -9);
  QVDomNode* copy = frac->table->cloneNode(frac, 1);
  ASSERT_TRUE(copy);
  // The copy has no parent yet, so the document must list it among its detached nodes.
  EXPECT_TRUE(document_->IsDetachedNode(copy));
  EXPECT_TRUE(CheckedCast<TMmlFractionNode>(MathMLNodeOfInterface(copy)));
  auto* copied = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(copy));
  ASSERT_EQ(copied->ChildCount(), 2);
  EXPECT_EQ(Str(CheckedCast<TMmlPCDataNode>(CheckedCast<TMmlElementNode>(copied->ChildAt(1))->ChildAt(0))->getData()),
            "b");
  // The copy's own "serial" is new and comes first; the source's follows.
  QVDomNamedNodeMap* map = copy->table->getAttributes(copy);
  // Both the copy's own attributes and the source's are in the map: the copy's serial and its
  // "read-write" entry at 0 and 1, the source's starting at 2.
  ASSERT_EQ(map->table->getLength(map), 4);
  auto value = [&](int i) {
    QVDomNode* a = map->table->item(map, i);
    return Str(reinterpret_cast<const QVDomAttrTable*>(a->table)->getValue(a));
  };
  // Two entries are named "serial", and a lookup by name yields the first. That is why the copy
  // answers with its own serial and not with the one carried over from the source.
  EXPECT_EQ(value(0), Str(E(copy)->getAttribute(copy, "serial")));
  EXPECT_EQ(value(2), Str(E(frac)->getAttribute(frac, "serial")));
  EXPECT_NE(value(0), value(2));
  EXPECT_EQ(value(1), "read-write");
}

// Serials count the elements made: a copied element takes exactly one, so
// the element made after a copy of three elements is four on.
TEST_F(MathMLDom, CopyTakesOneSerialPerElement) {
  // The fraction and its two identifiers are three elements. If `before` has serial n, the copies
  // take n+1 to n+3 and `after` gets n+4. Deleting the duplicate first gives no serial back.
  auto* frac = static_cast<TMmlElementNode*>(Read("<mfrac><mi>a</mi><mi>b</mi></mfrac>"));
  TMmlElementNode before("mi");
  TMmlNode::DeleteNode(frac->Duplicate());
  TMmlElementNode after("mi");
  EXPECT_EQ(after.GetElementImplementation()->GetSerial() - before.GetElementImplementation()->GetSerial(), 4);
}

// Setting a null node value arms a query: the next getNodeValue returns the namespace URI, and the
// one after it the ordinary value again. The two reads in the loop must therefore stay in this
// order, with nothing reading the value in between.
TEST_F(MathMLDom, NamespaceQueryAnswersOnceOnEveryKindOfNode) {
  QVDomNode* mi = ReadIface("<mi>x</mi>");
  QVDomNode* text = Child(mi, 0);
  auto* data = new TMmlTextDataNode("v");
  Own(data);
  QVDomNode* textNode = data->GetInterface();
  const struct {
    QVDomNode* node;
    const char* value;
  } cases[] = {{mi, nullptr}, {text, "x"}, {textNode, "v"}};
  for (const auto& c : cases) {
    c.node->table->setNodeValue(c.node, nullptr);
    EXPECT_EQ(Str(c.node->table->getNodeValue(c.node)), "http://www.w3.org/1998/Math/MathML");
    EXPECT_EQ(Str(c.node->table->getNodeValue(c.node)), Str(c.value));
  }
  // Only null is taken as the query on an element; a real value raises -7, since elements have no
  // node value to set.
  EXPECT_EQ(DomErrorOf([&] { mi->table->setNodeValue(mi, "v"); }), -7);
}

TEST_F(MathMLDom, ModificationTypeComesFromTheFirstModTypeAttribute) {
  // The element already has its own mod-type entry ahead of the parsed one, so "read-only" from
  // the source text is neither read back nor enforced, and the append below succeeds. setAttribute
  // later changes the entry that counts.
  QVDomNode* row = ReadIface("<mrow mod-type=\"read-only\"><mi>a</mi></mrow>");
  EXPECT_EQ(Str(E(row)->getAttribute(row, "mod-type")), "read-write");
  EXPECT_EQ(DomErrorOf([&] { row->table->appendChild(row, NewElement("mi")); }), 0);
  EXPECT_EQ(ChildCount(row), 2);
  E(row)->setAttribute(row, "mod-type", "read-only");
  QVDomNode* mn = NewElement("mn");
  EXPECT_EQ(DomErrorOf([&] { row->table->appendChild(row, mn); }), -3);
  EXPECT_EQ(DomErrorOf([&] { row->table->removeChild(row, Child(row, 0)); }), -3);
  // A refused append must leave the new element where it was, on the detached list, so that it can
  // be used again for the replacement below.
  EXPECT_TRUE(document_->IsDetachedNode(mn));
  E(row)->setAttribute(row, "mod-type", "replace-only");
  // "replace-only" still refuses anything that changes the number of children; an exchange of one
  // child for another passes.
  EXPECT_EQ(DomErrorOf([&] { row->table->insertBefore(row, mn, nullptr); }), -3);
  EXPECT_EQ(DomErrorOf([&] { row->table->replaceChild(row, mn, Child(row, 0)); }), 0);
  EXPECT_EQ(Str(Child(row, 0)->table->getNodeName(Child(row, 0))), "mn");
  // A value outside the table's list reads as its default.
  E(row)->setAttribute(row, "mod-type", "bogus");
  EXPECT_EQ(Str(E(row)->getAttribute(row, "mod-type")), "read-write");
}

// Each tab, carriage return and line feed becomes one blank, so "\r\n" gives two. An empty value
// becomes a single blank, which means the node has exactly one part in every case.
TEST_F(MathMLDom, TextNodeValueBecomesOnePartWithBlanks) {
  const struct {
    const char* value;
    const char* part;
  } cases[] = {{"a\tb", "a b"}, {"\t", " "}, {"", " "}, {"x", "x"}, {"a\r\nb", "a  b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto* text = new TMmlTextDataNode;
    Own(text);
    QVDomNode* node = text->GetInterface();
    node->table->setNodeValue(node, c.value);
    ASSERT_EQ(text->GetTextImplementation()->GetPartCount(), 1);
    EXPECT_EQ(Str(text->GetTextImplementation()->FirstPart()->DataImpl()), c.part);
    EXPECT_EQ(Str(T(node)->characterData.getData(node)), c.part);
  }
}

TEST_F(MathMLDom, CharacterDataShowsAsATextNodeOfItsElement) {
  QVDomNode* mi = ReadIface("<mi>xy</mi>");
  auto* element = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(mi));
  QVDomNode* text = mi->table->getFirstChild(mi);
  ASSERT_TRUE(text);
  EXPECT_EQ(QV_DOM_NODE_TYPE(text), QV_DOM_TEXT_NODE);
  EXPECT_EQ(Str(text->table->getNodeName(text)), "#text");
  EXPECT_EQ(text->table->getParentNode(text), mi);
  EXPECT_EQ(mi->table->getLastChild(mi), text);
  // The text seen through the DOM is the very node held in the element's child list, not a wrapper
  // made for the caller, which is why the edits below show in the tree.
  EXPECT_EQ(MathMLNodeOfInterface(text), element->ChildAt(0));
  // Data edits change the character data itself.
  T(text)->characterData.setData(text, "pq");
  auto* data = CheckedCast<TMmlPCDataNode>(element->ChildAt(0));
  ASSERT_TRUE(data);
  EXPECT_EQ(Str(data->getData()), "pq");
  T(text)->characterData.appendData(text, "r");
  EXPECT_EQ(Str(T(text)->characterData.getData(text)), "pqr");
  // The DOM layer's split puts the new node, holding the head, before.
  QVDomNode* head = T(text)->splitText(text, 1);
  ASSERT_TRUE(head);
  EXPECT_EQ(BriefMathMLTree(element), "mi[\"p\", \"qr\"]");
  EXPECT_EQ(head, Child(mi, 0));
  EXPECT_EQ(text, Child(mi, 1));
  EXPECT_EQ(ChildCount(mi), 2);
  // DOM normalize joins them again.
  E(mi)->normalize(mi);
  EXPECT_EQ(BriefMathMLTree(element), "mi[\"pqr\"]");
  E(mi)->setAttribute(mi, "mod-type", "read-only");
  // The child is fetched again because the test does not fix which of the two nodes survived the
  // join. In a read-only element a split raises -7, whereas refused child edits raise -3.
  EXPECT_EQ(DomErrorOf([&] { T(Child(mi, 0))->splitText(Child(mi, 0), 1); }), -7);
  EXPECT_EQ(BriefMathMLTree(element), "mi[\"pqr\"]");
}

TEST_F(MathMLDom, ChildEditsKeepTheTreeTheDetachedListAndTheChildList) {
  QVDomNode* row = ReadIface("<mrow><mi>a</mi><mi>b</mi></mrow>");
  auto* element = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(row));
  EXPECT_EQ(ChildCount(row), 2);
  QVDomNode* mn = NewElement("mn");
  EXPECT_TRUE(document_->IsDetachedNode(mn));
  row->table->insertBefore(row, mn, Child(row, 1));
  EXPECT_FALSE(document_->IsDetachedNode(mn));
  EXPECT_EQ(BriefMathMLTree(element), "mrow[mi[\"a\"], mn, mi[\"b\"]]");
  EXPECT_EQ(ChildCount(row), 3);
  QVDomNode* first = Child(row, 0);
  EXPECT_EQ(row->table->removeChild(row, first), first);
  EXPECT_TRUE(document_->IsDetachedNode(first));
  EXPECT_EQ(first->table->getParentNode(first), nullptr);
  EXPECT_EQ(BriefMathMLTree(element), "mrow[mn, mi[\"b\"]]");
  // A node moves from one parent to another.
  QVDomNode* b = Child(row, 1);
  // `first` is itself detached here, and still accepts a child. appendChild takes b out of the
  // row, so no separate removal is needed and b never has two parents.
  first->table->appendChild(first, b);
  EXPECT_EQ(BriefMathMLTree(element), "mrow[mn]");
  EXPECT_EQ(BriefMathMLTree(MathMLNodeOfInterface(first)), "mi[\"a\", mi[\"b\"]]");
  // replaceChild returns the child it took out, and that child goes to the detached list as
  // `first` leaves it.
  EXPECT_EQ(row->table->replaceChild(row, first, mn), mn);
  EXPECT_EQ(BriefMathMLTree(element), "mrow[mi[\"a\", mi[\"b\"]]]");
  EXPECT_TRUE(document_->IsDetachedNode(mn));
  // mn is no longer a child of the row, and removing a node from an element that is not its parent
  // raises -8.
  EXPECT_EQ(DomErrorOf([&] { row->table->removeChild(row, mn); }), -8);
  // A node never goes below itself.
  EXPECT_EQ(DomErrorOf([&] { Child(row, 0)->table->appendChild(Child(row, 0), row); }), -3);
}

TEST_F(MathMLDom, PlainTextBecomesMathMLCharacterData) {
  QVDomNode* mi = ReadIface("<mi>a</mi>");
  auto* createText = reinterpret_cast<const QVDomDocumentTable*>(doc()->table)->createTextNode;
  QVDomNode* text = createText(doc(), "hello");
  mi->table->appendChild(mi, text);
  auto* element = static_cast<TMmlElementNode*>(MathMLNodeOfInterface(mi));
  EXPECT_EQ(BriefMathMLTree(element), "mi[\"a\", \"hello\"]");
  EXPECT_TRUE(CheckedCast<TMmlPCDataNode>(element->ChildAt(1)));
  // Only the content is converted to MathML character data; the caller's pointer stays the same
  // node, so the later setData through it reaches the tree.
  EXPECT_EQ(Child(mi, 1), text);
  EXPECT_FALSE(document_->IsDetachedNode(text));
  T(text)->characterData.setData(text, "bye");
  EXPECT_EQ(BriefMathMLTree(element), "mi[\"a\", \"bye\"]");
}

TEST_F(MathMLDom, NodesOfOtherTreesAreRefused) {
  QVDomNode* row = ReadIface("<mrow/>");
  auto* create = reinterpret_cast<const QVDomDocumentTable*>(doc()->table);
  // A formatted element, a comment, a processing instruction.
  for (QVDomNode* node : {create->createElement(doc(), "unit"), create->createComment(doc(), "c"),
                          create->createProcessingInstruction(doc(), "p", "d")}) {
    // A factory call may give null, and such a kind is skipped.
    if (!node) continue;
    // An equal count after the refusal shows that the node neither left the detached list nor was
    // added to it a second time.
    int detached = document_->GetDetachedNodes()->getLength();
    EXPECT_EQ(DomErrorOf([&] { row->table->appendChild(row, node); }), -3);
    EXPECT_EQ(document_->GetDetachedNodes()->getLength(), detached);
  }
  EXPECT_EQ(ChildCount(row), 0);
}

TEST_F(MathMLDom, InsertionsNestingDeeperThanTheBoundAreRefused) {
  // A chain of 1001 rows: depths 0 to 1000.
  auto* root = new TMmlRowNode;
  Own(root);
  TMmlElementNode* deepest = root;
  TMmlElementNode* belowBound = nullptr;
  for (int depth = 1; depth <= kMaxMathMLTreeDepth; ++depth) {
    auto* row = new TMmlRowNode;
    deepest->AddChild(row);
    // Remembers the row at depth 999. A leaf added to it lands at 1000, which is allowed, while
    // one added to `deepest` would land at 1001.
    if (depth == kMaxMathMLTreeDepth - 1) belowBound = row;
    deepest = row;
  }
  auto leaf = [&] { return NewElement("mi"); };
  EXPECT_EQ(deepest->GetDepth(), kMaxMathMLTreeDepth);
  QVDomNode* tooDeep = leaf();
  EXPECT_EQ(DomErrorOf([&] { deepest->GetInterface()->table->appendChild(deepest->GetInterface(), tooDeep); }), -3);
  EXPECT_EQ(DomErrorOf([&] { belowBound->GetInterface()->table->appendChild(belowBound->GetInterface(), leaf()); }),
            0);
  // A subtree counts with its height.
  QVDomNode* tall = ReadIface("<mrow><mrow><mi>x</mi></mrow></mrow>");
  TMmlElementNode* middle = root;
  // Ends at depth 998. There `tall` would sit at 999, its inner row at 1000 and the mi at 1001, so
  // it is refused. One level up the mi lands at exactly 1000 and is accepted; its text does not
  // count towards the bound.
  for (int depth = 0; depth < kMaxMathMLTreeDepth - 2; ++depth) middle = CheckedCast<TMmlElementNode>(middle->ChildAt(0));
  EXPECT_EQ(DomErrorOf([&] { middle->GetInterface()->table->appendChild(middle->GetInterface(), tall); }), -3);
  middle = middle->GetMathMLParent();
  EXPECT_EQ(DomErrorOf([&] { middle->GetInterface()->table->appendChild(middle->GetInterface(), tall); }), 0);
}

// A value that is not a whole item of the allowed list reads as the default: "losed" is only part
// of "closed", and "open|closed" spans two items. With no default, as for base "1a", it reads as
// null, and so does closure on mi, which does not have it.
TEST_F(MathMLDom, AttributesReadThroughTheTable) {
  const struct {
    const char* element;
    const char* attribute;
    const char* value;  // null: absent
    const char* reads;  // null: null
  } cases[] = {
      {"interval", "closure", nullptr, "closed"},
      {"interval", "closure", "losed", "closed"},
      {"interval", "closure", "open|closed", "closed"},
      {"interval", "closure", "open-closed", "open-closed"},
      {"cn", "type", nullptr, "real"},
      {"cn", "base", "16", "16"},
      {"cn", "base", "1a", nullptr},
      {"declare", "nargs", "nary", "nary"},
      {"declare", "nargs", "x", "1"},
      {"declare", "type", "anything at all", "anything at all"},
      {"mi", "closure", nullptr, nullptr},
      {"mi", "mathvariant", "bold", "bold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.attribute + " " + Str(c.value));
    auto* element = new TMmlElementNode(c.element);
    Own(element);
    QVDomNode* node = element->GetInterface();
    if (c.value) E(node)->setAttribute(node, c.attribute, c.value);
    EXPECT_EQ(Str(E(node)->getAttribute(node, c.attribute)), Str(c.reads));
  }
}

// An attribute node made by the document without a value, set on an element,
// reads as absent through the element and through itself (each used to ask
// the other until the stack ended); a value given later reads back.
TEST_F(MathMLDom, AnAttributeNodeWithoutAValueReadsAsAbsent) {
  QVDomNode* mi = ReadIface("<mi>x</mi>");
  QVDomNode* attr = reinterpret_cast<const QVDomDocumentTable*>(doc()->table)->createAttribute(doc(), "mathvariant");
  ASSERT_TRUE(attr);
  EXPECT_EQ(DomErrorOf([&] { E(mi)->setAttributeNode(mi, attr); }), 0);
  EXPECT_EQ(E(mi)->getAttribute(mi, "mathvariant"), nullptr);
  EXPECT_EQ(reinterpret_cast<const QVDomAttrTable*>(attr->table)->getValue(attr), nullptr);
  // Setting by name fills the attribute node already in place instead of putting another there, so
  // the caller's `attr` reads "bold" as well.
  E(mi)->setAttribute(mi, "mathvariant", "bold");
  EXPECT_EQ(Str(E(mi)->getAttribute(mi, "mathvariant")), "bold");
  EXPECT_EQ(Str(reinterpret_cast<const QVDomAttrTable*>(attr->table)->getValue(attr)), "bold");
}

TEST_F(MathMLDom, RemovedAttributeNodesStayValidAndCannotMove) {
  QVDomNode* a = ReadIface("<mi class=\"c\">x</mi>");
  QVDomNode* b = ReadIface("<mi/>");
  QVDomNode* attr = E(a)->getAttributeNode(a, "class");
  ASSERT_TRUE(attr);
  EXPECT_EQ(E(a)->removeAttributeNode(a, attr), attr);
  EXPECT_EQ(E(a)->getAttribute(a, "class"), nullptr);
  EXPECT_EQ(Str(reinterpret_cast<const QVDomAttrTable*>(attr->table)->getValue(attr)), "c");
  // Even after removal the node stays bound to the element it came from: another element refuses
  // it with -10, while its former one takes it back with its value intact.
  EXPECT_EQ(DomErrorOf([&] { E(b)->setAttributeNode(b, attr); }), -10);
  EXPECT_EQ(DomErrorOf([&] { E(a)->setAttributeNode(a, attr); }), 0);
  EXPECT_EQ(Str(E(a)->getAttribute(a, "class")), "c");
}

TEST_F(MathMLDom, ElementsByTagNameInDocumentOrder) {
  QVDomNode* root = ReadIface("<math><mi>a</mi><mrow><mi>b</mi><mn>1</mn></mrow><mi>c</mi></math>");
  QVDomNodeList* list = E(root)->getElementsByTagName(root, "mi");
  ASSERT_EQ(list->table->getLength(list), 3);
  std::string texts;
  for (int i = 0; i < 3; ++i) {
    QVDomNode* mi = list->table->item(list, i);
    QVDomNode* text = mi->table->getFirstChild(mi);
    texts += T(text)->characterData.getData(text);
  }
  EXPECT_EQ(texts, "abc");
  QVDomNodeList* all = E(root)->getElementsByTagName(root, "*");
  // Six counts the root itself: math, three mi, mrow and mn. Text nodes are not included.
  EXPECT_EQ(all->table->getLength(all), 6);
}

TEST_F(MathMLDom, MathMLTextOfOneNamespaceIsRebuiltFromAPlainText) {
  // A text of no namespace moved into MathML's gets one MathML part
  // holding its text; the temporary MathML text node is freed.
  auto* create = reinterpret_cast<const QVDomDocumentTable*>(doc()->table);
  QVDomNode* word = create->createTextNode(doc(), "ab");
  // The cast is valid because createTextNode made this node.
  auto* text = static_cast<XTextData*>(DomNodeFromInterface(word));
  int detached = document_->GetDetachedNodes()->getLength();
  text->MoveToNamespace(g_atomMathML);
  ASSERT_EQ(text->GetPartCount(), 1);
  EXPECT_TRUE(CheckedCast<TMmlPCDataNode>(GetOuterOf(text->FirstPart())));
  // Text appended after the move must join the existing MathML part, so the part count stays at
  // one.
  T(word)->characterData.appendData(word, "cd");
  EXPECT_EQ(Str(T(word)->characterData.getData(word)), "abcd");
  EXPECT_EQ(text->GetPartCount(), 1);
  EXPECT_EQ(document_->GetDetachedNodes()->getLength(), detached);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Items stand between bars, and a value must equal one whole item, so "|open|" and "" fail for
// closure. "*N*" admits digits and the empty string but not its own spelling, "*C*" admits
// anything, bars included, and a null list or null value is accepted.
TEST(MathMLAttributeValues, WholeItemsOfTheAllowedList) {
  const char* closure = "|open|closed|open-closed|closed-open|";
  const char* nargs = "|nary|*N*";
  const struct {
    const char* allowed;
    const char* value;
    bool accepted;
  } cases[] = {
      {closure, "closed", true},  {closure, "open-closed", true}, {closure, "losed", false},
      {closure, "", false},       {closure, "open|closed", false}, {closure, "|open|", false},
      {nargs, "nary", true},      {nargs, "12", true},             {nargs, "", true},
      {nargs, "1a", false},       {nargs, "*N*", false},           {"*C*", "", true},
      {"*C*", "x|y", true},       {nullptr, "x", true},            {closure, nullptr, true},
  };
  for (const auto& c : cases) {
    // Nulls are replaced before the trace is built, since constructing a std::string from a null
    // pointer is undefined.
    SCOPED_TRACE(std::string(c.allowed ? c.allowed : "(null)") + " " + (c.value ? c.value : "(null)"));
    EXPECT_EQ(IsAllowedAttributeValue(c.allowed, c.value), c.accepted);
  }
}

}  // namespace
}  // namespace qvtest
