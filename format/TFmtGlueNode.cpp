#include "format/TFmtGlueNode.h"

#include <strings.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FormulaWords.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TSizedFont.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtGlueNode)

namespace {

// The LaTeX of the fixed kinds 5 to 30, in kind order.
constexpr const char* kFixedKindLaTeX[] = {
    "\\ ",           " ",
    "\\space",       "~",
    "\\enspace",     "\\enskip",
    "\\quad",        "\\qquad",
    "\\negthickmuskip", "\\negmedmuskip",
    "\\!",           "\\negverythinmuskip",
    "\\zeromuskip",  "\\verythinmuskip",
    "\\,",           "\\>",
    "\\;",           "\\negthickspace",
    "\\negmedspace", "\\negthinspace",
    "\\negverythinspace", "\\zerospace",
    "\\verythinspace", "\\thinspace",
    "\\medspace",    "\\thickspace",
};
static_assert(sizeof kFixedKindLaTeX / sizeof kFixedKindLaTeX[0] == kGlueKindCount - kGlueControlSpace);

// Math units of the mu kinds 13 to 21 (and of the space kinds 22 to 30,
// which are as wide).
constexpr int kMuOfKind[] = {-9, -7, -5, -1, 0, 1, 5, 7, 9};

bool IsFixedKind(int kind) { return kind >= kGlueControlSpace && kind < kGlueKindCount; }

bool IsControlWordLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@'; }

}  // namespace

// Whether TEXT ends with a control word and the blank that ends it, with
// a control space, or with a character written by its code and the blank
// that ends the number (\char125 ): TeX skips a blank written after any.
bool EndsWithSkippingBlank(const CString& text) {
  int end = text.GetLength() - 1;
  if (end < 1 || text[end] != ' ') return false;
  int start = end;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start < end) {
    constexpr int kChar = 5;  // "\char"
    if (start < kChar || std::strncmp(static_cast<const char*>(text) + start - kChar, "\\char", kChar) != 0)
      return false;
    start -= kChar - 1;
  }
  while (start > 0 && IsControlWordLetter(text[start - 1])) --start;
  // An odd run of backslashes before the letters escapes them; an even one
  // is "\\" (a line break) and a word.
  int backslashes = 0;
  for (int i = start - 1; i >= 0 && text[i] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 1;
}

namespace {

// Where the last glue size written ended (the text, its length and its
// last characters, so a later text that merely reuses the address is not
// taken for it): TeX skips the blanks after a size, so a blank written
// right there goes behind an empty group too.
const CString* g_sizeWrittenInto = nullptr;
int g_sizeWrittenEnd = -1;
std::string g_sizeWrittenTail;

std::string TailOf(const CString& text) {
  constexpr int kTail = 24;
  const int length = text.GetLength();
  const int start = length > kTail ? length - kTail : 0;
  return std::string(static_cast<const char*>(text) + start, size_t(length - start));
}

bool EndsWithGlueSize(const CString& text) {
  return &text == g_sizeWrittenInto && text.GetLength() == g_sizeWrittenEnd && TailOf(text) == g_sizeWrittenTail;
}

bool IsZeroOrNone(const TFmtUnitNode* length) { return !length || length->GetNumerator() == 0; }

bool IsOneInfinite(const TFmtUnitNode* length, int type) { return TFmtUnitNode::UnitEquals(length, 1, 1, type); }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

void FillGlueKindTable(XEnumTable& table) {
  static const char* const kNames[] = {
      "general",          "indent",           "kern",           "noindent",
      "unspecified",      "control-space",    "text-space",     "space",
      "tie",              "enspace",          "enskip",         "quad",
      "qquad",            "neg-thick-muskip", "neg-med-muskip", "neg-thin-muskip",
      "neg-very-thin-muskip", "neg-zero-muskip", "very-thin-muskip", "thin-muskip",
      "med-muskip",       "thick-muskip",     "neg-thick-space", "neg-med-space",
      "neg-thin-space",   "neg-very-thin-space", "neg-zero-space", "very-thin-space",
      "thin-space",       "med-space",        "thick-space",    nullptr};
  static_assert(sizeof kNames / sizeof kNames[0] == kGlueKindCount + 1);
  table.Fill(kNames);
}

XEnumTable g_glueKindTable(&FillGlueKindTable);

int InfiniteOrder(const TFmtUnitNode* length) {
  if (!length) return 0;
  switch (length->GetUnitType()) {
    case TFmtUnitNode::kFil: return 1;
    case TFmtUnitNode::kFill: return 2;
    case TFmtUnitNode::kFilll: return 3;
    default: return 0;
  }
}

// The next token, expanded, with blanks passed over (also those an argument
// reader's blank-keeping state lets through); null at the end of input.
TTexTokenPtr NextNonBlankToken(TTexTokenSource* source) {
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, TRUE);
    if (!token || !token->IsCharacter(' ')) return token;
  }
}

