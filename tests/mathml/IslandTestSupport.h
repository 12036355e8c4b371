// An island over a MathML text for the display and writer tests.
#pragma once

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "mathml/TFmtMmlNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/MathMLTreePrinter.h"

namespace qvtest {

// The item of a plain list of one item (repeatedly), or the node.
inline TFmtNode* Unwrapped(TFmtNode* node) {
  while (auto* list = static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtCompoundNode::classType, node))) {
    if (!list->HasSingleItem()) break;
    node = list->GetFirstItem();
  }
  return node;
}

// An island over a MathML text, the root of a document of its own (so that
// DOM edits have a document), laid out and drawn once.
class Island {
 public:
  explicit Island(const std::string& mathml) : node_(CreateInlineMathMLNode(nullptr, mathml.c_str())) {
    document_ = std::make_unique<XDocument>(node_->GetInterface());
    node_->SetParent(document_.get());
    LayOut();
  }
  ~Island() {
    TFmtNode::DeleteNode(node_);
    document_.reset();
  }
  Island(const Island&) = delete;
  Island& operator=(const Island&) = delete;

  void LayOut() {
    FormatPass pass;
    pass.LayOutAndDraw(node_, 0, -400, false);
  }
  TFmtMmlNode* Node() const { return node_; }
  QVDomNode* Interface() const { return node_->GetInterface(); }
  XDocument* Document() const { return document_.get(); }
  // The display the root made: the first of the island's items, which are
  // the displays of the math element's children side by side (one
  // inferred row), or the table that is its only child.
  TFmtNode* Display() const { return node_->GetFirstItem(); }
  // What a math element of one child shows, unwrapped from plain lists of
  // one item; null when the island holds no item or several.
  TFmtNode* Line() const { return node_->HasSingleItem() ? Unwrapped(Display()) : nullptr; }
  std::string Written() const { return WriteFormulasAsMathML(node_); }
  std::string Tree() const { return BriefMathMLTree(node_->GetMathMLRoot()); }

 private:
  TFmtMmlNode* node_;
  std::unique_ptr<XDocument> document_;
};

// The LaTeX of an island whose math element shows the given LaTeX: the
// row of its children inside the inline formula.
inline std::string IslandLaTeX(const std::string& line) { return "$" + line + "$"; }

}  // namespace qvtest
