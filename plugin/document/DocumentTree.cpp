#include "plugin/document/DocumentTree.h"

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "format/NodePath.h"
#include "format/PlainDrawing.h"
#include "format/Selection.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "format/TFmtVerticalListNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

struct DeleteFmtNode {
  void operator()(TFmtNode* node) const { TFmtNode::DeleteNode(node); }
};

// The last part of a URL's path ("welcome.tex" of "file:///x/welcome.tex").
CString FileNameOf(const CString& url) {
  std::string text = url.str();
  if (const size_t end = text.find_first_of("?#"); end != std::string::npos) text.resize(end);
  const size_t slash = text.find_last_of('/');
  return CString(slash == std::string::npos ? text.c_str() : text.c_str() + slash + 1);
}

bool EqualFrames(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The tree of a plug-in document: a document node, the XDocument the host
// makes its DOM parent, the view's selection and current path. A read
// parses the whole text into a horizontal list with the document node as
// the token source's document, and the document's body builds its
// paragraphs from it.
class TTexDocumentTree : public IDocumentTree {
 public:
  TTexDocumentTree() : root_(new TFmtDocumentNode) {
    dom_ = std::make_unique<XDocument>(root_->GetInterface());
    root_->SetParent(dom_.get());
    selection_.SetDocumentNode(root_);
    current_ = std::make_unique<CNodePath>(root_);
  }
  ~TTexDocumentTree() override {
    selection_.RemoveAll();
    current_.reset();
    TFmtNode::DeleteNode(root_);
    dom_.reset();
  }
  TTexDocumentTree(const TTexDocumentTree&) = delete;
  TTexDocumentTree& operator=(const TTexDocumentTree&) = delete;

  IFmtDocument* GetDocument() override { return root_; }
  void SetUrl(const char* url) override {
    url_ = url ? url : "";
    root_->SetBaseUrl(url);
    // The printed header names the file when the document has no title.
    root_->SetFileName(FileNameOf(url_));
  }
  CString GetUrl() const override { return url_; }

  void ReadTeX(TTexTokenSource& source) override {
    source.SetDocument(root_);
    std::unique_ptr<TFmtCompoundNode, DeleteFmtNode> list(new TFmtCompoundNode);
    // A read that throws (an \input still downloading) leaves the
    // document as it was.
    list->Parse(&source);
    ClearSelection();
    root_->SetContent(list.release());
  }

  void SetContentNode(TFmtNode* node) override {
    auto* list = new TFmtCompoundNode;
    if (node) list->AppendItem(node);
    ClearSelection();
    root_->SetContent(list);
  }

  void ClearSelection() override {
    selection_.RemoveAll();
    current_->TruncateTo(nullptr);
  }
  int GetRecomposeMode() override { return root_->GetRecomposeMode(); }
  int SetRecomposeMode(int mode) override { return root_->SetRecomposeMode(mode); }
  bool GetPageColor(COLORREF* colour) override {
    BOOL set = FALSE;
    const COLORREF value = root_->GetPageColor(&set);
    if (colour && set) *colour = value;
    return set != FALSE;
  }
  bool TileBackground(HDC dc, int sx, int sy) override { return root_->TileBackground(dc, sx, sy); }

  TFmtExtent Layout(TFmtContext_Win& context) override {
    const bool printing = context.IsPrinting() != FALSE;
    if ((root_->GetDocumentFlags() & TFmtDocumentNode::kPrintLayout) && !printing) return root_->GetExtent();
    // A new width or origin (a resized window) breaks the lines again.
    const RECT frame{context.GetLeftMargin(), context.GetTop(), context.GetRightMargin(), 0};
    if (root_->GetRecomposeMode() != 0 || printing || !EqualFrames(frame, laidOutFrame_)) {
      laidOutFrame_ = printing ? RECT{} : frame;
      BeginDocumentPass(&context, root_);
      root_->SetPosition(context.GetLeftMargin(), context.GetTop());
      root_->ComputeExtent(&context);
    }
    return root_->GetExtent();
  }
  void Draw(TFmtContext_Win& context) override {
    // A printed page and the preview show no selection or highlight.
    TFmtPlainDrawing plain(context.IsPrinting() != FALSE);
    BeginDocumentPass(&context, root_);
    root_->Draw(&context);
  }

  TFmtNode* GetRootNode() override { return root_; }
  CSelection* GetSelection() override { return &selection_; }
  void SetCurrentPathAt(POINT point) override {
    current_->MoveToPoint(point);
    if (current_->GetLeaf() == root_)
      if (TFmtNode* top = FindTopNodeAt(point)) current_->MoveToNode(top);
  }
  TFmtNode* GetCurrentNode() override { return current_->IsEmpty() ? nullptr : current_->GetLeaf(); }
  TFmtNode* GetCurrentLink() override {
    if (current_->IsEmpty()) return nullptr;
    for (TFmtNode* node = current_->GetLeaf(); node; node = current_->PreviousNode())
      if (IsFmtNodeOfClass(node, "TFmtLinkNode")) return node;
    return nullptr;
  }
  TFmtNode* GetCurrentTopNode() override {
    TFmtVerticalListNode* body = root_->GetBody();
    return body && !current_->IsEmpty() ? current_->NodeBelow(body) : nullptr;
  }
  TFmtNode* GetTitleBlock() override { return root_ ? root_->GetTitleBlock() : nullptr; }
  // The first top-level node of the body whose lower edge is below the
  // point (y grows upwards).
  TFmtNode* FindTopNodeAt(POINT point) override {
    TFmtVerticalListNode* body = root_->GetBody();
    for (TFmtNode* item = body ? body->NextChild(nullptr) : nullptr; item; item = body->NextChild(item))
      if (item->GetY() - item->GetExtent().depth < point.y) return item;
    return nullptr;
  }
  CString GetTopicUrl(Topic topic) override {
    switch (topic) {
      case Topic::kAbove:
        return root_->GetDocumentString(TFmtDocumentNode::kAboveTopicString);
      case Topic::kNext:
        return root_->GetDocumentString(TFmtDocumentNode::kNextTopicString);
      case Topic::kPrevious:
        return root_->GetDocumentString(TFmtDocumentNode::kPreviousTopicString);
    }
    return CString();
  }
  TFmtNode* FindLabel(const char* name) override { return name && *name ? root_->FindLabel(name) : nullptr; }
  bool GetBodyItems(TFmtNode** first, TFmtNode** last) override {
    TFmtVerticalListNode* body = root_->GetBody();
    TFmtNode* head = body ? body->NextChild(nullptr) : nullptr;
    if (!head) return false;
    if (first) *first = head;
    if (last) *last = body->PreviousChild(nullptr);
    return true;
  }
  void SetPrintLayout(bool printing) override {
    root_->SetDocumentFlag(TFmtDocumentNode::kPrintLayout, printing);
    if (!printing) {
      root_->GetExtent().Set(0, 0, 0);
      root_->SetRecomposeMode(3);
    }
  }
  int GetPageCount() override { return root_->GetPageCount(); }

 private:
  TFmtDocumentNode* root_;  // owned; deleted before its XDocument
  std::unique_ptr<XDocument> dom_;
  CSelection selection_;
  std::unique_ptr<CNodePath> current_;
  CString url_;
  RECT laidOutFrame_{};  // margins and top of the last screen layout
};

DocumentTreeFactory g_factory = nullptr;

}  // namespace

std::unique_ptr<IDocumentTree> MakeTexDocumentTree() { return std::make_unique<TTexDocumentTree>(); }

void SetDocumentTreeFactory(DocumentTreeFactory factory) { g_factory = factory; }

std::unique_ptr<IDocumentTree> MakeDocumentTree() { return g_factory ? g_factory() : MakeTexDocumentTree(); }

void IDocumentTree::SetContentNode(TFmtNode* node) { TFmtNode::DeleteNode(node); }
