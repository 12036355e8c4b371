// The document view: the logical coordinates of every device context (one
// inch is 72 x k units, y upwards), the background, the scroll keys, the
// hover feedback (status text or "Ready", a tooltip asked for on demand,
// the hand cursor over links and notes), printing, and recomposing on
// request. The plug-in view derives from it and adds the document binding,
// painting and the layout.
#pragma once

#include "platform/CToolTipCtrl.h"
#include "plugin/FmtScrollView.h"

class CQuorvexGenericView : public CFmtScrollView {
 public:
  // The tooltip's delay before it shows, in milliseconds.
  static constexpr UINT kToolTipDelay = 1500;
  // The tooltip shows at most this many characters of a node's tooltip.
  static constexpr int kToolTipTextMax = 79;

  CQuorvexGenericView() = default;

  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int UpdateHoverFeedback(CHitTestInfo& info) override;
  POINT PointToLogical(POINT device, CDC* dc = nullptr) override;

  // Lays the document out and sets the scroll sizes (the plug-in view does;
  // nothing here); a null context means a window context of its own.
  virtual void UpdateScrollSizes(CDC* dc) {}

  // After the document changed: a full layout, no selection, the scroll
  // sizes, the whole window redrawn at once and the hover feedback anew.
  void RecomposeAndRedraw();

  // The background: the document's page colour, else the standard one.
  COLORREF BackgroundColour();

  // Printing: the print dialog; the document laid out for the printer, the
  // page count as the last page; the document laid out for the screen again.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

  CToolTipCtrl& GetToolTip() { return m_toolTip; }
  const CString& GetToolTipText() const { return m_toolTipText; }

 protected:
  // Makes the tooltip window (always-tip, no prefix, 1500 ms) when there is
  // none: FALSE when it cannot be made.
  BOOL CreateToolTip();

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
  // The tooltip's need-text notification.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CToolTipCtrl m_toolTip;
  CString m_toolTipText;
};
