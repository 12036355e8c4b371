// Links: a node that shows one piece of content (its display) and carries
// a second (its target) that says what activation does. The link lays out,
// draws and hit-tests its display, drawn in the "Links" colour while the
// colour switch is on, and keeps both as DOM children in fixed slots, so
// a link never loses its display or target.
//
// Here are the base and the two links the document commands build: the
// label link of \ref, \eqref and \pageref and of citations into the
// document's own bibliography, and the document link of citations into a
// bibliography file. Activating them belongs to the host (the view asks
// the document for the label and scrolls to it).
#pragma once

#include "format/TFmtEltNode.h"

class TFmtSequenceNode;

class TFmtLinkNode : public TFmtFixedSlots<TFmtEltNode> {
  DECLARE_XTYPE(TFmtLinkNode)
 public:
  // An enabled link with an empty list as display and as target.
  TFmtLinkNode();
  // The link takes both nodes over; null leaves the empty list.
  TFmtLinkNode(TFmtNode* display, TFmtNode* target);
  TFmtLinkNode(const TFmtLinkNode& source);
  ~TFmtLinkNode() override;
  TFmtLinkNode& operator=(const TFmtLinkNode&) = delete;

  XObject* Clone() const override;
  TFmtLinkNode* Duplicate() override;

  TFmtNode* GetDisplay() const { return m_display; }
  TFmtNode* GetTarget() const { return m_target; }
  BOOL IsEnabled() const { return m_enabled; }
  void SetEnabled(BOOL enabled) { m_enabled = enabled ? TRUE : FALSE; }
  // The display taken out (the caller owns it); an empty list takes its
  // place.
  TFmtNode* DetachDisplay();
  // The node (null: an empty list) becomes the display; the one there is
  // deleted.
  void SetDisplay(TFmtNode* node) { SetSlot(m_display, node); }

  // DOM: display and target are fixed slots. Replacing one puts the new
  // node (inside a new list unless it is a list) in its place; removing
  // one leaves an empty list there. Inserting and appending are refused.
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  // "mod-type" is "replace-only".
  const char* GetAttributeValue(const char* name) override;

  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  BOOL NoBreakAfter() override;
  BOOL NoBreakBefore() override;
  CString& GetDescription(CString& text) override;
  BOOL GetStatusText(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  BOOL HasStatusText() override { return TRUE; }
  BOOL HasTooltip() override { return TRUE; }
  // A display list is hit only on its items (a link over several lines
  // is not hit between them); any other display by the link's box.
  BOOL HitTest(POINT point) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;

 protected:
  // Puts the node into the slot (an empty list for null); the old one is
  // deleted.
  void SetSlot(TFmtNode*& slot, TFmtNode* node);

 private:
  BOOL m_enabled = TRUE;
  TFmtNode* m_display = nullptr;
  TFmtNode* m_target = nullptr;
};

// A link whose display is a plain horizontal list of two or more items
// becomes one link per item, so that a line can break between the words of
// its text: the result is a new list of pieces and the link is deleted.
// Blanks, group markers and colour commands stay unlinked pieces; a colour
// command is also repeated before every later linked item, so each piece
// shows in the colour the text asked for. Each linked piece is a copy of
// the link (target and subclass fields) with the always-draw flag. Any
// other link is answered unchanged.
TFmtNode* SplitLinkContent(TFmtLinkNode* link);

// A jump to a label of the same document; the target is a sequence node
// holding the label's name.
class TFmtSimpleLabelLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtSimpleLabelLinkNode)
 public:
  TFmtSimpleLabelLinkNode() = default;
  TFmtSimpleLabelLinkNode(TFmtNode* display, TFmtNode* labelNode) : TFmtLinkNode(display, labelNode) {}
  TFmtSimpleLabelLinkNode(const TFmtSimpleLabelLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtSimpleLabelLinkNode* Duplicate() override;

  // The label's name; empty when the target holds none.
  CString GetLabelName();
  // The command the link was read from (\ref, \eqref, \pageref), written
  // back in its own form; null for a \labelLink.
  void SetCommandName(const char* name) { m_command = name; }
  const char* GetCommandName() override { return m_command; }

  // "#" and the label's name.
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  const char* m_command = nullptr;  // interned
};

// A link to another document, whose address is the target's plain text,
// optionally at a label of that document and in a named frame.
class TFmtDocumentLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtDocumentLinkNode)
 public:
  TFmtDocumentLinkNode() = default;
  TFmtDocumentLinkNode(TFmtNode* display, TFmtNode* target) : TFmtLinkNode(display, target) {}
  TFmtDocumentLinkNode(const TFmtDocumentLinkNode& source);
  ~TFmtDocumentLinkNode() override;

  XObject* Clone() const override;
  TFmtDocumentLinkNode* Duplicate() override;

  // Replaces the label (or frame name) by a sequence node of the interned
  // text; an empty text or null removes it.
  void SetLabel(const char* text);
  void SetFrameName(const char* text);
  // The interned texts, or null when not given.
  const char* GetLabel() const;
  const char* GetFrameName() const;

  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // "[frame] " when a frame is given, the address, "#label" when a label is.
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  void SetName(TFmtSequenceNode*& slot, const char* text);

  TFmtSequenceNode* m_frameName = nullptr;
  TFmtSequenceNode* m_label = nullptr;
};
