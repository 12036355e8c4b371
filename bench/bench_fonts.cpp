// Text measurement and glyph drawing, per character.
#include <benchmark/benchmark.h>

#include <cstring>

#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "platform/CDC.h"

namespace {

// Each benchmark builds its own TextDC before the timed loop, so bitmap and font creation stay out
// of the result, then measures or draws the same run and counts iterations times its length as
// items. That makes calls taking the whole run comparable with loops over single characters. In
// the run, the space after \x94 ends the hex escape, which would otherwise absorb the digits.
const char kRun[] = "The quick brown fox jumps over the lazy dog; \x93quoted\x94 0123456789.";
const int kRunLength = int(sizeof kRun - 1);

// A 96-dpi image DC with the formatter's mapping and a 13-point Times font.
struct TextDC {
  TextDC() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 1200, 100);
    dc.SelectObject(&bitmap);
    // Cleared before the mapping is set, while 1200 by 100 still means the bitmap's pixels.
    dc.PatBlt(0, 0, 1200, 100, WHITENESS);
    PrepareFormatMapping(&dc, 2);
    LOGFONTA lf{};
    // Negative asks for character height without internal leading: 26 logical units for 13 points.
    lf.lfHeight = -26;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    font.CreateFontIndirect(&lf);
    old = dc.SelectObject(&font);
  }
  ~TextDC() {
    // The font must leave the DC, and the DC must go, before the members' destructors delete font
    // and bitmap.
    dc.SelectObject(old);
    dc.DeleteDC();
  }
  CDC dc;
  CBitmap bitmap;
  CFont font;
  CFont* old;
};

void BM_TextExtent(benchmark::State& state) {
  TextDC t;
  for (auto _ : state) benchmark::DoNotOptimize(t.dc.GetTextExtent(kRun, kRunLength));
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_TextExtent);

void BM_CharWidth(benchmark::State& state) {
  TextDC t;
  int w;
  // BYTE keeps \x93 at 147 where char is signed; equal first and last codes fetch one width into
  // w.
  for (auto _ : state)
    for (int i = 0; i < kRunLength; ++i) t.dc.GetCharWidth(BYTE(kRun[i]), BYTE(kRun[i]), &w);
  benchmark::DoNotOptimize(w);
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_CharWidth);

// The layout path: a sized font's cached advance widths.
void BM_SizedFontCharWidth(benchmark::State& state) {
  TextDC t;
  TFmtContext_Win ctx(&t.dc);
  TFontFamily family("Times New Roman", 13, 0, ANSI_CHARSET, 16, 400, 0);
  TSizedFont* f = family.GetFontAtSizeIndex(&ctx, kNormalSizeIndex);
  int sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kRunLength; ++i) sum += f->GetCharWidth(kRun[i], &ctx);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_SizedFontCharWidth);

void BM_GlyphMetrics(benchmark::State& state) {
  TextDC t;
  GLYPHMETRICS gm;
  for (auto _ : state)
    for (int i = 0; i < kRunLength; ++i) t.dc.GetGlyphOutline(BYTE(kRun[i]), GGO_METRICS, &gm, 0, nullptr, nullptr);
  benchmark::DoNotOptimize(gm);
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_GlyphMetrics);

// Drawing one character at a time, as the character nodes do.
void BM_DrawCharacter(benchmark::State& state) {
  TextDC t;
  t.dc.SetTextColor(RGB(0, 0, 0));
  for (auto _ : state)
    for (int i = 0; i < kRunLength; ++i) t.dc.TextOut(20 + 24 * i, -60, kRun + i, 1);
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_DrawCharacter);

void BM_DrawRun(benchmark::State& state) {
  TextDC t;
  for (auto _ : state) t.dc.TextOut(20, -60, kRun, kRunLength);
  state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(BM_DrawRun);

}  // namespace

BENCHMARK_MAIN();