// TeX's keywords match in either case.
bool IsKeyword(const TTexToken* token, const char* keyword) {
  const char* text = token ? token->GetSequenceText() : nullptr;
  return text && strcasecmp(text, keyword) == 0;
}

}  // namespace

void TFmtGlueNode::RegisterType(XType& t) {
  t.Describe({"TFmtGlueNode", "glue", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCharacterDataNode::classType,
              &XType::CreateObject<TFmtGlueNode>, &TextRunInterfaceOf, &xdom::FromOwnInterface});
}

TFmtGlueNode::TFmtGlueNode() : TFmtCharacterDataNode(MadeOnFirstUse{}) {}

TFmtGlueNode::TFmtGlueNode(int kind) : TFmtCharacterDataNode(MadeOnFirstUse{}), m_kind(uint8_t(kind)) {}

TFmtGlueNode::TFmtGlueNode(BOOL userSupplied, BOOL horizontal)
    : TFmtCharacterDataNode(MadeOnFirstUse{}),
      m_glueFlags(uint8_t((userSupplied ? kUserSupplied : 0) | (horizontal ? kHorizontal : 0))) {}

TFmtGlueNode::TFmtGlueNode(const TFmtGlueNode& source)
    : TFmtCharacterDataNode(source, MadeOnFirstUse{}), m_kind(source.m_kind), m_glueFlags(source.m_glueFlags),
      m_fixedWidth(source.m_fixedWidth) {
  SetSetWidth(TFmtUnitNode::Copy(source.GetSetWidth()));
  if (TFmtUnitNode* natural = source.LengthIn(&Lengths::natural)) SetNaturalWidth(TFmtUnitNode::Copy(natural));
  SetStretch(TFmtUnitNode::Copy(source.GetStretch()));
  SetShrink(TFmtUnitNode::Copy(source.GetShrink()));
}

TFmtGlueNode::~TFmtGlueNode() {
  for (LengthSlot slot : {&Lengths::set, &Lengths::natural, &Lengths::stretch, &Lengths::shrink})
    ReplaceLength(slot, nullptr);
}

// The DOM reads a horizontal space of the document as one blank.
const char* TFmtGlueNode::CompanionText() { return IsUserSupplied() && IsHorizontal() ? " " : ""; }

TFmtUnitNode* TFmtGlueNode::GetNaturalWidth() {
  MakePendingWidth();
  if (!LengthIn(&Lengths::natural)) SetNaturalWidth(nullptr);
  return LengthIn(&Lengths::natural);
}

void TFmtGlueNode::MakePendingWidth() {
  if (!(m_glueFlags & kFixedWidthPending)) return;
  SetNaturalWidth(new TFmtUnitNode(m_fixedWidth, 1, TFmtUnitNode::kInternal));
}

XObject* TFmtGlueNode::Clone() const { return new TFmtGlueNode(*this); }

TFmtGlueNode* TFmtGlueNode::Duplicate() { return static_cast<TFmtGlueNode*>(Clone()); }

void TFmtGlueNode::ReplaceLength(LengthSlot slot, TFmtUnitNode* length) {
  if (!m_lengths && !length) return;
  if (!m_lengths) m_lengths = std::make_unique<Lengths>();
  ReplaceOwnedChild(m_lengths.get()->*slot, length);
}

void TFmtGlueNode::SetNaturalWidth(TFmtUnitNode* length) {
  m_glueFlags &= uint8_t(~kFixedWidthPending);
  ReplaceLength(&Lengths::natural, length ? length : new TFmtUnitNode(0, 1, TFmtUnitNode::kInternal));
}

void TFmtGlueNode::SetSetWidth(TFmtUnitNode* length) { ReplaceLength(&Lengths::set, length); }
void TFmtGlueNode::SetStretch(TFmtUnitNode* length) { ReplaceLength(&Lengths::stretch, length); }
void TFmtGlueNode::SetShrink(TFmtUnitNode* length) { ReplaceLength(&Lengths::shrink, length); }

