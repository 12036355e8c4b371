#include "format/TFmtSequenceNode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/IFmtDocument.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/FormulaWords.h"
#include "format/LayoutMode.h"
#include "format/MathMLOutput.h"
#include "format/PlainDrawing.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtGlueNode.h"
#include "format/TFontFamily.h"
#include "platform/CDC.h"

IMPLEMENT_XTYPE(TFmtSequenceNode)

namespace {

// The text in the context's case, freed when it goes.
class TCasedText {
 public:
  TCasedText(TFmtContext* context, const char* text) : m_text(context->ApplyCaseToText(text, &m_converted)) {}
  ~TCasedText() {
    if (m_converted) delete[] m_text;
  }
  TCasedText(const TCasedText&) = delete;
  TCasedText& operator=(const TCasedText&) = delete;
  const char* get() const { return m_text ? m_text : ""; }
  int length() const { return int(std::strlen(get())); }

 private:
  int m_converted = 0;
  const char* m_text;
};

// The upright math family is current for as long as it lives, then the
// family that was current before.
class TMathRomanFamily {
 public:
  explicit TMathRomanFamily(TFmtContext* context) : m_context(context) {
    TFontFamily* table = GetFontTable();
    m_previous = table ? table->GetCurrentFamily() : nullptr;
    if (TFontFamily* roman = table ? table->FontForSlot(kSlotMathRoman) : nullptr) roman->MakeCurrent(context);
  }
  ~TMathRomanFamily() {
    if (m_previous) m_previous->MakeCurrent(m_context);
  }
  TMathRomanFamily(const TMathRomanFamily&) = delete;
  TMathRomanFamily& operator=(const TMathRomanFamily&) = delete;

