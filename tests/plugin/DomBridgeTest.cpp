// The DOM bridge through the host table an add-in gets: the table's
// layout, the edge cases of the entries, the handles it refuses (forged,
// stale, of another kind or node type), the instances it does not know,
// what it answers when an operation throws, and random call sequences over
// two documents mixing live, stale and forged handles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/AddInInstances.h"
#include "core/AddInInterface.h"
#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/IFmtDocument.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/BridgeDocument.h"
#include "tests/support/RandomDomEdits.h"

extern "C" {
size_t QvTestHostFuncsSizeFromC(void);
size_t QvTestInstanceSizeFromC(void);
const char* QvTestNodeNameFromC(QAHostFuncs* host, QAInstance* instance, QVDomNode* node);
int32_t QvTestDocumentTypeFromC(QAHostFuncs* host, QAInstance* instance);
}

namespace qvtest {
namespace {

const char kText[] = "Some \\emph{text} here.\n\nA second paragraph with $x^2$.";
const char kOtherText[] = "Another document.";

QAHostFuncs& Host() { return *HostFunctions(); }

QVDomNode* AsNode(intptr_t value) { return value > 0 ? reinterpret_cast<QVDomNode*>(value) : nullptr; }
QVDomNodeList* AsList(intptr_t value) { return value > 0 ? reinterpret_cast<QVDomNodeList*>(value) : nullptr; }
std::string AsText(intptr_t value) { return value > 0 ? reinterpret_cast<const char*>(value) : "<none>"; }

class DomBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    one_ = std::make_unique<BridgeDocument>(kText);
    two_ = std::make_unique<BridgeDocument>(kOtherText);
    doc_ = AsNode(Host().DOMDOMImplementation_getDocumentNode(I(), nullptr));
    ASSERT_NE(doc_, nullptr);
    root_ = AsNode(Host().DOMDocument_getDocumentElement(I(), doc_));
    body_ = AsNode(Host().DOMNode_getFirstChild(I(), root_));
    para_ = AsNode(Host().DOMNode_getFirstChild(I(), body_));
    text_ = AsNode(Host().DOMNode_getFirstChild(I(), para_));
    ASSERT_NE(text_, nullptr);
    ASSERT_EQ(Host().DOMNode_getNodeType(I(), text_), QV_DOM_TEXT_NODE);
    otherDoc_ = AsNode(Host().DOMDOMImplementation_getDocumentNode(two_->Instance(), nullptr));
    otherRoot_ = AsNode(Host().DOMDocument_getDocumentElement(two_->Instance(), otherDoc_));
    ASSERT_NE(otherRoot_, nullptr);
  }

  QAInstance* I() { return one_->Instance(); }

  std::unique_ptr<BridgeDocument> one_;
  std::unique_ptr<BridgeDocument> two_;
  QVDomNode* doc_ = nullptr;
  QVDomNode* root_ = nullptr;
  QVDomNode* body_ = nullptr;
  QVDomNode* para_ = nullptr;
  QVDomNode* text_ = nullptr;
  QVDomNode* otherDoc_ = nullptr;
  QVDomNode* otherRoot_ = nullptr;
};

