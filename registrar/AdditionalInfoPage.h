// The Additional Information page (template 1126): the usage choice with
// the survey questions, the web sites to bookmark, and Submit, which
// collects every answer of the registration into one query and sends it
// (or, with the option "connect" set to "no", writes it to standard
// output).
#pragma once

#include <memory>

#include "registrar/BookmarkPanel.h"
#include "registrar/RegException.h"
#include "registrar/RegPage.h"
#include "registrar/UsageData.h"

class CAdditionalInfoPage : public CWizardPage, public IAdditionalInfoPage {
 public:
  explicit CAdditionalInfoPage(CWnd* parent = nullptr);
  ~CAdditionalInfoPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Appends " " (as "%20") for every question from 1 to the count of
  // string 557 that the query has no key for, in increasing order.
  static void CompleteQuery(CString& query);

  // The connection-failed loop's side of the page.
  int PrintRegistration() override;
  void SetClosing(BOOL closing) override { m_bClosing = closing; }
  HWND GetPageWindow() const override { return m_hWnd; }

  CUsageData* GetSurveyPanel() const { return m_pSurveyPanel.get(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  BOOL ShowsTopPicture() const override { return TRUE; }

 private:
  void OnSubmit();
  void OnBack();
  // Collects and sends; raises CRegException when sending is impossible.
  void Submit();

  std::unique_ptr<CUsageData> m_pSurveyPanel;
  CBookmarkPanel m_bookmarkPanel;
  BOOL m_bClosing = FALSE;
};
