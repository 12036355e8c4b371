#include "format/TFontFamily.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtContext.h"
#include "format/TFontIndexProperty.h"
#include "format/TFontPreferences.h"
#include "platform/ResetRegistry.h"

namespace {

// The size ratios: index 5 is the normal size; 11 is never produced.
const int kRatio[12][2] = {{7, 10}, {7, 10},  {75, 100}, {8, 10}, {8, 10}, {1, 1},
                           {9, 8},  {5, 4},   {3, 2},    {2, 1},  {3, 1}, {1, 1}};

struct FontTableState {
  TFontFamily* table = nullptr;
  TSizedFont* holder = nullptr;
  // Families by slot; the table owns all but slot 0, the current family.
  TFontFamily* slots[kFontSlotCount] = {};
  TSizedFont* currentFont = nullptr;
  int sizeIndex = kNormalSizeIndex;
  int baseSizeIndex = kNormalSizeIndex;
  int mathStyle = 4;
  std::list<std::unique_ptr<TFontFamily>> extras;  // newest first
  std::unique_ptr<CFont> editFont;
  int normalMathHeight = 1;
};

void ReleaseTable();

// The table registers its reset on first use.
FontTableState& Table() {
  static FontTableState state;
  static bool registered = [] {
    qv::RegisterReset("font table", [] {
      ReleaseTable();
      FontTableState& t = Table();
      t.sizeIndex = t.baseSizeIndex = kNormalSizeIndex;
      t.mathStyle = 4;
      t.normalMathHeight = 1;
    });
    return true;
  }();
  (void)registered;
  return state;
}

void ReleaseTable() {
  FontTableState& t = Table();
  t.currentFont = nullptr;
  t.slots[kSlotCurrent] = nullptr;
  // Symbol slots may share one family: delete each distinct family once.
  for (int slot = 1; slot < kFontSlotCount; ++slot) {
    TFontFamily* f = t.slots[slot];
    if (!f) continue;
    for (int later = slot + 1; later < kFontSlotCount; ++later)
      if (t.slots[later] == f) t.slots[later] = nullptr;
    t.slots[slot] = nullptr;
    delete f;
  }
  t.extras.clear();
  t.editFont.reset();
}

int ClampIndex(int index) { return std::clamp(index, 0, kSizeIndexCount - 1); }

// The minus sign's slot and code from its "_TEXFONTINDEX" property, which
// the symbol index gives it; without it the values derived from the minus
// sign are 0.
bool MinusGlyph(int* slot, int* code) {
  if (!g_symMINUS || !g_symTEXFONTINDEX) return false;
  TProperty* p = GetSymbolProperty(g_symMINUS, g_symTEXFONTINDEX);
  if (!p || !p->IsKindOf(RUNTIME_CLASS(TFontIndexProperty))) return false;
  auto* index = static_cast<TFontIndexProperty*>(p);
  *slot = index->m_slot;
  *code = index->m_code;
  return true;
}

}  // namespace

TFontFamily::TFontFamily() = default;

TFontFamily::TFontFamily(const char* face, int size, int italic, BYTE charSet, BYTE pitchAndFamily, int weight,
                         int mathFlag)
    : m_size(size), m_pitchAndFamily(pitchAndFamily), m_mathFlag(mathFlag), m_italic(italic) {
  m_lf.lfWeight = weight;
  m_lf.lfItalic = BYTE(italic ? 1 : 0);
  m_lf.lfCharSet = charSet;
  m_lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  if (face) std::strncpy(m_lf.lfFaceName, face, LF_FACESIZE - 1);
}

TFontFamily::~TFontFamily() {
  FontTableState& t = Table();
  if (t.slots[kSlotCurrent] == this) t.slots[kSlotCurrent] = nullptr;
}

