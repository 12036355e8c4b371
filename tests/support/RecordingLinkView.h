// A view for link activation without windows: it answers from what the test
// set (document URL, labels, whether the host follows links) and records
// what the links asked of it (navigations, scroll target, current node,
// follow-on activations, redraws).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/TUrl.h"
#include "format/TFmtLinkNode.h"

namespace qvtest {

class RecordingLinkView : public IFmtLinkView {
 public:
  struct Navigation {
    std::string target, label, frame;
  };

  TFmtNode* GetRootNode() override { return root; }
  IFmtDocument* GetFmtDocument() override { return document; }
  CString GetDocumentUrl() override { return CString(url.c_str()); }
  CString ResolveLinkUrl(const char* reference) override { return ResolveUrl(url.c_str(), reference); }
  BOOL NavigateToLink(const char* target, const char* label, const char* frame) override {
    navigations.push_back({target ? target : "", label ? label : "(none)", frame ? frame : "(none)"});
    return follows ? TRUE : FALSE;
  }
  void SetScrollTarget(TFmtNode* node, BOOL top) override {
    scrollTarget = node;
    alignToTop = top;
  }
  TFmtNode* FindLabel(const char* name) override {
    auto found = labels.find(name ? name : "");
    return found == labels.end() ? nullptr : found->second;
  }
  void SetCurrentNode(TFmtNode* node) override { currentNode = node; }
  CWnd* GetDialogParent() override { return nullptr; }
  int ActivateLink(TFmtLinkNode* link, CDC* dc, UINT modifiers) override {
    activated.push_back(link);
    return link ? link->Activate(root, document, this, dc, modifiers) : TFmtLinkNode::kActivationNotHandled;
  }
  void RecomposeAndRedraw() override { ++redraws; }

  // What the test sets.
  TFmtNode* root = nullptr;
  IFmtDocument* document = nullptr;
  std::string url = "file:///d/a.tex";
  std::map<std::string, TFmtNode*> labels;
  bool follows = true;

  // What the links asked.
  std::vector<Navigation> navigations;
  TFmtNode* scrollTarget = nullptr;
  BOOL alignToTop = FALSE;
  TFmtNode* currentNode = nullptr;
  std::vector<TFmtLinkNode*> activated;
  int redraws = 0;
};

}  // namespace qvtest
