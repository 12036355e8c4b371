// Control nodes: boxes in the text that carry a window of the platform.
// Each owns a frame window ("CONTROL FRAME", id 4000), a child of the view
// placed over the node's box by every layout, which hosts one inner
// control window. No command makes these nodes; the class registry does,
// by element name: "control", "button-control" and "editc-control".
//
// Nothing in the system makes an inner window either: a control made
// through the DOM has none and shows its empty frame, and a button without
// content is the shared minimum size (12 pt high, 1 in wide, corrected to
// the monospace font's line). That minimum is kept for each device
// resolution, so that a printed page measures with the printer's and the
// screen with the screen's, whichever came first.
#pragma once

#include <cstddef>
#include <memory>

#include "format/TFmtEltNode.h"
#include "platform/COleDropTarget.h"
#include "platform/CWnd.h"

class TFmtControlNode;

// The inner window of a control node: a child of the frame that the node
// moves, shows and focuses. A button's sends command 4001 with code 0 to
// the frame when clicked.
class CControlWindow : public CWnd {
 public:
  static constexpr UINT kButtonCommandId = 4001;
  virtual int Activate() { return 0; }
  // Dropped data of a clipboard format, read within its size; true when
  // taken.
  virtual BOOL AcceptDrop(UINT format, const void* data, size_t size) { return FALSE; }
};

// Drops on a control's frame: the first format of the target's list that
// the data offers goes to the node, read within the data's size.
class CControlDropTarget : public COleDropTarget {
 public:
  explicit CControlDropTarget(TFmtControlNode* owner) : owner_(owner) {}
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point) override;

 private:
  // Only the last entry is filled.
  static constexpr CLIPFORMAT kFormats[4] = {0, 0, 0, CF_TEXT};
  CLIPFORMAT FirstOffered(COleDataObject* data) const;
  TFmtControlNode* owner_;
};

// The frame: draws and erases nothing itself (the inner window covers
// it), colours its controls black on white, passes the focus to the inner
// window and a button's click to its node.
class CControlFrameWnd : public CWnd {
 public:
  static constexpr UINT kFrameId = 4000;
  explicit CControlFrameWnd(TFmtControlNode* owner);
  // Registers the frame's drop target once the window exists.
  void RegisterDropTarget() { dropTarget_.Register(this); }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSetFocus(CWnd* oldFocus) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  TFmtControlNode* owner_;
  CBrush brush_;
  CControlDropTarget dropTarget_{owner_};
};

class TFmtControlNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtControlNode)
 public:
  TFmtControlNode();
  // The frame rectangle; no window.
  TFmtControlNode(const TFmtControlNode& source);
  ~TFmtControlNode() override;

  XObject* Clone() const override;
  TFmtControlNode* Duplicate() override;

  virtual int Activate() { return 0; }
  virtual BOOL AcceptDrop(UINT format, const void* data, size_t size) { return FALSE; }

  // The frame rectangle in device units at the last layout.
  const RECT& GetFrameRect() const { return m_frameRect; }
  CControlFrameWnd* GetFrameWindow() const { return m_frame.get(); }
  CControlWindow* GetInnerWindow() const { return m_inner.get(); }
  // Adopts an inner window (made as a child of the frame by the caller).
  void SetInnerWindow(std::unique_ptr<CControlWindow> inner);

  // A control is a window in the text, never empty material.
  BOOL IsEmpty() override { return FALSE; }
  CString& GetDescription(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;

 protected:
  // Grows the extent to the shared minimum size of control boxes.
  void ApplyControlMinimumExtent(TFmtContext* context);
  // Stores the device rectangle of the box and places the frame there,
  // making it (hidden) on a screen's first layout.
  TFmtExtent* PlaceControlFrame(TFmtContext* context);
  // Lays out, then shows the frame and the inner window over the box.
  void DrawControl(TFmtContext* context);

 private:
  RECT m_frameRect{};
  std::unique_ptr<CControlFrameWnd> m_frame;
  std::unique_ptr<CControlWindow> m_inner;
};

class TFmtButtonNode : public TFmtControlNode {
  DECLARE_XTYPE(TFmtButtonNode)
 public:
  TFmtButtonNode() = default;
  // Also a copy of the content.
  TFmtButtonNode(const TFmtButtonNode& source);
  ~TFmtButtonNode() override;

  XObject* Clone() const override;
  TFmtButtonNode* Duplicate() override;

  TFmtNode* GetContent() const { return m_content; }
  // The node owns the content.
  void SetContent(TFmtNode* content);

  int Activate() override;
  BOOL AcceptDrop(UINT format, const void* data, size_t size) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;

 private:
  TFmtNode* m_content = nullptr;
};

class TFmtEditCNode : public TFmtControlNode {
  DECLARE_XTYPE(TFmtEditCNode)
 public:
  TFmtEditCNode() = default;
  TFmtEditCNode(const TFmtEditCNode& source) = default;

  XObject* Clone() const override;
  TFmtEditCNode* Duplicate() override;

  BOOL AcceptDrop(UINT format, const void* data, size_t size) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
};

// The rectangle in device units of a node's box: the width and height
// above its baseline point, the depth below.
RECT DeviceRectOfBox(TFmtNode* node, TFmtContext* context);

void RegisterControlClasses();