 private:
  TFmtContext* m_context;
  TFontFamily* m_previous = nullptr;
};

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void TFmtSequenceNode::RegisterType(XType& t) {
  t.Describe({"TFmtSequenceNode", "sequence", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCharacterDataNode::classType,
              &XType::CreateObject<TFmtSequenceNode>, &TextRunInterfaceOf, &xdom::FromOwnInterface});
}

TFmtSequenceNode::TFmtSequenceNode(const char* text) : TFmtCharacterDataNode(MadeOnFirstUse{}) { SetText(text); }

TFmtSequenceNode::TFmtSequenceNode(const TFmtSequenceNode& source)
    : TFmtCharacterDataNode(source, MadeOnFirstUse{}) {
  SetFlag(source.GetFlags() & (kRawText | kPlainCharacters | kCharacterCodes), TRUE);
  SetText(source.m_text);
}

XObject* TFmtSequenceNode::Clone() const { return new TFmtSequenceNode(*this); }

TFmtSequenceNode* TFmtSequenceNode::Duplicate() { return static_cast<TFmtSequenceNode*>(Clone()); }

void TFmtSequenceNode::SetText(const char* text) {
  m_text = text ? InternSymbol(text) : nullptr;
  CompanionTextChanged();
}

void TFmtSequenceNode::ReferToText(const char* text) {
  m_text = text;
  CompanionTextChanged();
}

int TFmtSequenceNode::GetTextLength() const { return m_text ? int(std::strlen(m_text)) : 0; }

CString& TFmtSequenceNode::GetDescription(CString& text) {
  text.Empty();
  text += '\'';
  text += m_text;
  text += '\'';
  return text;
}

void TFmtSequenceNode::GetText(CString& text) {
  if (!(GetFlags() & kCharacterCodes) || !TakingMathMLTokenText() || !m_text) {
    AppendMathMLTokenData(text, m_text);
    return;
  }
  // "0x4E00 0x4E01": each code marked as the character it stands for.
  for (const char* p = m_text; *p;) {
    char* end = nullptr;
    const unsigned long code = std::strtoul(p, &end, 16);
    if (end == p) {
      ++p;
      continue;
    }
    if (code > 0 && code <= 0x10FFFF) AppendMathMLCodeMark(text, int(code));
    p = end;
  }
}

TFmtNode* TFmtSequenceNode::Parse(TTexTokenSource* source) {
  if (m_text != g_symTwoDollars) return this;
  // Without displayed mathematics the "$$" stays a word and reads back as
  // it was written.
  return ParseNodeOfClass("TFmtDisplayMathNode", this, source);
}

bool TFmtSequenceNode::ContinuesRun(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

namespace {

TFormulaWordTest g_formulaTest = nullptr;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A character the reader takes as markup, never as a letter of a word.
bool IsMarkupInWord(char c) { return c && std::strchr("\\{}$&#^_%~", c); }

// The word as it stands, its lines broken before runs past the line length;
// unless RAW, its control characters by their codes and a blank after a
// blank as a control space; where PLAIN, its markup characters by their
// codes too.
void WriteWord(CString& text, int& column, const char* word, bool raw = false, bool plain = false) {
  TFmtSequenceNode::BreakLineBeforeWord(text, column, word[0]);
  const char* piece = word;
  auto flush = [&](const char* end) {
    text += CString(piece, int(end - piece));
    column += int(end - piece);
    piece = end;
  };
  for (const char* c = word; *c; ++c) {
    if (!raw && (IsControl(*c) || (plain && IsMarkupInWord(*c)))) {
      // A control character of the word (a line end of a MathML text
      // shown as one run) is written by its code: as it stands the reader
      // would take a line end or a tab for a blank. A markup character
      // would read as markup: a "%" would end the line.
      flush(c);
      const std::string written = "\\char" + std::to_string(int(static_cast<unsigned char>(*c))) + " ";
      text += written.c_str();
      column += int(written.size());
      piece = c + 1;
      // Read again, the run after the code is a word of its own, which
      // may start a new line.
      if (c[1]) TFmtSequenceNode::BreakLineBeforeWord(text, column, c[1]);
      continue;
    }
    if (!raw && *c == ' ' && c > word && (c[-1] == ' ' || IsControl(c[-1]) || (plain && IsMarkupInWord(c[-1])))) {
      // A blank after a blank (a MathML text's run of blanks) or after a
      // character written by its code: the reader would join it to the one
      // before, or end the code's number with it; a control space stays a
      // blank.
      flush(c);
      text += "\\ ";
      column += 2;
      piece = c + 1;
      continue;
    }
    if (c == word || !IsBlankChar(c[-1]) || !TFmtSequenceNode::ContinuesRun(*c)) continue;
    flush(c);
    TFmtSequenceNode::BreakLineBeforeWord(text, column, *c);
  }
  flush(piece + std::strlen(piece));
}

}  // namespace

void SetFormulaWordTest(TFormulaWordTest test) { g_formulaTest = test; }

bool IsFormulaWord(TFmtNode* node) { return g_formulaTest && g_formulaTest(node); }

namespace {
FormulaMaterialRoot* g_formulaMaterial = nullptr;
}  // namespace

FormulaMaterialRoot::FormulaMaterialRoot(TFmtNode* root) : root_(root), outer_(g_formulaMaterial) {
  g_formulaMaterial = this;
}

FormulaMaterialRoot::~FormulaMaterialRoot() { g_formulaMaterial = outer_; }

bool IsFormulaMaterialRoot(TFmtNode* node) {
  for (const FormulaMaterialRoot* scope = g_formulaMaterial; scope; scope = scope->outer_)
    if (scope->root_ == node) return true;
  return false;
}

// A word that would start past the line length starts a new line. A run
// of letters, digits and points starts one only after a blank: a macro may
// give a run's characters one by one, and what is read again as one word
// must break where those characters broke. A word that starts with another
// character does not start one: read again, that character is a node of
// its own, which breaks no line. The blank of a control space ("\ ", an odd
// run of backslashes before it) is no blank to break after: where blanks
// are kept (a raw argument's text), the line end after it reads back as a
// blank of its own.
void TFmtSequenceNode::BreakLineBeforeWord(CString& text, int& column, char first) {
  if (column <= kLaTeXLineLength || !ContinuesRun(first)) return;
  const int length = text.GetLength();
  const char last = length == 0 ? ' ' : text[length - 1];
  if (!IsBlankChar(last)) return;
  int backslashes = 0;
  while (backslashes < length - 1 && text[length - 2 - backslashes] == '\\') ++backslashes;
  if (backslashes % 2 == 1) return;
  text += '\n';
  column = 0;
}

// A text of several words (a MathML text shown as one run) is read back as
// words and a blank between each two: it breaks where they would, before a
// run that follows a blank.
void TFmtSequenceNode::WriteLaTeX(CString& text, int& column) {
  const char* word = m_text ? m_text : "";
  // A word of blanks alone (\roman of 0) is written as control spaces: as
  // blanks it would join a blank beside it, read back as one. At a group's
  // or an argument's start (an empty \cite key) it is written as it stands.
  const bool opensGroup = !text.IsEmpty() && text[text.GetLength() - 1] == '{';
  if (*word && !opensGroup && std::strspn(word, " ") == std::strlen(word)) {
    for (const char* c = word; *c; ++c) {
      text += "\\ ";
      column += 2;
    }
    return;
  }
  const bool raw = (GetFlags() & kRawText) != 0;
  // In a formula TeX drops white space: each white character of the word
  // is written as a control space, which keeps its blank.
  if (!raw && std::strpbrk(word, " \t\n\r") && IsFormulaWord(this)) {
    std::string piece;
    for (const char* c = word;; ++c) {
      if (*c && !IsWhite(*c)) {
        piece += *c;
        continue;
      }
      if (!piece.empty()) WriteWord(text, column, piece.c_str());
      piece.clear();
      if (!*c) break;
      text += "\\ ";
      column += 2;
    }
    return;
  }
  // A blank that starts the word right after a control word or a
  // character written by its code would be skipped when read again.
  if (*word == ' ' && EndsWithSkippingBlank(text)) {
    text += "{}";
    column += 2;
  }
  WriteWord(text, column, word, raw, (GetFlags() & kPlainCharacters) != 0);
}

void TFmtSequenceNode::WriteMathML(CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  // Blanks at the ends of a word of a formula are written by no token: a
  // reader takes them away from a token's text. (A word of text written as
  // MathML keeps them, for the text it stands in.)
  std::string word = m_text ? m_text : "";
  const size_t first = word.find_first_not_of(" \t\n\r");
  if (first != std::string::npos && WritingMathMLFormula())
    word = word.substr(first, word.find_last_not_of(" \t\n\r") + 1 - first);
  const bool number = (word[0] >= '0' && word[0] <= '9') || word[0] == '.';
  WriteMathMLTextLeaf(text, number ? "mn" : "mi", word.c_str(), WritingMathMLFormula());
}

bool TFmtSequenceNode::IsNumber() const {
  if (!m_text || !IsMathLayout()) return false;
  return (m_text[0] >= '0' && m_text[0] <= '9') || m_text[0] == '.';
}

template <class Visit>
void TFmtSequenceNode::CharacterPass(TFmtContext* context, Visit visit) {
  if (!m_text) return;
  auto probe = std::make_unique<TFmtCharacterNode>();
  int x = GetX();
  for (int i = 0; m_text[i]; ++i) {
    ++s_charactersLaidOut;
    probe->SetCharacter(m_text[i]);
    probe->SetPosition(x, GetY());
    probe->ComputeExtent(context);
    visit(i, *probe);
    // A word placed at the far right of the coordinate range stays there.
    x = SaturatedAdd(x, probe->GetExtent().width);
  }
}

TFmtExtent* TFmtSequenceNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  if (context->IsRecompositionSkipped()) return &extent;
  TCasedText cased(context, m_text);
  std::unique_ptr<TMathRomanFamily> numberFamily;
  if (IsNumber()) numberFamily = std::make_unique<TMathRomanFamily>(context);
  extent.Set(0, 0, 0);
  CharacterPass(context, [&extent](int, TFmtCharacterNode& c) {
    const TFmtExtent& e = c.GetExtent();
    extent.width += e.width;
    extent.height = std::max(extent.height, e.height);
    extent.depth = std::max(extent.depth, e.depth);
  });
  // The width is one measurement of the whole text, so the word keeps the
  // font's own spacing; small capitals are the sum of their letters.
  if (numberFamily || context->GetCaseMode() != kCaseSmallCaps) extent.width = context->GetTextExtent(cased.get(), cased.length()).cx;
  return &extent;
}

const std::vector<TFmtSequenceNode::HighlightRange>& TFmtSequenceNode::GetHighlightRanges() const {
  static const std::vector<HighlightRange> kNone;
  return m_ranges ? *m_ranges : kNone;
}

std::vector<TFmtSequenceNode::HighlightRange>& TFmtSequenceNode::Ranges() {
  if (!m_ranges) m_ranges = std::make_unique<std::vector<HighlightRange>>();
  return *m_ranges;
}

void TFmtSequenceNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  if (!IsHighlightedInPart() || TFmtPlainDrawing::Active())
    DrawPlain(context);
  else
    DrawHighlighted(context);
}

