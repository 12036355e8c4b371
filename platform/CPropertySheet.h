// The class library's property sheet: a modal frame with rows of tabs,
// one page shown below them, and OK, Cancel and Apply. Ctrl+Tab and
// Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the one
// before, round the ends; the focused tab row takes the arrow keys. A page is a child
// dialog made from its template the first time it is shown (its caption is
// the tab's text). OK and Apply ask the active page to let go
// (OnKillActive; FALSE keeps it) and then run the apply operation of every
// page made so far; Cancel runs their cancel operation. Apply is enabled
// while some page reports itself modified (SetModified).
#pragma once

#include <vector>

#include "platform/CDialog.h"

constexpr UINT ID_APPLY_NOW = 0x3021;
// The tab row of a sheet.
constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT templateId);

  // The tab's text: the template's caption.
  const CString& GetTitle() const { return title_; }
  // Enables the sheet's Apply button while any page is modified.
  void SetModified(BOOL modified = TRUE);
  BOOL IsModified() const { return modified_; }
  CPropertySheet* GetSheet() const { return sheet_; }

  // The page becomes the active one (the base refreshes the controls from
  // the members, except the first time, when OnInitDialog did); TRUE.
  virtual BOOL OnSetActive();
  // The page is left or the sheet is about to apply: the base reads the
  // controls into the members; FALSE (a failed check) keeps the page.
  virtual BOOL OnKillActive();
  // OK or Apply: the base runs OnOK and clears the modified state; FALSE
  // stops the sheet from closing.
  virtual BOOL OnApply();
  // The apply operation (the base does nothing).
  void OnOK() override;
  // The cancel operation (the base does nothing).
  void OnCancel() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertySheet;
  CString title_;
  CPropertySheet* sheet_ = nullptr;
  BOOL modified_ = FALSE;
  bool shownBefore_ = false;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  // Pages are not owned; they must outlive the sheet's run.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return int(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  // Before the run: the page shown first; during it: shows the page (made
  // now when it was not yet). FALSE for an index that names no page.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

  virtual INT_PTR DoModal();
  // Makes the tabs and shows the first page; TRUE.
  virtual BOOL OnInitDialog();
  // Ends the run as a press of the button would (IDOK or IDCANCEL).
  void PressButton(int id);
  // Whether the page was made (shown at least once) in this run.
  BOOL IsPageMade(int index) const;

  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  friend class CPropertyPage;
  void UpdateApply();
  bool MakePage(int index);
  bool ApplyAll();
  // The next page (step 1) or the one before (-1), round the ends, when
  // the active page lets go.
  void StepPage(int step);
  void FitTabRows();
  // The largest page's size in dialog units; false when a template is missing.
  bool LargestPage(int* width, int* height) const;
  HWND Tabs() const { return ::GetDlgItem(m_hWnd, int(AFX_IDC_TAB_CONTROL)); }

  std::vector<CPropertyPage*> pages_;
  int active_ = 0;
};
