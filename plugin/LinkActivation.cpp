/*
 * Carries out a click on a link according to the link node's class. Label links go straight to
 * ScrollToLabel; document links first compare the resolved target with the document's own URL, and
 * end either in the view's NavigateToLink or in the same scroll. A null link or view, another node
 * class, an empty target and an unknown label all answer kActivationNotHandled.
 */
#include "plugin/LinkActivation.h"

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "core/XType.h"
#include "format/TFmtLinkNode.h"
#include "plugin/DocumentTree.h"
#include "plugin/GenericView.h"

namespace {

// The label's node becomes the view's target, aligned to the top.
int ScrollToLabel(CQuorvexGenericView* view, IDocumentTree* tree, const char* label) {
  TFmtNode* node = tree && label && *label ? tree->FindLabel(label) : nullptr;
  if (!node) return CQuorvexGenericView::kActivationNotHandled;
  view->SetScrollTarget(node, TRUE);
  return CQuorvexGenericView::kActivationScrolled;
}

int ActivateDocumentLink(TFmtDocumentLinkNode* link, CQuorvexGenericView* view, IDocumentTree* tree) {
  CString target;
  if (TFmtNode* node = link->GetTarget()) node->GetText(target);
  target.Trim();
  if (target.IsEmpty()) return CQuorvexGenericView::kActivationNotHandled;
  const char* label = link->GetLabel();
  // An empty label counts as none, so the tests below need only check for null.
  if (label && !*label) label = nullptr;
  const CString own = tree ? tree->GetUrl() : CString();
  const CString resolved = ResolveUrl(own, target);
  // Comparing resolved addresses lets a relative target that names this very document count as the
  // same one. A document without a URL cannot be compared, so its links go to the view, which gets
  // the target unresolved.
  if (own.IsEmpty() || resolved != own)
    return view->NavigateToLink(target, label, link->GetFrameName()) ? CQuorvexGenericView::kActivationHandled
                                                                     : CQuorvexGenericView::kActivationNotHandled;
  if (!label) return CQuorvexGenericView::kActivationHandled;
  return ScrollToLabel(view, tree, label);
}

}  // namespace

int ActivateLink(TFmtNode* link, CQuorvexGenericView* view, UINT) {
  if (!link || !view) return CQuorvexGenericView::kActivationNotHandled;
  IDocumentTree* tree = view->GetDocumentTree();
  if (auto* labelLink = CheckedCast<TFmtSimpleLabelLinkNode>(link))
    return ScrollToLabel(view, tree, labelLink->GetLabelName());
  if (auto* documentLink = CheckedCast<TFmtDocumentLinkNode>(link))
    return ActivateDocumentLink(documentLink, view, tree);
  return CQuorvexGenericView::kActivationNotHandled;
}