CString& TFmtGlueNode::GetDescription(CString& text) {
  text.Empty();
  text += IsUserSupplied() ? "user-supplied " : "program-supplied ";
  text += IsHorizontal() ? "horizontal " : "vertical ";
  text += "glue";
  return text;
}

BOOL TFmtGlueNode::NoBreakAfter() { return m_kind == kGlueKern || m_kind == kGlueTie; }

BOOL TFmtGlueNode::NoBreakBefore() {
  return m_kind == kGlueKern || m_kind == kGlueTie || m_kind == kGlueEnSpace || m_kind == kGlueNegThinSpace ||
         m_kind == kGlueThinSpace;
}

void TFmtGlueNode::Draw(TFmtContext* context) { DrawBackground(context); }

BOOL TFmtGlueNode::IsTextLeaf() { return IsUserSupplied() && IsHorizontal() && GetExtent().width != 0; }

void TFmtGlueNode::GetText(CString& text) {
  if (IsUserSupplied() && IsHorizontal()) text += ' ';
}

namespace {

// Four significant digits, whatever the locale.
std::string MathMLNumber(double value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 4);
  return std::string(digits, result.ptr);
}

// The width MathML gives a glue: the fixed kinds as the formatter sets
// them (a quad is an em, a math unit an eighteenth of an em, a blank a
// third of an em); a length of a unit MathML knows in that unit; empty for
// the rest (the blanks of the source, which a formula does not show, and
// stretchable or internal lengths).
std::string MathMLGlueWidth(int kind, const TFmtUnitNode* natural) {
  auto em = [](double value) { return MathMLNumber(value) + "em"; };
  switch (kind) {
    case kGlueControlSpace:
    case kGlueSpace:
    case kGlueTie: return em(1.0 / 3);
    case kGlueEnSpace:
    case kGlueEnSkip: return em(0.5);
    case kGlueQuad: return em(1);
    case kGlueQQuad: return em(2);
    default: break;
  }
  if (kind >= kGlueNegThickMuskip && kind <= kGlueThickMuskip) return em(kMuOfKind[kind - kGlueNegThickMuskip] / 18.0);
  if (kind >= kGlueNegThickSpace && kind <= kGlueThickSpace) return em(kMuOfKind[kind - kGlueNegThickSpace] / 18.0);
  if (kind != kGlueGeneral && kind != kGlueKern && kind != kGlueUnspecified) return {};
  if (!natural || natural->GetDenominator() == 0) return {};
  const int type = natural->GetUnitType();
  if (type != TFmtUnitNode::kPt && type != TFmtUnitNode::kEm && type != TFmtUnitNode::kEx &&
      type != TFmtUnitNode::kCm && type != TFmtUnitNode::kMm && type != TFmtUnitNode::kIn && type != TFmtUnitNode::kPc)
    return {};
  const char* unit = TFmtUnitNode::UnitNameFromType(type);
  return unit ? MathMLNumber(double(natural->GetNumerator()) / natural->GetDenominator()) + unit : std::string();
}

}  // namespace

// A horizontal glue in a formula is MathML's space.
void TFmtGlueNode::WriteMathML(CString& text, int indent) {
  if (!IsHorizontal()) return;
  const std::string width = MathMLGlueWidth(m_kind, LengthIn(&Lengths::natural));
  if (!width.empty()) WriteMathMLSpace(text, indent, width.c_str());
}

int TFmtGlueNode::FixedKindWidth(int kind, TFmtContext* context) {
  switch (kind) {
    case kGlueControlSpace:
    case kGlueTextSpace:
    case kGlueSpace:
    case kGlueTie: {
      TSizedFont* font = GetCurrentSizedFont();
      return font ? font->GetCharWidth(' ', context) : 0;
    }
    case kGlueEnSpace:
    case kGlueEnSkip:
      return context->Quads(1) / 2;
    case kGlueQuad:
      return context->Quads(1);
    case kGlueQQuad:
      return 2 * context->Quads(1);
    default:
      break;
  }
  if (kind >= kGlueNegThickMuskip && kind <= kGlueThickMuskip) return context->MuSpace(kMuOfKind[kind - kGlueNegThickMuskip]);
  if (kind >= kGlueNegThickSpace && kind <= kGlueThickSpace) return context->MuSpace(kMuOfKind[kind - kGlueNegThickSpace]);
  return 0;
}

