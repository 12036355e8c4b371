// The document: node creation by qualified name, detached nodes, live
// element lists, DOMImplementation and the argument checks of the bridge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XDocType.h"
#include "core/XDocument.h"
#include "core/XPI.h"
#include "core/XType.h"
#include "tests/support/DomTestSupport.h"

namespace qvtest {
namespace {

using DomDocumentTest = DomFixture;

// Feature names are accepted in exactly two spellings, "XML" and "xml"; mixed case such as "Xml"
// or "xML" fails, so the comparison is not a general case-insensitive one. A null version asks for
// no particular version, while "2.0" is refused even with a good name. A null feature answers
// FALSE rather than being read.
TEST_F(DomDocumentTest, HasFeatureAcceptsOnlyXmlOneZero) {
  struct Row {
    const char* feature;
    const char* version;
    BOOL expected;
  };
  const Row rows[] = {
      {"XML", nullptr, TRUE}, {"xml", "1.0", TRUE},  {"XML", "1.0", TRUE},  {"Xml", nullptr, FALSE},
      {"XML", "2.0", FALSE},  {"xML", "1.0", FALSE}, {nullptr, "1.0", FALSE}, {"HTML", nullptr, FALSE},
      {"xml", "", FALSE},
  };
  // A document's table starts with the 18 node entries, so the same pointer can be read as the
  // larger document table. The cast holds only for a handle that really is a document.
  const QVDomDocumentTable* table = reinterpret_cast<const QVDomDocumentTable*>(doc_->table);
  QVDomImplementation* impl = table->getImplementation(doc_);
  for (const Row& row : rows) {
    // Null row fields are replaced for the trace label because building a std::string from a null
    // pointer is undefined.
    SCOPED_TRACE(std::string(row.feature ? row.feature : "(null)") + " " + (row.version ? row.version : "(null)"));
    EXPECT_EQ(impl->table->hasFeature(impl, row.feature, row.version), row.expected);
  }
}

// The root element is linked in both directions: the document answers it as first child, last
// child and document element, and the root answers the document as parent and owner.
TEST_F(DomDocumentTest, DocumentAnswersItsElementAsItsOnlyChild) {
  EXPECT_EQ(doc_->table->getNodeType(doc_), QV_DOM_DOCUMENT_NODE);
  EXPECT_STREQ(doc_->table->getNodeName(doc_), "#document");
  EXPECT_EQ(doc_->table->getFirstChild(doc_), rootIface_);
  EXPECT_EQ(doc_->table->getLastChild(doc_), rootIface_);
  EXPECT_EQ(rootIface_->table->getParentNode(rootIface_), doc_);
  EXPECT_EQ(rootIface_->table->getOwnerDocument(rootIface_), doc_);
  const QVDomDocumentTable* table = reinterpret_cast<const QVDomDocumentTable*>(doc_->table);
  EXPECT_EQ(table->getDocumentElement(doc_), rootIface_);
  EXPECT_EQ(table->getDoctype(doc_), nullptr);
  EXPECT_EQ(XDocument::FromInterface(doc_), document_.get());
  // FromInterface tells documents from other nodes: an element's handle gives null instead of a
  // wrongly typed pointer.
  EXPECT_EQ(XDocument::FromInterface(rootIface_), nullptr);
  // Errors arrive as the negated DOM code: -7 is "no modification allowed", because a document has
  // no settable value. Removing the root below is refused with -3, a hierarchy error.
  EXPECT_EQ(DomErrorOf([&] { doc_->table->setNodeValue(doc_, "x"); }), -7);
  EXPECT_EQ(DomErrorOf([&] { doc_->table->removeChild(doc_, rootIface_); }), -3);
}

// A new node has an owner document from the start but no parent. Until it is inserted, the
// document's detached list is what keeps track of it.
TEST_F(DomDocumentTest, CreatedNodesAreDetachedNodesOfTheDocument) {
  QVDomNode* element = document_->createElement("test:container");
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(document_->IsDetachedNode(element));
  EXPECT_EQ(element->table->getParentNode(element), nullptr);
  EXPECT_EQ(element->table->getOwnerDocument(element), doc_);
  EXPECT_STREQ(GetNamespaceOfInterface(element), "test");

  QVDomNode* fragment = document_->createDocumentFragment();
  ASSERT_NE(fragment, nullptr);
  EXPECT_STREQ(fragment->table->getNodeName(fragment), "#document-fragment");
  // Namespaces are interned symbols, so comparing pointers is enough here; the element's "test"
  // above is compared as text.
  EXPECT_EQ(GetNamespaceOfInterface(fragment), g_atomXNode);

  QVDomNode* ref = document_->createEntityReference("amp");
  ASSERT_NE(ref, nullptr);
  EXPECT_STREQ(ref->table->getNodeName(ref), "amp");
  EXPECT_EQ(ref->table->getNodeType(ref), QV_DOM_ENTITY_REFERENCE_NODE);
  // No document type, so the reference resolves to no entity.
  EXPECT_EQ(XNodeList::FromInterface(ref->table->getChildNodes(ref)), XNodeList::SharedEmpty());
  EXPECT_EQ(DomErrorOf([&] { ref->table->setNodeValue(ref, "x"); }), -7);

  // One element, one fragment and one entity reference were made, each recorded once. The exact
  // count also relies on the fixture starting with nothing detached.
  EXPECT_EQ(document_->GetDetachedNodes()->getLength(), 3);
}

// The text before the first colon picks the namespace. "mml" stands for the MathML address, a
// prefix such as "a" is itself the namespace, and a name without a prefix falls back to the
// document's choice, which is the TeX namespace until SetNamespace is called.
TEST_F(DomDocumentTest, QualifiedNamesChooseTheNamespace) {
  EXPECT_EQ(document_->NamespaceOfQualifiedName("frac"), g_atomTex);
  EXPECT_EQ(document_->NamespaceOfQualifiedName("mml:mfrac"), g_atomMathML);
  EXPECT_STREQ(g_atomMathML, "http://www.w3.org/1998/Math/MathML");
  EXPECT_EQ(document_->NamespaceOfQualifiedName("XNode:#text"), g_atomXNode);
  // Only the first colon splits: "a:b:c" gives namespace "a" and local name "b:c".
  EXPECT_EQ(document_->NamespaceOfQualifiedName("a:b:c"), InternSymbol("a"));
  EXPECT_EQ(LocalNameOf("a:b:c"), InternSymbol("b:c"));
  EXPECT_EQ(LocalNameOf("frac"), InternSymbol("frac"));

  // Classes not registered (yet) give null and record nothing.
  int before = document_->GetDetachedNodes()->getLength();
  // These three look for "container" under MathML, TeX and "other". The test class is found under
  // "test", so each lookup fails with null and raises nothing.
  EXPECT_EQ(document_->createElement("mml:container"), nullptr);
  EXPECT_EQ(document_->createElement("container"), nullptr);
  EXPECT_EQ(document_->createElement("other:container"), nullptr);
  // The namespace "test" has a container class but no text class, so asking it for a text node
  // fails in the same way.
  EXPECT_EQ(document_->CreateTextInNamespace(InternSymbol("test"), "x"), nullptr);
  EXPECT_EQ(document_->GetDetachedNodes()->getLength(), before);
  // With the document's namespace set, the unprefixed name finds the class.
  document_->SetNamespace("test");
  EXPECT_NE(document_->createElement("container"), nullptr);
}

// The target serves as the node name and the data as the node value. Both pairs of getters must
// agree, and a processing instruction has neither children nor attributes.
TEST_F(DomDocumentTest, ProcessingInstructionKeepsTargetAndData) {
  QVDomNode* pi = document_->createProcessingInstruction("xml-stylesheet", "href=\"a\"");
  ASSERT_NE(pi, nullptr);
  auto* table = reinterpret_cast<const QVDomProcessingInstructionTable*>(pi->table);
  EXPECT_STREQ(pi->table->getNodeName(pi), "xml-stylesheet");
  EXPECT_STREQ(table->getTarget(pi), "xml-stylesheet");
  EXPECT_STREQ(table->getData(pi), "href=\"a\"");
  // setData writes the same storage that getNodeValue reads, so the change must show through the
  // plain node entry.
  table->setData(pi, "b");
  EXPECT_STREQ(pi->table->getNodeValue(pi), "b");
  EXPECT_EQ(pi->table->getFirstChild(pi), nullptr);
  EXPECT_EQ(XNodeList::FromInterface(pi->table->getChildNodes(pi)), XNodeList::SharedEmpty());
  EXPECT_EQ(pi->table->getAttributes(pi), nullptr);
  // The target now maps back to the class.
  EXPECT_EQ(FindTypeByElement(QV_DOM_PROCESSING_INSTRUCTION_NODE, "XNode", "xml-stylesheet"), &XPI::classType);
  EXPECT_EQ(InterfaceFromNode(NodeFromInterface(pi)), pi);

  // Null data is stored as an empty string, so readers get a valid pointer and not null.
  QVDomNode* empty = document_->createProcessingInstruction("t", nullptr);
  EXPECT_STREQ(empty->table->getNodeValue(empty), "");
}

// Creating a processing instruction also records its target in a list used to find the class by
// name. Without a check for duplicates that list would grow with each instruction created.
TEST_F(DomDocumentTest, RepeatedNamesDoNotGrowTheRecordList) {
  document_->createProcessingInstruction("repeat-target", "a");
  // The list hangs on the symbol "repeat-target" as a property keyed by g_atomXType. It is looked
  // up after the first creation because that call records the name.
  auto* names = static_cast<TXTypeListProperty*>(GetSymbolProperty("repeat-target", g_atomXType));
  ASSERT_NE(names, nullptr);
  // The baseline is taken after the first creation, so the five further ones must leave the count
  // exactly where it is.
  int count = names->m_types.GetCount();
  for (int k = 0; k < 5; ++k) document_->createProcessingInstruction("repeat-target", "a");
  EXPECT_EQ(names->m_types.GetCount(), count);
}

// The document keeps one list for each pair of root and name. A repeated call refills that list,
// so a pointer held by the caller stays valid and shows the new contents.
TEST_F(DomDocumentTest, ElementListsAreLiveAndKeptOnePerRootAndName) {
  QVDomNode* a = document_->createElement("test:container");
  QVDomNode* b = document_->createElement("test:container");
  rootIface_->table->appendChild(rootIface_, a);
  a->table->appendChild(a, b);
  auto* table = reinterpret_cast<const QVDomDocumentTable*>(doc_->table);

  QVDomNodeList* all = table->getElementsByTagName(doc_, "*");
  // "*" matches the root, a and b, which makes 3. The document node is not an element and is not
  // counted.
  ASSERT_EQ(all->table->getLength(all), 3);
  EXPECT_EQ(all->table->item(all, 0), rootIface_);
  EXPECT_EQ(all->table->item(all, 1), a);
  EXPECT_EQ(all->table->item(all, 2), b);
  EXPECT_TRUE(IsNodeListOfDocument(doc_, all));

  QVDomNodeList* none = table->getElementsByTagName(doc_, "nothing");
  EXPECT_EQ(none->table->getLength(none), 0);
  // Another name gets a list of its own, even when it matches nothing; sharing one would overwrite
  // the caller's earlier result.
  EXPECT_NE(none, all);

  // The same list again, refilled: no new list per call.
  a->table->removeChild(a, b);
  // With b taken out, ten more calls return the same pointer, and the list now holds the root and
  // a.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(table->getElementsByTagName(doc_, "*"), all);
  EXPECT_EQ(all->table->getLength(all), 2);
  EXPECT_EQ(table->getElementsByTagName(doc_, "container"), table->getElementsByTagName(doc_, "container"));
}

// What the tree's owner deletes (as layout deletes nodes of its own)
// leaves the lists the document handed out, and the document's own
// placeholder, put into the tree and deleted there, is made again.
TEST_F(DomDocumentTest, AFreedNodeLeavesTheDocumentsListsAndItsPlaceholder) {
  auto* table = reinterpret_cast<const QVDomDocumentTable*>(doc_->table);
  // The order matters. removeChild unlinks the node but puts it on the document's detached list;
  // it must come off that list before it is deleted, or the document would delete it a second time
  // at the end.
  auto freeChild = [&](QVDomNode* node) {
    rootIface_->table->removeChild(rootIface_, node);
    document_->RemoveDetachedNode(node);
    XNode::DeleteChildObject(DomNodeFromInterface(node));
  };
  QVDomNode* a = document_->createElement("test:container");
  QVDomNode* b = document_->createElement("test:container");
  rootIface_->table->appendChild(rootIface_, a);
  rootIface_->table->appendChild(rootIface_, b);
  QVDomNodeList* all = table->getElementsByTagName(doc_, "*");
  // This list is filled by hand and not from a tag name, so no refill can repair it: a freed node
  // has to be taken out of it directly. Node b is in it twice to show that both entries go.
  XNodeList* kept = document_->CreateNodeList();
  kept->Append(b);
  kept->Append(a);
  kept->Append(b);
  ASSERT_EQ(all->table->getLength(all), 3);
  freeChild(b);
  // The list is read again without another getElementsByTagName call, so the freed node must
  // already be gone: 3 entries become 2, and index 2 is now out of range.
  EXPECT_EQ(all->table->getLength(all), 2);
  EXPECT_EQ(all->table->item(all, 1), a);
  EXPECT_EQ(all->table->item(all, 2), nullptr);
  // Entries b, a, b lose both copies of b, which leaves a alone at index 0.
  ASSERT_EQ(kept->getLength(), 1);
  EXPECT_EQ(kept->item(0), a);

  // Comments of the DOM layer's own class (no formatted classes here).
  document_->SetNamespace(g_atomXNode);
  QVDomNode* placeholder = document_->GetPlaceholderNode();
  ASSERT_NE(placeholder, nullptr);
  rootIface_->table->appendChild(rootIface_, placeholder);
  freeChild(placeholder);
  // The previous placeholder has been deleted, so the document must have forgotten its pointer and
  // must build a new one. Comparing addresses would prove nothing, since an allocation may reuse
  // the old one.
  QVDomNode* again = document_->GetPlaceholderNode();
  EXPECT_TRUE(document_->IsDetachedNode(again));
  EXPECT_STREQ(again->table->getNodeName(again), "#comment");
  // One in the tree is left there: a new one stands in.
  rootIface_->table->appendChild(rootIface_, again);
  QVDomNode* third = document_->GetPlaceholderNode();
  EXPECT_NE(third, again);
  EXPECT_TRUE(document_->IsDetachedNode(third));
}

// The checks are tried with nodes and lists of two documents, with null, and with objects that
// belong to no document. They answer FALSE for a bad argument and do not raise.
TEST_F(DomDocumentTest, ArgumentChecksOfTheBridge) {
  TTestContainer* otherRoot = new TTestContainer(2);
  XDocument other(Iface(otherRoot));
  // The parent link is set by hand, as a separate step from passing the root's interface to the
  // constructor.
  otherRoot->SetParent(&other);
  QVDomNode* mine = document_->createElement("test:container");
  QVDomNode* theirs = other.createElement("test:container");
  rootIface_->table->appendChild(rootIface_, mine);

  EXPECT_TRUE(IsNodeOfDocument(doc_, mine));
  EXPECT_TRUE(IsNodeOfDocument(doc_, rootIface_));
  EXPECT_FALSE(IsNodeOfDocument(doc_, theirs));
  EXPECT_FALSE(IsNodeOfDocument(doc_, nullptr));
  EXPECT_FALSE(IsNodeOfDocument(nullptr, mine));
  // The node belongs to the right document but is an element, so the attribute check looks at the
  // kind as well as the owner.
  EXPECT_FALSE(IsAttributeOfDocument(doc_, mine));

  // The shared empty list has no owner document, yet it must pass for both documents because both
  // hand it out.
  EXPECT_TRUE(IsNodeListOfDocument(doc_, XNodeList::SharedEmpty()));
  EXPECT_TRUE(IsNodeListOfDocument(other.GetInterface(), XNodeList::SharedEmpty()));
  EXPECT_TRUE(IsNodeListOfDocument(doc_, rootIface_->table->getChildNodes(rootIface_)));
  EXPECT_FALSE(IsNodeListOfDocument(doc_, other.CreateNodeList()));
  EXPECT_FALSE(IsNodeListOfDocument(doc_, nullptr));

  XDocType doctype("doc");
  // This document type was built on its own, so its entity map belongs to no document and fails
  // although it is a real map.
  EXPECT_FALSE(IsNamedNodeMapOfDocument(doc_, doctype.getEntities()));
  EXPECT_FALSE(IsNamedNodeMapOfDocument(doc_, nullptr));

  // The possible ancestor comes first and the node second. A node counts as its own ancestor here,
  // and the document counts as an ancestor of what is in its tree.
  EXPECT_TRUE(IsAncestorOrSelf(mine, mine));
  EXPECT_TRUE(IsAncestorOrSelf(doc_, mine));
  EXPECT_FALSE(IsAncestorOrSelf(mine, rootIface_));
  EXPECT_FALSE(IsAncestorOrSelf(nullptr, mine));
  // This is the exact opposite of IsAncestorOrSelf, so a null ancestor gives FALSE there and TRUE
  // here.
  EXPECT_TRUE(IsNotAncestorOrSelf(nullptr, mine));
  EXPECT_FALSE(IsNotAncestorOrSelf(rootIface_, mine));
  // The test frees the second root itself; the document "other" is destroyed after it, at the
  // closing brace.
  delete otherRoot;
}

}  // namespace
}  // namespace qvtest