TEST(AddInInterface, TheTableHoldsTheEntriesInTheirSlotsAndCCallsThem) {
  EXPECT_EQ(QvTestHostFuncsSizeFromC(), sizeof(QAHostFuncs));
  EXPECT_EQ(QvTestInstanceSizeFromC(), sizeof(QAInstance));
  EXPECT_EQ(Host().size, sizeof(QAHostFuncs));
  EXPECT_EQ(Host().version, 2);
  // 84 entries, each in the slot of its name, every slot filled.
  ASSERT_EQ(BridgeEntries().size(), 84u);
  const auto* slots = reinterpret_cast<void* const*>(&Host());
  std::vector<bool> seen(sizeof(QAHostFuncs) / sizeof(void*), false);
  for (const TBridgeEntry& entry : BridgeEntries()) {
    ASSERT_EQ(entry.offset % sizeof(void*), 0u) << entry.name;
    EXPECT_FALSE(seen[entry.offset / sizeof(void*)]) << entry.name;
    seen[entry.offset / sizeof(void*)] = true;
    EXPECT_NE(slots[entry.offset / sizeof(void*)], nullptr) << entry.name;
    EXPECT_EQ(FindBridgeEntry(entry.name), &entry);
  }
  EXPECT_EQ(BridgeEntries().front().offset, offsetof(QAHostFuncs, DOMAttribute_getName));
  EXPECT_EQ(BridgeEntries().back().offset, offsetof(QAHostFuncs, DOMText_splitText));
  EXPECT_STREQ(FindBridgeEntry("DOMNode_insertBefore")->arguments, "nnn");
  EXPECT_STREQ(FindBridgeEntry("DOMCharacterData_replaceData")->arguments, "niis");
  EXPECT_EQ(FindBridgeEntry("DOMNamedNodeMap_item")->result, TBridgeType::kNode);
  EXPECT_EQ(FindBridgeEntry("QVDocument_getTexString")->result, TBridgeType::kString);

  BridgeDocument document(kOtherText);
  EXPECT_EQ(QvTestDocumentTypeFromC(&Host(), document.Instance()), QV_DOM_DOCUMENT_NODE);
  EXPECT_STREQ(QvTestNodeNameFromC(&Host(), document.Instance(), document.DomDocument()), "#document");
}

// The image element by both its names, "#image" (its platform-independent
// form) and "image": made through the bridge and given a file, it lays out
// and draws (here the placeholder: an inline document reads no local
// file) and writes back as the command.
TEST_F(DomBridgeTest, TheImageElementIsMadeByBothItsNames) {
  for (const char* name : {"#image", "image"}) {
    SCOPED_TRACE(name);
    QVDomNode* image = AsNode(Host().DOMDocument_createElement(I(), doc_, name));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(AsText(Host().DOMNode_getNodeName(I(), image)), name);
    EXPECT_EQ(Host().DOMElement_setAttribute(I(), image, "filename", "pic.bmp"), 0);
    EXPECT_EQ(AsText(Host().DOMElement_getAttribute(I(), image, "filename")), "pic.bmp");
    ASSERT_EQ(AsNode(Host().DOMNode_appendChild(I(), para_, image)), image);
    EXPECT_EQ(Host().QVDocument_recomposeAndRedraw(I(), doc_), 0);
    one_->Paint();
    EXPECT_EQ(AsText(Host().DOMElement_getAttribute(I(), image, "width")), "116") << "77 pixels of the placeholder";
    const std::string latex = one_->LaTeX();
    EXPECT_NE(latex.find("\\includegraphics{pic.bmp}"), std::string::npos) << latex;
  }
}

