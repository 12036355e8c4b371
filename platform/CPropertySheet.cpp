#include "platform/CPropertySheet.h"

#include <algorithm>

#include "platform/DialogTemplate.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"

namespace {

void AttachOnCreate(HWND hwnd, void* context) {
  qv::SetCreationHook(nullptr, nullptr);
  static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

// Creates the dialog of the template attached to the object from its first
// message on, so that its handlers see WM_INITDIALOG.
HWND CreateAttached(const qv::DialogTemplate& tmpl, HWND owner, CWnd* object) {
  qv::SetCreationHook(AttachOnCreate, object);
  HWND dialog = qv::CreateDialogFromTemplate(tmpl, owner, nullptr, 0);
  qv::SetCreationHook(nullptr, nullptr);
  return dialog;
}

constexpr auto Item = &qv::ChildItem;

}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {
  qv::DialogTemplate tmpl;
  if (qv::LoadDialogTemplate(int(templateId), &tmpl)) title_ = tmpl.caption.c_str();
}

void CPropertyPage::SetModified(BOOL modified) {
  modified_ = modified ? TRUE : FALSE;
  if (sheet_) sheet_->UpdateApply();
}

BOOL CPropertyPage::OnSetActive() {
  // The first time OnInitDialog has just filled the controls.
  if (shownBefore_) UpdateData(FALSE);
  shownBefore_ = true;
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// A page has no OK or Cancel of its own: the sheet's buttons end the run.
BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_pParentWnd(parent), active_(int(selectPage)) {}

// Pages may be members of a derived sheet, gone by now: they are not
// touched.
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (m_hWnd) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(static_cast<const char*>(page->GetTitle()));
    ::SendMessage(Tabs(), TCM_INSERTITEMA, pages_.size() - 1, reinterpret_cast<LPARAM>(&item));
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : int(it - pages_.begin());
}

BOOL CPropertySheet::IsPageMade(int index) const {
  CPropertyPage* page = GetPage(index);
  return page && page->m_hWnd != nullptr;
}

bool CPropertySheet::MakePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (page->m_hWnd) return true;
  qv::DialogTemplate tmpl;
  if (!qv::LoadDialogTemplate(int(page->m_nIDTemplate), &tmpl)) return false;
  // Whatever the template says, a page is a child without a frame, shown
  // in the tab control's display area.
  tmpl.style = (tmpl.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE |
                               WS_THICKFRAME | WS_DLGFRAME | WS_BORDER)) |
               WS_CHILD;
  // Its controls take part in the sheet's Tab order.
  tmpl.exStyle = (tmpl.exStyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
  tmpl.x = tmpl.y = 0;
  page->shownBefore_ = false;
  page->modified_ = FALSE;
  if (!CreateAttached(tmpl, m_hWnd, page)) return false;
  RECT area{};
  ::GetWindowRect(Tabs(), &area);
  ScreenToClient(&area);
  ::SendMessage(Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // The page lies above the tab control, which takes the pointer only
  // where the page is not.
  ::SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE);
  return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return FALSE;
  if (!m_hWnd) {
    active_ = index;
    return TRUE;
  }
  if (index == active_ && IsPageMade(index)) return TRUE;
  // A page made now does not take the focus from the sheet's control that
  // has it (the tab row a person clicked).
  const HWND focus = ::GetFocus();
  if (!MakePage(index)) return FALSE;
  if (focus && ::IsChild(m_hWnd, focus) && ::IsWindow(focus)) ::SetFocus(focus);
  CPropertyPage* old = GetActivePage();
  const bool focusOnOld = old && old->m_hWnd && focus && ::IsChild(old->m_hWnd, focus);
  if (old && old->m_hWnd && index != active_) old->ShowWindow(SW_HIDE);
  active_ = index;
  ::SendMessage(Tabs(), TCM_SETCURSEL, WPARAM(index), 0);
  CPropertyPage* page = pages_[size_t(index)];
  page->OnSetActive();
  page->ShowWindow(SW_SHOW);
  // The focus does not stay on a hidden page: it goes to the new page's
  // first control, or to the tab row when the page has none.
  if (focusOnOld) {
    HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE);
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first ? first : Tabs()), TRUE);
  }
  return TRUE;
}

