// Formatted nodes for tests: a text leaf that writes its letter as LaTeX
// and as a MathML identifier and counts the leaves alive, stand-ins for the horizontal list and the
// document node of the libraries above format/, and a fixture with a
// document over a formatted root element, made the way the host makes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtNode.h"
#include "tests/support/TestHost.h"

namespace qvtest {

// A box of a fixed size.
class TFixedBox : public TFmtNode {
 public:
  TFixedBox(int height, int depth, int width) : m_height(height), m_depth(depth), m_width(width) {}
  XObject* Clone() const override { return new TFixedBox(*this); }
  TFixedBox* Duplicate() override { return new TFixedBox(*this); }
  TFmtExtent* ComputeExtent(TFmtContext*) override {
    GetExtent().Set(m_height, m_depth, m_width);
    return &GetExtent();
  }

 private:
  int m_height, m_depth, m_width;
};


class TTestLeaf : public TFmtNode {
 public:
  explicit TTestLeaf(char letter = 'x') : m_letter(letter) { ++s_live; }
  TTestLeaf(const TTestLeaf& source) : TFmtNode(source), m_letter(source.m_letter) { ++s_live; }
  ~TTestLeaf() override { --s_live; }

  XObject* Clone() const override { return new TTestLeaf(*this); }
  TTestLeaf* Duplicate() override { return new TTestLeaf(*this); }
  BOOL IsTextLeaf() override { return TRUE; }
  // The find engine reads the letter.
  void GetSearchText(CString& text) override { text += m_letter; }
  void WriteLaTeX(CString& text, int& column) override {
    text += m_letter;
    ++column;
  }
  // An identifier of its letter.
  void WriteMathML(CString& text, int indent) override {
    const char letter[2] = {m_letter, 0};
    WriteMathMLNewLine(text, indent);
    WriteMathMLLeaf(text, "mi", letter);
  }
  void ClearHighlight() override { ++clearedHighlights; }

  char Letter() const { return m_letter; }
  int clearedHighlights = 0;
  static int LiveCount() { return s_live; }

 private:
  char m_letter;
  static inline int s_live = 0;
};

// A node as tests print it: a test leaf by its letter, any other node by
// its node name, "-" for none.
inline std::string NodeName(TFmtNode* node) {
  if (!node) return "-";
  if (auto* leaf = dynamic_cast<TTestLeaf*>(node)) return std::string(1, leaf->Letter());
  return node->getNodeName();
}

// Stands in for the document node: an element that answers itself as its
// document's node, with a version text and the document's context menu
// (menu 119). Call classType.Register() before use.
class TTestDocumentNode : public TFmtElementNode, public TestDocument {
  DECLARE_XTYPE(TTestDocumentNode)
 public:
  TTestDocumentNode() : TFmtElementNode("document"), TestDocument("") {}
  CString GetVersionText() override { return version; }
  TFmtNode* GetDocumentNode() override { return this; }
  BOOL GetContextMenu(CContextMenuInfo* menu) override;

  CString version;
};

// A link as the view sees it: an element whose class record counts the
// link class among its bases (the view tests links through the registry),
// with a status text when one is given and items placed by the test. Call
// classType.Register() before use.
class TTestLinkNode : public TFmtElementNode {
  DECLARE_XTYPE(TTestLinkNode)
 public:
  explicit TTestLinkNode(const char* status = "") : TFmtElementNode("link"), status_(status ? status : "") {}
  BOOL HasStatusText() override { return !status_.empty(); }
  BOOL GetStatusText(CString& text) override {
    text = status_.c_str();
    return TRUE;
  }

 private:
  std::string status_;
};

class FmtDocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    leavesAtStart_ = TTestLeaf::LiveCount();
    root_ = new TFmtElementNode("root");
    document_ = std::make_unique<XDocument>(root_->GetInterface());
    doc_ = document_->GetInterface();
    root_->SetParent(document_.get());
  }
  void TearDown() override {
    TFmtNode::DeleteNode(root_);
    document_.reset();
    EXPECT_EQ(TTestLeaf::LiveCount(), leavesAtStart_);
  }

  // A new element made through the DOM, as a detached node of the document.
  TFmtElementNode* NewElement(const char* name) {
    QVDomNode* node = document_->createElement(name);
    return static_cast<TFmtElementNode*>(ToFmtNode(GetOuterOf(NodeFromInterface(node))));
  }
  static const QVDomElementTable* E(QVDomNode* n) { return reinterpret_cast<const QVDomElementTable*>(n->table); }
  // The DOM children's node names (leaves by their letter).
  static std::string Children(QVDomNode* node) {
    std::string out;
    XNodeList* list = XNodeList::FromInterface(node->table->getChildNodes(node));
    for (int k = 0; k < list->getLength(); ++k) {
      TFmtNode* child = ToFmtNode(GetOuterOf(NodeFromInterface(list->item(k))));
      auto* leaf = dynamic_cast<TTestLeaf*>(child);
      out += leaf ? std::string(1, leaf->Letter()) : std::string("<") + child->getNodeName() + ">";
    }
    return out;
  }

  int leavesAtStart_ = 0;
  TFmtElementNode* root_ = nullptr;
  std::unique_ptr<XDocument> document_;
  QVDomNode* doc_ = nullptr;
};

}  // namespace qvtest
