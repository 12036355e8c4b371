/*
 * Holds two interchangeable sides of a link, keeping the alternative as the target of the base
 * link. Layout measures both sides, so an activation can swap them and take over an extent that
 * already exists. The parser and the constructor go through SetDisplayAndTarget, which wraps both
 * sides in lists as soon as one is block material.
 */
#include "interactive/TFmtAltLinkNode.h"

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtVerticalListNode.h"
#include "math/TFmtGroupNode.h"

IMPLEMENT_XTYPE(TFmtAltLinkNode)

namespace {

// The node in a vertical list of its own, unless it is one (null: an empty
// list).
TFmtNode* InVerticalList(TFmtNode* node) {
  if (node && dynamic_cast<TFmtVerticalListNode*>(node)) return node;
  auto* list = new TFmtVerticalListNode;
  if (node) list->AppendItem(node);
  return list;
}

}  // namespace

void TFmtAltLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtAltLinkNode", "alt-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtAltLinkNode>, &xdom::ToOwnInterface<TFmtAltLinkNode>, &xdom::FromOwnInterface});
}

TFmtAltLinkNode::TFmtAltLinkNode(TFmtNode* display, TFmtNode* alternative) { SetDisplayAndTarget(display, alternative); }

XObject* TFmtAltLinkNode::Clone() const { return new TFmtAltLinkNode(*this); }

TFmtAltLinkNode* TFmtAltLinkNode::Duplicate() { return static_cast<TFmtAltLinkNode*>(Clone()); }

// Two inline sides pass through unchanged. A block display with a null alternative ends up beside
// a new, empty vertical list.
void TFmtAltLinkNode::SetDisplayAndTarget(TFmtNode* display, TFmtNode* alternative) {
  // Block material on one side makes both sides blocks, so that the swap
  // never puts a block where text stood.
  if ((display && display->IsBlockLevel()) || (alternative && alternative->IsBlockLevel())) {
    display = InVerticalList(display);
    alternative = InVerticalList(alternative);
  }
  TFmtLinkNode::SetDisplayAndTarget(display, alternative);
}

int TFmtAltLinkNode::Activate(TFmtNode*, IFmtDocument*, IFmtLinkView* view, CDC*, UINT) {
  SwapDisplayAndTarget();
  // ComputeExtent measured this side while it was still the target, so the swap needs no new
  // measurement; it does rely on a layout having come first.
  GetExtent() = GetDisplay()->GetExtent();
  if (view) view->SetCurrentNode(this);
  return kActivationChanged;
}

BOOL TFmtAltLinkNode::IsBlockLevel() { return GetDisplay()->IsBlockLevel() || GetTarget()->IsBlockLevel(); }

void TFmtAltLinkNode::RequestRelayout() {
  GetDisplay()->RequestRelayout();
  GetTarget()->RequestRelayout();
}

TFmtExtent* TFmtAltLinkNode::ComputeExtent(TFmtContext* context) {
  // The side not shown gets the link's own position, where it will stand after a swap.
  GetTarget()->SetPosition(GetX(), GetY());
  GetTarget()->ComputeExtent(context);
  return TFmtLinkNode::ComputeExtent(context);
}

CString& TFmtAltLinkNode::GetDescription(CString& text) {
  text = "Alternating display link between two expressions";
  return text;
}

BOOL TFmtAltLinkNode::GetTooltip(CString& text) {
  text = "Click to change to alternate display";
  return TRUE;
}

void TFmtAltLinkNode::WriteLaTeX(CString& text, int& column) {
  text += "\\altLink";
  column += 8;
  // The alternative goes first because ParseAltLink reads it first; the other order would exchange
  // the sides on reading back.
  WriteSide(GetTarget(), text, column);
  WriteSide(GetDisplay(), text, column);
}

TFmtNode* ParseAltLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // The smart pointer owns the alternative while the second argument is read; release() then hands
  // it to the link.
  TFmtNodePtr<> alternative(MakeGroupArgument(ReadArgument(source, TRUE)));
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  return new TFmtAltLinkNode(display, alternative.release());
}
