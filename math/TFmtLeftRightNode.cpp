#include "math/TFmtLeftRightNode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/DOMException.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/CommandTable.h"
#include "format/FmtColors.h"
#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "math/MathMessages.h"
#include "math/MathMetrics.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtLeftRightNode)
IMPLEMENT_XTYPE(TFmtBigDelimiterNode)

namespace {

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// A side shows a delimiter unless it is "." (or its holder was emptied).
bool IsPresent(TFmtNode* delimiter) { return delimiter && !delimiter->IsCharacter('.'); }

// How a delimiter is shown at a size: stretched by itself, as its glyph in
// a font scaled to the size, or (a node that is neither) as it lays itself
// out. The font belongs to the family's cache of stretched sizes and is
// found again for drawing, never kept from layout to drawing.
struct TDelimiterSizing {
  bool stretched = false;
  TSizedFont* font = nullptr;
  int code = 0;
};

// The family and code of a one-glyph delimiter. The braces \{ and \} are
// glyphs of the upright math family, as the parentheses are.
TFontFamily* GlyphOf(TFmtNode* node, int* code) {
  if (TFontFamily* family = node->GetGlyph(code)) return family;
  for (char brace : {'{', '}'}) {
    if (node->IsControlCharacter(brace) && CheckedCast<TFmtControlCharacterNode>(node)) {
      *code = brace;
      TFontFamily* table = GetFontTable();
      return table ? table->FontForSlot(kSlotMathRoman) : nullptr;
    }
  }
  return nullptr;
}

// Sizes the delimiter to cover REQUESTED; a glyph is taken from the font
// its family makes for GLYPH (height and depth) and the margin. The
// delimiter's extent is set to what it shows.
TDelimiterSizing SizeDelimiter(TFmtNode* node, const TFmtExtent& requested, const TFmtExtent& glyph, int margin,
                               TFmtContext* context) {
  TDelimiterSizing sizing;
  if (node->GetDelimiterExtent(requested)) {
    sizing.stretched = true;
    return sizing;
  }
  int code = 0;
  TFontFamily* family = GlyphOf(node, &code);
  TSizedFont* font = family ? family->GetFontForHeight(code, glyph.height, glyph.depth, context, margin) : nullptr;
  if (!font) {
    node->ComputeExtent(context);
    return sizing;
  }
  sizing.font = font;
  sizing.code = code;
  node->GetExtent().Set(font->GetGlyphHeight(code, context), font->GetGlyphDepth(code, context),
                        font->GetCharWidth(code, context));
  return sizing;
}

void DrawSizedDelimiter(TFmtNode* node, const TDelimiterSizing& sizing, int x, int y, TFmtContext* context) {
  node->SetPosition(x, y);
  const bool colour = IsAutoColoring(context);
  const COLORREF saved = context->GetTextColor();
  if (colour) context->SetTextColor(node->GetDelimiterColor());
  if (sizing.stretched)
    node->DrawDelimiter(context);
  else if (sizing.font)
    context->DrawCharacter(sizing.code, x, y, sizing.font);
  else
    node->Draw(context);
  if (colour) context->SetTextColor(saved);
}

int TwoPoints() { return 2 * UnitsPerPoint(); }

// ----- Parse routines -----

TFmtNode* ParseLeft(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtLeftRightNode, source);
}

TFmtNode* ParseRight(TFmtControlSequenceNode*, TTexTokenSource* source) {
  source->ReportErrorId(kMsgRightWithoutLeft);
  return nullptr;
}

TFmtNode* ParseBig(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TTexTokenPtr token = source->GetToken(source->IsMath(), TRUE);
  TFmtNode* delimiter = token ? ReadDelimiter(token.get(), source) : nullptr;
  if (!delimiter) {
    source->ReportErrorId(kMsgBadBigDelimiter);
    // What stood in the delimiter's place is read as the next material.
    if (token) source->PushBackToken(std::move(token));
    delimiter = new TFmtCharacterNode('.');
  }
  auto* big = new TFmtBigDelimiterNode(node->GetName());
  big->AddArgument(delimiter);
  return big;
}