// Height max(MulDiv(k x size, numerator, denominator), 8k): never below 8
// points, asked for as a character (em) height.
TSizedFont* TFontFamily::GetFontAtSizeIndex(TFmtContext* ctx, int index) {
  index = ClampIndex(index);
  if (!m_sizes[index]) {
    CDC* dc = ctx ? ctx->GetDC() : nullptr;
    if (!dc) return nullptr;
    int k = UnitsPerPoint();
    int height = std::max(MulDiv(k * m_size, kRatio[index][0], kRatio[index][1]), 8 * k);
    LOGFONTA lf = m_lf;
    lf.lfHeight = -height;
    lf.lfPitchAndFamily = m_pitchAndFamily;
    m_sizes[index] = std::make_unique<TSizedFont>(dc, lf, m_mathFlag);
  }
  return m_sizes[index].get();
}

TSizedFont* TFontFamily::GetFontAtCurrentSize(TFmtContext* ctx) { return GetFontAtSizeIndex(ctx, Table().sizeIndex); }

TSizedFont* TFontFamily::GetFontForHeight(int code, int height, int depth, TFmtContext* ctx, int extra) {
  int wanted = StretchedFontHeight(height, depth, ctx, extra);
  for (auto& entry : m_stretched)
    if (entry.second == wanted) return entry.first.get();
  TSizedFont* base = GetFontAtCurrentSize(ctx);
  if (!base) return nullptr;
  TSizedFont* made = base->DeriveFont(code, height, depth, ctx, extra);
  if (!made) return nullptr;
  if (int(m_stretched.size()) >= kMaxStretchedSizes) {
    // The oldest size gives way, unless it is being drawn with right now.
    for (auto it = std::prev(m_stretched.end());; --it) {
      if (it->first.get() != GetCurrentSizedFont()) {
        m_stretched.erase(it);
        break;
      }
      if (it == m_stretched.begin()) break;
    }
  }
  m_stretched.emplace_front(std::unique_ptr<TSizedFont>(made), wanted);
  return made;
}

TFontFamily* TFontFamily::FontForSlot(int slot) {
  if (slot < 0 || slot >= kFontSlotCount || slot == 5) return nullptr;
  return Table().slots[slot];
}

const char* TFontFamily::GetFaceName() { return m_lf.lfFaceName; }

TSizedFont* TFontFamily::MakeCurrent(TFmtContext* ctx) {
  Table().slots[kSlotCurrent] = this;
  TSizedFont* font = SelectAtCurrentSize(ctx);
  SetCurrentSizedFont(font);
  return font;
}

TSizedFont* TFontFamily::SelectAtCurrentSize(TFmtContext* ctx) {
  TSizedFont* font = GetFontAtCurrentSize(ctx);
  return font ? font->SelectInto(ctx) : nullptr;
}

void TFontFamily::ReleaseFontTable() { ReleaseTable(); }

TFontFamily* TFontFamily::GetCurrentFamily() { return Table().slots[kSlotCurrent]; }
TFontFamily* TFontFamily::GetBoldFamily() { return Table().slots[kSlotBold]; }
TFontFamily* TFontFamily::GetMonospaceFamily() { return Table().slots[kSlotMonospace]; }
TFontFamily* TFontFamily::GetItalicFamily() { return Table().slots[kSlotItalic]; }
TFontFamily* TFontFamily::GetMathItalicFamily() { return Table().slots[kSlotMathItalic]; }
TFontFamily* TFontFamily::GetSymbolFamily(int n) {
  return n >= 1 && n <= 4 ? Table().slots[kSlotSymbol1 + n - 1] : nullptr;
}
TFontFamily* TFontFamily::GetMathRomanFamily() { return Table().slots[kSlotMathRoman]; }
TFontFamily* TFontFamily::GetRomanFamily() { return Table().slots[kSlotRoman]; }
TFontFamily* TFontFamily::GetSansSerifFamily() { return Table().slots[kSlotSansSerif]; }

