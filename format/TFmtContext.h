// The format context handed to every extent and draw operation: the state
// TeX scopes and the abstract drawing interface. This is the part that
// fonts use: selecting a font, converting sizes, the printing flag and the
// device context.
#pragma once

#include "platform/CDC.h"
#include "platform/CObject.h"

class TFmtContext : public CObject {
 public:
  ~TFmtContext() override = default;

  // Device to logical units and back, in place; sizes keep their signs.
  virtual void DPtoLPSize(SIZE* size) = 0;
  virtual void LPtoDPSize(SIZE* size) = 0;
  // True while printing or previewing.
  virtual BOOL IsPrinting() = 0;
  // Selects a font into the device context; returns the previous font.
  virtual CFont* SelectFont(CFont* font) = 0;

  // The device context of the current pass; null outside one.
  CDC* GetDC() const { return m_dc; }

 protected:
  TFmtContext() = default;
  CDC* m_dc = nullptr;
};

// The context over a class-library device context (window, printer or print
// preview). It owns nothing of the device context.
class TFmtContext_Win : public TFmtContext {
  DECLARE_DYNCREATE(TFmtContext_Win)

 public:
  TFmtContext_Win() = default;
  explicit TFmtContext_Win(CDC* dc) { m_dc = dc; }
  ~TFmtContext_Win() override;

  void SetDC(CDC* dc) { m_dc = dc; }

  void DPtoLPSize(SIZE* size) override;
  void LPtoDPSize(SIZE* size) override;
  BOOL IsPrinting() override;
  CFont* SelectFont(CFont* font) override;

  // The view's scroll position in logical units.
  int m_scrollX = 0;
  int m_scrollY = 0;
  // The window that owns the context; not owned.
  void* m_view = nullptr;
};