// ----- The \big family's extent and draw routines -----

constexpr const char* kBigNames[] = {"big",  "bigl",  "bigm",  "bigr",  "Bigl",  "Big",  "Bigm",  "Bigr",
                                     "bigg", "biggl", "biggm", "biggr", "Bigg", "Biggl", "Biggm", "Biggr"};

int SizeClassOf(const char* name) {
  if (!name) return 0;
  const bool capital = name[0] == 'B';
  const bool doubled = std::strncmp(name + 1, "igg", 3) == 0;
  return (doubled ? 2 : 0) + (capital ? 1 : 0);
}

TFmtNode* BigDelimiterOf(TFmtNode* node) {
  auto* element = CheckedCast<TFmtElementNode>(node);
  return element ? element->ItemAt(0) : nullptr;
}

// The delimiter at its natural size scaled by the size class.
TDelimiterSizing SizeBig(TFmtNode* node, TFmtNode* delimiter, TFmtContext* context) {
  int numerator = 1, denominator = 1;
  GetBigDelimiterScale(SizeClassOf(node->GetCommandName()), &numerator, &denominator);
  delimiter->SetPosition(node->GetX(), node->GetY());
  TFmtExtent scaled = *delimiter->ComputeExtent(context);
  scaled.height = MulDiv(scaled.height, numerator, denominator);
  scaled.depth = MulDiv(scaled.depth, numerator, denominator);
  delimiter->GetExtent() = scaled;
  // A glyph is scaled as a whole, not fitted around the axis: the font's
  // character height must come out as 109/100 of the scaled height plus
  // depth (how much of its em a delimiter glyph covers). Asked around the
  // axis, the font table would take twice the larger half (too tall for a
  // glyph whose centre lies off the axis) and gives nothing below the
  // axis-height floor when no margin is added (smaller than the glyph's
  // natural size). So nothing is asked around the axis and the half size
  // beyond the floor goes in as the margin: the floor plus that margin is
  // exactly half the scaled size.
  const int half = (scaled.height + scaled.depth + 1) / 2;
  const int axis = MathAxis(context);
  return SizeDelimiter(delimiter, scaled, TFmtExtent{}, half - axis, context);
}

void BigExtent(TFmtNode* node, int, TFmtContext* context) {
  TFmtNode* delimiter = BigDelimiterOf(node);
  if (!delimiter) {
    node->GetExtent().Set(0, 0, 0);
    return;
  }
  SizeBig(node, delimiter, context);
  node->GetExtent() = delimiter->GetExtent();
  if (GetDelimiterPosition(node->GetCommandName()) == 2) node->GetExtent().width += 2 * context->ThickMathSpace();
}

void BigDraw(TFmtNode* node, int, TFmtContext* context) {
  TFmtNode* delimiter = BigDelimiterOf(node);
  if (!delimiter) return;
  const TDelimiterSizing sizing = SizeBig(node, delimiter, context);
  const int space = GetDelimiterPosition(node->GetCommandName()) == 2 ? context->ThickMathSpace() : 0;
  DrawSizedDelimiter(delimiter, sizing, node->GetX() + space, node->GetY(), context);
}

XObject* CreateBig(const void* name) {
  return new TFmtBigDelimiterNode(name ? InternSymbol(static_cast<const char*>(name)) : nullptr);
}

}  // namespace

// ----- Delimiters -----

TFmtNode* ReadDelimiter(const TTexToken* token, TTexTokenSource* source) {
  if (!token) return nullptr;
  if (token->IsCharacterToken()) {
    const char c = token->GetCharacter();
    return c && std::strchr("()./<>[]|", c) ? new TFmtCharacterNode(c) : nullptr;
  }
  if (token->IsControlCharacter()) {
    const char c = token->GetControlCharacter();
    return c == '{' || c == '|' || c == '}' ? new TFmtControlCharacterNode(c) : nullptr;
  }
  if (const char* name = token->GetControlSequenceName()) {
    return ::GetSymbolProperty(name, g_symDELIMITER) ? new TFmtControlSequenceNode(name) : nullptr;
  }
  const char* run = token->GetSequenceText();
  if (run && run[0] == '.') {
    if (run[1]) source->PushBackToken(std::make_unique<TTexSequenceToken>(InternSymbol(run + 1)));
    return new TFmtCharacterNode('.');
  }
  return nullptr;
}

