/*
 * Carries a control symbol, a backslash and one character, from parsing through layout and drawing
 * to its LaTeX, plain text and MathML forms. Parse either returns another node for symbols that
 * open mathematics or stand for spaces, or returns the node itself. ComputeExtent and Draw sort
 * the character into the same cases, so a change to one must be made in the other. The double bar
 * has two forms: as an ordinary symbol it borrows the node of \Vert, and as a delimiter it is
 * stroked at the height asked for, with GetDelimiterExtent setting the extent that DrawDelimiter
 * reads.
 */
#include "format/TFmtControlCharacterNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/IFmtDocument.h"
#include "core/Pens.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ControlSequenceTable.h"
#include "format/LayoutMode.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtControlCharacterNode)

namespace {

bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void TFmtControlCharacterNode::RegisterType(XType& t) {
  t.Describe({"TFmtControlCharacterNode", "control-character", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtEltNode::classType, &XType::CreateObject<TFmtControlCharacterNode>,
              &xdom::ToOwnInterface<TFmtControlCharacterNode>, &xdom::FromOwnInterface});
}

TFmtControlCharacterNode::TFmtControlCharacterNode(const TFmtControlCharacterNode& source)
    : TFmtEltNode(source), m_character(source.m_character) {}

XObject* TFmtControlCharacterNode::Clone() const { return new TFmtControlCharacterNode(*this); }

TFmtControlCharacterNode* TFmtControlCharacterNode::Duplicate() {
  return static_cast<TFmtControlCharacterNode*>(Clone());
}

CString& TFmtControlCharacterNode::GetDescription(CString& text) {
  text.Empty();
  text += "control character: \\";
  text += m_character;
  return text;
}

// The test for zero comes first because strchr also finds the terminating zero of its string, so a
// node without a character would pass as a printing symbol.
void TFmtControlCharacterNode::GetText(CString& text) {
  // The symbols that print their own character: \{ \} \_ show as much in
  // the text as \& or \%.
  if (m_character && std::strchr(" &#$%{}_", m_character)) text += m_character;
}

void TFmtControlCharacterNode::WriteLaTeX(CString& text, int& column) {
  text += '\\';
  text += m_character;
  column += 2;
}

// A result other than this is the node to use in its place; returning this keeps the control
// symbol as a leaf.
TFmtNode* TFmtControlCharacterNode::Parse(TTexTokenSource* source) {
  switch (m_character) {
    case '(':
      return ParseNodeOfClass("TFmtMathNode", this, source);
    case '[': {
      // A display of kind LBracket, so that it writes back as \[ ... \].
      TFmtNode* made = CreateFmtNodeByClass("TFmtDisplayMathNode", InternSymbol("\\["));
      // If the class cannot be created, the symbol stays in the tree as it was read.
      return made ? ParseMadeNode(made, source) : this;
    }
    case ' ':
    case '!':
    case ',':
    case ':':
    case ';':
      return GlueForControlSymbol(m_character);
    case '>':
      // In tabbing \> is a tabbing command.
      return source->IsTabbing() ? static_cast<TFmtNode*>(this) : GlueForControlSymbol(m_character);
    case '\\':
      // A backslash made in any other way than the reader's \\ takes the
      // optional skip of a line break and drops it.
      TFmtNode::DeleteNode(ReadOptionalDimension(source));
      return this;
    default:
      return this;
  }
}

TFmtExtent* TFmtControlCharacterNode::ComputeExtent(TFmtContext* context) {
  // Keeps the extent of the last layout while recomposition is skipped.
  if (context->IsRecompositionSkipped()) return &GetExtent();
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  const int c = static_cast<unsigned char>(m_character);
  // The extent is already zero here, so these marks take no room. In a formula \- does not stop
  // here and is measured like other characters.
  if (c == '@' || (c == '-' && !IsMathLayout())) return &extent;
  if (c == '/') {
    extent.width = UnitsPerPoint();
    return &extent;
  }
  // The bar is measured by a temporary node that dies at the end of the block, so its extent is
  // copied by value.
  if (c == '|') {
    TFmtControlSequenceNode vert(InternSymbol("Vert"));
    vert.SetPosition(GetX(), GetY());
    extent = *vert.ComputeExtent(context);
    return &extent;
  }
  // In a formula a character that is no ASCII letter, such as % or {, is measured in the roman
  // slot, provided the context has punctuation. Letters, and everything outside formulas, pass no
  // font of their own.
  if (IsMathLayout() && !(IsAsciiLetter(c) || !context->GetPunctuation()))
    SetExtentFromText(c, context, FontOfSlotAtCurrentSize(kSlotRoman, context));
  else
    SetExtentFromText(c, context, nullptr);
  // A blank has no ink below the baseline, so it must not deepen its line. Its height and width
  // stay.
  if (c == ' ' && extent.depth > 0) extent.depth = 0;
  return &extent;
}

void TFmtControlCharacterNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const int c = static_cast<unsigned char>(m_character);
  const bool math = IsMathLayout();
  if (c == '|') {
    TFmtControlSequenceNode vert(InternSymbol("Vert"));
    vert.SetPosition(GetX(), GetY());
    // Takes over the extent this node was laid out with instead of measuring again.
    vert.GetExtent() = GetExtent();
    vert.Draw(context);
  } else if (c == '/' || c == '@' || (c == '-' && !math)) {
    // Nothing shows.
  } else if (math && !(IsAsciiLetter(c) || !context->GetPunctuation())) {
    context->DrawCharacter(c, GetX(), GetY(), FontOfSlotAtCurrentSize(kSlotRoman, context));
  } else {
    context->DrawCharacter(c, GetX(), GetY(), nullptr);
  }
}

