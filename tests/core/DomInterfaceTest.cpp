// The DOM interfaces of nodes: the entry add-ins call directly, mapping
// interfaces back to objects, interfaces of outer objects, the namespace
// query, node maps and lists.
#include <gtest/gtest.h>

#include "core/DomInterface.h"
#include "core/SymbolTable.h"
#include "core/XDocType.h"
#include "core/XDocument.h"
#include "core/XNotation.h"
#include "core/XType.h"
#include "tests/support/DomTestSupport.h"

// What an add-in does with a handle (compiled as C, in DomInterfaceFromC.c).
extern "C" int32_t QvTestNodeTypeByEntryFromC(void* handle);

namespace qvtest {
namespace {

using DomInterfaceTest = DomFixture;


// The expected numbers are the node type codes of the DOM standard, written out as literals so
// that a changed constant in the header would be noticed. The handles come from the document as
// well as from objects built without one.
TEST_F(DomInterfaceTest, EntryThreeAnswersTheNodeTypeOfEveryHandle) {
  XNotation notation("gif");
  XDocType doctype("doc");
  struct Row {
    const char* what;
    QVDomNode* handle;
    int32_t type;
  };
  const Row rows[] = {
      {"document", doc_, 9},
      {"container", rootIface_, 1},
      {"fragment", document_->createDocumentFragment(), 11},
      {"processing instruction", document_->createProcessingInstruction("t", "d"), 7},
      {"entity reference", document_->createEntityReference("e"), 5},
      {"notation", notation.GetInterface(), 12},
      {"document type", doctype.GetInterface(), 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Stops before the calls below, which would read the table through a null handle.
    ASSERT_NE(row.handle, nullptr);
    EXPECT_EQ(QvTestNodeTypeByEntryFromC(row.handle), row.type);
    // The macro and the call by number must agree for each kind of node.
    EXPECT_EQ(QV_DOM_NODE_TYPE(row.handle), row.type);
  }
}

// A handle is mapped back through the registered classes, found by its node type and name. An
// unregistered name therefore gives null even for a live object.
TEST_F(DomInterfaceTest, NodeFromInterfaceMapsBackThroughTheRegistry) {
  EXPECT_EQ(NodeFromInterface(rootIface_), root_.get());
  EXPECT_EQ(NodeFromInterface(doc_), document_.get());
  EXPECT_EQ(NodeFromInterface(nullptr), nullptr);
  // A name no class registered cannot be mapped back.
  XNotation unnamed;
  EXPECT_EQ(NodeFromInterface(unnamed.GetInterface()), nullptr);
  XNotation named("png");
  EXPECT_EQ(NodeFromInterface(named.GetInterface()), &named);
}

// Setting a null value is a request and not a change: the next getNodeValue on that node returns
// its namespace once, and later reads return the value again. The request must be kept per node,
// or a read of another node in between would use it up.
TEST_F(DomInterfaceTest, NamespaceQueryBelongsToTheNodeItWasArmedOn) {
  QVDomNode* pi = document_->createProcessingInstruction("t", "value");
  // A null value never clears the value; it arms the query on this node.
  pi->table->setNodeValue(pi, nullptr);
  // Another node's getNodeValue neither sees nor consumes it.
  EXPECT_EQ(rootIface_->table->getNodeValue(rootIface_), nullptr);
  // The first read answers the armed query with the namespace; the second, on the next line, shows
  // that "value" was never lost.
  EXPECT_EQ(pi->table->getNodeValue(pi), g_atomXNode);
  EXPECT_STREQ(pi->table->getNodeValue(pi), "value");
  rootIface_->table->setNodeValue(rootIface_, nullptr);
  // The container's ordinary value is null, as read above, so "test" can only come from the query.
  EXPECT_STREQ(rootIface_->table->getNodeValue(rootIface_), "test");
  EXPECT_EQ(GetNamespaceOfInterface(pi), g_atomXNode);
  EXPECT_EQ(GetNamespaceOfInterface(doc_), g_atomXNode);
}

TEST_F(DomInterfaceTest, AnImplementationAnswersThroughItsOuter) {
  // A container that stands in front of a plain XNode, as a formatted node
  // stands in front of its DOM companion.
  TTestContainer outer(2);
  auto* companion = new XNode;
  outer.SetImplementation(companion);
  ASSERT_TRUE(companion->HasOuter());
  // Once it has an outer, the companion hands out the outer's interface, so callers see one node
  // and not two.
  EXPECT_EQ(InterfaceFromNode(companion), InterfaceFromNode(&outer));
  // Name and type come from the outer too: the companion is a plain XNode but answers as the
  // container element.
  EXPECT_STREQ(companion->getNodeName(), "container");
  EXPECT_EQ(companion->getNodeType(), QV_DOM_ELEMENT_NODE);
  // The way back is not symmetrical: the outer's interface maps to the companion, not to the outer
  // object.
  EXPECT_EQ(NodeFromInterface(InterfaceFromNode(&outer)), companion);
  // The query armed through the companion belongs to the outer.
  companion->setNodeValue(nullptr);
  // Both objects share one armed query. Reading through the companion uses it up, so the outer's
  // read below gives its ordinary null.
  EXPECT_EQ(companion->getNodeValue(), InternSymbol("test"));
  EXPECT_EQ(outer.getNodeValue(), nullptr);
}

// Kinds of node without a settable value raise -7 for real text, whereas a null argument on such a
// node only arms the namespace query.
TEST_F(DomInterfaceTest, SetNodeValueOnFixedValuesRaises) {
  XNotation notation("jpeg");
  QVDomNode* n = notation.GetInterface();
  EXPECT_EQ(DomErrorOf([&] { n->table->setNodeValue(n, "x"); }), -7);
  EXPECT_EQ(DomErrorOf([&] { rootIface_->table->setNodeValue(rootIface_, "x"); }), -7);
  EXPECT_EQ(n->table->getNodeValue(n), nullptr);
  EXPECT_EQ(n->table->getFirstChild(n), nullptr);
  EXPECT_EQ(XNodeList::FromInterface(n->table->getChildNodes(n)), XNodeList::SharedEmpty());
  auto* table = reinterpret_cast<const QVDomNotationTable*>(n->table);
  EXPECT_EQ(table->getPublicId(n), nullptr);
  EXPECT_EQ(table->getSystemId(n), nullptr);
}

// Names match with their case, positions outside the range give null, and a missing name raises
// only on removal, not on lookup.
TEST_F(DomInterfaceTest, NamedNodeMapFindsByExactNameAndChecksItsArguments) {
  XNamedNodeMap map(doc_);
  QVDomNamedNodeMap* m = &map;
  QVDomNode* a = document_->createProcessingInstruction("Alpha", "1");
  QVDomNode* a2 = document_->createProcessingInstruction("Alpha", "2");
  QVDomNode* b = document_->createProcessingInstruction("beta", "3");
  EXPECT_EQ(m->table->setNamedItem(m, a), nullptr);
  EXPECT_EQ(m->table->setNamedItem(m, b), nullptr);
  EXPECT_EQ(m->table->getNamedItem(m, "Alpha"), a);
  EXPECT_EQ(m->table->getNamedItem(m, "alpha"), nullptr);
  // A second "Alpha" replaces the first and returns it, so the length stays 2.
  EXPECT_EQ(m->table->setNamedItem(m, a2), a);
  EXPECT_EQ(m->table->getLength(m), 2);
  // The replacement goes to the end and not into the old slot: a, beta becomes beta, a2. Positions
  // found before a replacement must not be used after it.
  EXPECT_EQ(m->table->item(m, 1), a2);
  EXPECT_EQ(m->table->item(m, 2), nullptr);
  EXPECT_EQ(m->table->item(m, -1), nullptr);
  // Removing an unknown name raises -8, "not found", while getNamedItem answers null for one.
  EXPECT_EQ(DomErrorOf([&] { m->table->removeNamedItem(m, "gamma"); }), -8);
  EXPECT_EQ(m->table->removeNamedItem(m, "beta"), b);
  EXPECT_EQ(m->table->getLength(m), 1);

  XNotation stranger("stranger");
  // The notation was built without a document, so a map of this document refuses it with -4, the
  // wrong document error.
  EXPECT_EQ(DomErrorOf([&] { m->table->setNamedItem(m, stranger.GetInterface()); }), -4);
  map.SetReadOnly(TRUE);
  // Node b was accepted earlier, so only the read-only flag can cause this refusal.
  EXPECT_EQ(DomErrorOf([&] { m->table->setNamedItem(m, b); }), -7);
  EXPECT_EQ(DomErrorOf([&] { m->table->removeNamedItem(m, "Alpha"); }), -7);
  EXPECT_EQ(m->table->getLength(m), 1);
}

// One list object serves all empty results. Append and Prepend must ignore it silently, because a
// node added here would appear in each of them.
TEST_F(DomInterfaceTest, SharedEmptyListNeverChanges) {
  XNodeList* empty = XNodeList::SharedEmpty();
  empty->Append(rootIface_);
  empty->Prepend(rootIface_);
  EXPECT_EQ(empty->getLength(), 0);
  EXPECT_EQ(empty->item(0), nullptr);
  EXPECT_EQ(empty->GetOwnerDocument(), nullptr);
}

// Code 8, "not found", is thrown and arrives as -8, which is why the tests here compare with
// negative numbers.
TEST(DomException, CarriesTheNegatedCodeAndItsName) {
  int code = DomErrorOf([] { ThrowDOMException(DOM_NOT_FOUND_ERR); });
  EXPECT_EQ(code, -8);
  DOMException e(DOM_HIERARCHY_REQUEST_ERR);
  char text[64];
  // The name is written into the caller's buffer, whose size is passed along.
  ASSERT_TRUE(e.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "HIERARCHY_REQUEST_ERR");
  // The exception is a CException, so handlers written for MFC exceptions catch it as well.
  EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
}

}  // namespace
}  // namespace qvtest