void GetBigDelimiterScale(int sizeClass, int* numerator, int* denominator) {
  static const int kScales[4][2] = {{5, 4}, {15, 8}, {5, 2}, {25, 8}};
  const int index = sizeClass >= 0 && sizeClass < 4 ? sizeClass : 0;
  *numerator = kScales[index][0];
  *denominator = kScales[index][1];
}

int GetDelimiterPosition(const char* name) {
  const size_t length = name ? std::strlen(name) : 0;
  switch (length ? name[length - 1] : 0) {
    case 'l':
      return 1;
    case 'm':
      return 2;
    case 'r':
      return 3;
    default:
      return 0;
  }
}

void RegisterLeftRightCommands() {
  RegisterPrimitive("left", &ParseLeft);
  RegisterPrimitive("right", &ParseRight);
  for (const char* name : kBigNames) {
    const TCommandRow row = CommandRow(name, ReadBy(&ParseBig, "a"), &BigExtent, &BigDraw);
    RegisterCommandRows({&row, 1});
  }
}

// ----- TFmtLeftRightNode -----

void TFmtLeftRightNode::RegisterType(XType& t) {
  t.Describe({"TFmtLeftRightNode", "left-right", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtLeftRightNode>, &xdom::ToOwnInterface<TFmtLeftRightNode>,
              &xdom::FromOwnInterface});
}

TFmtLeftRightNode::TFmtLeftRightNode() {
  SetLeft(nullptr);
  SetContent(nullptr);
  SetRight(nullptr);
}

TFmtLeftRightNode::TFmtLeftRightNode(TFmtNode* content, TFmtNode* left, TFmtNode* right) {
  SetLeft(left);
  SetContent(content);
  SetRight(right);
}

TFmtLeftRightNode::TFmtLeftRightNode(const TFmtLeftRightNode& source) : TFmtFixedSlots(source) {
  SetLeft(source.m_left->Duplicate());
  SetContent(source.m_content->Duplicate());
  SetRight(source.m_right->Duplicate());
  m_leftOffset = source.m_leftOffset;
  m_rightOffset = source.m_rightOffset;
}

TFmtLeftRightNode::~TFmtLeftRightNode() {
  for (TFmtNode* part : {static_cast<TFmtNode*>(m_left), m_content, static_cast<TFmtNode*>(m_right)})
    TFmtNode::DeleteNode(part);
}

XObject* TFmtLeftRightNode::Clone() const { return new TFmtLeftRightNode(*this); }

TFmtLeftRightNode* TFmtLeftRightNode::Duplicate() { return static_cast<TFmtLeftRightNode*>(Clone()); }

void TFmtLeftRightNode::SetHolder(TFmtElementNode*& holder, TFmtNode* node, const char* role, int& offset) {
  auto* element = CheckedCast<TFmtElementNode>(node);
  if (!element) {
    element = new TFmtElementNode(role);
    element->SetContainerFlag(TFmtElementNode::kKeepsChildren, TRUE);
    element->AppendItem(node ? node : new TFmtCharacterNode('.'));
  }
  if (holder) {
    DetachChildNode(holder);
    TFmtNode::DeleteNode(holder);
  }
  holder = element;
  element->SetNodeName(InternSymbol(role));
  AdoptChildNode(element);
  offset = 0;
}

void TFmtLeftRightNode::SetLeft(TFmtNode* node) { SetHolder(m_left, node, "left", m_leftOffset); }

void TFmtLeftRightNode::SetRight(TFmtNode* node) { SetHolder(m_right, node, "right", m_rightOffset); }

