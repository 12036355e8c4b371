// A document to read MathML into, and the reader's results as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlNode.h"
#include "tests/support/MathMLTreePrinter.h"
#include "mathml/MathMLEntities.h"
#include "platform/Profile.h"
#include "tests/support/RecordingParseErrorUi.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {

class MathMLFixture : public ::testing::Test {
 protected:
  void TearDown() override { document_.reset(); }

  // The root of the text. It stays a detached node of the document, which
  // deletes it unless a test puts it into a tree.
  TMmlNode* Read(const std::string& text) { return Own(ParseInlineMathML(document_.get(), text.c_str())); }
  // The node becomes a detached node of the document (if it is not one).
  TMmlNode* Own(TMmlNode* node) {
    if (node && !node->Impl()->GetOwnerDocumentField()) document_->AddDetachedNode(node->GetInterface());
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
};

// Each test starts without an entity table; UseTable writes one and names
// it in the setting "MathML Entity Table", which the test clears at its end.
class EntityTableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("qvents");
    ResetMathMLEntityTable();
  }
  void TearDown() override {
    ResetMathMLEntityTable();
    WriteProfileString("Settings", "MathML Entity Table", nullptr);
    RemoveTree(dir_);
  }
  // Writes the file and names it in the setting.
  void UseTable(const std::string& text) {
    std::string path = dir_ + "/table.xml";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    WriteProfileString("Settings", "MathML Entity Table", path.c_str());
  }
  std::string dir_;
};

}  // namespace qvtest
