// The About sheet (the view's command 57664): the product, its version,
// copyright and trademark, and for the plain product a page on its
// mailing list; and the document properties sheet (command 32789): the
// shown document's address, the window's size and the document's size.
#pragma once

#include "platform/CPropertySheet.h"

class CQuorvexPlugInView;

constexpr UINT IDD_ABOUT_PAGE = 24542;
constexpr UINT IDD_MAILING_LIST_PAGE = 24544;
constexpr UINT IDD_DOCUMENT_PAGE = 131;
constexpr UINT IDS_PROPERTIES_CAPTION = 60150;
constexpr UINT IDC_VISIT_WEB_SITE = 24651;

class CAboutPropertyPage : public CPropertyPage {
 public:
  CAboutPropertyPage();
  CString m_title, m_copyright, m_extra, m_version;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Closes the sheet as Cancel does, then opens the product's home page.
  void OnVisitWebSite();
};

class CMailingListPropertyPage : public CPropertyPage {
 public:
  CMailingListPropertyPage() : CPropertyPage(IDD_MAILING_LIST_PAGE) {}
};

class CAboutPropertySheet : public CPropertySheet {
 public:
  explicit CAboutPropertySheet(LPCSTR title, CWnd* parent = nullptr, UINT selectPage = 0);
  CAboutPropertyPage m_about;
  CMailingListPropertyPage m_mailingList;
};

class CDocumentPropertyPage : public CPropertyPage {
 public:
  // Filled from the view (a null view leaves every field empty).
  explicit CDocumentPropertyPage(CQuorvexPlugInView* view);
  CString m_url, m_windowWidth, m_windowHeight, m_documentWidth, m_documentHeight;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class CDocumentPropertySheet : public CPropertySheet {
 public:
  CDocumentPropertySheet(LPCSTR caption, CQuorvexPlugInView* view);
  CDocumentPropertyPage m_document;
};

void ShowAboutSheet();
void ShowDocumentPropertiesSheet(CQuorvexPlugInView* view);
