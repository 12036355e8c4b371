// The document view: the logical coordinates of every device context (one
// inch is 72 x k units, y upwards), the background, the scroll keys, and
// the mouse: selecting with clicks and drags, the context menu of the node
// under the pointer, Copy (the selection as LaTeX or MathML on the
// clipboard) and Select All. The plug-in view derives from it and adds the
// document binding, painting and the layout.
#pragma once

#include <memory>

#include "plugin/FmtScrollView.h"

class CClientDC;

// The commands of the document's context menu that the view carries out.
constexpr UINT ID_EDIT_COPY_SELECTION = 42109;
constexpr UINT ID_EDIT_SELECT_ALL = 42112;

class CQuorvexGenericView : public CFmtScrollView {
 public:
  CQuorvexGenericView();
  ~CQuorvexGenericView() override;

  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  // A client point in logical units; without a context, on a window
  // context prepared for the conversion.
  POINT PointToLogical(POINT device, CDC* dc = nullptr) override;
  int AcquireDC() override;
  void ReleaseAcquiredDC() override;
  void RedrawFocus() override;

  // The background: the document's page colour, else the view's own.
  COLORREF BackgroundColour();

  // Command 42109: every item of every range of the selection in the copy
  // format, one text on the clipboard (nothing when the text is empty).
  void CopySelection();
  // Command 42112: the selection becomes one range from the body's first
  // to its last top-level item, marked (empty for an empty body).
  void SelectAll();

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

  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnContextMenu(CWnd* wnd, POINT point) override;
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The window context AcquireDC gave the format context.
  std::unique_ptr<CClientDC> m_acquiredDC;
};