void TFmtSequenceNode::DrawPlain(TFmtContext* context) {
  TCasedText cased(context, m_text);
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  if (IsMathLayout()) {
    const bool number = IsNumber();
    std::unique_ptr<TMathRomanFamily> family;
    const COLORREF saved = context->GetTextColor();
    const bool colour = number && IsAutoColoring(context);
    if (number) family = std::make_unique<TMathRomanFamily>(context);
    if (colour) context->SetTextColor(GetAutoColor(kAutoNumbers));
    context->TextOut(GetX(), GetY(), cased.get(), cased.length());
    if (colour) context->SetTextColor(saved);
  } else if (context->GetCaseMode() == kCaseSmallCaps) {
    CharacterPass(context, [context](int, TFmtCharacterNode& c) { c.Draw(context); });
  } else {
    context->TextOut(GetX(), GetY(), cased.get(), cased.length());
  }
}

// One pass finds where every character lies; each range's place and width
// come from it, so a word with many found ranges costs one pass for all of
// them, not one per range.
void TFmtSequenceNode::DrawHighlighted(TFmtContext* context) {
  const int length = GetTextLength();
  std::vector<int> xs(size_t(length), 0), ys(size_t(length), 0);
  std::vector<long long> before(size_t(length) + 1, 0);  // the advance before character i
  CharacterPass(context, [&](int i, TFmtCharacterNode& c) {
    xs[size_t(i)] = c.GetX();
    ys[size_t(i)] = c.GetY();
    before[size_t(i) + 1] = before[size_t(i)] + c.GetExtent().width;
  });
  // Marks by counting range starts and ends, however the ranges overlap.
  std::vector<int> opened(size_t(length) + 1, 0);
  for (HighlightRange& range : Ranges()) {
    const int first = std::max(range.start, 0), last = std::min(range.end, length - 1);
    range.extent.Set(0, 0, 0);
    if (first <= last) {
      ++opened[size_t(first)];
      --opened[size_t(last) + 1];
      range.x = xs[size_t(first)];
      range.y = ys[size_t(first)];
      range.extent.width = int(std::min<long long>(before[size_t(last) + 1] - before[size_t(first)], INT_MAX));
    }
    range.extent.height = GetExtent().height;
    range.extent.depth = GetExtent().depth;
  }
  std::vector<char> marks(size_t(length), 0);
  for (int i = 0, open = 0; i < length; ++i) marks[size_t(i)] = (open += opened[size_t(i)]) > 0;
  CharacterPass(context, [&](int i, TFmtCharacterNode& c) {
    if (!marks[size_t(i)]) c.Draw(context);
  });
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  CharacterPass(context, [&](int i, TFmtCharacterNode& c) {
    if (!marks[size_t(i)]) return;
    c.SetFlag(kFlagAlwaysDraw, TRUE);
    c.Draw(context);
    c.SetFlag(kFlagAlwaysDraw, FALSE);
  });
}

void TFmtSequenceNode::DrawBackground(TFmtContext* context) {
  if (!IsHighlightedInPart() || TFmtPlainDrawing::Active()) {
    TFmtCharacterDataNode::DrawBackground(context);
    return;
  }
  CBrush brush(GetBackgroundColor());
  for (const HighlightRange& range : Ranges()) {
    if (range.extent.width == 0) continue;
    RECT rect{range.x, range.y + range.extent.height, range.x + range.extent.width, range.y - range.extent.depth};
    context->FillRect(rect, &brush);
  }
}

void TFmtSequenceNode::HighlightFrom(int offset) {
  HighlightRange range;
  range.start = std::max(offset, 0);
  range.end = GetTextLength() - 1;
  Ranges().push_back(range);
}

void TFmtSequenceNode::HighlightTo(int offset) {
  // An end before the word marks nothing.
  const int end = std::max(std::min(offset, GetTextLength() - 1), -1);
  std::vector<HighlightRange>& ranges = Ranges();
  if (ranges.empty()) {
    HighlightRange range;
    range.start = 0;
    range.end = end;
    ranges.push_back(range);
    return;
  }
  ranges.back().end = end;
}
