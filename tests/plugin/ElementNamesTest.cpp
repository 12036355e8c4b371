// Every element name the class registry knows, of the document's own
// namespace and of MathML ("mml:" names), makes a node through the DOM's
// createElement and through the host table's; each node joins a shown
// document (a paragraph of the body, or the row of a MathML island), which
// is laid out, drawn and written as LaTeX. A factory reached by a name
// gets no argument it did not ask for (the pop-up link reads a structure
// of its own from its argument), a node made empty lays out and draws,
// and every node made maps back from its interface to itself, so that
// the document it belongs to frees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AddInInterface.h"
#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/XDocument.h"
#include "core/XDomNode.h"
#include "core/XType.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/support/BridgeDocument.h"

namespace qvtest {
namespace {

QAHostFuncs& Host() { return *HostFunctions(); }

QVDomNode* AsNode(intptr_t value) { return value > 0 ? reinterpret_cast<QVDomNode*>(value) : nullptr; }

// The qualified names of every element class of the namespace, with the
// prefix the document maps to it.
std::vector<std::string> ElementNames(const char* nameSpace, const std::string& prefix) {
  std::vector<std::string> names;
  for (const char* name : RegisteredTypeNames())
    if (FindTypeInNameList(nameSpace, name, QV_DOM_ELEMENT_NODE)) names.push_back(prefix + name);
  return names;
}

// Makes nodes by name into a shown document, laying the document out and
// drawing it every 25 nodes and at the end.
class Maker {
 public:
  Maker()
      : document_("Some text.\n\nMore $x^2$ and \\beginMathML <math><mrow><mi>y</mi></mrow></math>\\end{MathML}.") {
    doc_ = AsNode(Host().DOMDOMImplementation_getDocumentNode(I(), nullptr));
    body_ = First("vertical-list");
    row_ = First("mrow");
  }
  QAInstance* I() { return document_.Instance(); }
  QVDomNode* Doc() { return doc_; }

  // A node of the document's namespace goes into a new paragraph of the
  // body (or into the body); a MathML node into the island's row. Each
  // must be taken.
  void Show(const std::string& name, QVDomNode* node) {
    ASSERT_NE(node, nullptr) << name;
    XDomNode* object = DomNodeFromInterface(node);
    ASSERT_NE(object, nullptr) << name << ": its interface finds no node";
    EXPECT_EQ(InterfaceFromNode(GetOuterOf(object)), node) << name;
    // The host table takes handles it handed out (the DOM's own call
    // handed out none).
    RegisterHandle(node, THandleKind::kNode);
    // A group's opening or closing marker made alone would stand without
    // its partner: no list takes it, and the document frees it.
    if (IsPlaceFixedNode(node)) {
      alone_.push_back(name);
      EXPECT_EQ(Host().DOMNode_appendChild(I(), body_, node), DOM_HIERARCHY_REQUEST_ERR) << name;
      return;
    }
    if (name.rfind("mml:", 0) == 0) {
      EXPECT_GT(Host().DOMNode_appendChild(I(), row_, node), 0) << name;
    } else {
      QVDomNode* paragraph = AsNode(Host().DOMDocument_createElement(I(), doc_, "paragraph"));
      if (Host().DOMNode_appendChild(I(), paragraph, node) > 0)
        EXPECT_GT(Host().DOMNode_appendChild(I(), body_, paragraph), 0) << name;
      else
        EXPECT_GT(Host().DOMNode_appendChild(I(), body_, node), 0) << name;
    }
    if (++made_ % 25 == 0) Draw();
  }
  void Draw() {
    Host().QVDocument_recomposeAndRedraw(I(), doc_);
    document_.Paint();
    EXPECT_FALSE(document_.LaTeX().empty());
  }
  // The names whose nodes no list takes.
  const std::vector<std::string>& Alone() const { return alone_; }

 private:
  QVDomNode* First(const char* tag) {
    const intptr_t list = Host().DOMDocument_getElementsByTagName(I(), doc_, tag);
    QVDomNode* node = AsNode(Host().DOMNodeList_item(I(), reinterpret_cast<QVDomNodeList*>(list), 0));
    EXPECT_NE(node, nullptr) << tag;
    return node;
  }

  BridgeDocument document_;
  QVDomNode* doc_ = nullptr;
  QVDomNode* body_ = nullptr;
  QVDomNode* row_ = nullptr;
  int made_ = 0;
  std::vector<std::string> alone_;
};

TEST(ElementNames, EveryRegisteredNameMakesANodeThatIsLaidOutAndDrawn) {
  std::vector<std::string> names = ElementNames(g_atomTex, "");
  // The pop-up link reads a structure of its own when a library makes it.
  ASSERT_NE(std::find(names.begin(), names.end(), "popup-link"), names.end());
  ASSERT_GT(names.size(), 150u);
  const std::vector<std::string> mathML = ElementNames(g_atomMathML, "mml:");
  // The content elements' own records, which no element is named after.
  ASSERT_NE(std::find(mathML.begin(), mathML.end(), "mml:TMmlContentElement"), mathML.end());
  ASSERT_GT(mathML.size(), 150u);
  names.insert(names.end(), mathML.begin(), mathML.end());
  {
    SCOPED_TRACE("the DOM's createElement");
    Maker maker;
    XDocument* document = XDocument::FromInterface(maker.Doc());
    ASSERT_NE(document, nullptr);
    for (const std::string& name : names) maker.Show(name, document->createElement(name.c_str()));
    maker.Draw();
    EXPECT_EQ(maker.Alone(), (std::vector<std::string>{"_BEGINGROUP", "_ENDGROUP"}));
  }
  {
    SCOPED_TRACE("the host table");
    Maker maker;
    for (const std::string& name : names)
      maker.Show(name, AsNode(Host().DOMDocument_createElement(maker.I(), maker.Doc(), name.c_str())));
    maker.Draw();
    EXPECT_EQ(maker.Alone(), (std::vector<std::string>{"_BEGINGROUP", "_ENDGROUP"}));
  }
}

}  // namespace
}  // namespace qvtest
