// A document node read from a TeX text and laid out once, as a load and
// the first paint make it; the messages the reading reported.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {

class LoadedDocument {
 public:
  explicit LoadedDocument(const std::string& text)
      : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
    const int mode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    TexTree tree = ReadTexTree(text, node_, false);
    for (const std::string& line : tree.errors) errors_ += line + "\n";
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    {
      FormatPass pass(800, 600);
      pass.Begin(node_);
      pass.LayOutAndDraw(node_, 0, 0, false);
    }
    ClearCollectedParseErrors();
    SetParseErrorMode(mode);
  }
  ~LoadedDocument() {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  TFmtDocumentNode* Node() const { return node_; }
  const std::string& Errors() const { return errors_; }

 private:
  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
  std::string errors_;
};

}  // namespace qvtest
