// A document to read MathML into, and the reader's results as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlNode.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/RecordingParseErrorUi.h"

namespace qvtest {

class MathMLFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (TMmlNode* node : owned_) TMmlNode::DeleteNode(node);
    owned_.clear();
    document_.reset();
  }

  // The root of the text, taken off the document's list as a caller does;
  // the fixture deletes it.
  TMmlNode* Read(const std::string& text) {
    TMmlNode* root = ParseInlineMathML(document_.get(), text.c_str());
    return Own(root);
  }
  TMmlNode* Own(TMmlNode* node) {
    if (node && node->Impl()->GetOwnerDocumentField()) document_->RemoveDetachedNode(node->GetInterface());
    owned_.push_back(node);
    return node;
  }
  // The error lists shown so far, one string per list.
  std::vector<std::string> ShownLists() const {
    std::vector<std::string> texts;
    for (const auto& list : ui_.lists) texts.push_back(list.text);
    return texts;
  }

  RecordingParseErrorUi ui_;
  std::unique_ptr<XDocument> document_ = std::make_unique<XDocument>();
  std::vector<TMmlNode*> owned_;
};

}  // namespace qvtest