// Does nothing while a current family exists. Otherwise makes the families
// of the screen preferences, makes the math roman family current to measure
// the normal math height, and leaves the roman family current at the normal
// size. The symbol slots are filled by the selected symbol-font set.
void TFontFamily::CreateSymbolFontSet(CDC* dc) {
  FontTableState& t = Table();
  if (t.slots[kSlotCurrent] || !dc) return;
  TScreenFontPreferences defaults;
  TFontPreferences* p = GetFontPreferences() ? GetFontPreferences() : &defaults;
  struct Row {
    int slot;
    const char* face;
    int size, italic, pitchAndFamily, weight, math;
  } rows[] = {
      {kSlotRoman, p->GetTextFontName(), p->GetTextSize(), 0, 16, 400, 0},
      {kSlotBold, p->GetTextFontName(), p->GetTextSize(), 0, 16, 700, 0},
      {kSlotItalic, p->GetTextFontName(), p->GetTextSize(), 1, 16, 400, 0},
      {kSlotMathItalic, p->GetMathFontName(), p->GetMathSize(), 1, 16, 400, 1},
      {kSlotMathRoman, p->GetMathFontName(), p->GetMathSize(), 0, 16, 400, 1},
      {kSlotMonospace, p->GetMonospaceFontName(), p->GetMonospaceSize(), 0, 48, 400, 0},
      {kSlotSansSerif, p->GetSansSerifFontName(), p->GetSansSerifSize(), 0, 32, 400, 0},
  };
  for (const Row& r : rows) {
    delete t.slots[r.slot];
    t.slots[r.slot] = new TFontFamily(r.face, r.size, r.italic, ANSI_CHARSET, BYTE(r.pitchAndFamily), r.weight, r.math);
  }
  CreateSymbolFamilies(p->GetMathSize());
  t.slots[kSlotCurrent] = t.slots[kSlotRoman];
  t.sizeIndex = kNormalSizeIndex;
  TFmtContext_Win ctx(dc);
  TSizedFont* math = t.slots[kSlotMathRoman]->MakeCurrent(&ctx);
  t.normalMathHeight = math ? math->GetHeight() : 1;
  t.slots[kSlotRoman]->MakeCurrent(&ctx);
}

// The symbol slots 6-9 of the selected set, at the math size in the symbol
// character set; a slot without a face of its own shares slot 6's family,
// and a set without fonts leaves all four empty.
void TFontFamily::CreateSymbolFamilies(int mathSize) {
  FontTableState& t = Table();
  const TSymbolSlotFace* faces = GetSymbolSetSlotFaces(::GetSelectedSymbolSet());
  for (int i = 0; i < kSymbolSlotCount; ++i) {
    TFontFamily*& slot = t.slots[kSlotSymbol1 + i];
    slot = nullptr;
    if (faces[i].face)
      slot = new TFontFamily(faces[i].face, mathSize, 0, SYMBOL_CHARSET, faces[i].pitchAndFamily, 400, 0);
    else if (i > 0)
      slot = t.slots[kSlotSymbol1];
  }
}

int TFontFamily::IsSymbolName(const char* name) { return ::IsSymbolName(name); }
void TFontFamily::LoadSymbolFontSetting() { ::LoadSymbolFontSetting(); }
void TFontFamily::SaveSymbolFontSetting() { ::SaveSymbolFontSetting(); }
int TFontFamily::GetSymbolSetAvailable(int set) { return ::GetSymbolSetAvailable(set); }
void TFontFamily::SetSymbolSetAvailable(int set, int flag) { ::SetSymbolSetAvailable(set, flag); }
int TFontFamily::GetSelectedSymbolSet() { return ::GetSelectedSymbolSet(); }
void TFontFamily::SetSelectedSymbolSet(int set) { ::SetSelectedSymbolSet(set); }

int TFontFamily::GetMinusHeight(TFmtContext* ctx) {
  int slot, code;
  if (!MinusGlyph(&slot, &code)) return 0;
  TFontFamily* family = FontForSlot(slot);
  TSizedFont* font = family ? family->GetFontAtCurrentSize(ctx) : nullptr;
  return font ? font->GetGlyphHeight(code, ctx) : 0;
}

