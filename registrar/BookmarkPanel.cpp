/*
 * Ties the brand's bookmarks to check boxes by position: index i means the same bookmark in the
 * brand profile, in m_boxes and in the record. Init has to run first, since showing, labelling and
 * saving use the handles it stores. Choices pass from the boxes into the record, and
 * AddChosenBookmarks reads them only from there.
 */
#include "registrar/BookmarkPanel.h"

#include <algorithm>

#include "registrar/BrandProfile.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"

namespace {

constexpr int kBookmarksFailed = 123;

CString String(int id) {
  CString s;
  s.LoadString(UINT(id));
  return s;
}

}  // namespace

void CBookmarkPanel::Init(CWnd* page) {
  m_pPage = page;
  CBrandProfile* brand = GetBrandProfile();
  int n = std::max(brand->GetBookmarkBoxCount(), 0);
  // A missing control leaves a null at its position, so later boxes keep their index.
  m_boxes.assign(size_t(n), nullptr);
  for (int i = 0; i < n; ++i)
    if (CWnd* box = page ? page->GetDlgItem(brand->GetBookmarkBoxId(i)) : nullptr) m_boxes[size_t(i)] = box->m_hWnd;
  ShowFor(m_nMode);
}

CWnd* CBookmarkPanel::Box(int i) const {
  if (i < 0 || size_t(i) >= m_boxes.size()) return nullptr;
  return CWnd::FromHandle(m_boxes[size_t(i)]);
}

int CBookmarkPanel::Count() const {
  // With three bookmarks and two boxes this is 2.
  return std::clamp(GetBrandProfile()->GetBookmarkCount(), 0, int(m_boxes.size()));
}

void CBookmarkPanel::ShowFor(int mode) {
  m_nMode = mode;
  CBrandProfile* brand = GetBrandProfile();
  for (int i = 0; i < int(m_boxes.size()); ++i)
    if (CWnd* box = Box(i)) box->ShowWindow(brand->IsBookmarkOffered(i, mode) ? SW_SHOW : SW_HIDE);
}

int CBookmarkPanel::SetTexts() {
  CBrandProfile* brand = GetBrandProfile();
  for (int i = 0, n = Count(); i < n; ++i)
    if (CWnd* box = Box(i)) box->SetWindowText(String(brand->GetBookmarkNameId(i)));
  return 1;
}

void CBookmarkPanel::SaveChoices() {
  CRegistrationData* record = GetRegistrationData();
  for (int i = 0, n = Count(); i < n; ++i) {
    CWnd* box = Box(i);
    // A position without a box is stored as 0.
    record->SetBookmarkChoice(i, box && box->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0);
  }
}

void CBookmarkPanel::AddChosenBookmarks() {
  CBrandProfile* brand = GetBrandProfile();
  CRegistrationData* record = GetRegistrationData();
  BOOL success = TRUE;
  for (int i = 0, n = brand->GetBookmarkCount(); i < n && success; ++i) {
    if (!record->GetBookmarkChoice(i)) continue;
    success = AddBookmarks(String(brand->GetBookmarkNameId(i)), String(brand->GetBookmarkAddressId(i)));
  }
  if (success) return;
  // Only reported, not thrown, so it can live on the stack and needs no Delete.
  CRegException e(kBookmarksFailed);
  ReportError(&e);
}
