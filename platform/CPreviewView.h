// The class library's print preview: a window over the view that shows one
// printed page at a time, laid out and drawn by the view's own printing
// steps on the printer's context, with a bar of buttons: Print (the preview
// closes and the print command runs), Next Page, Prev Page, Zoom (the whole
// page in the window, or the page at the screen's resolution, one sheet
// pixel per screen pixel) and Close; Escape and the close box close it too.
// The preview is a modal window of its own template, so a headless run
// answers it as it answers any dialog.
#pragma once

#include <exception>

#include "platform/CDC.h"
#include "platform/CObject.h"
#include "platform/winuser.h"

class CView;

// The preview window's template and controls.
constexpr int kPrintPreviewTemplate = 1570;
constexpr int ID_PREVIEW_PRINT = 1571;
constexpr int ID_PREVIEW_NEXT = 1572;
constexpr int ID_PREVIEW_PREV = 1573;
constexpr int ID_PREVIEW_ZOOM = 1574;
constexpr int IDC_PREVIEW_PAGE_NUMBER = 1575;  // "Page N of M"
constexpr int IDC_PREVIEW_PAGE = 1576;         // the page's picture
// Close is the Cancel button (IDCANCEL).

// A printing context whose output is a picture of the whole sheet: it
// measures, converts and answers device questions as the printer's context
// (the attribute handle) and draws on the picture (the output handle) at
// its own resolution, the printable area placed where the paper has it.
// Every mapping set on it is set on the picture scaled from the printer's
// resolution to the picture's, so drawing code sees the printer alone.
class CPreviewDC : public CDC {
 public:
  // The printer's context is not owned; the sheet is drawn at sheetDpi
  // pixels per inch (at least 1).
  CPreviewDC(HDC printer, int sheetDpi);
  ~CPreviewDC() override;
  CPreviewDC(const CPreviewDC&) = delete;
  CPreviewDC& operator=(const CPreviewDC&) = delete;

  // Whether the sheet could be made (a printer's context and its picture).
  BOOL IsReady() const { return m_hDC != nullptr && m_hAttribDC != nullptr; }
  // The sheet white again, for the next page; the mapping is kept.
  void ClearSheet();
  // The sheet as drawn, owned by the context.
  HBITMAP GetSheet() const { return sheet_; }
  SIZE GetSheetSize() const { return size_; }
  int GetSheetDpi() const { return dpi_; }
  // A new picture (the caller's to delete) of the sheet made FACTOR times
  // smaller: each pixel is the mean, rounded, of its square of the sheet's
  // pixels (a last row or column of pixels that makes no whole square is
  // left out). Null for a factor below 1 or above the sheet's size.
  HBITMAP ShrinkSheet(int factor) const;

 protected:
  void MappingChanged() override;

 private:
  HDC sheetDC_ = nullptr;
  HBITMAP sheet_ = nullptr;
  HGDIOBJ initialBitmap_ = nullptr;
  SIZE size_{0, 0};
  int dpi_ = 0;
  int printerDpiX_ = 0, printerDpiY_ = 0;
  POINT offset_{0, 0};  // the printable area's corner on the sheet
};

class CPreviewView : public CObject {
 public:
  // Previews the view's document on the default printer (the last one the
  // print dialog chose), or on the PDF printer when none was chosen yet.
  explicit CPreviewView(CView* view);
  ~CPreviewView() override;
  CPreviewView(const CPreviewView&) = delete;
  CPreviewView& operator=(const CPreviewView&) = delete;

  // Runs the preview, owned by the view's top-level window, which is
  // disabled meanwhile: ID_PREVIEW_PRINT when Print was pressed, IDCANCEL
  // when it was closed, -1 when it could not be shown. Whatever a printing
  // step of the view throws passes on once the window is gone; the view
  // has been laid out for the screen again by then.
  INT_PTR DoModal();

  // The page shown (from 1), the pages of the document as last laid out,
  // and whether the page shows at the screen's resolution.
  UINT GetCurrentPage() const { return page_; }
  UINT GetPageCount() const { return pages_; }
  BOOL IsZoomed() const { return zoomed_; }
  // The picture of the page shown, owned by the preview.
  HBITMAP GetPagePicture() const { return picture_; }

  // The picture's resolution at the screen's size, and the largest the
  // preview draws (pages are drawn at several times the picture's
  // resolution, at most this, and shrunk, so that glyphs keep the widths
  // the printer's layout gave them).
  static constexpr int kScreenDpi = 96;
  static constexpr int kDrawingDpi = 384;

 private:
  static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void Initialise(HWND dialog);
  void Command(int id);
  // Lays the document out for the printer, draws the page at the zoom's
  // resolution and lays the document out for the screen again; false
  // (the window ends) when a printing step threw.
  bool Render();
  int FitDpi() const;
  void PlacePage();
  void UpdateBar();
  void Scroll(int bar, UINT code);

  CView* view_;
  HDC printer_ = nullptr;
  HWND dialog_ = nullptr;
  HWND pageWindow_ = nullptr;
  HBITMAP picture_ = nullptr;
  SIZE pictureSize_{0, 0};
  POINT scroll_{0, 0};
  RECT area_{};  // where the page shows, client coordinates of the window
  UINT page_ = 1;
  UINT pages_ = 1;
  BOOL zoomed_ = FALSE;
  std::exception_ptr failure_;
};