int TFontFamily::GetDeviceLineThickness(TFmtContext* ctx) {
  return ctx ? GetMinusGlyphThickness(ctx->GetDC()) : 0;
}

// The first family of the extra list with this face (byte comparison); else
// a new one at the text size, while the list is below its bound, and the
// roman family after that. A family keeps the 31 bytes of the face that a
// logical font holds, so a longer face is compared by those bytes: it finds
// the family made for it instead of making another at every use.
TFontFamily* TFontFamily::FindOrCreateFamily(const char* face) {
  FontTableState& t = Table();
  if (!face) return t.slots[kSlotRoman];
  for (auto& f : t.extras)
    if (std::strncmp(f->GetFaceName(), face, LF_FACESIZE - 1) == 0) return f.get();
  if (int(t.extras.size()) >= kMaxExtraFamilies) return t.slots[kSlotRoman];
  TFontPreferences* p = GetFontPreferences();
  int size = p ? p->GetTextSize() : 13;
  t.extras.push_front(std::make_unique<TFontFamily>(face, size, 0, ANSI_CHARSET, BYTE(16), 400, 0));
  return t.extras.front().get();
}

TFontFamily* GetFontTable() { return Table().table; }
void SetFontTable(TFontFamily* table) { Table().table = table; }
TSizedFont* GetCurrentFontHolder() { return Table().holder; }
void SetCurrentFontHolder(TSizedFont* holder) { Table().holder = holder; }
TSizedFont* GetCurrentSizedFont() { return Table().currentFont; }
void SetCurrentSizedFont(TSizedFont* font) { Table().currentFont = font; }

int GetCurrentSizeIndex() { return Table().sizeIndex; }
void SetCurrentSizeIndex(int index) { Table().sizeIndex = ClampIndex(index); }
int GetBaseSizeIndex() { return Table().baseSizeIndex; }
void SetBaseSizeIndex(int index) { Table().baseSizeIndex = ClampIndex(index); }
int GetCurrentMathStyle() { return Table().mathStyle; }
void SetCurrentMathStyle(int style) { Table().mathStyle = style; }
int GetNormalMathHeight() { return Table().normalMathHeight; }

void GetSizeRatio(int index, int* numerator, int* denominator) {
  index = std::clamp(index, 0, 11);
  *numerator = kRatio[index][0];
  *denominator = kRatio[index][1];
}

// e = ratio[b] x ratio[r] / ratio[5], and ratio[5] is 1. Every ratio is a
// positive fraction, so n1/d1 <= nb nr / (db dr) exactly when
// n1 db dr <= nb nr d1.
int RelativeSizeIndexFrom(int b, int r) {
  b = ClampIndex(b), r = std::clamp(r, 0, 11);
  if (b == kNormalSizeIndex) return r;
  if (r == kNormalSizeIndex) return b;
  long long en = 1LL * kRatio[b][0] * kRatio[r][0], ed = 1LL * kRatio[b][1] * kRatio[r][1];
  auto notAbove = [&](int n) { return kRatio[n][0] * ed <= en * kRatio[n][1]; };
  if (en * kRatio[1][1] <= kRatio[1][0] * ed) return 1;
  for (int n = 9; n >= 0; --n)
    if (notAbove(n)) return n;
  return 0;
}

int RelativeSizeIndex(int r) { return RelativeSizeIndexFrom(Table().baseSizeIndex, r); }

int SmallerSizeIndex() {
  FontTableState& t = Table();
  int old = t.sizeIndex;
  if (old > 0) t.sizeIndex = t.baseSizeIndex = old - 1;
  return old;
}

// With m the minus height: u = height - m when that exceeds 2m, else m;
// v = m + depth when that exceeds 2m, else m.
int StretchedFontHeight(int height, int depth, TFmtContext* ctx, int extra) {
  TFontFamily* table = GetFontTable();
  const int64_t m = table ? table->GetMinusHeight(ctx) : 0;
  // In 64 bits, clamped: a delimiter around content as tall as the
  // coordinate range asks for the largest font.
  const int64_t u = height - m > 2 * m ? height - m : m;
  const int64_t v = m + depth > 2 * m ? m + depth : m;
  const int64_t twice = 2 * (extra + std::max(u, v));
  if (twice > INT_MAX / 2 || twice < -INT_MAX / 2) return twice > 0 ? -INT_MAX : INT_MAX;
  return -MulDiv(int(twice), 109, 100);
}