void TFmtLeftRightNode::SetContent(TFmtNode* node) {
  if (!node) node = new TFmtGroupNode;
  if (m_content) {
    DetachChildNode(m_content);
    TFmtNode::DeleteNode(m_content);
  }
  m_content = node;
  if (CheckedCast<TFmtGroupNode>(node)) node->SetNodeName(InternSymbol("nucleus"));
  AdoptChildNode(node);
}

TFmtNode* TFmtLeftRightNode::GetLeftDelimiter() const { return m_left->ItemAt(0); }

TFmtNode* TFmtLeftRightNode::GetRightDelimiter() const { return m_right->ItemAt(0); }

// ----- DOM -----

// The delimiters' holders put a level between the node and a new child.
XDomNode* TFmtLeftRightNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  auto fill = [this](int slot, TFmtNode* node) {
    slot == 0 ? SetLeft(node) : slot == 1 ? SetContent(node) : SetRight(node);
  };
  return ReplaceSlotChild(newChild, oldChild, {2}, fill, m_left, m_content, m_right);
}

TFmtNode* TFmtLeftRightNode::NextChild(TFmtNode* child) {
  if (!child) return m_left;
  if (child == m_left) return m_content;
  if (child == m_content) return m_right;
  return nullptr;
}

TFmtNode* TFmtLeftRightNode::PreviousChild(TFmtNode* child) {
  if (!child) return m_right;
  if (child == m_right) return m_content->IsEmpty() ? m_left : m_content;
  if (child == m_content) return m_left;
  return nullptr;
}