TFontFamily* TFmtControlCharacterNode::GetGlyph(int* code) {
  // The code is stored even when no font table exists and the result is null.
  if (code) *code = static_cast<unsigned char>(m_character);
  TFontFamily* table = GetFontTable();
  return table ? table->FontForSlot(kSlotMathRoman) : nullptr;
}

// Stretches \| to the requested height and depth at a width of seven line thicknesses: a thickness
// of 20 gives 140. Any other character, or a thickness of zero, answers null and leaves the extent
// untouched.
TFmtExtent* TFmtControlCharacterNode::GetDelimiterExtent(const TFmtExtent& requested) {
  TFontPreferences* preferences = GetFontPreferences();
  const int width = 7 * (preferences ? preferences->GetLineThickness() : 0);
  if (m_character != '|' || width <= 0) return nullptr;
  GetExtent().Set(requested.height, requested.depth, width);
  return &GetExtent();
}

// Two strokes, the second a pen width and one device pixel to the right of
// the first, so that a pixel of paper stays between the bars at any zoom
// and any pen width.
BOOL TFmtControlCharacterNode::DrawDelimiter(TFmtContext* context) {
  if (m_character != '|') return FALSE;
  TFontPreferences* preferences = GetFontPreferences();
  const int t = preferences ? preferences->GetLineThickness() : 0;
  DrawBackground(context);
  std::unique_ptr<CPen> pen = CreateGeometricPen(t, GetDelimiterColor());
  CPen* previous = context->SelectPen(pen.get());
  // The first stroke stands one pen width in from the left edge. y grows upward, so the height is
  // added and the depth subtracted.
  POINT top{GetX() + t, GetY() + GetExtent().height};
  POINT bottom{GetX() + t, GetY() - GetExtent().depth};
  context->MoveTo(top.x, top.y);
  context->LineTo(bottom.x, bottom.y);
  SIZE penWidth{t, t};
  context->LPtoDPSize(&penWidth);
  // A pen two device pixels wide gives a step of 3, which leaves one pixel clear between the
  // strokes. A width that rounds to 0 counts as 1 and gives 2.
  const int step = std::max(1, int(std::abs(penWidth.cx))) + 1;
  MinimalDeviceOffset(&top, step, 0, context);
  MinimalDeviceOffset(&bottom, step, 0, context);
  context->MoveTo(top.x, top.y);
  context->LineTo(bottom.x, bottom.y);
  // The old pen goes back before the unique_ptr deletes the new one, which must not be selected at
  // that moment.
  context->SelectPen(previous);
  return TRUE;
}

const char* TFmtControlCharacterNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "character") == 0) {
    const char text[2] = {m_character, 0};
    // The local array ends with the call, so the interned copy is what the caller gets.
    return InternSymbol(text);
  }
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtControlCharacterNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("character"));
}

void TFmtControlCharacterNode::WriteMathML(CString& text, int indent) {
  const char content[2] = {m_character, 0};
  switch (m_character) {
    // Marks that show nothing in a formula: a discretionary hyphen, the
    // italic correction, the sentence-end mark.
    case '-':
    case '/':
    case '@': return;
    default: break;
  }
  // Reached only by characters that write something, so the marks above leave no empty line.
  WriteMathMLNewLine(text, indent);
  switch (m_character) {
    // The braces are fences, as mfenced writes them.
    case '{':
    case '}': WriteMathMLTextLeaf(text, "mo", content); return;
    // The double bar.
    case '|': WriteMathMLCodeLeaf(text, "mo", 0x2016); return;
    // The escaped special characters show themselves.
    case '#':
    case '$':
    case '%':
    case '&':
    case '_': WriteMathMLTextLeaf(text, "mi", content); return;
    case '\\': text += "<mspace linebreak=\"newline\"/>"; return;
    default: WriteMathMLLeaf(text, "mi", "CCHAR"); return;
  }
}
