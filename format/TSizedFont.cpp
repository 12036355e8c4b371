/*
 * Wraps a GDI font whose outline metrics are read at creation, while glyph depth, height and
 * advance width are measured on demand and cached by 8-bit code. GDI reports on the font selected
 * in the device, so measuring code holds a TFontSelection for its scope. In the depth and width
 * caches -1 means not yet measured. The caches do not record the device, so values from the first
 * context that measures a glyph serve for the life of the font.
 */
#include "format/TSizedFont.h"

#include <algorithm>
#include <cstring>

#include "format/TFmtContext.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"

namespace {

// Keeps a signed char usable as an array index: -1 becomes 255 and -128 becomes 128.
int CodeIndex(int code) { return code & 0xFF; }

}  // namespace

TFontSelection::TFontSelection(TFmtContext* ctx, TSizedFont* font) {
  if (!font) return;
  m_ctx = ctx;
  m_sized = true;
  m_previousSized = GetCurrentSizedFont();
  if (ctx && ctx->GetDC()) m_previousFont = ctx->SelectFont(font->GetFont());
  SetCurrentSizedFont(font);
}

TFontSelection::TFontSelection(CDC* dc, CFont* font) : m_dc(dc) {
  if (dc && font) m_previousFont = dc->SelectObject(font);
}

TFontSelection::~TFontSelection() {
  // A set m_dc marks the bare-font form, which did not change the current sized font and so has
  // none to restore.
  if (m_dc) {
    if (m_previousFont) m_dc->SelectObject(m_previousFont);
    return;
  }
  if (!m_sized) return;
  // SelectInto copes with a missing context itself. The other branch needs no check, because
  // m_previousFont is set only when the context had a device.
  if (m_previousSized)
    m_previousSized->SelectInto(m_ctx);
  else if (m_previousFont)
    m_ctx->SelectFont(m_previousFont);
  SetCurrentSizedFont(m_previousSized);
}

// The zeroed buffer holds one whole structure, so GetOutlineMetrics can be read even on an empty
// font.
TSizedFont::TSizedFont() : TAbstractSizedFont(0), m_metrics(sizeof(OUTLINETEXTMETRICA), 0) {
  std::fill(std::begin(m_depth), std::end(m_depth), -1);
  std::fill(std::begin(m_height), std::end(m_height), -1);
  std::fill(std::begin(m_width), std::end(m_width), -1);
}

TSizedFont::TSizedFont(CDC* dc, const LOGFONTA& lf, int flag) : TSizedFont() {
  m_flag = flag;
  m_font.CreateFontIndirect(&lf);
  if (!dc) return;
  TFontSelection selection(dc, &m_font);
  // The attribute handle answers first, the output handle when it cannot.
  UINT size = 0;
  HDC source = nullptr;
  // Asked without a buffer, GDI answers the size needed, including the strings stored after the
  // structure, or 0 on failure.
  for (HDC h : {dc->m_hAttribDC, dc->m_hDC}) {
    if (h && (size = ::GetOutlineTextMetricsA(h, 0, nullptr)) != 0) {
      source = h;
      break;
    }
  }
  // The structure's own size when the device cannot say (the structure is
  // larger on 64-bit systems than the 212 bytes of 32-bit ones).
  if (size < sizeof(OUTLINETEXTMETRICA)) size = sizeof(OUTLINETEXTMETRICA);
  m_metrics.assign(size, 0);
  if (source && !::GetOutlineTextMetricsA(source, size, reinterpret_cast<OUTLINETEXTMETRICA*>(m_metrics.data())))
    std::fill(m_metrics.begin(), m_metrics.end(), 0);
}

// Keeps the process-wide pointer from dangling. A live TFontSelection that remembers this font as
// the previous one is not told, so the font must outlive it.
TSizedFont::~TSizedFont() {
  if (GetCurrentSizedFont() == this) SetCurrentSizedFont(nullptr);
}

int TSizedFont::GetAscent() { return GetOutlineMetrics().otmAscent; }
int TSizedFont::GetDescent() { return -GetOutlineMetrics().otmDescent; }
int TSizedFont::GetHeight() { return GetOutlineMetrics().otmTextMetrics.tmHeight; }
// MulDiv rounds to nearest: a gap of 33 gives 396 / 10, that is 40.
int TSizedFont::GetLineGap() { return MulDiv(12, int(GetOutlineMetrics().otmLineGap), 10); }

bool TSizedFont::MeasureGlyph(int code, TFmtContext* ctx, int* boxHeight, int* originY, int* boxWidth) {
  CDC* dc = ctx ? ctx->GetDC() : nullptr;
  if (!dc) return false;
  TFontSelection selection(ctx, this);
  GLYPHMETRICS gm{};
  // FIXED stores the fraction before the whole part, so {0, 1} is 1.0 and the glyph is measured
  // untransformed.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  if (dc->GetGlyphOutline(UINT(CodeIndex(code)), GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) return false;
  SIZE box{LONG(gm.gmBlackBoxX), LONG(gm.gmBlackBoxY)};
  SIZE origin{gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y};
  ctx->DPtoLPSize(&box);
  ctx->DPtoLPSize(&origin);
  *boxHeight = box.cy, *originY = origin.cy, *boxWidth = box.cx;
  return true;
}