const char* TFmtLeftRightNode::GetAttributeValue(const char* name) {
  if (Is(name, "mod-type")) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

// ----- Reading -----

TFmtNode* TFmtLeftRightNode::Parse(TTexTokenSource* source) {
  TTexTokenPtr token = source->GetToken(source->IsMath(), TRUE);
  if (!token) {
    source->ReportErrorId(kMsgEndAfterLeft);
    return this;
  }
  TFmtNode* left = ReadDelimiter(token.get(), source);
  if (!left) {
    source->ReportErrorId(kMsgBadLeftDelimiter);
    // Not a delimiter: it is the content's first material.
    source->PushBackToken(std::move(token));
  }
  token.reset();
  SetLeft(left);
  auto* content = new TFmtGroupNode;
  SetContent(content);
  const char* right = InternSymbol("right");
  const char* leftName = InternSymbol("left");
  // Past the nesting bound a \left is not read as a construct; the \right
  // that closes it stays beside it as plain material, so the text is kept.
  int flatLefts = 0;
  bool closed = false;
  TTokenHandlers handlers;
  handlers.controlSequence = [&](TTexToken* t, TTexTokenSource* s) {
    if (t->IsControlSequence(right)) {
      if (flatLefts > 0) {
        --flatLefts;
        return 2;
      }
      closed = true;
      return 0;
    }
    if (t->IsControlSequence(leftName) && s->GetNesting() >= TTexTokenSource::kMaxParseNesting) ++flatLefts;
    return 2;
  };
  // The end of the formula, or a brace that closes an enclosing group, ends
  // a \left that has no \right instead of swallowing what follows.
  const bool math = source->IsMath();
  handlers.character = [math](TTexToken* t, TTexTokenSource*) {
    return (math && t->IsCharacter('$')) || t->IsCharacter('}') ? 1 : 2;
  };
  handlers.controlCharacter = [math](TTexToken* t, TTexTokenSource*) {
    return math && t->GetControlCharacter() == ')' ? 1 : 2;
  };
  handlers.sequence = [math](TTexToken* t, TTexTokenSource*) {
    const char* text = t->GetSequenceText();
    return math && text && std::strcmp(text, "$$") == 0 ? 1 : 2;
  };
  int stop = 0;
  content->ParseTokens(source, &stop, &handlers);
  if (closed) {
    ReadRightDelimiter(source);
  } else if (stop != kListEndedWaiting) {
    source->ReportErrorId(kMsgEndBeforeRight);
  }
  return this;
}

void TFmtLeftRightNode::ReadRightDelimiter(TTexTokenSource* source) {
  TTexTokenPtr token = source->GetToken(source->IsMath(), TRUE);
  if (!token) {
    source->ReportErrorId(kMsgEndAfterRight);
    return;
  }
  TFmtNode* delimiter = ReadDelimiter(token.get(), source);
  if (!delimiter) {
    source->ReportErrorId(kMsgBadRightDelimiter);
    // Read after the node as ordinary material.
    source->PushBackToken(std::move(token));
  }
  SetRight(delimiter);
}

// ----- Output -----

namespace {

// Whether a delimiter's written text is one that \left and \right read:
// one of ()./<>[]|, \{ \| \}, or a control word known as a delimiter,
// after the line break a long line takes before it.
bool ReadsAsDelimiter(CString written) {
  written.Trim();
  while (written.GetLength() >= 2 && written[0] == '%' && written[1] == '\n') {
    written.Delete(0, 2);
    written.Trim();
  }
  const char* s = written;
  if (s[0] != '\\') return s[0] && !s[1] && std::strchr("()./<>[]|", s[0]);
  if (s[1] && !s[2] && std::strchr("{|}", s[1])) return true;
  for (const char* c = s + 1; *c; ++c)
    if (!std::isalpha(static_cast<unsigned char>(*c))) return false;
  return s[1] && ::GetSymbolProperty(InternSymbol(s + 1), g_symDELIMITER);
}

// The delimiter as \left or \right reads it. One it cannot read (a fence
// of several characters or of a letter, made from MathML or through the
// DOM) is written as no delimiter, and its text is left in MATERIAL to
// stand beside the content, where it reads back as the same characters.
void WriteDelimiter(TFmtNode* delimiter, CString& text, int& column, CString& material) {
  CString written;
  int writtenColumn = column;
  if (delimiter) delimiter->WriteLaTeX(written, writtenColumn);
  if (!delimiter || !ReadsAsDelimiter(written)) {
    material = delimiter ? written : CString();
    Append(text, column, ".");
    return;
  }
  text += written;
  column = writtenColumn;
}

// Material of a delimiter written beside the content, apart from a control
// word before it.
void WriteMaterial(const CString& material, CString& text, int& column) {
  if (material.IsEmpty()) return;
  if (EndsInControlWord(text) && std::isalpha(static_cast<unsigned char>(material[0]))) Append(text, column, " ");
  Append(text, column, material);
}

}  // namespace

// Outside a formula the reader keeps the blanks around the content as the
// content's own: there only a control word's end is marked.
void TFmtLeftRightNode::WriteLaTeX(CString& text, int& column) {
  const bool formula = IsInsideFormula(this);
  CString material;
  Append(text, column, "\\left");
  WriteDelimiter(GetLeftDelimiter(), text, column, material);
  if (formula || EndsInControlWord(text)) Append(text, column, " ");
  WriteMaterial(material, text, column);
  // A list content writes its items without braces of its own.
  if (auto* list = CheckedCast<TFmtCompoundNode>(m_content))
    list->TFmtCompoundNode::WriteLaTeX(text, column);
  else
    m_content->WriteLaTeX(text, column);
  CString right;
  int rightColumn = 0;
  CString rightMaterial;
  WriteDelimiter(GetRightDelimiter(), right, rightColumn, rightMaterial);
  WriteMaterial(rightMaterial, text, column);
  Append(text, column, formula ? " \\right" : "\\right");
  Append(text, column, right);
}

void TFmtLeftRightNode::GetText(CString& text) {
  for (TFmtNode* part : {static_cast<TFmtNode*>(m_left), m_content, static_cast<TFmtNode*>(m_right)}) {
    if (auto* holder = CheckedCast<TFmtElementNode>(part)) {
      for (int i = 0; i < holder->GetItemCount(); ++i) holder->ItemAt(i)->GetText(text);
    } else {
      part->GetText(text);
    }
  }
}

// ----- Layout and drawing -----

TFmtExtent* TFmtLeftRightNode::ComputeExtent(TFmtContext* context) {
  m_content->SetPosition(GetX(), GetY());
  const TFmtExtent content = *m_content->ComputeExtent(context);
  TFmtExtent& E = GetExtent();
  E = content;
  const int a = MathAxis(context);
  TFmtNode* left = GetLeftDelimiter();
  TFmtNode* right = GetRightDelimiter();
  if (!IsPresent(left) && !IsPresent(right)) {
    m_left->GetExtent().Set(0, 0, 0);
    m_right->GetExtent().Set(0, 0, 0);
    return &E;
  }
  // The delimiters reach as far above the axis as below it, two points
  // beyond the farther edge of the content.
  // Saturating sums: content as tall or as wide as the coordinate range
  // keeps its delimiters at the range's ends.
  const int c = SaturatedAdd(TwoPoints(), std::max(SaturatedAdd(E.height, -int64_t(a)), SaturatedAdd(a, E.depth)));
  E.height = SaturatedAdd(a, c);
  E.depth = SaturatedAdd(c, -int64_t(a));
  const TFmtExtent requested = E;
  const int thin = context->ThinMathSpace();
  for (int side = 0; side < 2; ++side) {
    TFmtNode* delimiter = side == 0 ? left : right;
    TFmtElementNode* holder = side == 0 ? m_left : m_right;
    int& offset = side == 0 ? m_leftOffset : m_rightOffset;
    if (!IsPresent(delimiter)) {
      holder->GetExtent().Set(0, 0, 0);
      continue;
    }
    SizeDelimiter(delimiter, requested, content, TwoPoints(), context);
    const TFmtExtent& d = delimiter->GetExtent();
    holder->GetExtent() = d;
    // Centred on the axis.
    offset = SaturatedAdd(a, (int64_t(d.depth) - d.height) / 2);
    E.width = SaturatedAdd(E.width, SaturatedAdd(thin, d.width));
  }
  return &E;
}

void TFmtLeftRightNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  int x = GetX();
  const int y = GetY();
  const int thin = context->ThinMathSpace();
  const TFmtExtent requested = GetExtent();
  const TFmtExtent content = m_content->GetExtent();
  if (TFmtNode* left = GetLeftDelimiter(); IsPresent(left)) {
    const TDelimiterSizing sizing = SizeDelimiter(left, requested, content, TwoPoints(), context);
    m_left->SetPosition(x, SaturatedAdd(y, m_leftOffset));
    DrawSizedDelimiter(left, sizing, x, SaturatedAdd(y, m_leftOffset), context);
    x = SaturatedAdd(x, SaturatedAdd(left->GetExtent().width, thin));
  }
  m_content->SetPosition(x, y);
  m_content->Draw(context);
  if (TFmtNode* right = GetRightDelimiter(); IsPresent(right)) {
    x = SaturatedAdd(x, SaturatedAdd(content.width, thin));
    const TDelimiterSizing sizing = SizeDelimiter(right, requested, content, TwoPoints(), context);
    m_right->SetPosition(x, SaturatedAdd(y, m_rightOffset));
    DrawSizedDelimiter(right, sizing, x, SaturatedAdd(y, m_rightOffset), context);
  }
}