TEST_F(DomBridgeTest, EdgeCasesOfTheEntries) {
  const intptr_t kError = DOM_WRONG_DOCUMENT_ERR;
  // A node of another document: -4 with the check on, runs with it off.
  EXPECT_EQ(Host().DOMElement_getTagName(I(), otherRoot_), kError);
  EXPECT_EQ(Host().QVDocument_getOwnershipCheck(I(), doc_), 1);
  EXPECT_EQ(Host().QVDocument_setOwnershipCheck(I(), doc_, 0), 0);
  EXPECT_EQ(AsText(Host().DOMElement_getTagName(I(), otherRoot_)), "document");
  // ... while the export still refuses it.
  EXPECT_EQ(Host().QVDocument_getTexString(I(), doc_, otherRoot_), kError);
  EXPECT_EQ(Host().QVDocument_setOwnershipCheck(I(), doc_, 7), 0);
  EXPECT_EQ(Host().QVDocument_getOwnershipCheck(I(), doc_), 7);

  // The attribute check requires an attribute.
  EXPECT_EQ(Host().DOMAttribute_getName(I(), root_), kError);
  // The child edits' checks.
  EXPECT_EQ(Host().DOMNode_insertBefore(I(), para_, body_, nullptr), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(Host().DOMNode_insertBefore(I(), body_, para_, root_), DOM_NOT_FOUND_ERR);
  EXPECT_EQ(Host().DOMNode_replaceChild(I(), body_, para_, nullptr), DOM_NOT_FOUND_ERR);
  EXPECT_EQ(Host().DOMNode_removeChild(I(), para_, root_), DOM_NOT_FOUND_ERR);
  // refChild 0 skips the -8 test: the paragraph moves to the end.
  const intptr_t count = Host().DOMNodeList_getLength(I(), AsList(Host().DOMNode_getChildNodes(I(), body_)));
  EXPECT_EQ(AsNode(Host().DOMNode_insertBefore(I(), body_, para_, nullptr)), para_);
  EXPECT_EQ(AsNode(Host().DOMNode_getLastChild(I(), body_)), para_);
  EXPECT_EQ(Host().DOMNodeList_getLength(I(), AsList(Host().DOMNode_getChildNodes(I(), body_))), count);

  // setData on a text node is setNodeValue.
  EXPECT_EQ(Host().DOMCharacterData_setData(I(), text_, "Some more "), 0);
  EXPECT_EQ(AsText(Host().DOMNode_getNodeValue(I(), text_)), "Some more ");
  // The shared empty list passes its check.
  QVDomNodeList* none = AsList(Host().DOMNode_getChildNodes(I(), text_));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Host().DOMNodeList_getLength(I(), none), 0);
  // getDocumentNode(0) is every node's owner document.
  for (QVDomNode* node : {root_, body_, para_, text_})
    EXPECT_EQ(AsNode(Host().DOMNode_getOwnerDocument(I(), node)), doc_);
  // Exports: the same interned pointer twice, XML as MathML.
  const intptr_t tex = Host().QVDocument_getTexString(I(), doc_, para_);
  ASSERT_GT(tex, 0);
  EXPECT_EQ(Host().QVDocument_getTexString(I(), doc_, para_), tex);
  const intptr_t mml = Host().QVDocument_getMmlString(I(), doc_, para_);
  ASSERT_GT(mml, 0);
  EXPECT_EQ(Host().QVDocument_getXmlString(I(), doc_, para_), mml);
  EXPECT_NE(AsText(mml).find("<mi>Some more </mi>"), std::string::npos) << AsText(mml);

  // New content: no parent, of the document, accepted by appendChild with
  // the check on; the recomposition lays it out.
  const int height = one_->Height();
  QVDomNode* made = AsNode(Host().QVDocument_createFromTexString(I(), doc_, "Appended \\textbf{words}.\\par More."));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Host().DOMNode_getParentNode(I(), made), 0);
  EXPECT_EQ(AsNode(Host().DOMNode_appendChild(I(), body_, made)), made);
  EXPECT_EQ(Host().QVDocument_recomposeAndRedrawNode(I(), doc_, nullptr), 0);
  EXPECT_GT(one_->Height(), height);
  EXPECT_NE(one_->LaTeX().find("Appended {\\bf words}."), std::string::npos) << one_->LaTeX();
  // No document, or one that is not live: -4.
  EXPECT_EQ(Host().QVDocument_createFromTexString(I(), nullptr, "x"), kError);
  EXPECT_EQ(Host().QVDocument_createFromMmlString(I(), root_, "<math/>"), kError);
}

TEST_F(DomBridgeTest, WithoutAViewTheViewEntriesDoNothing) {
  CQuorvexPlugInView* view = one_->View();
  one_->Document().DetachView();
  ASSERT_EQ(one_->Document().GetView(), nullptr);
  EXPECT_EQ(Host().QVDocument_scrollToNode(I(), doc_, para_), 0);
  EXPECT_EQ(Host().QVDocument_invalidate(I(), doc_), 0);
  EXPECT_EQ(Host().QVDocument_recomposeAndRedraw(I(), doc_), 0);
  EXPECT_EQ(Host().QVDocument_recomposeAndRedrawNode(I(), doc_, para_), 0);
  (void)view;
}

