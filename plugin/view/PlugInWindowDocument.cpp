#include "plugin/view/PlugInWindowDocument.h"

#include "core/XType.h"
#include "format/Selection.h"
#include "format/TFmtNode.h"
#include "format/TFmtVerticalListNode.h"
#include "platform/CException.h"
#include "plugin/view/CopySelection.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tex/doc/TFmtDocumentNode.h"

CPlugInWindowDocument::~CPlugInWindowDocument() { qv::UnregisterWindowDocument(this); }

void CPlugInWindowDocument::AnswerFor(HWND window) {
  if (window)
    qv::RegisterWindowDocument(window, this);
  else
    qv::UnregisterWindowDocument(this);
}

TFmtNode* CPlugInWindowDocument::ShownRoot() {
  CQuorvexPlugInDocument* document = view_->GetPlugInDocument();
  if (!document) return nullptr;
  // A document no paint has read yet is read now, as printing does; what
  // the window would show is laid out, so that labels have their places.
  if (!document->IsLoaded()) document->LoadDocument();
  IDocumentTree* tree = document->GetTree();
  if (!tree) return nullptr;
  if (tree->GetRecomposeMode() != 0) view_->UpdateScrollSizes(nullptr);
  return tree->GetRootNode();
}

TFmtNode* CPlugInWindowDocument::FindLink(int number, int* count) {
  *count = 0;
  TFmtNode* root = ShownRoot();
  if (!root) return nullptr;
  TFmtNode* found = nullptr;
  root->WalkSubtree([&](TFmtNode* node, int) {
    // A link is what a click activates: a node of the class registered as
    // "TFmtLinkNode", as the view's current link is.
    if (!IsFmtNodeOfClass(node, "TFmtLinkNode")) return TFmtWalk::kEnter;
    if (++*count == number) {
      found = node;
      return TFmtWalk::kStop;
    }
    return TFmtWalk::kEnter;
  });
  return found;
}

int CPlugInWindowDocument::CountLinks() {
  int count = 0;
  try {
    FindLink(0, &count);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return count;
}

bool CPlugInWindowDocument::ActivateLink(int number, int* result) {
  if (number < 1) return false;
  try {
    int count = 0;
    TFmtNode* link = FindLink(number, &count);
    if (!link) return false;
    const int answer = view_->ActivateNode(link, 0);
    if (result) *result = answer;
    return true;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return false;
}

std::string CPlugInWindowDocument::DocumentText(TextForm form) {
  try {
    auto* root = CheckedCast<TFmtDocumentNode>(ShownRoot());
    TFmtNode* body = root ? root->GetBody() : nullptr;
    if (!body) return std::string();
    if (form == TextForm::kPlain) {
      CString text;
      body->GetText(text);
      return text.str();
    }
    // The write-back is what Select All and Copy put on the clipboard: the
    // body's items from first to last, each written as its own text; the
    // view's own selection is left as it is.
    CSelection all;
    TFmtNode *first = nullptr, *last = nullptr;
    if (view_->GetDocumentTree()->GetBodyItems(&first, &last) && first && last) all.AddRange(first, last);
    return SelectionCopyText(all, kCopyLaTeX).str();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return std::string();
}
