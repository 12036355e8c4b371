#include "format/TFmtCharacterNode.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/IFmtDocument.h"
#include "core/Pens.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FmtColors.h"
#include "format/FormulaWords.h"
#include "format/LayoutMode.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/CodePage.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtCharacterNode)

namespace {

bool IsAsciiWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Codes as the fonts take them: 0-255.
int Code(char c) { return static_cast<unsigned char>(c); }

TFontFamily* CurrentFamily() {
  TFontFamily* table = GetFontTable();
  return table ? table->GetCurrentFamily() : nullptr;
}

// One size step smaller for the small capitals of a lower-case letter,
// for as long as it lives.
class TSmallCapsSize {
 public:
  explicit TSmallCapsSize(TFmtContext* context) : m_context(context), m_previous(GetCurrentSizeIndex()) {
    if (m_previous > 0) SetCurrentSizeIndex(m_previous - 1);
    if (TFontFamily* family = CurrentFamily()) family->MakeCurrent(m_context);
  }
  ~TSmallCapsSize() {
    SetCurrentSizeIndex(m_previous);
    if (TFontFamily* family = CurrentFamily()) family->MakeCurrent(m_context);
  }
  TSmallCapsSize(const TSmallCapsSize&) = delete;
  TSmallCapsSize& operator=(const TSmallCapsSize&) = delete;

 private:
  TFmtContext* m_context;
  int m_previous;
};

}  // namespace

void TFmtCharacterNode::RegisterType(XType& t) {
  t.Describe({"TFmtCharacterNode", "character", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCharacterDataNode::classType,
              &XType::CreateObject<TFmtCharacterNode>, &TextRunInterfaceOf, &xdom::FromOwnInterface});
}

TFmtCharacterNode::TFmtCharacterNode(char c) : TFmtCharacterDataNode(MadeOnFirstUse{}) { SetCharacter(c); }

TFmtCharacterNode::TFmtCharacterNode(const TFmtCharacterNode& source)
    : TFmtCharacterDataNode(source, MadeOnFirstUse{}),
      m_characterFlags(uint8_t(source.m_characterFlags & (kUnarySign | kLiteral))),
      m_character(source.m_character) {}

XObject* TFmtCharacterNode::Clone() const { return new TFmtCharacterNode(*this); }

TFmtCharacterNode* TFmtCharacterNode::Duplicate() { return static_cast<TFmtCharacterNode*>(Clone()); }

namespace {

// The interned one-character text of each code, which every character node
// carries as its data: interned once per global table rather than once per
// node. The names stay valid while the table that gave them lives and has
// forgotten none of its names (its generation is unchanged).
const char* CharacterText(char c) {
  static const char* texts[256];
  static unsigned generation = 0;
  if (generation != GlobalSymbolTableGeneration() || !GetGlobalSymbolTable()) {
    std::fill(std::begin(texts), std::end(texts), nullptr);
    generation = GlobalSymbolTableGeneration();
  }
  const char*& text = texts[static_cast<unsigned char>(c)];
  if (!text) {
    const char one[2] = {c, 0};
    text = InternSymbol(one);
    generation = GlobalSymbolTableGeneration();
  }
  return text;
}

}  // namespace

void TFmtCharacterNode::SetCharacter(char c) {
  m_character = c;
  CompanionTextChanged();
}

const char* TFmtCharacterNode::CompanionText() {
  return CharacterText(m_character);
}

CString& TFmtCharacterNode::GetDescription(CString& text) {
  text.Empty();
  text += '\'';
  text += m_character;
  text += '\'';
  return text;
}

