// The class library's document and views: a document keeps the views that
// show it; a view is a window object that draws its document in OnDraw on
// a device context prepared by OnPrepareDC; a scrolling view keeps a total
// size, scrolls with its scroll bars and offsets every prepared context by
// its scroll position. A view works as well on a window it subclassed
// (another program's window) as on one it created.
#pragma once

#include "platform/CException.h"
#include "platform/CList.h"
#include "platform/CPrintDialog.h"
#include "platform/CString.h"
#include "platform/CWnd.h"

class CView;

// The platform's printing commands.
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;

// What the print command passes to the printing steps of a view: the print
// dialog (with the page range and the printer's context it made), the page
// being printed and its printable area in logical units.
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  CPrintDialog* m_pPD;  // owned
  BOOL m_bDirect = FALSE;  // print to the default printer without asking, when there is one
  BOOL m_bPreview = FALSE;
  // Cleared to end the job before the page in m_nCurPage.
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  RECT m_rectDraw{};

  // The document's pages: 1 to 0xFFFF (a count not known) until the view
  // says how many there are.
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
  void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page); }
  // The pages asked for: the dialog's range, or every page.
  UINT GetFromPage() const;
  UINT GetToPage() const;
};

// A print job that could not be carried out (the job could not start, a
// page could not be printed, no page of the range exists). The command
// throws it after the view's OnEndPrinting ran and the job was aborted.
class CPrintJobException : public CException {
  DECLARE_DYNAMIC(CPrintJobException)

 public:
  explicit CPrintJobException(const char* reason) : reason_(reason ? reason : "") {}
  BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const override;
  const CString& GetReason() const { return reason_; }

 private:
  CString reason_;
};

class CDocument : public CObject {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  // Detaches the views still attached; it does not destroy them.
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const { return views_.GetHeadPosition(); }
  CView* GetNextView(POSITION& pos) const { return static_cast<CView*>(views_.GetNext(pos)); }
  // Calls OnUpdate of every view but the sender.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  const CString& GetTitle() const { return title_; }
  virtual void SetTitle(LPCSTR title) { title_ = title ? title : ""; }
  const CString& GetPathName() const { return pathName_; }
  virtual void SetPathName(LPCSTR path) { pathName_ = path ? path : ""; }
  BOOL IsModified() const { return modified_; }
  void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }

  // Called when a view is added or removed.
  virtual void OnChangedViewList() {}

 private:
  CPtrList views_;
  CString title_;
  CString pathName_;
  BOOL modified_ = FALSE;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  // Leaves its document's view list.
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // Draws the document; the context is prepared.
  virtual void OnDraw(CDC* dc) = 0;
  // Prepares a context for drawing or for conversions. The base prepares
  // nothing (a printing context keeps what printing set); when printing a
  // view whose page count is not known, it ends the job after page 1.
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
  // Called once the view is attached to its document and window: calls
  // OnUpdate with no sender.
  virtual void OnInitialUpdate();
  // The document changed: the base invalidates the whole window.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);

  // Printing steps the platform's print command calls. OnPreparePrinting
  // (the base answers TRUE) usually runs DoPreparePrinting; OnBeginPrinting
  // gets the printer's context before the first page; each page is
  // prepared by OnPrepareDC and printed by OnPrint (the base calls
  // OnDraw); OnEndPrinting runs after the last page, also when the job
  // failed.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);

  // The print dialog, owned by the application's main window (else this
  // view's window); printing directly asks only when there is no default
  // printer yet. TRUE when a printer's context was made.
  BOOL DoPreparePrinting(CPrintInfo* info);
  // The print command: OnPreparePrinting, then the job on the printer's
  // context (nothing when the dialog was cancelled). A job that fails
  // throws CPrintJobException; whatever a printing step throws passes on
  // after the job was aborted and OnEndPrinting ran.
  void OnFilePrint(BOOL direct = FALSE);
  // The print preview (platform/CPreviewView.h) over this view: TRUE when
  // Print was pressed in it (the caller then runs the print command). What
  // a printing step throws passes on as with OnFilePrint.
  BOOL DoPrintPreview();

  CDocument* m_pDocument = nullptr;

 protected:
  // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT run the print command,
  // ID_FILE_PRINT_PREVIEW the preview (and the print command when Print
  // was pressed in it).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Paints through a paint context prepared by OnPrepareDC.
  void OnPaint() override;
};

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

 public:
  static const SIZE sizeDefault;

  CScrollView();

  // The total size in logical units of the map mode (MM_TEXT: pixels), the
  // page and line steps (sizeDefault: a tenth and a hundredth of the total).
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  SIZE GetTotalSize() const { return totalLog_; }
  int GetMapMode() const { return mapMode_; }

  POINT GetScrollPosition() const;        // logical
  POINT GetDeviceScrollPosition() const;  // pixels
  void ScrollToPosition(POINT logical);
  void ScrollToDevicePosition(POINT device);

  // The client size the view would have without its scroll bars, and the
  // size of the bars; true when the bars are shown now.
  void GetTrueClientSize(SIZE& client, SIZE& bars) const;

  // Sets the map mode and moves the viewport origin by the scroll position
  // (not while printing).
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

  // Scrolls by the scroll-bar code for the bar (SB_HORZ, SB_VERT); with
  // doScroll false only tells whether it would scroll.
  virtual BOOL OnScroll(int bar, UINT code, BOOL doScroll = TRUE);
  virtual BOOL OnScrollBy(SIZE by, BOOL doScroll = TRUE);

 protected:
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
  void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;
  void OnSize(UINT type, int cx, int cy) override;
  // Shows or hides the bars for the client size and sets their ranges.
  void UpdateBars();

  int mapMode_ = MM_TEXT;
  SIZE totalLog_{0, 0};
  SIZE totalDev_{0, 0};
  SIZE pageDev_{0, 0};
  SIZE lineDev_{0, 0};
  // Set while UpdateBars runs: the bars' own size changes must not start
  // another update.
  BOOL m_bInsideUpdate = FALSE;
};
