// Formulas: about fifty typical inline and display formulas (fractions,
// scripts, radicals, delimiters, sums and integrals with limits, Greek)
// read and laid out, and drawn, at 96 dpi on a memory device context; in
// formulas per second, parse and layout apart from drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "format/FmtColors.h"
#include "format/LayoutMode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "plugin/AppStartUp.h"
#include "platform/CDC.h"
#include "tex/TTexTokenSource.h"

namespace {

// Each entry carries its own dollar signs, so it is read as a complete text; the last two, in
// double dollars, are the display formulas.
const char* const kFormulas[] = {
    "$\\frac{a}{b}$",
    "$a+b \\over c$",
    "$x_1^2 + x_2^2 = r^2$",
    "$\\sqrt{x^2+y^2}$",
    "$\\root 3 \\of {a+b}$",
    "$\\sqrt[n]{1+x}$",
    "$\\left( \\frac{a}{b} \\right)$",
    "$\\left[ x + \\frac{1}{2} \\right]$",
    "$\\left| z \\right|^2$",
    "$\\sum_{i=1}^n i = \\frac{n(n+1)}{2}$",
    "$\\int_0^1 f(x)\\,dx$",
    "$\\prod_{k=1}^{n} k = n!$",
    "$\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1$",
    "$\\alpha + \\beta = \\gamma$",
    "$e^{i\\pi} + 1 = 0$",
    "$a^{b^{c^{d}}}$",
    "$x_{i_{j_{k}}}$",
    "$f''(x)$",
    "$\\frac{\\partial f}{\\partial x}$",
    "$\\dfrac{1}{1+\\frac{1}{x}}$",
    "$\\tfrac{3}{4}$",
    "$\\cfrac{1}{1+\\cfrac{1}{1+x}}$",
    "${n \\choose k}$",
    "$\\bigl( a + b \\bigr)$",
    "$\\Bigl[ \\frac{a}{b} \\Bigr]$",
    "$a \\Bigm| b$",
    "$\\left\\{ x : x > 0 \\right\\}$",
    "$\\left. \\frac{dy}{dx} \\right|_{x=0}$",
    "$\\sum\\limits_{j} a_j$",
    "$\\int\\limits_a^b g$",
    "$\\sum\\nolimits_{j} b_j$",
    "$x = \\frac{-b + \\sqrt{b^2 - 4ac}}{2a}$",
    "$\\sigma^2 = \\frac{1}{N}\\sum_{i=1}^N (x_i - \\mu)^2$",
    "$\\frac{1}{2}\\sqrt{2}$",
    "$\\frac{a+b}{c+d} \\over e$",
    "$\\sqrt{\\sqrt{\\sqrt{x}}}$",
    "$\\left( \\left( x \\right) \\right)$",
    "$a_1 + a_2 + \\cdots + a_n$",
    "$\\theta_{\\max}$",
    "$\\Gamma(z) = \\int_0^\\infty t^{z-1} e^{-t} dt$",
    "$\\zeta(s) = \\sum_{n=1}^\\infty \\frac{1}{n^s}$",
    "$\\frac[2pt]{a}{b}$",
    "$\\zig{a}{b} + \\zag{c}{d}$",
    "$(a+b)^n$",
    "$\\left< x, y \\right>$",
    "$\\biggl( \\Biggl( x \\Biggr) \\biggr)$",
    "$P(A \\mid B) = \\frac{P(B \\mid A) P(A)}{P(B)}$",
    "$\\lambda x . x$",
    "$$\\sum_{k=0}^{\\infty} \\frac{x^k}{k!} = e^x$$",
    "$$\\int_{-\\infty}^{\\infty} e^{-x^2} dx = \\sqrt{\\pi}$$",
};

// A drawing pass as a view makes it: a 96-dpi memory device context with
// the formatter's mapping and fonts.
class Surface {
 public:
  // The steps share one device context and build on each other: the bitmap is selected to give it
  // a drawing area, then come the mapping, the symbol fonts and the sizes, and the formatting
  // context is made over it last.
  Surface() {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc_, 800, 200);
    dc_.SelectObject(&bitmap_);
    PrepareFormatMapping(&dc_, UnitsPerPoint());
    if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(&dc_);
    DeriveSizesFromTextSize(&dc_);
    context_ = std::make_unique<TFmtContext_Win>(&dc_);
  }
  // The context was built on the address of dc_, so it goes first. The bitmap outlives the
  // DeleteDC call, since members are destroyed only after this body.
  ~Surface() {
    context_.reset();
    dc_.DeleteDC();
  }
  // Puts margins, size, font and colour back to the same start, so that nothing one formula
  // changed carries over into the next. Call it before each layout and each draw.
  TFmtContext& Begin() {
    context_->Reset();
    context_->SetLeftMargin(0);
    // 800 pixels at 96 dpi are 800 * 72 / 96 = 600 points, here in formatter units; with 20 units
    // to the point it would be 12000. Multiplying before dividing keeps integer arithmetic from
    // losing a fraction.
    context_->SetRightMargin(800 * UnitsPerPoint() * 72 / 96);
    SetCurrentSizeIndex(kNormalSizeIndex);
    if (TFontFamily* table = GetFontTable())
      if (TFontFamily* roman = table->GetRomanFamily()) roman->MakeCurrent(context_.get());
    SetCurrentTextColor(context_.get(), GetStyleForeground(kColorStandard));
    return *context_;
  }

