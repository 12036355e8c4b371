// A document node for the interactive tests: texts read into it as a
// document file or as a string, laid out and drawn, and the nodes of a
// class found in what was read.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "platform/CWnd.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/FindNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {


class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() { NewDocument(); }
  ~DocumentTest() override { DeleteDocument(); }

  // Reads the text as the content of a new document (whose table holds no
  // definitions yet): from a document file, or as a string parsed at run
  // time. The parse errors stay in errors_.
  void Load(const std::string& text, bool fromFile = false) {
    DeleteDocument();
    NewDocument();
    TexTree tree;
    if (fromFile) {
      std::string copy = text.empty() ? std::string(" ") : text;
      FILE* file = fmemopen(copy.data(), copy.size(), "r");
      ASSERT_NE(file, nullptr);
      TTexTokenSource source("doc.tex", file);  // closes the file
      source.SetDocument(node_);
      tree = ReadTexTree(source);
    } else {
      tree = ReadTexTree(text, node_, false);
    }
    errors_ = tree.errors;
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  }
  // Lays the document out and draws it (which stores menu definitions).
  void Show() {
    pass_.Begin(node_);
    pass_.LayOutAndDraw(node_, 0, 0, false);
  }
  std::string LaTeX() { return LaTeXOf(node_); }
  void NewDocument() {
    node_ = new TFmtDocumentNode;
    dom_ = std::make_unique<XDocument>(node_->GetInterface());
    node_->SetParent(dom_.get());
  }
  void DeleteDocument() {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  std::string Text() { return PlainTextOf(node_); }

  TFmtDocumentNode* node_ = nullptr;
  std::unique_ptr<XDocument> dom_;
  std::vector<std::string> errors_;
  FormatPass pass_{600, 400};
};

// A document drawn into a view on the screen: the context's view is a
// child window of a top-level window, as the plug-in's is of the
// browser's, so nodes place their child windows in it. The document goes
// before the windows.
class ViewDocumentTest : public DocumentTest {
 protected:
  ViewDocumentTest() {
    top_ = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
    MakeView();
    pass_.Context().m_view = &view_;
  }
  ~ViewDocumentTest() override {
    DeleteDocument();
    NewDocument();
    view_.DestroyWindow();
    DestroyWindow(top_);
  }
  void MakeView() {
    view_.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, CWnd::FromHandle(top_), 1);
  }

  HWND top_ = nullptr;
  CWnd view_;
};

}  // namespace qvtest
