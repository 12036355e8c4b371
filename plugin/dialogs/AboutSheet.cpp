/*
 * Fills two property sheets from data gathered when their pages are constructed. The About page
 * takes its texts from the brand strings and the product version; the document page takes a
 * snapshot of the view, so later changes to the window or document do not show in an open sheet.
 * DoDataExchange then moves the stored strings to the controls. The two Show functions build a
 * sheet on the stack and run it modally, so the pages, being members of the sheet, outlive the
 * dialog.
 */
#include "plugin/dialogs/AboutSheet.h"

#include <cstdio>

#include "format/TFmtNode.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "plugin/document/ProductVersion.h"

namespace {

CString Brand(UINT id) {
  CString text;
  GetPlugInApp().GetBrandString(text, id);
  return text;
}

// The longest int, -2147483648, needs 11 characters and a terminator, which fits the 16 bytes.
CString Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CString(text);
}

}  // namespace

CAboutPropertyPage::CAboutPropertyPage()
    : CPropertyPage(IDD_ABOUT_PAGE),
      m_title(Brand(33004)),
      m_copyright(Brand(33003)),
      m_extra(Brand(33005)),
      m_version(qv::ProductVersionText().c_str()) {}

void CAboutPropertyPage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1096, m_title);
  DDX_Text(dx, 1095, m_copyright);
  DDX_Text(dx, 1097, m_extra);
  DDX_Text(dx, 1021, m_version);
}

BOOL CAboutPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the control and the high word its notification; only a click is
  // taken here, and everything else goes to the base class.
  if (LOWORD(wParam) == IDC_VISIT_WEB_SITE && HIWORD(wParam) == BN_CLICKED) {
    OnVisitWebSite();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CAboutPropertyPage::OnVisitWebSite() {
  // Cancel is pressed before the browser is sent to the home page, so the modal sheet does not
  // stay in front of it. A page without a sheet skips this step.
  if (CPropertySheet* sheet = GetSheet()) sheet->PressButton(IDCANCEL);
  GetPlugInApp().GoHomePage();
}

CAboutPropertySheet::CAboutPropertySheet(LPCSTR title, CWnd* parent, UINT selectPage)
    : CPropertySheet(title, parent, selectPage) {
  AddPage(&m_about);
  // A brand that renames the product drops the product's own mailing list.
  if (Brand(33001) == "quorvex") AddPage(&m_mailingList);
}

// Each early return leaves the fields not yet reached empty: without a document the window size
// still shows, and without a root node the address does too.
CDocumentPropertyPage::CDocumentPropertyPage(CQuorvexPlugInView* view) : CPropertyPage(IDD_DOCUMENT_PAGE) {
  if (!view || !view->m_hWnd) return;
  RECT client{};
  view->GetClientRect(&client);
  // The client rectangle's right and bottom lie outside it: its size is the
  // difference.
  m_windowWidth = Number(client.right - client.left);
  m_windowHeight = Number(client.bottom - client.top);
  CQuorvexPlugInDocument* document = view->GetPlugInDocument();
  if (!document) return;
  m_url = document->GetUrl();
  IDocumentTree* tree = document->GetTree();
  TFmtNode* root = tree ? tree->GetRootNode() : nullptr;
  if (!root) return;
  const TFmtExtent& extent = root->GetExtent();
  // Height lies above the baseline and depth below it, so 100 and 44 make 144 logical units before
  // conversion to pixels. The page margins, which UpdateScrollSizes adds, are not counted.
  const SIZE size = view->LogicalToDeviceSize(SIZE{extent.width, extent.height + extent.depth});
  m_documentWidth = Number(size.cx);
  m_documentHeight = Number(size.cy);
}

void CDocumentPropertyPage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1086, m_url);
  DDX_Text(dx, 1093, m_windowWidth);
  DDX_Text(dx, 1094, m_windowHeight);
  DDX_Text(dx, 1089, m_documentWidth);
  DDX_Text(dx, 1090, m_documentHeight);
}

CDocumentPropertySheet::CDocumentPropertySheet(LPCSTR caption, CQuorvexPlugInView* view)
    : CPropertySheet(caption, nullptr, 0), m_document(view) {
  AddPage(&m_document);
}

void ShowAboutSheet() {
  CAboutPropertySheet sheet(Brand(33000), nullptr, 0);
  sheet.DoModal();
}

void ShowDocumentPropertiesSheet(CQuorvexPlugInView* view) {
  CString caption;
  // If the caption string cannot be loaded, the sheet still opens with a fixed English caption.
  if (!caption.LoadString(IDS_PROPERTIES_CAPTION)) caption = "Properties";
  CDocumentPropertySheet sheet(caption, view);
  sheet.DoModal();
}
