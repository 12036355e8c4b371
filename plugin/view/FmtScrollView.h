// The part of every document view that knows the formatted tree: what lies
// under the pointer (the hit test along the caret path), the caret path and
// the node to scroll to, marking and unmarking the selection, selecting
// with the mouse, the context menu of the node under the pointer, and
// finding text (the view owns its finder; command 42110 opens the Find
// dialog over it). The
// views derived from it (CQuorvexGenericView, the plug-in view) supply the
// document, the drawing context, the feedback and the menu's adjustment.
//
// Every point handed to these operations is in the view's logical units
// (one inch is 72 x k units, y upwards), converted by the caller.
#pragma once

#include <memory>

#include "platform/CView.h"

class CContextMenuInfo;
class CNodePath;
class CNodeRange;
class CSelection;
class CTextFinder;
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

  // The menu of a highlighted node under the pointer. No such menu is
  // among the plug-in's resources, so that candidate never applies.
  static constexpr UINT kHighlightMenu = 2176;

  CFmtScrollView();
  ~CFmtScrollView() override;

  // ----- What a derived view supplies (none in this class). -----
  virtual IDocumentTree* GetDocumentTree() { return nullptr; }
  virtual TFmtContext_Win* GetFormatContext() { return nullptr; }
  virtual void SetStatusText(const char* text) {}
  // Gives the format context a prepared window device context when it has
  // none: 1 when it did, so that ReleaseAcquiredDC takes it back.
  virtual int AcquireDC() { return 0; }
  virtual void ReleaseAcquiredDC() {}
  // The focus frame of the document's current node, when the view has the
  // keyboard focus.
  virtual void RedrawFocus() {}
  // Adjusts the menu the holder carries before it is shown (greys what
  // cannot be done); the base leaves it.
  virtual int TrackContextMenu(CContextMenuInfo* menu) { return 0; }
  // Shows what the hit info calls for (status text, tooltip, cursor); 1
  // when it set the cursor itself. The base shows nothing.
  virtual int UpdateHoverFeedback(CHitTestInfo& info) { return 0; }
  // A client point in the view's logical units (the base has no mapping).
  virtual POINT PointToLogical(POINT device, CDC* dc = nullptr) { return device; }

  // The document node, the root of every path the view keeps; null while
  // the view shows no document.
  TFmtNode* GetDocumentNode();
  // The document's selection; null without a document node.
  CSelection* GetSelection();

  // The node whose popup menu was shown last (the menu commands act on it).
  virtual void SetContextNode(TFmtNode* node) { m_contextNode = node; }
  TFmtNode* GetContextNode() const { return m_contextNode; }

  // The caret path, made on first use as the path to the document node;
  // null without a document node.
  CNodePath* GetCaretPath();
  CNodePath* MoveCaretToPoint(POINT point);
  // The node to bring into view at the next opportunity (nothing changes
  // when it is the target already).
  void SetScrollTarget(TFmtNode* node, BOOL alignToTop);
  TFmtNode* GetScrollTarget() const { return m_scrollTarget; }
  void SetDocumentPathAt(POINT point);
  // Forgets every node the view keeps (caret path, context node, scroll
  // target): the document's body is about to be replaced.
  virtual void ForgetBodyPointers();

  // The top-level node of the body at the top left corner of the window.
  virtual TFmtNode* GetTopVisibleNode();

  // Fills the hit info for a point: the caret path moves to the point
  // (first cut back to the document node when the point lies in a title
  // block that is not empty), its leaf is recorded, and every node of the
  // path from the leaf up to the document node is offered to the info.
  virtual void HitTestAt(POINT point, CHitTestInfo& info);
  // The hover feedback for the pointer where it is now; the arrow cursor
  // when the feedback set none.
  void RefreshHoverFeedback();

  // Invalidates, with erasing, the device area of a logical rectangle
  // widened by one unit to the right and downwards and by one pixel all
  // round; InvalidateNode does so for the node's bounding rectangle.
  void InvalidateLogicalRect(const RECT& rect);
  void InvalidateNode(TFmtNode* node);

  // ----- The selection. A null selection is the document's. Items are
  // marked as selected in marking mode 0, else as highlighted. -----
  void MarkItem(CSelection* selection, TFmtNode* node);
  void UnmarkItem(CSelection* selection, TFmtNode* node);
  void MarkRange(CSelection* selection, CNodeRange* range);
  void UnmarkRange(CSelection* selection, CNodeRange* range);
  void MarkSelection(CSelection* selection = nullptr);
  void UnmarkSelection(CSelection* selection = nullptr);
  // Unmarks every range and removes it.
  void ClearSelection(CSelection* selection = nullptr);
  // A selectable node: the caret moves to it and it becomes a range of its
  // own, marked.
  void SelectNode(TFmtNode* node, CSelection* selection = nullptr);
  // Unmarks and deletes the range; 1.
  int RemoveRange(CSelection* selection, CNodeRange* range);
  // The first range containing the node goes; 0 when none does.
  int RemoveRangeContaining(CSelection* selection, TFmtNode* node);
  // A click: on an empty selection the node is selected. Otherwise without
  // Ctrl the selection is cleared and nothing is selected; with Ctrl the
  // range containing the node goes, or the node is added as a new range.
  void ClickSelect(UINT keyFlags, TFmtNode* node, CSelection* selection = nullptr);
  // While dragging: the last range ends at the path's leaf; items it no
  // longer covers lose their selected state, items it newly covers gain it.
  void ExtendSelection(CSelection* selection, CNodePath* path);

  // ----- What the message handlers call. -----
  void ButtonDownAt(UINT keyFlags, POINT point);
  void ButtonUp();
  void PointerMovedTo(UINT keyFlags, POINT point);
  // A double click.
  void SelectAtPoint(UINT keyFlags, POINT point);
  // Makes the context-menu holder for a right-click at the point and fills
  // it with the menu of the node that answers first: the selection's
  // single node when it holds the point, a highlighted leaf's menu, the
  // nodes of the caret path (CNodePath::FindContextMenuNode), else the
  // document node. That node becomes the context node; answers
  // TrackContextMenu's result. The caller shows the popup.
  int BuildContextMenu(std::unique_ptr<CContextMenuInfo>& menu, POINT point);
  // A note's text, in a modal box titled "Note" over the view.
  void ShowNotePopup(TFmtNode* note);
  // The commands of the note's context menu act on the context node.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ----- Find. Each search clears the selection first; every hit becomes a
  // range of it, marked. -----
  // Every hit from the start node on (the cursor starts afresh); the first
  // hit becomes the scroll target, aligned to the top. 0 when nothing was
  // found.
  virtual int FindAll(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol);
  // The first hit after the start node (the cursor starts afresh): the
  // caret moves to it and it becomes the scroll target. 0 when none.
  virtual int FindNext(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol);
  // The next hit in the direction from the node (the caret's leaf, or the
  // document node for the whole document), going on where the last search
  // stopped when the node is where it stopped; as FindNext on a hit.
  virtual int FindFromNode(TFmtNode* node, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol,
                           BOOL forward);
  void SetFindPoint(POINT point);
  void ResetFindCursor();
  CTextFinder* GetFinder() { return m_finder.get(); }
  // Command 42110: the Find dialog, modal over the view.
  void OnFind();
  // The video commands on the context node; FALSE for other commands.
  BOOL CarryOutVideoCommand(UINT command);

  BYTE GetViewFlags() const { return m_viewFlags; }
  COLORREF GetBackgroundColor() const { return m_background; }

 protected:
  BYTE m_viewFlags = kSettled | kAlignTargetTop;
  TFmtNode* m_scrollTarget = nullptr;
  COLORREF m_background = 0x00FFFFFF;
  TFmtNode* m_contextNode = nullptr;
  std::unique_ptr<CNodePath> m_caretPath;
  std::unique_ptr<CTextFinder> m_finder;

 private:
  // After a hit: the caret moves to the last range's start, the selection
  // is marked and the caret's leaf becomes the scroll target.
  void ShowFoundRange(CSelection* selection);
  // Empties the selection, resets the cursor and starts the finder at the
  // node; the selection the search fills, or null without one or a node.
  CSelection* StartFreshSearch(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol);
  // Walks the items of every range of the selection.
  template <typename F>
  void ForEachRange(CSelection* selection, F function);
};

// The command of the document menu's "&Find".
constexpr UINT ID_DOCUMENT_FIND = 42110;
// Play, Pause and Stop of a video clip (menu 2200).
constexpr UINT ID_VIDEO_PLAY = 42102;
constexpr UINT ID_VIDEO_PAUSE = 42103;
constexpr UINT ID_VIDEO_STOP = 42104;

// Whether the window is the other window or one of its ancestors; false
// for a null window.
BOOL IsWindowOrAncestor(HWND window, HWND other);
