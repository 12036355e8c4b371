/*
 * Keeps one print dialog structure that carries the choices into and out of PrintDlg and holds at
 * most one printer context, which is deleted before another is requested and on destruction unless
 * it was taken.
 */
#include "platform/CPrintDialog.h"

#include "platform/CWnd.h"

CPrintDialog::CPrintDialog(DWORD flags, CWnd* parent) : m_pd{}, parent_(parent) {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = flags;
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() { DeletePrinterDC(); }

void CPrintDialog::DeletePrinterDC() {
  if (m_pd.hDC) DeleteDC(m_pd.hDC);
  m_pd.hDC = nullptr;
}

INT_PTR CPrintDialog::DoModal() {
  DeletePrinterDC();
  if (!m_pd.hwndOwner && parent_) m_pd.hwndOwner = parent_->m_hWnd;
  return PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DeletePrinterDC();
  m_pd.Flags |= PD_RETURNDEFAULT;
  const BOOL found = PrintDlg(&m_pd);
  // The flag is cleared again because with it set a later DoModal would answer with the default
  // printer and show no dialog.
  m_pd.Flags &= ~PD_RETURNDEFAULT;
  return found;
}

HDC CPrintDialog::TakePrinterDC() {
  HDC dc = m_pd.hDC;
  m_pd.hDC = nullptr;
  return dc;
}

HDC CPrintDialog::CreatePrinterDC() {
  DeletePrinterDC();
  m_pd.hDC = CreateDC("WINSPOOL", m_pd.szDevice, m_pd.szOutput, nullptr);
  return m_pd.hDC;
}
