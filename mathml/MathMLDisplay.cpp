/*
 * Builds the displays and live expressions of MathML children for their parents. MakeChildFmt and
 * MakeChildMarkup call back into the child, which may come here again for its own children, and
 * one process-wide counter of open levels bounds that recursion. A second process-wide variable
 * holds the current document, which nested scopes set and put back in reverse order.
 */
#include "mathml/MathMLDisplay.h"

#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"

namespace {

int g_displayDepth = 0;
IFmtDocument* g_mathMLDocument = nullptr;

// Counts in the destructor too, so the level is given back also when building a child throws.
class DisplayLevel {
 public:
  DisplayLevel() { ++g_displayDepth; }
  ~DisplayLevel() { --g_displayDepth; }
  DisplayLevel(const DisplayLevel&) = delete;
  DisplayLevel& operator=(const DisplayLevel&) = delete;
};

}  // namespace

IFmtDocument* GetMathMLDocument() { return g_mathMLDocument; }

MathMLDocumentScope::MathMLDocumentScope(IFmtDocument* document) : saved_(g_mathMLDocument) {
  g_mathMLDocument = document;
}

MathMLDocumentScope::~MathMLDocumentScope() { g_mathMLDocument = saved_; }

TFmtNode* MakeNullFmt() {
  // The error element's own display counts its levels from the top, so
  // that the bound never applies to it: its text at the bound would be
  // "<null/>" again, without end.
  struct FromTop {
    int saved = g_displayDepth;
    FromTop() { g_displayDepth = 0; }
    ~FromTop() { g_displayDepth = saved; }
  } fromTop;
  TMmlErrorNode* error = MakeErrorElement("<null/>");
  TFmtNode* shown = error->MakeFmtNode();
  TMmlNode::DeleteNode(error);
  return shown;
}

TFmtNode* MakeChildFmt(TMmlNode* child) {
  // Tested before the level is counted: with 1023 levels open a child is still built, with 1024 it
  // shows as "<null/>".
  if (!child || g_displayDepth >= kMaxMathMLDisplayDepth) return MakeNullFmt();
  DisplayLevel level;
  TFmtNode* shown = child->MakeFmtNode();
  // A child that answers no display gets an empty list, so the caller has a node to append.
  return shown ? shown : new TFmtCompoundNode;
}

CLiveContent* MakeChildMarkup(TMmlNode* child, TMmlNode* owner) {
  if (!child || g_displayDepth >= kMaxMathMLDisplayDepth) return MakeDisplayMarkup(MakeNullFmt(), owner);
  DisplayLevel level;
  return child->MakeMarkup();
}

TFmtNode* MakeChildFmtAt(TMmlElementNode* element, int index) {
  return MakeChildFmt(element && index >= 0 ? element->ChildAt(index) : nullptr);
}

TFmtCompoundNode* AppendChildrenFmt(TMmlElementNode* element, TFmtCompoundNode* list) {
  const int count = element->ChildCount();
  for (int i = 0; i < count; ++i) list->AppendItem(MakeChildFmt(element->ChildAt(i)));
  return list;
}

TFmtNode* UnwrapSingleItem(TFmtNode* node) {
  auto* list = CheckedCast<TFmtCompoundNode>(node);
  if (!list || !list->HasSingleItem()) return node;
  // The item is detached first, or deleting the list would take it along.
  TFmtNode* item = list->DetachFirstItem();
  TFmtNode::DeleteNode(list);
  return item;
}

const char* FirstChildText(TMmlElementNode* element) {
  // Just the child at index 0 is looked at; when that is an element, the answer is "" even if text
  // follows it.
  auto* data = element ? CheckedCast<TMmlPCDataNode>(element->ChildAt(0)) : nullptr;
  const char* text = data ? data->getData() : nullptr;
  return text ? text : "";
}