// ----- TFmtBigDelimiterNode -----

void TFmtBigDelimiterNode::RegisterType(XType& t) {
  t.Describe({"TFmtBigDelimiterNode", "big", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtGenericArgumentedNode::classType, &CreateBig, &xdom::ToOwnInterface<TFmtBigDelimiterNode>,
              &xdom::FromOwnInterface, XType::kTakesName});
  for (const char* name : kBigNames) t.RegisterName(name);
}

XObject* TFmtBigDelimiterNode::Clone() const { return new TFmtBigDelimiterNode(*this); }

TFmtBigDelimiterNode* TFmtBigDelimiterNode::Duplicate() { return static_cast<TFmtBigDelimiterNode*>(Clone()); }

void TFmtBigDelimiterNode::WriteLaTeX(CString& text, int& column) {
  Append(text, column, "\\");
  Append(text, column, GetCommandName() ? GetCommandName() : "big");
  CString material;
  WriteDelimiter(ItemAt(0), text, column, material);
  WriteMaterial(material, text, column);
}

namespace {

// An operator's content: the character by its code where it has one, else
// the delimiter's own text.
void AppendOperatorText(CString& text, int code, const char* fallback) {
  if (code > 0) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(code));
    text += reference;
  } else {
    AppendMathMLText(text, fallback);
  }
}