CFont* GetEditControlFont(TFmtContext* ctx) {
  FontTableState& t = Table();
  if (t.editFont) return t.editFont.get();
  if (!ctx) return nullptr;
  TFontPreferences* p = GetFontPreferences();
  int size = p ? p->GetMonospaceSize() : 13;
  SIZE s{size * UnitsPerPoint(), size * UnitsPerPoint()};
  ctx->LPtoDPSize(&s);
  LOGFONTA lf{};
  lf.lfHeight = -s.cy;
  lf.lfWeight = FW_NORMAL;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfPitchAndFamily = 48;
  std::strncpy(lf.lfFaceName, p ? p->GetMonospaceFontName() : "Courier New", LF_FACESIZE - 1);
  t.editFont = std::make_unique<CFont>();
  t.editFont->CreateFontIndirect(&lf);
  return t.editFont.get();
}

// The rule the minus sign's font was drawn with: the font's own rule
// thickness (its underline thickness, which a mathematics font makes its
// fraction rule), else the minus glyph's box. A glyph box is rounded out to
// whole pixels and would count a rule of two thirds of a pixel that
// straddles a pixel edge as two; rules are at least one device pixel.
int GetMinusGlyphThickness(CDC* dc) {
  int slot, code;
  if (!dc || !MinusGlyph(&slot, &code)) return 0;
  TFmtContext_Win ctx(dc);
  TFontFamily* family = GetFontTable() ? GetFontTable()->FontForSlot(slot) : nullptr;
  TSizedFont* font = family ? family->GetFontAtSizeIndex(&ctx, GetCurrentSizeIndex()) : nullptr;
  if (!font) return 0;
  int rule = std::abs(font->GetOutlineMetrics().otmsUnderscoreSize);
  if (rule == 0) rule = font->MeasureGlyphBoxHeight(code, dc);
  if (rule <= 0) return 0;
  SIZE pixel{1, 1};
  ctx.DPtoLPSize(&pixel);
  return std::max(rule, std::max(1, std::abs(int(pixel.cy))));
}

const char* GetPostScriptBaseFontName(int i) {
  static const char* const kNames[kPostScriptBaseFontCount] = {
      "Times Roman",       "Times Italic",           "Times Bold",
      "Times Bold Italic", "Symbol",                 "Helvetica",
      "Helvetica Bold",    "Helvetica Oblique",      "Helvetica Bold Oblique",
      "Courier",           "Courier Bold",           "Courier Oblique",
      "Courier Bold Oblique"};
  return i >= 0 && i < kPostScriptBaseFontCount ? kNames[i] : nullptr;
}

void CreateFontObjects() {
  FontTableState& t = Table();
  if (t.table) return;
  t.table = new TFontFamily;
  t.holder = new TSizedFont;
  SetFontPreferences(new TScreenFontPreferences);
  SetPostScriptFontPreferences(new TPostScriptFontPreferences);
}

void DeleteFontObjects() {
  FontTableState& t = Table();
  ReleaseTable();
  delete t.table;
  delete t.holder;
  t.table = nullptr;
  t.holder = nullptr;
  delete GetFontPreferences();
  delete GetPostScriptFontPreferences();
  SetFontPreferences(nullptr);
  SetPostScriptFontPreferences(nullptr);
}

TSizedFont* FontOfSlotAtCurrentSize(int slot, TFmtContext* ctx) {
  TFontFamily* table = GetFontTable();
  TFontFamily* family = table ? table->FontForSlot(slot) : nullptr;
  return family ? family->GetFontAtCurrentSize(ctx) : nullptr;
}