BOOL TFmtCharacterNode::NoBreakAfter() {
  switch (m_character) {
    case '{': case '(': case '[': case '<': case '`': case '\'':
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL TFmtCharacterNode::NoBreakBefore() {
  switch (m_character) {
    case ',': case '.': case '?': case ':': case ';': case '>': case '!': case ')': case '-': case '}': case ']':
    case '`': case '\'':
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL TFmtCharacterNode::IsDiscardableSpace() { return Code(m_character) < 128 && IsAsciiWhite(m_character); }

// A carriage return the reader kept is no text; one \char made is.
void TFmtCharacterNode::GetText(CString& text) {
  if (m_character == '\r' && !(m_characterFlags & kLiteral)) return;
  if (m_character == '\x01' || m_character == '\x02') {
    const char character[2] = {m_character, 0};
    return AppendMathMLTokenData(text, character);
  }
  text += IsTie() ? ' ' : m_character;
}

// A literal character that TeX reads otherwise than as text (a backslash
// of a MathML text, the caret \char94 made, a control character such as
// the line feed \char10 made, which would be read as a blank) is written
// as \char and its code, which reads back as the same literal character.
void TFmtCharacterNode::WriteLaTeX(CString& text, int& column) {
  const unsigned char code = static_cast<unsigned char>(m_character);
  if (m_character == '\r' && !(m_characterFlags & kLiteral)) return;
  if ((m_characterFlags & kLiteral) && m_character &&
      (std::strchr("\\^_$%&#{}~", m_character) || code < 0x20 || code == 0x7F)) {
    const std::string written = "\\char" + std::to_string(int(code)) + " ";
    text += written.c_str();
    column += int(written.size());
    return;
  }
  // A blank (a MathML text's, between its words or after a character only
  // its code shows) is written so that it reads back as one, in a formula
  // too, where a tab or line end of a text shown there is one as well.
  const bool white = m_character == ' ' || m_character == '\t' || m_character == '\n';
  if (white) {
    const bool formula = IsFormulaWord(this);
    if (m_character == ' ' || formula) return AppendOwnBlank(text, column, formula);
  }
  // A letter, digit or point may start a word when it is read again.
  if (TFmtSequenceNode::ContinuesRun(m_character)) TFmtSequenceNode::BreakLineBeforeWord(text, column, m_character);
  text += m_character;
  ++column;
}

// ----- Parsing -----

TFmtNode* TFmtCharacterNode::Parse(TTexTokenSource* source) {
  const BOOL math = source->IsMath();
  switch (m_character) {
    case ' ':
    case '~':
      return GlueForSpaceChar(m_character);
    case '$':
      return ParseNodeOfClass("TFmtMathNode", this, source);
    case '{':
      return ParseNodeOfClass("TFmtGroupNode", this, source);
    case '}':
      // Kept as a character that closes no group: written back as "}" it
      // would close the braces a writer puts around it (an option, a
      // root's index), so it is literal and written as \char125.
      source->ReportErrorId(kMsgUnmatchedCloseBrace);
      SetCharacterFlag(kLiteral);
      return this;
    case '#':
      // Kept as a character (read from "##", or with no digit after it):
      // written back as "#" it would join a "#" or a digit written after
      // it, read as one "#" or as a parameter, so it is literal and
      // written as \char35.
      SetCharacterFlag(kLiteral);
      return this;
    case '`':
      return new TFmtControlSequenceNode(InternSymbol("lq"));
    case '\'':
      if (!math) return new TFmtControlSequenceNode(InternSymbol("rq"));
      // x' is x with a superscript prime, merged onto x by the list.
      source->PushBackToken(std::make_unique<TTexControlSequenceToken>(InternSymbol("prime")));
      return ParseScript(source, FALSE);
    case '^':
      return ParseScript(source, FALSE);
    case '_':
      return ParseScript(source, TRUE);
    case '+':
      if (!math) return this;
      return new TFmtControlSequenceNode(g_symPLUS);
    case '-':
      if (!math) return this;
      return new TFmtControlSequenceNode(g_symMINUS);
    case '=':
    case ':':
      return math ? ParseMathRelation(source) : this;
    default:
      return this;
  }
}

// The script is read by a new scripted node with the source's script flag
// telling which script it reads (0 superscript, 1 subscript).
TFmtNode* TFmtCharacterNode::ParseScript(TTexTokenSource* source, BOOL subscript) {
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() { source->SetScriptFlag(previous); }
  } restore{source, source->GetScriptFlag()};
  source->SetScriptFlag(subscript);
  return ParseNodeOfClass("TFmtScriptedNode", this, source);
}

// "==", "=:" and ":=" in mathematics are relations of their own; a single
// "=" is the equals relation, a single ":" stays punctuation.
TFmtNode* TFmtCharacterNode::ParseMathRelation(TTexTokenSource* source) {
  TTexTokenPtr next = source->GetToken(TRUE, TRUE);
  const char* pair = nullptr;
  if (m_character == '=' && next && next->IsCharacter('='))
    pair = "\\mathrel{\\hbox{==}}";
  else if (m_character == '=' && next && next->IsCharacter(':'))
    pair = "\\mathrel{\\hbox{=:}}";
  else if (m_character == ':' && next && next->IsCharacter('='))
    pair = "\\mathrel{\\hbox{:=}}";
  if (pair) return ParseTeXString(pair, nullptr);
  source->PushBackToken(std::move(next));
  if (m_character != '=') return this;
  return new TFmtControlSequenceNode(g_symEQUALS);
}

// ----- Layout and drawing -----

void TFmtCharacterNode::MeasureText(int c, TFmtContext* context) {
  const bool white = c < 128 && IsAsciiWhite(c);
  if (white) c = ' ';
  if (context->GetCaseMode() == kCaseSmallCaps && c != Code(m_character)) {
    TSmallCapsSize smaller(context);
    SetExtentFromText(c, context, nullptr);
    return;
  }
  SetExtentFromText(c, context, nullptr);
  if (c == ' ' && GetExtent().depth > 0) GetExtent().depth = 0;
}

void TFmtCharacterNode::MeasureMath(int c, TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  if (c < 128 && IsAsciiWhite(c)) return;
  if ((IsAsciiLetter(c) && c != 'f' && c != 'p') || !context->GetPunctuation()) {
    SetExtentFromText(c, context, nullptr);
    return;
  }
  const bool inScript = context->GetInScript() != 0;
  switch (c) {
    case '(':
    case ')':
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      extent.width += context->ThinMathSpace();
      return;
    case ',': {
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      // A comma alone in a group ({,}) keeps its own width; between items
      // it is followed by a space as wide as itself.
      TFmtNode* parent = GetParent();
      auto* group = parent && parent->IsPlainGroup() ? CheckedCast<TFmtCompoundNode>(parent) : nullptr;
      if (!group || !group->HasSingleItem()) extent.width *= 2;
      return;
    }
    case '/':
    case ':':
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      if (!inScript) extent.width += 2 * context->ThinMathSpace();
      return;
    case '<':
    case '>':
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      if (!inScript) extent.width += 2 * context->ThickMathSpace();
      return;
    case 'f':
      SetExtentFromText(c, context, nullptr);
      extent.width += 2 * context->ThinMathSpace();
      return;
    case 'p':
      SetExtentFromText(c, context, nullptr);
      extent.width += context->ThinMathSpace();
      return;
    case '~':
      if (IsTie()) {
        SetExtentFromText(' ', context, nullptr);
        return;
      }
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      return;
    default:
      SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
      return;
  }
}

TFmtExtent* TFmtCharacterNode::ComputeExtent(TFmtContext* context) {
  if (context->IsRecompositionSkipped()) return &GetExtent();
  GetExtent().Set(0, 0, 0);
  const int c = context->ApplyCaseToChar(Code(m_character));
  if (IsMathLayout())
    MeasureMath(c, context);
  else
    MeasureText(c, context);
  return &GetExtent();
}

void TFmtCharacterNode::DrawMath(int c, TFmtContext* context) {
  if (c < 128 && IsAsciiWhite(c)) return;
  const int x = GetX(), y = GetY();
  if ((IsAsciiLetter(c) && c != 'f' && c != 'p') || !context->GetPunctuation()) {
    context->DrawCharacter(c, x, y, nullptr);
    return;
  }
  const bool inScript = context->GetInScript() != 0;
  const COLORREF saved = context->GetTextColor();
  TSizedFont* roman = FontOfSlotAtCurrentSize(kSlotRoman, context);
  switch (c) {
    case '(':
      context->DrawCharacter(c, x, y, roman);
      break;
    case ')':
      context->DrawCharacter(c, x + context->ThinMathSpace(), y, roman);
      break;
    case '/':
    case ':':
      context->DrawCharacter(c, inScript ? x : x + context->ThinMathSpace(), y, roman);
      break;
    case '<':
    case '>':
      if (IsAutoColoring(context)) context->SetTextColor(GetAutoColor(kAutoRelations));
      context->DrawCharacter(c, inScript ? x : x + context->ThickMathSpace(), y, roman);
      break;
    case 'f':
    case 'p':
      context->DrawCharacter(c, x + context->ThinMathSpace(), y, nullptr);
      break;
    case '~':
      if (IsTie())
        context->DrawCharacter(' ', x, y, nullptr);
      else
        context->DrawCharacter(c, x, y, roman);
      break;
    default:
      if (IsDigit(c) && IsAutoColoring(context)) context->SetTextColor(GetAutoColor(kAutoNumbers));
      context->DrawCharacter(c, x, y, roman);
      break;
  }
  context->SetTextColor(saved);
}

void TFmtCharacterNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const int c = context->ApplyCaseToChar(Code(m_character));
  if (IsMathLayout()) {
    DrawMath(c, context);
  } else if (context->GetCaseMode() == kCaseSmallCaps && c != Code(m_character)) {
    TSmallCapsSize smaller(context);
    context->DrawCharacter(c, GetX(), GetY(), nullptr);
  } else if (!(c < 128 && IsAsciiWhite(c))) {
    context->DrawCharacter(c, GetX(), GetY(), nullptr);
  }
}

// ----- As a stretched delimiter -----

namespace {

int LineThickness() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? preferences->GetLineThickness() : 0;
}

}  // namespace

TFmtExtent* TFmtCharacterNode::GetDelimiterExtent(const TFmtExtent& requested) {
  const int t = LineThickness();
  if (t <= 0) return nullptr;
  int width = 0;
  switch (m_character) {
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
      width = 7 * t;
      break;
    case '|':
      width = 3 * t;
      break;
    default:
      // Parentheses and the rest are glyphs of a scaled font.
      return nullptr;
  }
  GetExtent().Set(requested.height, requested.depth, width);
  return &GetExtent();
}

BOOL TFmtCharacterNode::DrawDelimiter(TFmtContext* context) {
  if (!m_character || !std::strchr("|/[]<>", m_character)) return FALSE;
  const int t = LineThickness();
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  std::unique_ptr<CPen> pen = CreateGeometricPen(t, GetDelimiterColor());
  CPen* previous = context->SelectPen(pen.get());
  const int top = GetY() + GetExtent().height;
  // The strokes end one line thickness above the box's bottom.
  const int low = GetY() - GetExtent().depth + t;
  const int a = GetX() + t;
  const int middle = (top + low) / 2;
  const int b = a + 4 * t;
  switch (m_character) {
    case '|':
      context->MoveTo(a, top);
      context->LineTo(a, low);
      break;
    case '/':
      context->MoveTo(b, top);
      context->LineTo(a, low);
      break;
    case '[':
      context->MoveTo(b, top);
      context->LineTo(a, top);
      context->LineTo(a, low);
      context->LineTo(b, low);
      break;
    case ']':
      context->MoveTo(a, top);
      context->LineTo(b, top);
      context->LineTo(b, low);
      context->LineTo(a, low);
      break;
    case '<':
      context->MoveTo(b, top);
      context->LineTo(a, middle);
      context->LineTo(b, low);
      break;
    default:  // '>'
      context->MoveTo(a, top);
      context->LineTo(b, middle);
      context->LineTo(a, low);
      break;
  }
  context->SelectPen(previous);
  return TRUE;
}

TFontFamily* TFmtCharacterNode::GetGlyph(int* code) {
  if (code) *code = Code(m_character);
  TFontFamily* table = GetFontTable();
  return table ? table->FontForSlot(kSlotMathRoman) : nullptr;
}

void TFmtCharacterNode::WriteMathML(CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  const char c = m_character;
  const char content[2] = {c, 0};
  const char* name = "mi";
  if (c >= '0' && c <= '9')
    name = "mn";
  else if ((c && std::strchr("()[]|,;:!?/*+-=<>.", c)) ||
           IsMathMLOperatorCode(int(qv::Cp1252ToUnicode(static_cast<unsigned char>(c)))))
    name = "mo";
  WriteMathMLTextLeaf(text, name, content);
}
