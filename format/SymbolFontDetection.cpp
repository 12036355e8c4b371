// Which symbol-font sets are installed: each face is created, selected and
// asked for its family name, and only a face realised as itself counts.
#include <cstring>
#include <strings.h>
#include <vector>

#include "format/SymbolFontSets.h"
#include "format/TFmtExtent.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/CDC.h"
#include "platform/ResetRegistry.h"

namespace {

TFontInstalledTest& InstalledTestOverride() {
  static TFontInstalledTest test;
  static const bool registered = [] {
    qv::RegisterReset("format.fontInstalledTest", [] { test = nullptr; });
    return true;
  }();
  (void)registered;
  return test;
}

BOOL TestFace(CDC* dc, const LOGFONTA& lf) {
  const TFontInstalledTest& test = InstalledTestOverride();
  return test ? test(dc, lf) : IsFontInstalled(dc, &lf);
}

void SetFace(LOGFONTA& lf, const char* face) {
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

// The outline metrics of the font selected into one handle; empty when the
// handle cannot report them.
std::vector<char> OutlineMetrics(HDC dc) {
  if (!dc) return {};
  UINT size = ::GetOutlineTextMetricsA(dc, 0, nullptr);
  if (size < sizeof(OUTLINETEXTMETRICA)) return {};
  std::vector<char> buffer(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
  if (::GetOutlineTextMetricsA(dc, size, otm) == 0) return {};
  return buffer;
}

// A text face of the screen preferences that is not installed gives way to
// the face every Windows system has.
void CorrectTextFace(CDC* dc, LOGFONTA& lf, const char* (TFontPreferences::*get)(),
                     void (TFontPreferences::*set)(const char*), const char* standard) {
  TFontPreferences* prefs = GetFontPreferences();
  const char* face = (prefs->*get)();
  SetFace(lf, face ? face : "");
  if (!TestFace(dc, lf)) (prefs->*set)(standard);
}

}  // namespace

void SetFontInstalledTest(TFontInstalledTest test) { InstalledTestOverride() = std::move(test); }

BOOL IsFontInstalled(CDC* dc, const LOGFONTA* lf) {
  if (!dc || !lf) return FALSE;
  CFont font;
  if (!font.CreateFontIndirect(lf)) return FALSE;
  std::vector<char> metrics;
  {
    TFontSelection selection(dc, &font);
    metrics = OutlineMetrics(dc->m_hAttribDC);
    if (metrics.empty()) metrics = OutlineMetrics(dc->m_hDC);
  }
  if (metrics.empty()) return FALSE;

  auto* otm = reinterpret_cast<const OUTLINETEXTMETRICA*>(metrics.data());
  uintptr_t offset = reinterpret_cast<uintptr_t>(otm->otmpFamilyName);
  if (offset == 0 || offset >= metrics.size()) return FALSE;
  // The family name must end inside the buffer the font filled.
  const char* family = metrics.data() + offset;
  if (!std::memchr(family, 0, metrics.size() - offset)) return FALSE;
  return ::strcasecmp(family, lf->lfFaceName) == 0 ? TRUE : FALSE;
}

void DetectInstalledSymbolFonts(CDC* dc) {
  const int k = UnitsPerPoint();
  PrepareFormatMapping(dc, k);

  LOGFONTA lf = {};
  lf.lfHeight = 12 * k;  // a cell height of 12 points
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SYMBOL_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfPitchAndFamily = 4;
  DetectSymbolFontSets([&](const char* face) {
    SetFace(lf, face);
    return TestFace(dc, lf);
  });

  if (!GetFontPreferences()) return;
  lf.lfCharSet = ANSI_CHARSET;
  CorrectTextFace(dc, lf, &TFontPreferences::GetTextFontName, &TFontPreferences::SetTextFontName, "Times New Roman");
  CorrectTextFace(dc, lf, &TFontPreferences::GetMathFontName, &TFontPreferences::SetMathFontName, "Times New Roman");
  CorrectTextFace(dc, lf, &TFontPreferences::GetMonospaceFontName, &TFontPreferences::SetMonospaceFontName,
                  "Courier New");
  CorrectTextFace(dc, lf, &TFontPreferences::GetSansSerifFontName, &TFontPreferences::SetSansSerifFontName, "Arial");
}
