// A document tree for the views' tests: the stand-in document node (class
// "TTestDocumentNode") over a body element whose items are test leaves and
// groups, read from TeX text (every character a leaf, braces a group) or
// built by the test, laid out as boxes in one row: each leaf 30 units wide
// and 30 high on one baseline, 30 units below the context's top, from its
// left margin; a group as wide as its items. At k = 2 and 96 dpi a leaf is
// 20 pixels square and the row starts at pixel (12, 12).
//
// It keeps what the document node keeps for the views: the selection, the
// current path and the topic addresses.
#pragma once

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "format/NodePath.h"
#include "format/Selection.h"
#include "format/TFmtElementNode.h"
#include "plugin/document/DocumentTree.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {

class TTestDocumentTree : public IDocumentTree {
 public:
  static constexpr int kBoxWidth = 30;
  static constexpr int kBoxHeight = 30;
  // Groups nest at most this deep; deeper braces read as characters.
  static constexpr int kMaxGroupDepth = 100;

  TTestDocumentTree();
  ~TTestDocumentTree() override;

  // The factory the plug-in's documents use while a test installs it; the
  // last tree it made.
  static std::unique_ptr<IDocumentTree> Make();
  static TTestDocumentTree* Last();

  TTestDocumentNode* Document() { return root_; }
  TFmtElementNode* Body() { return body_; }
  // Builds the body from the text: a leaf per character, a group per brace
  // pair, blanks skipped (the previous body goes).
  void SetBody(const char* text);
  void SetTopicUrl(Topic topic, const char* url);
  // Positions every node as the layout does, without a context: the row
  // starts at (left, top).
  void Place(int left, int top);
  int Layouts() const { return layouts_; }

  IFmtDocument* GetDocument() override { return root_; }
  void SetUrl(const char* url) override { url_ = url ? url : ""; }
  CString GetUrl() const override { return CString(url_.c_str()); }
  void ReadTeX(TTexTokenSource& source) override;
  void ClearSelection() override;
  int GetRecomposeMode() override { return recompose_; }
  int SetRecomposeMode(int mode) override;
  bool GetPageColor(COLORREF*) override { return false; }
  TFmtExtent Layout(TFmtContext_Win& context) override;
  void Draw(TFmtContext_Win& context) override;
  TFmtNode* GetRootNode() override { return root_; }
  CSelection* GetSelection() override { return &selection_; }
  void SetCurrentPathAt(POINT point) override { current_->MoveToPoint(point); }
  TFmtNode* GetCurrentNode() override { return current_->Leaf(); }
  TFmtNode* GetCurrentLink() override;
  TFmtNode* GetTitleBlock() override { return nullptr; }
  // The first item of the body whose box reaches below the point.
  TFmtNode* FindTopNodeAt(POINT point) override;
  CString GetTopicUrl(Topic topic) override { return CString(topics_[int(topic)].c_str()); }
  bool GetBodyItems(TFmtNode** first, TFmtNode** last) override;
  // It prints as one page of what it draws.
  void SetPrintLayout(bool) override {}
  int GetPageCount() override { return 0; }

 private:
  void ClearBody();

  std::unique_ptr<XDocument> dom_;
  TTestDocumentNode* root_ = nullptr;
  TFmtElementNode* body_ = nullptr;
  CSelection selection_;
  std::unique_ptr<CNodePath> current_;
  std::string url_;
  std::string topics_[3];
  int recompose_ = 3;
  int layouts_ = 0;
};

// Installs the test tree's factory for the plug-in's documents while it
// lives; the empty tree comes back afterwards.
class TestDocumentTreeFactory {
 public:
  TestDocumentTreeFactory();
  ~TestDocumentTreeFactory();
  TestDocumentTreeFactory(const TestDocumentTreeFactory&) = delete;
  TestDocumentTreeFactory& operator=(const TestDocumentTreeFactory&) = delete;
};

}  // namespace qvtest