TEST_F(DomBridgeTest, RefusedHandlesChangeNothing) {
  const std::string before = one_->LaTeX();
  int local = 0;
  QVDomNodeList* list = AsList(Host().DOMNode_getChildNodes(I(), para_));
  ASSERT_NE(list, nullptr);
  const std::vector<QVDomNode*> forged = {reinterpret_cast<QVDomNode*>(&local), reinterpret_cast<QVDomNode*>(1),
                                          reinterpret_cast<QVDomNode*>(list),
                                          reinterpret_cast<QVDomNode*>(reinterpret_cast<char*>(para_) + 8)};
  for (QVDomNode* handle : forged) {
    EXPECT_EQ(Host().DOMNode_getNodeName(I(), handle), DOM_WRONG_DOCUMENT_ERR);
    EXPECT_EQ(Host().DOMNode_appendChild(I(), body_, handle), DOM_WRONG_DOCUMENT_ERR);
    EXPECT_EQ(Host().DOMNode_removeChild(I(), handle, para_), DOM_WRONG_DOCUMENT_ERR);
    EXPECT_EQ(Host().DOMCharacterData_setData(I(), handle, "x"), DOM_WRONG_DOCUMENT_ERR);
    EXPECT_EQ(Host().DOMDocument_createElement(I(), handle, "x"), DOM_WRONG_DOCUMENT_ERR);
    EXPECT_EQ(Host().QVDocument_getTexString(I(), doc_, handle), DOM_WRONG_DOCUMENT_ERR);
  }
  EXPECT_EQ(Host().DOMNodeList_getLength(I(), reinterpret_cast<QVDomNodeList*>(para_)), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMDOMImplementation_hasFeature(I(), reinterpret_cast<QVDomImplementation*>(doc_), "XML", "1.0"),
            DOM_WRONG_DOCUMENT_ERR);
  // Wrong node type: an element entry on a text node, a text entry on an
  // element, a document entry on an element.
  EXPECT_EQ(Host().DOMElement_getTagName(I(), text_), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMElement_setAttribute(I(), text_, "a", "b"), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMText_splitText(I(), para_, 1), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMDocument_createTextNode(I(), para_, "x"), DOM_WRONG_DOCUMENT_ERR);
  // The attribute of setAttributeNode is read through the attribute
  // entries: a text node in its place is refused.
  QVDomNode* math = AsNode(Host().QVDocument_createFromMmlString(I(), doc_, "<math><mi>y</mi></math>"));
  QVDomNode* mi = AsNode(Host().DOMNode_getFirstChild(I(), math));
  ASSERT_NE(mi, nullptr);
  EXPECT_EQ(Host().DOMElement_setAttributeNode(I(), mi, text_), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMElement_removeAttributeNode(I(), mi, text_), DOM_WRONG_DOCUMENT_ERR);
  // An attribute map takes attributes only: a paragraph put there would
  // stay listed after a reload freed it.
  QVDomNamedNodeMap* attributes = reinterpret_cast<QVDomNamedNodeMap*>(Host().DOMNode_getAttributes(I(), mi));
  ASSERT_GT(reinterpret_cast<intptr_t>(attributes), 0);
  EXPECT_EQ(Host().DOMNamedNodeMap_setNamedItem(I(), attributes, para_), DOM_WRONG_DOCUMENT_ERR);
  const intptr_t count = Host().DOMNamedNodeMap_getLength(I(), attributes);
  QVDomNode* attribute = AsNode(Host().DOMDocument_createAttribute(I(), doc_, "mathcolor"));
  EXPECT_EQ(Host().DOMNamedNodeMap_setNamedItem(I(), attributes, attribute), 0);
  EXPECT_EQ(Host().DOMNamedNodeMap_getLength(I(), attributes), count + 1);
  // With the check off, null and forged handles are still refused.
  Host().QVDocument_setOwnershipCheck(I(), doc_, 0);
  EXPECT_EQ(Host().DOMNode_getNodeName(I(), nullptr), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMNode_getNodeName(I(), forged[0]), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMElement_getTagName(I(), text_), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(one_->LaTeX(), before);

  // Stale: the old body after a reload and the paint that frees it.
  const uint32_t id = HandleIdOf(para_);
  ASSERT_NE(id, 0u);
  one_->Reload("Reloaded.");
  EXPECT_EQ(HandleIdOf(para_), 0u);
  EXPECT_EQ(HandleOfId(id, THandleKind::kNode), nullptr);
  EXPECT_EQ(Host().DOMNode_getNodeName(I(), para_), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMNode_appendChild(I(), root_, text_), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().DOMNodeList_getLength(I(), list), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(Host().QVDocument_getMmlString(I(), doc_, text_), DOM_WRONG_DOCUMENT_ERR);
}

// With the ownership check on, every entry that names a document first
// takes only the caller's own: another instance's document answers -4 and
// neither document changes (no node made in it, no TeX read into it). With
// the check off the caller may work on the other document, and TeX made
// for it is read in that document's scope, not the caller's.
TEST_F(DomBridgeTest, DocumentEntriesTakeOnlyTheCallersOwnDocument) {
  const std::string one = one_->LaTeX(), two = two_->LaTeX();
  size_t checked = 0;
  for (const TBridgeEntry& entry : BridgeEntries()) {
    const std::string name = entry.name;
    if (entry.arguments[0] != char(TBridgeType::kNode) ||
        (name.rfind("DOMDocument_", 0) != 0 && name.rfind("QVDocument_", 0) != 0))
      continue;
    std::vector<intptr_t> values{reinterpret_cast<intptr_t>(otherDoc_)};
    for (const char* a = entry.arguments + 1; *a; ++a)
      values.push_back(*a == char(TBridgeType::kString) ? reinterpret_cast<intptr_t>("x")
                       : *a == char(TBridgeType::kNode) ? reinterpret_cast<intptr_t>(text_)
                                                        : 0);
    EXPECT_EQ(entry.invoke(I(), values.data()), DOM_WRONG_DOCUMENT_ERR) << name;
    ++checked;
  }
  EXPECT_GE(checked, 22u);
  EXPECT_EQ(one_->LaTeX(), one);
  EXPECT_EQ(two_->LaTeX(), two);
  EXPECT_EQ(Host().QVDocument_getOwnershipCheck(I(), doc_), 1);  // the caller's own still answers

  Host().QVDocument_setOwnershipCheck(I(), doc_, 0);
  QVDomNode* made = AsNode(Host().DOMDocument_createTextNode(I(), otherDoc_, "made"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Host().DOMNode_getOwnerDocument(I(), made), reinterpret_cast<intptr_t>(otherDoc_));
  QVDomNode* read = AsNode(Host().QVDocument_createFromTexString(I(), otherDoc_, "\\def\\mine{Mine}\\mine"));
  ASSERT_NE(read, nullptr);
  auto defines = [](BridgeDocument& d) {
    return d.Document().GetTree()->GetDocument()->GetSymbolProperty(InternSymbol("mine"), g_symMACRO) != nullptr;
  };
  EXPECT_TRUE(defines(*two_));
  EXPECT_FALSE(defines(*one_));
}

// A reload replaces the document's title fields; the document's list of
// children must not keep the ones it deleted.
TEST_F(DomBridgeTest, TheDocumentsChildrenAfterAReloadAreLive) {
  // The names of the root's children and of their children.
  auto walk = [&] {
    std::string names;
    for (QVDomNode* child = AsNode(Host().DOMNode_getFirstChild(I(), root_)); child;
         child = AsNode(Host().DOMNode_getNextSibling(I(), child))) {
      names += AsText(Host().DOMNode_getNodeName(I(), child)) + " (";
      for (QVDomNode* item = AsNode(Host().DOMNode_getFirstChild(I(), child)); item;
           item = AsNode(Host().DOMNode_getNextSibling(I(), item)))
        names += AsText(Host().DOMNode_getNodeName(I(), item)) + " ";
      names += ") ";
    }
    return names;
  };
  const std::string before = walk();
  ASSERT_NE(before, "");
  one_->Reload(kOtherText);
  EXPECT_NE(walk(), before);
  one_->Reload(kText);
  EXPECT_EQ(walk(), before);
}

// Lists of elements the document keeps across a reload must not answer the
// nodes the reload freed.
TEST_F(DomBridgeTest, KeptListsAnswerNoFreedNodes) {
  QVDomNodeList* paragraphs = AsList(Host().DOMDocument_getElementsByTagName(I(), doc_, "paragraph"));
  ASSERT_GE(Host().DOMNodeList_getLength(I(), paragraphs), 2);
  QVDomNode* math = AsNode(Host().QVDocument_createFromTexString(I(), doc_, "$\\mathbf{x}$"));
  ASSERT_NE(math, nullptr);
  QVDomNodeList* inBody = AsList(Host().DOMElement_getElementsByTagName(I(), body_, "paragraph"));
  ASSERT_GE(Host().DOMNodeList_getLength(I(), inBody), 2);
  one_->Reload(kOtherText);
  for (QVDomNodeList* list : {paragraphs, inBody}) {
    const intptr_t length = Host().DOMNodeList_getLength(I(), list);
    if (length == DOM_WRONG_DOCUMENT_ERR) continue;
    for (int32_t i = 0; i < length; ++i) {
      QVDomNode* item = AsNode(Host().DOMNodeList_item(I(), list, i));
      if (item) EXPECT_GT(Host().DOMNode_getNodeName(I(), item), 0);
    }
  }
}

TEST_F(DomBridgeTest, UnknownInstancesAreNullInstances) {
  // A made-up instance, a copy of a real header, a header whose hostData
  // was overwritten, the instance of a closed document.
  QAInstance madeUp{sizeof(QAInstance), 2, 1, 0, nullptr, nullptr};
  madeUp.hostData = I()->hostData;
  QAInstance copy = *I();
  for (QAInstance* instance : {static_cast<QAInstance*>(nullptr), &madeUp, &copy}) {
    EXPECT_EQ(Host().DOMNode_getNodeName(instance, root_), 0);
    EXPECT_EQ(Host().DOMDOMImplementation_getDocumentNode(instance, nullptr), 0);
    EXPECT_EQ(Host().DOMNode_removeChild(instance, body_, para_), 0);
    EXPECT_EQ(Host().QVDocument_getOwnershipCheck(instance, doc_), 0);
  }
  I()->hostData = nullptr;
  EXPECT_EQ(Host().DOMNode_getNodeName(I(), root_), 0);
  I()->hostData = &one_->Record();
  EXPECT_GT(Host().DOMNode_getNodeName(I(), root_), 0);
  EXPECT_EQ(AsNode(Host().DOMNode_getParentNode(I(), para_)), body_);
  two_->Close();
  EXPECT_EQ(Host().DOMDOMImplementation_getDocumentNode(two_->Instance(), nullptr), 0);
  EXPECT_EQ(Host().DOMNode_getNodeName(two_->Instance(), otherRoot_), 0);
  // A record that has ended is no instance either.
  QAInstance* gone = nullptr;
  {
    TAddInInstanceRecord record(QA_INSTANCE_SCRIPT);
    record.Bind(one_->Document().GetTree()->GetDocument());
    gone = record.GetHeader();
    EXPECT_EQ(TAddInInstanceRecord::FromInstance(gone), &record);
    EXPECT_EQ(gone->size, sizeof(QAInstance));
    EXPECT_EQ(gone->kind, QA_INSTANCE_SCRIPT);
  }
  EXPECT_EQ(TAddInInstanceRecord::FromInstance(gone), nullptr);
  // The evaluation-link entries have no link behind this instance.
  EXPECT_EQ(Host().EvalLink_disable(I()), QA_STATUS_NULL_POINTER);
}

TEST_F(DomBridgeTest, AnythingElseThrownAnswersMinus100) {
  SetBridgeOperationHook([] { throw std::bad_alloc(); });
  EXPECT_EQ(Host().DOMNode_getNodeName(I(), root_), QA_INTERNAL_ERROR);
  EXPECT_EQ(Host().DOMNode_getNodeType(I(), root_), QA_INTERNAL_ERROR);
  EXPECT_EQ(Host().QVDocument_createFromTexString(I(), doc_, "x"), QA_INTERNAL_ERROR);
  SetBridgeOperationHook([] { ThrowDOMException(DOM_INDEX_SIZE_ERR); });
  EXPECT_EQ(Host().DOMCharacterData_getData(I(), text_), DOM_INDEX_SIZE_ERR);
  SetBridgeOperationHook(nullptr);
  EXPECT_EQ(AsText(Host().DOMNode_getNodeName(I(), root_)), "document");
}

}  // namespace
}  // namespace qvtest