TFmtExtent* TFmtGlueNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  if (IsHorizontal() && IsFixedKind(m_kind)) {
    // The natural width keeps the value of the last layout; a length node
    // that differs from it goes, and one is made when first asked for.
    const int width = FixedKindWidth(m_kind, context);
    if (!TFmtUnitNode::UnitEquals(LengthIn(&Lengths::natural), width, 1, TFmtUnitNode::kInternal)) {
      ReplaceLength(&Lengths::natural, nullptr);
      m_fixedWidth = width;
      m_glueFlags |= kFixedWidthPending;
    }
    SetSetWidth(nullptr);
  }
  const TFmtUnitNode* effective = GetSetWidth() ? GetSetWidth() : LengthIn(&Lengths::natural);
  int value = effective ? TFmtUnitNode::DeviceValue(effective, context) : 0;
  if (!effective && (m_glueFlags & kFixedWidthPending)) value = m_fixedWidth;
  if (IsHorizontal())
    extent.width = value;
  else
    extent.height = value;
  return &extent;
}

void TFmtGlueNode::ResetLayout() {
  GetExtent().Set(0, 0, 0);
  SetSetWidth(nullptr);
}

void TFmtGlueNode::WriteLaTeX(CString& text, int& column) {
  if (!IsUserSupplied()) return;
  if (IsFixedKind(m_kind)) {
    // A control word ends with a blank, so that a letter after it does not
    // run into its name («\quad x», not «\quadx»).
    const char* latex = kFixedKindLaTeX[m_kind - kGlueControlSpace];
    if (m_kind == kGlueTextSpace) return AppendOwnBlank(text, column, IsFormulaWord(this));
    Append(text, column, latex);
    const size_t n = std::strlen(latex);
    if (n > 2 && latex[0] == '\\') Append(text, column, " ");
    return;
  }
  if (m_kind != kGlueGeneral && m_kind != kGlueKern && m_kind != kGlueUnspecified) return;
  const bool h = IsHorizontal();
  TFmtUnitNode* const natural = LengthIn(&Lengths::natural);
  TFmtUnitNode* const stretch = GetStretch();
  TFmtUnitNode* const shrink = GetShrink();
  if (m_kind == kGlueGeneral && IsZeroOrNone(natural)) {
    if (IsZeroOrNone(shrink)) {
      if (IsOneInfinite(stretch, TFmtUnitNode::kFil)) return Append(text, column, h ? "\\hfil " : "\\vfil ");
      if (IsOneInfinite(stretch, TFmtUnitNode::kFill)) return Append(text, column, h ? "\\hfill " : "\\vfill ");
      if (IsOneInfinite(stretch, TFmtUnitNode::kFilll)) return Append(text, column, h ? "\\hfilll " : "\\vfilll ");
    }
    if (IsOneInfinite(stretch, TFmtUnitNode::kFilll) && IsOneInfinite(shrink, TFmtUnitNode::kFilll))
      return Append(text, column, h ? "\\hss " : "\\vss ");
  }
  if (m_kind == kGlueKern)
    Append(text, column, "\\kern ");
  else if (m_kind == kGlueGeneral)
    Append(text, column, h ? "\\hskip " : "\\vskip ");
  GetNaturalWidth()->WriteLaTeX(text, column);
  if (!IsZeroOrNone(stretch)) {
    Append(text, column, " plus ");
    stretch->WriteLaTeX(text, column);
  }
  if (!IsZeroOrNone(shrink)) {
    Append(text, column, " minus ");
    shrink->WriteLaTeX(text, column);
  }
  Append(text, column, " ");
  g_sizeWrittenInto = &text;
  g_sizeWrittenEnd = text.GetLength();
  g_sizeWrittenTail = TailOf(text);
}

void AppendOwnBlank(CString& text, int& column, bool formula) {
  const bool skipped = EndsWithSkippingBlank(text) || EndsWithGlueSize(text);
  // In a formula TeX drops a blank; right after a written blank (two
  // blanks of a macro's text around an argument that gave nothing) it
  // would join that one. A control space stays a blank of its own.
  if (formula || (!skipped && !text.IsEmpty() && text[text.GetLength() - 1] == ' '))
    return Append(text, column, "\\ ");
  // After a control word, a character written by its code or a glue's
  // size TeX would skip it: it goes behind an empty group.
  if (skipped) Append(text, column, "{}");
  AppendBlank(text, column);
}

