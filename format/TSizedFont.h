// One GDI font at one size, with its outline metrics and per-character
// caches of glyph height, depth and advance width, all in logical units.
#pragma once

#include <vector>

#include "platform/CDC.h"
#include "platform/CObject.h"

class TFmtContext;

class TAbstractSizedFont : public CObject {
 public:
  // 1 for the fonts of the math italic and math roman families.
  int GetFlag() const { return m_flag; }

 protected:
  explicit TAbstractSizedFont(int flag) : m_flag(flag) {}
  int m_flag;
};

class TSizedFont : public TAbstractSizedFont {
 public:
  // An empty font: the holder through which the process-wide current sized
  // font is read and written.
  TSizedFont();
  // Creates the font on the device context and reads its outline metrics
  // there (zero-filled when the device cannot report them).
  TSizedFont(CDC* dc, const LOGFONTA& lf, int flag);
  ~TSizedFont() override;

  // Codes are 8-bit; negative values are taken as code + 256.
  virtual int GetAscent();
  virtual int GetDescent();  // positive
  virtual int GetHeight();   // text-metric cell height
  virtual int GetGlyphDepth(int code, TFmtContext* ctx);
  virtual int GetGlyphHeight(int code, TFmtContext* ctx);
  virtual int GetGlyphBoxHeight(int code, TFmtContext* ctx);
  virtual int GetCharWidth(int code, TFmtContext* ctx);
  virtual int GetLineGap();
  // A new font for a delimiter stretched around the math axis; the caller
  // owns it.
  virtual TSizedFont* DeriveFont(int code, int height, int depth, TFmtContext* ctx, int extra);
  // Selects this font when the context has a device context.
  virtual TSizedFont* SelectInto(TFmtContext* ctx);
  virtual TSizedFont* GetCurrentFont();
  virtual void SetCurrentFont(TSizedFont* font);
  virtual int MeasureGlyphBoxHeight(int code, CDC* dc);

  CFont* GetFont() { return &m_font; }
  const OUTLINETEXTMETRICA& GetOutlineMetrics() const {
    return *reinterpret_cast<const OUTLINETEXTMETRICA*>(m_metrics.data());
  }

 private:
  // Black box height and origin y of a glyph in logical units.
  bool MeasureGlyph(int code, TFmtContext* ctx, int* boxHeight, int* originY, int* boxWidth);

  CFont m_font;
  // OUTLINETEXTMETRICA and the strings after it.
  std::vector<char> m_metrics;
  int m_depth[256];
  int m_height[256];
  int m_width[256];
};

// The process-wide current sized font (null before the table is made).
TSizedFont* GetCurrentSizedFont();
void SetCurrentSizedFont(TSizedFont* font);

// The one way to measure or draw in a font and put the old one back, for as
// long as the object lives.
//
// With a sized font: selects it into the context's device and makes it the
// current sized font; at the end the previous current sized font is
// selected again (or, when there was none, the font the device had) and is
// current again. Nothing happens for a null font.
//
// With a bare font and a device context (fonts being made or probed):
// selects the font, and at the end the device's previous font.
class TFontSelection {
 public:
  TFontSelection(TFmtContext* ctx, TSizedFont* font);
  TFontSelection(CDC* dc, CFont* font);
  ~TFontSelection();
  TFontSelection(const TFontSelection&) = delete;
  TFontSelection& operator=(const TFontSelection&) = delete;

 private:
  TFmtContext* m_ctx = nullptr;
  CDC* m_dc = nullptr;
  bool m_sized = false;
  TSizedFont* m_previousSized = nullptr;
  CFont* m_previousFont = nullptr;
};
