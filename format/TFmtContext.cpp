#include "format/TFmtContext.h"

IMPLEMENT_DYNCREATE(TFmtContext_Win, CObject)

TFmtContext_Win::~TFmtContext_Win() {
  m_dc = nullptr;
  m_view = nullptr;
}

void TFmtContext_Win::DPtoLPSize(SIZE* size) {
  if (m_dc && size) m_dc->DPtoLP(size);
}

void TFmtContext_Win::LPtoDPSize(SIZE* size) {
  if (m_dc && size) m_dc->LPtoDP(size);
}

BOOL TFmtContext_Win::IsPrinting() { return m_dc && m_dc->IsPrinting(); }

CFont* TFmtContext_Win::SelectFont(CFont* font) { return m_dc && font ? m_dc->SelectObject(font) : nullptr; }