int TSizedFont::GetGlyphDepth(int code, TFmtContext* ctx) {
  int i = CodeIndex(code);
  if (m_depth[i] < 0) {
    int box = 0, origin = 0, width = 0;
    if (!MeasureGlyph(code, ctx, &box, &origin, &width)) return 0;
    // A box of 20 with its top 15 above the baseline reaches 5 below it. A box of 4 with its top
    // at 12 gives -8, raised to 0 so that it is not mistaken for unmeasured.
    m_depth[i] = std::max(box - origin, 0);
    m_height[i] = origin;
  }
  return m_depth[i];
}

int TSizedFont::GetGlyphHeight(int code, TFmtContext* ctx) {
  int i = CodeIndex(code);
  // Depth marks both caches as filled, since a height can itself be negative when the whole glyph
  // lies below the baseline.
  if (m_depth[i] < 0) GetGlyphDepth(code, ctx);
  return m_depth[i] < 0 ? 0 : m_height[i];
}

int TSizedFont::GetGlyphBoxHeight(int code, TFmtContext* ctx) {
  return ctx && ctx->GetDC() ? MeasureGlyphBoxHeight(code, ctx->GetDC()) : 0;
}

int TSizedFont::MeasureGlyphBoxHeight(int code, CDC* dc) {
  TFmtContext_Win ctx(dc);
  int box = 0, origin = 0, width = 0;
  if (!MeasureGlyph(code, &ctx, &box, &origin, &width)) return 0;
  return std::max(box, 0);
}

// The advance from GetCharWidthA; a glyph whose advance is not positive
// counts with its black-box width.
int TSizedFont::GetCharWidth(int code, TFmtContext* ctx) {
  int i = CodeIndex(code);
  if (m_width[i] >= 0) return m_width[i];
  CDC* dc = ctx ? ctx->GetDC() : nullptr;
  if (!dc) return 0;
  int width = 0;
  {
    TFontSelection selection(ctx, this);
    if (!dc->GetCharWidth(UINT(i), UINT(i), &width)) width = 0;
  }
  if (width <= 0) {
    int box = 0, origin = 0, boxWidth = 0;
    if (MeasureGlyph(code, ctx, &box, &origin, &boxWidth)) width = boxWidth;
  }
  // A width of 0 is stored as well, so a glyph that could not be measured is not tried again.
  m_width[i] = std::max(width, 0);
  return m_width[i];
}

TSizedFont* TSizedFont::SelectInto(TFmtContext* ctx) {
  if (ctx && ctx->GetDC()) ctx->SelectFont(&m_font);
  return this;
}

TSizedFont* TSizedFont::GetCurrentFont() { return GetCurrentSizedFont(); }
void TSizedFont::SetCurrentFont(TSizedFont* font) { SetCurrentSizedFont(font); }

// Four fifths of the math size across once the delimiter is at least twice
// the normal math height, so tall delimiters do not grow wide.
TSizedFont* TSizedFont::DeriveFont(int code, int height, int depth, TFmtContext* ctx, int extra) {
  CDC* dc = ctx ? ctx->GetDC() : nullptr;
  if (!dc) return nullptr;
  TFontSelection selection(ctx, this);
  TEXTMETRICA tm{};
  dc->GetTextMetrics(&tm);
  LOGFONTA lf{};
  // Face and style are read back from the device, so they describe the font GDI actually selected.
  dc->GetTextFace(LF_FACESIZE, lf.lfFaceName);
  lf.lfHeight = StretchedFontHeight(height, depth, ctx, extra);
  TFontPreferences* prefs = GetFontPreferences();
  int mathSize = prefs ? prefs->GetMathSize() : 13;
  // The height can be negative, hence the absolute value. A width of 0 leaves the proportions to
  // GDI; with k = 2 and math size 13 the fixed width is 104 / 5, rounded to 21.
  lf.lfWidth = std::abs(lf.lfHeight) < 2 * GetNormalMathHeight() ? 0 : MulDiv(4, UnitsPerPoint() * mathSize, 5);
  lf.lfWeight = tm.tmWeight;
  lf.lfItalic = tm.tmItalic;
  lf.lfUnderline = tm.tmUnderlined;
  lf.lfStrikeOut = tm.tmStruckOut;
  lf.lfCharSet = tm.tmCharSet;
  lf.lfPitchAndFamily = tm.tmPitchAndFamily;
  (void)code;
  return new TSizedFont(dc, lf, 0);
}