 private:
  CDC dc_;
  CBitmap bitmap_;
  std::unique_ptr<TFmtContext_Win> context_;
};

// The scope and the token source end with this call, while the list lives on; the caller owns it
// and frees it with TFmtNode::DeleteNode.
TFmtCompoundNode* Read(const char* text) {
  TFmtDocumentScope scope;
  TTexTokenSource source("bench", text);
  source.SetDocument(&scope);
  auto* list = new TFmtCompoundNode;
  list->Parse(&source);
  return list;
}

// One iteration goes through the whole formula table, so formulas are counted one by one for the
// rate. Reading, resetting the context, layout and freeing the tree are all timed; making the
// surface is not.
void BM_FormulaParseAndLayout(benchmark::State& state) {
  Surface surface;
  int64_t formulas = 0;
  for (auto _ : state) {
    for (const char* text : kFormulas) {
      TFmtCompoundNode* list = Read(text);
      TFmtContext& context = surface.Begin();
      list->SetPosition(0, -200);
      list->ComputeExtent(&context);
      TFmtNode::DeleteNode(list);
      ++formulas;
    }
  }
  state.counters["formulas/s"] = benchmark::Counter(double(formulas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaParseAndLayout)->Unit(benchmark::kMillisecond);

void BM_FormulaDraw(benchmark::State& state) {
  Surface surface;
  // Reading and layout happen once, before the loop, so that the timed part holds only drawing and
  // the reset in Begin. The lists are kept until the end because every iteration draws the same
  // trees again.
  std::vector<TFmtCompoundNode*> lists;
  for (const char* text : kFormulas) {
    TFmtCompoundNode* list = Read(text);
    list->SetPosition(0, -200);
    list->ComputeExtent(&surface.Begin());
    lists.push_back(list);
  }
  int64_t formulas = 0;
  for (auto _ : state) {
    for (TFmtCompoundNode* list : lists) {
      // Every formula has the same position, so each is drawn over the ones before it; the surface
      // is not cleared in between.
      list->Draw(&surface.Begin());
      ++formulas;
    }
  }
  for (TFmtCompoundNode* list : lists) TFmtNode::DeleteNode(list);
  state.counters["formulas/s"] = benchmark::Counter(double(formulas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaDraw)->Unit(benchmark::kMillisecond);

}  // namespace

// A main of its own is needed because the application start-up must come before the benchmarks,
// whose surfaces use the font table, and AppExit after them, when those surfaces are gone.
int main(int argc, char** argv) {
  qv::AppStartUp();
  benchmark::Initialize(&argc, argv);
  // Initialize takes the flags it knows out of argv; anything still left ends the program with 1
  // before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qv::AppExit();
  return 0;
}
