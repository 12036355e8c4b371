// The class library's print dialog (platform/commdlg.h) and the printer's
// device context it makes.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/commdlg.h"

class CWnd;

class CPrintDialog : public CObject {
 public:
  // Every page and no selection unless the flags say otherwise; pages 1 to
  // 0xFFFF (a count not known yet).
  explicit CPrintDialog(DWORD flags = PD_ALLPAGES | PD_NOSELECTION, CWnd* parent = nullptr);
  // Deletes the printer's context when nobody took it.
  ~CPrintDialog() override;
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;

  PRINTDLGA m_pd;

  // Runs the dialog: IDOK or IDCANCEL. With PD_RETURNDC the printer's
  // context is made from the answer.
  INT_PTR DoModal();
  // The default printer without asking; FALSE when there is none yet.
  BOOL GetDefaults();

  HDC GetPrinterDC() const { return m_pd.hDC; }
  // The printer's context, now the caller's to delete.
  HDC TakePrinterDC();
  // Makes the printer's context from the choices (deleting one made before).
  HDC CreatePrinterDC();

  CString GetDeviceName() const { return CString(m_pd.szDevice); }
  CString GetOutputFile() const { return CString(m_pd.szOutput); }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

 private:
  void DeletePrinterDC();

  CWnd* parent_;
};