TFmtGlueNode* GlueForControlSymbol(int c) {
  switch (c) {
    case ' ':
      return new TFmtGlueNode(kGlueControlSpace);
    case '!':
      return new TFmtGlueNode(kGlueNegThinMuskip);
    case ',':
      return new TFmtGlueNode(kGlueThinMuskip);
    case ':':
    case '>':
      return new TFmtGlueNode(kGlueMedMuskip);
    case ';':
      return new TFmtGlueNode(kGlueThickMuskip);
    default:
      return new TFmtGlueNode(kGlueGeneral);
  }
}

int TFmtGlueNode::GetStretchOrder() const { return InfiniteOrder(GetStretch()); }

TFmtNode* TFmtGlueNode::Parse(TTexTokenSource* source) {
  ParseGlueSpec(this, source);
  m_kind = kGlueUnspecified;
  return this;
}

TFmtGlueNode* NewProgramFillGlue() {
  auto* glue = new TFmtGlueNode(FALSE, TRUE);
  glue->SetStretch(new TFmtUnitNode(1, 1, TFmtUnitNode::kFilll));
  return glue;
}

const char* GlueKindName(int kind) { return kind >= 0 && kind < kGlueKindCount ? g_glueKindTable.GetName(kind) : nullptr; }

// LaTeX's \hspace{1cm plus 2cm} holds the whole glue size in braces;
// TeX's \hskip 1cm plus 2cm has none.
void ParseGlueSpec(TFmtGlueNode* glue, TTexTokenSource* source) {
  if (!glue || !source) return;
  TTexTokenPtr token = NextNonBlankToken(source);
  const bool braced = token && token->IsCharacter('{');
  if (!braced) source->PushBackToken(std::move(token));
  TFmtUnitNode* width = ReadDimension(source);
  if (InfiniteOrder(width) != 0) {
    // \hspace{\fill}: an infinite length can only stretch.
    glue->SetStretch(width);
  } else {
    glue->SetNaturalWidth(width);
    glue->ClearSetWidth();
    for (int clause = 0; clause < 2; ++clause) {
      token = NextNonBlankToken(source);
      if (IsKeyword(token.get(), "plus")) {
        glue->SetStretch(ReadDimension(source));
      } else if (IsKeyword(token.get(), "minus")) {
        glue->SetShrink(ReadDimension(source));
      } else {
        source->PushBackToken(std::move(token));
        break;
      }
    }
  }
  // TeX skips the blanks after a glue size; after the closing brace of
  // the LaTeX form a blank is text again, as after any group.
  if (braced && source->AcceptCharacter('}', TRUE, TRUE)) return source->SetScanState(kScanMidLine);
  source->SetScanState(kScanSkipBlanks);
}

void DistributeFillGlue(std::span<TFmtNode* const> items, int slack, TFmtContext* context) {
  if (items.empty() || slack <= 0) return;
  std::vector<TFmtGlueNode*> glues;
  int highest = 0;
  for (TFmtNode* item : items) {
    auto* glue = CheckedCast<TFmtGlueNode>(item);
    if (!glue || !glue->IsHorizontal()) continue;
    const int order = glue->GetStretchOrder();
    if (order == 0 || order < highest) continue;
    if (order > highest) glues.clear();
    highest = order;
    glues.push_back(glue);
  }
  // No infinite glue: the material keeps its natural width.
  if (glues.empty()) return;
  const int n = int(glues.size());
  const int share = slack / n;
  const int extra = slack % n;
  for (int i = 0; i < n; ++i) {
    const int amount = share + (i < extra ? 1 : 0);
    if (amount <= 0) continue;
    TFmtGlueNode* glue = glues[size_t(i)];
    const TFmtUnitNode added(amount, 1, TFmtUnitNode::kInternal);
    glue->SetSetWidth(TFmtUnitNode::AddScaled(&added, glue->GetNaturalWidth(), 1, context));
    glue->ComputeExtent(context);
  }
}

void DistributeFillGlue(TFmtCompoundNode* list, int slack, TFmtContext* context) {
  if (!list) return;
  std::vector<TFmtNode*> items;
  items.reserve(size_t(list->GetItemCount()));
  for (TFmtNode* item = list->FirstItem(); item; item = list->NextItem()) items.push_back(item);
  DistributeFillGlue(items, slack, context);
}

TFmtGlueNode* GlueForSpaceChar(int c) {
  if (c == ' ') return new TFmtGlueNode(kGlueTextSpace);
  if (c == '~') return new TFmtGlueNode(kGlueTie);
  return new TFmtGlueNode(kGlueGeneral);
}