// The text MathML gives a delimiter: the characters and braces it has,
// "||" for the double bar, else nothing.
const char* FenceText(TFmtNode* delimiter) {
  if (auto* character = CheckedCast<TFmtCharacterNode>(delimiter)) {
    switch (character->GetCharacter()) {
      case '(': return "(";
      case ')': return ")";
      case '/': return "/";
      case '[': return "[";
      case ']': return "]";
      case '|': return "|";
      case '<': return "<";
      case '>': return ">";
      default: return "";
    }
  }
  if (auto* control = CheckedCast<TFmtControlCharacterNode>(delimiter)) {
    switch (control->GetCharacter()) {
      case '{': return "{";
      case '}': return "}";
      case '|': return "||";
      default: return "";
    }
  }
  return "";
}

}  // namespace

// A \big delimiter is an operator of a fixed size: its scale of the
// normal size, in ems.
void TFmtBigDelimiterNode::WriteMathML(CString& text, int indent) {
  TFmtNode* delimiter = GetItemCount() > 0 ? ItemAt(0) : nullptr;
  auto* control = CheckedCast<TFmtControlSequenceNode>(delimiter);
  auto* symbol = CheckedCast<TFmtControlCharacterNode>(delimiter);
  int code = control ? LookUpMathMLEntityCode(control->GetName()) : 0;
  if (symbol && symbol->GetCharacter() == '|') code = 0x2016;
  const char* fence = FenceText(delimiter);
  if (code <= 0 && !*fence) return;  // \big. shows nothing
  int numerator = 1, denominator = 1;
  GetBigDelimiterScale(SizeClassOf(GetCommandName()), &numerator, &denominator);
  char size[32];
  const auto end = std::to_chars(size, size + sizeof size - 3, double(numerator) / denominator,
                                 std::chars_format::general, 4).ptr;
  std::memcpy(end, "em", 3);
  WriteMathMLNewLine(text, indent);
  text += "<mo";
  AppendMathMLAttribute(text, "minsize", size);
  AppendMathMLAttribute(text, "maxsize", size);
  text += '>';
  AppendOperatorText(text, code, fence);
  text += "</mo>";
}

namespace {

// A fence is an operator of the row: <mo fence="true" stretchy="true">
// holding the delimiter's character; the empty delimiter an empty one, so
// that a reader sees which side has none.
void WriteFenceOperator(CString& text, int indent, TFmtNode* delimiter) {
  auto* control = CheckedCast<TFmtControlSequenceNode>(delimiter);
  auto* symbol = CheckedCast<TFmtControlCharacterNode>(delimiter);
  int code = control ? LookUpMathMLEntityCode(control->GetName()) : 0;
  if (symbol && symbol->GetCharacter() == '|') code = 0x2016;
  WriteMathMLNewLine(text, indent);
  text += "<mo";
  AppendMathMLAttribute(text, "fence", "true");
  AppendMathMLAttribute(text, "stretchy", "true");
  text += '>';
  AppendOperatorText(text, code, FenceText(delimiter));
  text += "</mo>";
}

}  // namespace

// \left ... \right is a row between its two fences, as MathML writes
// every fenced expression.
void TFmtLeftRightNode::WriteMathML(CString& text, int indent) {
  MathMLVariantScope group(CurrentMathMLVariant());
  WriteMathMLStartTag(text, "mrow", indent);
  WriteFenceOperator(text, indent + 2, GetLeftDelimiter());
  if (m_content && CastToExactType(&TFmtGroupNode::classType, m_content))
    static_cast<TFmtCompoundNode*>(m_content)->TFmtCompoundNode::WriteMathML(text, indent + 2);
  else if (m_content)
    m_content->WriteMathML(text, indent + 2);
  WriteFenceOperator(text, indent + 2, GetRightDelimiter());
  WriteMathMLEndTag(text, "mrow", indent);
}