void CPropertySheet::StepPage(int step) {
  const int count = GetPageCount();
  if (!m_hWnd || count < 2) return;
  CPropertyPage* page = GetActivePage();
  if (page && page->m_hWnd && !page->OnKillActive()) return;
  SetActivePage((active_ + step + count) % count);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and
  // Ctrl+PgUp to the one before, round the ends, wherever the focus is.
  if (msg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0) {
    int step = 0;
    if (msg->wParam == VK_TAB) step = ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    if (msg->wParam == VK_NEXT) step = 1;
    if (msg->wParam == VK_PRIOR) step = -1;
    if (step) {
      StepPage(step);
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// Tabs wrapped into more rows leave less room for the pages: the tab row,
// the buttons below it and the sheet grow by what is missing.
void CPropertySheet::FitTabRows() {
  int width = 0, height = 0;
  if (!LargestPage(&width, &height)) return;
  RECT area{};
  ::GetClientRect(Tabs(), &area);
  ::SendMessage(Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  const int grow = qv::DialogUnitsToPixelsY(height) - (area.bottom - area.top);
  if (grow <= 0) return;
  auto taller = [grow](HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ::SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + grow,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  taller(Tabs());
  for (int id : {IDOK, IDCANCEL, int(ID_APPLY_NOW)}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    RECT r{};
    ::GetWindowRect(button, &r);
    ScreenToClient(&r);
    ::SetWindowPos(button, nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  taller(m_hWnd);
}

bool CPropertySheet::LargestPage(int* width, int* height) const {
  *width = *height = 0;
  for (CPropertyPage* page : pages_) {
    qv::DialogTemplate tmpl;
    if (!qv::LoadDialogTemplate(int(page->m_nIDTemplate), &tmpl)) return false;
    *width = std::max(*width, tmpl.cx);
    *height = std::max(*height, tmpl.cy);
  }
  return true;
}

INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd || pages_.empty()) return -1;
  // The frame is as large as the largest page.
  int width = 0, height = 0;
  if (!LargestPage(&width, &height)) return -1;
  qv::DialogTemplate t;
  t.caption = static_cast<const char*>(m_strCaption);
  t.fontName = "MS Sans Serif";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  const int tabsHeight = height + 22, buttonsY = 4 + tabsHeight + 5;
  t.cx = width + 14;
  t.cy = buttonsY + 14 + 5;
  t.items = {
      Item(WC_TABCONTROL, int(AFX_IDC_TAB_CONTROL), "", TCS_MULTILINE | WS_TABSTOP | WS_CLIPSIBLINGS, 4, 4, width + 6, tabsHeight),
      Item("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, t.cx - 3 * 54, buttonsY, 50, 14),
      Item("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, t.cx - 2 * 54, buttonsY, 50, 14),
      Item("Button", int(ID_APPLY_NOW), "&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, t.cx - 54, buttonsY, 50,
           14),
  };
  HWND owner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  for (CPropertyPage* page : pages_) page->modified_ = FALSE;
  HWND sheet = CreateAttached(t, owner, this);
  if (!sheet) return -1;
  return qv::RunModalDialog(sheet, owner);
}

BOOL CPropertySheet::OnInitDialog() {
  qv::MarkPropertySheet(m_hWnd);
  for (size_t i = 0; i < pages_.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(static_cast<const char*>(pages_[i]->GetTitle()));
    ::SendMessage(Tabs(), TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  FitTabRows();
  const int first = GetPage(active_) ? active_ : 0;
  active_ = first;
  SetActivePage(first);
  return TRUE;
}

void CPropertySheet::UpdateApply() {
  if (!m_hWnd) return;
  const bool any = std::any_of(pages_.begin(), pages_.end(), [](const CPropertyPage* p) { return p->modified_; });
  ::EnableWindow(::GetDlgItem(m_hWnd, int(ID_APPLY_NOW)), any);
}

bool CPropertySheet::ApplyAll() {
  CPropertyPage* active = GetActivePage();
  if (active && active->m_hWnd && !active->OnKillActive()) return false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    CPropertyPage* page = pages_[i];
    if (!page->m_hWnd) continue;
    if (!page->OnApply()) {
      SetActivePage(int(i));
      return false;
    }
    page->modified_ = FALSE;
  }
  UpdateApply();
  return true;
}

void CPropertySheet::PressButton(int id) {
  if (m_hWnd) SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  if (message == PSM_GETCURRENTPAGEHWND) {
    CPropertyPage* page = GetActivePage();
    *result = reinterpret_cast<LRESULT>(page ? page->m_hWnd : nullptr);
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      if (ApplyAll()) ::EndDialog(m_hWnd, IDOK);
      return TRUE;
    case ID_APPLY_NOW:
      ApplyAll();
      return TRUE;
    case IDCANCEL:
      for (CPropertyPage* page : pages_)
        if (page->m_hWnd) page->OnCancel();
      ::EndDialog(m_hWnd, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

BOOL CPropertySheet::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->hwndFrom != Tabs()) return FALSE;
  if (header->code == TCN_SELCHANGING) {
    CPropertyPage* page = GetActivePage();
    *result = page && page->m_hWnd && !page->OnKillActive() ? TRUE : FALSE;
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    const int chosen = int(::SendMessage(Tabs(), TCM_GETCURSEL, 0, 0));
    if (!SetActivePage(chosen)) ::SendMessage(Tabs(), TCM_SETCURSEL, WPARAM(active_), 0);
    *result = 0;
    return TRUE;
  }
  return FALSE;
}
