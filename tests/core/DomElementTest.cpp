// Elements and attributes: serials, the attribute map and its nodes,
// "mod-type", getElementsByTagName and normalize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XAttribute.h"
#include "core/XElement.h"
#include "core/XText.h"
#include "tests/support/DomTestSupport.h"

namespace qvtest {
namespace {

// Adds shorthand for calling typed entries through a plain node handle. E, A and T reinterpret the
// table pointer, which works because the element, attribute and text tables all begin with the
// node entries. Nothing checks the type, so each may only be used on a handle of its own kind.
class DomElementTest : public DomFixture {
 protected:
  const QVDomElementTable* E(QVDomNode* n) { return reinterpret_cast<const QVDomElementTable*>(n->table); }
  const QVDomAttrTable* A(QVDomNode* n) { return reinterpret_cast<const QVDomAttrTable*>(n->table); }
  const QVDomTextTable* T(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
  QVDomNode* Text(const char* data) { return document_->createTextNode(data); }
  // The children as text: the data of text nodes, "<name>" for others.
  std::vector<std::string> Show(QVDomNode* node) {
    // Each text node becomes one item, so {"a", "b"} and {"ab"} stay distinguishable; the
    // normalize tests depend on this.
    std::vector<std::string> out;
    for (QVDomNode* c = node->table->getFirstChild(node); c; c = c->table->getNextSibling(c)) {
      if (c->table->getNodeType(c) == QV_DOM_TEXT_NODE)
        out.push_back(T(c)->characterData.getData(c));
      else
        out.push_back(std::string("<") + c->table->getNodeName(c) + ">");
    }
    return out;
  }
};

// Serials come from one counter shared by all elements. Copying draws a new number instead of
// taking over the source's: if first has n, second has n+1 and the copy has n+2.
TEST_F(DomElementTest, SerialsCountEveryElementMadeAndCopied) {
  XElement first;
  XElement second;
  EXPECT_EQ(second.GetSerial(), first.GetSerial() + 1);
  XElement copy(first);
  EXPECT_EQ(copy.GetSerial(), second.GetSerial() + 1);
  EXPECT_STREQ(first.getAttribute("serial"), std::to_string(first.GetSerial()).c_str());
  // A plain element starts as "read-only". An unknown name reads as null, but setting it raises
  // -7, and so does removing "serial".
  EXPECT_STREQ(first.getAttribute("mod-type"), "read-only");
  EXPECT_EQ(first.getAttribute("colour"), nullptr);
  EXPECT_EQ(DomErrorOf([&] { first.setAttribute("colour", "red"); }), -7);
  EXPECT_EQ(DomErrorOf([&] { first.removeAttribute("serial"); }), -7);
}

// The text is compared exactly, case included. Anything unrecognised means 0, the read-only level,
// so "Read-Write" and "rw" lock the element instead of opening it.
TEST_F(DomElementTest, ModTypeTextChoosesTheEditsExactly) {
  struct Row {
    const char* modType;
    int expected;
  };
  const Row rows[] = {{"read-write", 2}, {"replace-only", 1}, {"read-only", 0}, {"Read-Write", 0}, {"rw", 0}};
  TTestContainer* element = NewContainer();
  QVDomNode* e = Iface(element);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.modType);
    E(e)->setAttribute(e, "mod-type", row.modType);
    EXPECT_EQ(element->GetModificationType(), row.expected);
  }
}

// The map is built once and its nodes read through to the element. A change made on either side
// must therefore show on the other without asking for the map again.
TEST_F(DomElementTest, AttributeMapShowsTheElementsCurrentValues) {
  TTestContainer* element = NewContainer(2);
  QVDomNode* e = Iface(element);
  XNamedNodeMap* map = element->getAttributes();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(element->getAttributes(), map);
  // The two attributes keep a fixed order, "serial" at 0 and "mod-type" at 1.
  ASSERT_EQ(map->getLength(), 2);
  QVDomNode* serial = map->item(0);
  QVDomNode* modType = map->getNamedItem("mod-type");
  EXPECT_STREQ(serial->table->getNodeName(serial), "serial");
  EXPECT_EQ(map->item(1), modType);
  EXPECT_EQ(E(e)->getAttributeNode(e, "mod-type"), modType);
  EXPECT_EQ(modType->table->getOwnerDocument(modType), doc_);
  EXPECT_EQ(modType->table->getParentNode(modType), nullptr);
  // Attribute nodes have an owner document but no parent, so they are recorded as detached nodes
  // even while the map holds them.
  EXPECT_TRUE(document_->IsDetachedNode(modType));
  EXPECT_STREQ(A(serial)->getValue(serial), std::to_string(element->GetSerial()).c_str());
  EXPECT_STREQ(A(modType)->getValue(modType), "read-write");
  // The value reads "read-write", but nobody has set it through the node, so it counts as not
  // specified.
  EXPECT_FALSE(A(modType)->getSpecified(modType));

  // Setting "mod-type" through its node changes what the element accepts.
  A(modType)->setValue(modType, "read-only");
  EXPECT_TRUE(A(modType)->getSpecified(modType));
  EXPECT_STREQ(E(e)->getAttribute(e, "mod-type"), "read-only");
  // A read-only container refuses the child with -3, the hierarchy error, and not with -7.
  EXPECT_EQ(DomErrorOf([&] { e->table->appendChild(e, Text("x")); }), -3);
  // "mod-type" stays settable on a read-only element; otherwise an element once locked could never
  // be opened again.
  E(e)->setAttribute(e, "mod-type", "read-write");
  EXPECT_STREQ(modType->table->getNodeValue(modType), "read-write");
  // DomErrorOf answers 0 when the call raises nothing.
  EXPECT_EQ(DomErrorOf([&] { e->table->appendChild(e, Text("x")); }), 0);

  // The element refuses "serial": the node's flag stays clear.
  EXPECT_EQ(DomErrorOf([&] { A(serial)->setValue(serial, "7"); }), -7);
  EXPECT_FALSE(A(serial)->getSpecified(serial));
}

// Covers three orders of destruction: the element before its attribute nodes, both of them left to
// the document, and a caller's attribute before the element.
TEST_F(DomElementTest, AttributeNodesOutliveTheirElement) {
  // The map's nodes belong to the document and outlive an element that is
  // deleted first; they then read no value instead of the dead element's.
  TTestContainer* element = NewContainer(2);
  QVDomNode* e = Iface(element);
  XNamedNodeMap* map = element->getAttributes();
  ASSERT_NE(map, nullptr);
  QVDomNode* modType = map->getNamedItem("mod-type");
  ASSERT_NE(modType, nullptr);
  // The element comes off the detached list first, because the document deletes what is still on
  // that list and would free it twice.
  document_->RemoveDetachedNode(e);
  delete element;
  // Only the link to the element is cut: the value becomes null, while the owner document can
  // still be asked for.
  EXPECT_EQ(A(modType)->getValue(modType), nullptr);
  EXPECT_EQ(modType->table->getOwnerDocument(modType), doc_);

  // An element whose map was made while it sat in the tree, and that was
  // removed afterwards, comes after its attribute nodes on the document's
  // list: the document still deletes the element first (the sanitizers
  // check this when the fixture destroys the document).
  TTestContainer* removed = NewContainer(2);
  QVDomNode* r = Iface(removed);
  rootIface_->table->appendChild(rootIface_, r);
  ASSERT_NE(removed->getAttributes(), nullptr);
  rootIface_->table->removeChild(rootIface_, r);
  EXPECT_TRUE(document_->IsDetachedNode(r));

  // A node that a caller put into the map and frees before the element is
  // not touched by the element's destruction.
  TTestContainer loose(2);
  {
    // The inner block destroys this attribute before "loose", so the element must not keep using
    // its pointer.
    XAttribute given("mod-type", "replace-only");
    // No earlier node is handed back here, in contrast to the container of a document in the next
    // test.
    EXPECT_EQ(loose.setAttributeNode(given.GetInterface()), nullptr);
    // Setting the node also applies its value: "replace-only" is level 1.
    EXPECT_EQ(loose.GetModificationType(), 1);
  }
}

// setAttributeNode applies the node's value to the element and also puts the node into the map.
// Removing it undoes both.
TEST_F(DomElementTest, SetAttributeNodeSetsTheValueAndTheMapEntry) {
  TTestContainer* element = NewContainer(0);
  QVDomNode* e = Iface(element);
  QVDomNode* attr = document_->createAttribute("mod-type");
  // A created attribute already accepts a value and counts as specified before it is attached to
  // an element.
  A(attr)->setValue(attr, "replace-only");
  EXPECT_TRUE(A(attr)->getSpecified(attr));
  // The map already had its own "mod-type" node, which is swapped out and returned.
  QVDomNode* replaced = E(e)->setAttributeNode(e, attr);
  EXPECT_STREQ(replaced->table->getNodeName(replaced), "mod-type");
  EXPECT_EQ(element->GetModificationType(), 1);
  EXPECT_EQ(E(e)->getAttributeNode(e, "mod-type"), attr);
  EXPECT_EQ(E(e)->removeAttributeNode(e, attr), attr);
  // Without the attribute the element falls from 1 back to 0, the level it was created with.
  EXPECT_EQ(element->GetModificationType(), 0);
  // An element that answers no such name refuses before the map changes.
  QVDomNode* colour = document_->createAttribute("colour");
  A(colour)->setValue(colour, "red");
  EXPECT_EQ(DomErrorOf([&] { E(e)->setAttributeNode(e, colour); }), -7);
  EXPECT_EQ(E(e)->getAttributeNode(e, "colour"), nullptr);
}

// An attribute that belongs to no element stores its own text. A null value means that none was
// given, which is what getSpecified reports.
TEST_F(DomElementTest, AttributeNodesKeepTheirOwnValueOrNone) {
  XAttribute bare("width", nullptr);
  XAttribute given("width", "3pt");
  EXPECT_FALSE(bare.getSpecified());
  EXPECT_TRUE(given.getSpecified());
  EXPECT_STREQ(given.getValue(), "3pt");
  given.setValue("4pt");
  EXPECT_STREQ(given.getValue(), "4pt");
  EXPECT_EQ(XNodeList::FromInterface(given.GetInterface()->table->getChildNodes(given.GetInterface())),
            XNodeList::SharedEmpty());
  EXPECT_EQ(NodeFromInterface(given.GetInterface()), &given);
}

// The search includes the element it starts from, unlike a search limited to descendants, and it
// passes over text nodes.
TEST_F(DomElementTest, ElementsByTagNameInDocumentOrder) {
  QVDomNode* a = document_->createElement("test:container");
  QVDomNode* b = document_->createElement("test:container");
  QVDomNode* c = document_->createElement("test:container");
  rootIface_->table->appendChild(rootIface_, a);
  rootIface_->table->appendChild(rootIface_, Text("t"));
  rootIface_->table->appendChild(rootIface_, c);
  // Node b is inserted last but sits under a, so the expected order root, a, b, c is that of the
  // tree and not of insertion.
  a->table->appendChild(a, b);
  const std::vector<QVDomNode*> expected = {rootIface_, a, b, c};
  // Names are matched without the prefix: nodes created as "test:container" are found as
  // "container".
  for (const char* name : {"*", "container"}) {
    SCOPED_TRACE(name);
    QVDomNodeList* list = E(rootIface_)->getElementsByTagName(rootIface_, name);
    std::vector<QVDomNode*> got;
    for (int k = 0; k < list->table->getLength(list); ++k) got.push_back(list->table->item(list, k));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(IsNodeListOfDocument(doc_, list));
  }
  // A null name acts like "*", so the result is a itself and b.
  QVDomNodeList* below = E(a)->getElementsByTagName(a, nullptr);
  EXPECT_EQ(below->table->getLength(below), 2);
  QVDomNodeList* none = E(a)->getElementsByTagName(a, "nothing");
  EXPECT_EQ(none->table->getLength(none), 0);
  // An empty result is kept and returned again just like a filled one.
  EXPECT_EQ(E(a)->getElementsByTagName(a, "nothing"), none);
}

// The first text of a run takes in the data of those after it. The element between "b" and "c"
// ends the run, so "c" stays apart.
TEST_F(DomElementTest, NormalizeMergesAdjacentTexts) {
  QVDomNode* b = Text("b");
  rootIface_->table->appendChild(rootIface_, Text("a"));
  rootIface_->table->appendChild(rootIface_, b);
  rootIface_->table->appendChild(rootIface_, document_->createElement("test:container"));
  rootIface_->table->appendChild(rootIface_, Text("c"));
  E(rootIface_)->normalize(rootIface_);
  EXPECT_EQ(Show(rootIface_), (std::vector<std::string>{"ab", "<container>", "c"}));
  // The text that was merged away is unlinked but not freed. It returns to the document's detached
  // list, so a handle still held by a caller remains usable.
  EXPECT_EQ(b->table->getParentNode(b), nullptr);
  EXPECT_EQ(b->table->getOwnerDocument(b), doc_);
  EXPECT_TRUE(document_->IsDetachedNode(b));
}

TEST_F(DomElementTest, NormalizeUnderAReadOnlyElementChangesNothing) {
  TTestContainer* element = NewContainer(2);
  QVDomNode* e = Iface(element);
  e->table->appendChild(e, Text("a"));
  e->table->appendChild(e, Text("b"));
  // The texts are appended while the level is still 2, since a read-only container would refuse
  // them.
  element->SetModificationType(0);
  EXPECT_EQ(DomErrorOf([&] { E(e)->normalize(e); }), -7);
  // The refusal must come before any data is joined; a late one would leave "ab" next to "b".
  EXPECT_EQ(Show(e), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qvtest
