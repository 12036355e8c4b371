// The part of every document view that knows the formatted tree: what lies
// under the pointer (the hit test) and the feedback shown for it. The views
// derived from it (CQuorvexGenericView, the plug-in view) supply the
// document, the drawing context and the feedback itself.
#pragma once

#include "platform/CView.h"

class IDocumentTree;
class TFmtContext_Win;
class TFmtNode;

// What lies under the pointer: the deepest node (the leaf) and, from the
// leaf upwards, the first link, the first note, the first node with a
// status text and the first with a tooltip.
class CHitTestInfo {
 public:
  virtual ~CHitTestInfo() = default;

  // Each member still null takes the node when the node qualifies. Links
  // and notes are the node classes registered as "TFmtLinkNode" and
  // "TFmtNoteNode" (and the classes derived from them).
  virtual void CollectNodeInfo(TFmtNode* node);
  void SetLeaf(TFmtNode* leaf) { leaf_ = leaf; }

  TFmtNode* GetLink() const { return link_; }
  TFmtNode* GetLeaf() const { return leaf_; }
  TFmtNode* GetNote() const { return note_; }
  TFmtNode* GetStatusNode() const { return statusNode_; }
  TFmtNode* GetTooltipNode() const { return tooltipNode_; }

 private:
  TFmtNode* link_ = nullptr;
  TFmtNode* leaf_ = nullptr;
  TFmtNode* note_ = nullptr;
  TFmtNode* statusNode_ = nullptr;
  TFmtNode* tooltipNode_ = nullptr;
};

class CFmtScrollView : public CScrollView {
 public:
  // View flags.
  static constexpr BYTE kDragSelects = 1 << 1;    // the left button went down on a selected node
  static constexpr BYTE kPointerInside = 1 << 3;  // the pointer is known to be inside the window
  static constexpr BYTE kSettled = 1 << 4;        // no button held, no scroll bar dragged
  static constexpr BYTE kAlignTargetTop = 1 << 5;

  CFmtScrollView() = default;

  // The document's tree and drawing context (none in this class).
  virtual IDocumentTree* GetDocumentTree() { return nullptr; }
  virtual TFmtContext_Win* GetFormatContext() { return nullptr; }
  virtual void SetStatusText(const char* text) {}
  // Shows what the hit info calls for (status text, tooltip, cursor); 1
  // when it set the cursor itself. The base shows nothing.
  virtual int UpdateHoverFeedback(CHitTestInfo& info) { return 0; }
  // A client point in the view's logical units (the base has no mapping).
  virtual POINT PointToLogical(POINT device, CDC* dc = nullptr) { return device; }

  // Fills the hit info for a logical point: a node path from the tree's
  // root moves to the point (CNodePath::MoveToPoint), its leaf is the
  // info's leaf, and every node of the path from the leaf up to the root
  // is offered to the info. (The view's caret path takes this part once
  // the views keep one.)
  virtual void HitTestAt(POINT logical, CHitTestInfo& info);
  // The hover feedback for the pointer where it is now; the arrow cursor
  // when the feedback set none.
  void RefreshHoverFeedback();
  // The pointer moved to a logical point (the mouse-move handler's work).
  void PointerMovedTo(UINT keyFlags, POINT logical);

  BYTE GetViewFlags() const { return m_viewFlags; }

 protected:
  BYTE m_viewFlags = kSettled | kAlignTargetTop;
};
