// The alternating link (\altLink{alternative}{display}, MathML's toggle
// action): it shows its display, and each activation swaps the display and
// the alternative, so the page is laid out again with the other side. Both
// sides are laid out, so the swap knows the new extent at once. When either
// side is block material both are, each in a vertical list.
#pragma once

#include "format/TFmtLinkNode.h"

class TFmtControlSequenceNode;
class TTexTokenSource;

class TFmtAltLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtAltLinkNode)
 public:
  TFmtAltLinkNode() = default;
  // The link takes both over (null: an empty list).
  TFmtAltLinkNode(TFmtNode* display, TFmtNode* alternative);
  TFmtAltLinkNode(const TFmtAltLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtAltLinkNode* Duplicate() override;

  void SetDisplayAndTarget(TFmtNode* display, TFmtNode* alternative) override;
  TFmtNode* GetAlternative() const { return GetTarget(); }

  // Swaps the sides; the current node becomes the link, and the answer is
  // that the layout changed.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  BOOL IsBlockLevel() override;
  void RequestRelayout() override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  // \altLink, the alternative and the display in braces, as they stand now.
  void WriteLaTeX(CString& text, int& column) override;
};

// \altLink{alternative}{display}.
TFmtNode* ParseAltLink(TFmtControlSequenceNode* node, TTexTokenSource* source);
