// The document view: the logical coordinates of every device context (one
// inch is 72 x k units, y upwards), the background, the scroll keys, the
// hover feedback (status text or "Ready", a tooltip asked for on demand,
// the hand cursor over links and notes), the mouse (selecting with clicks
// and drags, the context menu of the node under the pointer), Copy (the
// selection as LaTeX or MathML on the clipboard) and Select All, printing,
// and recomposing on request. The plug-in view derives from it and adds
// the document binding, painting and the layout.
#pragma once

#include <memory>

#include "format/TFmtLinkNode.h"
#include "platform/CToolTipCtrl.h"
#include "plugin/view/FmtScrollView.h"

class CClientDC;

// The commands of the document's context menu that the view carries out.
constexpr UINT ID_EDIT_COPY_SELECTION = 42109;
constexpr UINT ID_EDIT_SELECT_ALL = 42112;

class CQuorvexGenericView : public CFmtScrollView, public IFmtLinkView {
 public:
  // The tooltip's delay before it shows, in milliseconds.
  static constexpr UINT kToolTipDelay = 1500;
  // The tooltip shows at most this many characters of a node's tooltip.
  static constexpr int kToolTipTextMax = 79;

  CQuorvexGenericView();
  ~CQuorvexGenericView() override;

  // The hand the views show over links and notes: the plug-in's cursor 105.
  static HCURSOR HandCursor();

  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int UpdateHoverFeedback(CHitTestInfo& info) override;
  // A client point in logical units; without a context, on a window
  // context prepared for the conversion.
  POINT PointToLogical(POINT device, CDC* dc = nullptr) override;
  int AcquireDC() override;
  void ReleaseAcquiredDC() override;
  void RedrawFocus() override;

  // Lays the document out and sets the scroll sizes (the plug-in view does;
  // nothing here); a null context means a window context of its own.
  virtual void UpdateScrollSizes(CDC* dc) {}

  // What activating a link answers: the document changed (lay out again),
  // handled, not handled (a beep), scrolled to a label.
  enum ActivationResult {
    kActivationChanged = TFmtLinkNode::kActivationChanged,
    kActivationHandled = TFmtLinkNode::kActivationHandled,
    kActivationNotHandled = TFmtLinkNode::kActivationNotHandled,
    kActivationScrolled = TFmtLinkNode::kActivationScrolled
  };
  // Activates the link (the extra value is 8 with Ctrl held) on a context
  // of the view's window and acts on its result; answers the result. A
  // node that is no link is not handled. The view itself may be gone when
  // it returns (its instance ended in the link's dialog): a caller that
  // goes on keeps Life() before and finds it expired after.
  virtual int ActivateNode(TFmtNode* node, UINT extra);
  std::weak_ptr<const int> Life() const { return m_life; }
  // Scrolls to the target (handled, scrolled), beeps (not handled), or
  // lays out again and redraws (changed). A null context: one of the
  // view's window, made for the purpose.
  void ApplyActivationResult(CDC* dc, int result);
  // Brings the scroll target into view and forgets it: aligned to the top,
  // its top with the space above it at the window's top; else its bottom
  // at the window's bottom. A target wholly in view scrolls nothing.
  void ScrollToTarget(CDC* dc);
  // Follows a link to another document (label and frame may be null);
  // TRUE when the host was asked to open it. The generic view follows none.
  BOOL NavigateToLink(const char* target, const char* label, const char* frame) override { return FALSE; }

  // ----- What a link asks of the view while it activates. -----
  TFmtNode* GetRootNode() override { return GetDocumentNode(); }
  IFmtDocument* GetFmtDocument() override;
  CString GetDocumentUrl() override;
  CString ResolveLinkUrl(const char* url) override;
  void SetScrollTarget(TFmtNode* node, BOOL alignToTop) override { CFmtScrollView::SetScrollTarget(node, alignToTop); }
  TFmtNode* FindLabel(const char* name) override;
  void SetCurrentNode(TFmtNode* node) override;
  CWnd* GetDialogParent() override { return this; }
  int ActivateLink(TFmtLinkNode* link, CDC* dc, UINT modifiers) override;

  // A command of a document menu's popup (32000 to 32199): the context
  // node's menu finds the entry's link, which is activated. FALSE when the
  // context node is no menu scope or the entry has no link.
  BOOL OnMenuItem(UINT command);

  // After the document changed: a full layout, no selection, the caret cut
  // back to the document node, the scroll sizes, the whole window redrawn
  // at once and the hover feedback anew.
  void RecomposeAndRedraw() override;

  // The background: the document's page colour, else the standard one.
  COLORREF BackgroundColour();

  // Command 42109: every item of every range of the selection in the copy
  // format, one text on the clipboard (nothing when the text is empty).
  void CopySelection();
  // Command 42112: the selection becomes one range from the body's first
  // to its last top-level item, marked (empty for an empty body).
  void SelectAll();

  // Printing: the print dialog; the document laid out for the printer, the
  // page count as the last page; the document laid out for the screen again.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

  CToolTipCtrl& GetToolTip() { return m_toolTip; }
  const CString& GetToolTipText() const { return m_toolTipText; }

 protected:
  // Preparing a context gives it to the format context; a context that
  // lives only for one pass or one conversion must not stay there after it
  // is gone, so whatever the format context held before comes back when
  // this goes.
  class KeepFormatContextDC {
   public:
    explicit KeepFormatContextDC(TFmtContext_Win* context);
    ~KeepFormatContextDC();
    KeepFormatContextDC(const KeepFormatContextDC&) = delete;
    KeepFormatContextDC& operator=(const KeepFormatContextDC&) = delete;

   private:
    TFmtContext_Win* context_;
    CDC* kept_;
  };

  // Makes the tooltip window (always-tip, no prefix, 1500 ms) when there is
  // none: FALSE when it cannot be made.
  BOOL CreateToolTip();

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnContextMenu(CWnd* wnd, POINT point) override;
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The tooltip's need-text notification.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CToolTipCtrl m_toolTip;
  CString m_toolTipText;

 private:
  // The window context AcquireDC gave the format context.
  std::unique_ptr<CClientDC> m_acquiredDC;
  // Ends with the view.
  std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};
