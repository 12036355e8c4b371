// A document node read from a LaTeX text as the plug-in reads a document's
// file, with its DOM document; the node and the DOM go with the object.
#pragma once

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {

struct ReadDocument {
  explicit ReadDocument(const std::string& text) : node(new TFmtDocumentNode) {
    dom = std::make_unique<XDocument>(node->GetInterface());
    node->SetParent(dom.get());
    TTexTokenSource source("STRING", text.c_str());
    source.SetDocument(node);
    TexTree tree = ReadTexTree(source);
    node->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  }
  ~ReadDocument() {
    TFmtNode::DeleteNode(node);
    dom.reset();
  }
  ReadDocument(const ReadDocument&) = delete;
  ReadDocument& operator=(const ReadDocument&) = delete;
  TFmtDocumentNode* node;
  std::unique_ptr<XDocument> dom;
};

}  // namespace qvtest
