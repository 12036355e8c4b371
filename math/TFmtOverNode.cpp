/*
 * Builds the fraction family, from \frac and \over to \choose and \zig, as one node type whose
 * kind selects spelling, part styles, margins and strokes. Prefix commands read both parts at
 * once; the infix ones start with empty parts that are filled later through GetNumeratorList and
 * GetDenominatorList. ComputeExtent stores the offsets of both parts, and Draw uses them, so
 * layout has to come first. \choose is laid out and drawn through a temporary substitute, which
 * the setters drop, while LaTeX, text and MathML come straight from the kind and the two parts.
 */
#include "math/TFmtOverNode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/LayoutMode.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtCharacterNode.h"
#include "math/MathMLWriting.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"

IMPLEMENT_XTYPE(TFmtOverNode)

namespace {

// Indexed by m_kind, so the order here has to match the values of the kinds. The \cfrac variants
// carry their option in the string, which lets WriteLaTeX put it back without a case of its own.
constexpr const char* kCommands[] = {"\\atop",  "\\cfrac", "\\choose",    "\\dfrac", "\\frac", "\\cfrac[l]",
                                     "\\over",  "\\cfrac[r]", "\\tfrac", "\\zag",  "\\zig"};

// A null name matches nothing; strcmp must not be given one.
bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// The column advances by the length of the piece, which is right only for pieces without a line
// break.
void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// An infix command arrives when its numerator has already been read, so nothing is taken from the
// source here and both parts start as empty lists.
TFmtNode* ParseOver(TFmtControlSequenceNode*, TTexTokenSource*) {
  return new TFmtOverNode(nullptr, nullptr, TFmtOverNode::kOver, TRUE, nullptr);
}

TFmtNode* ParseAtop(TFmtControlSequenceNode*, TTexTokenSource*) {
  return new TFmtOverNode(nullptr, nullptr, TFmtOverNode::kAtop, TRUE, nullptr);
}

TFmtNode* ParseChoose(TFmtControlSequenceNode*, TTexTokenSource*) {
  return new TFmtOverNode(nullptr, nullptr, TFmtOverNode::kChoose, TRUE, nullptr);
}

// Numerator and denominator, each made a list.
TFmtNode* ReadTwoParts(TTexTokenSource* source, int kind, TFmtUnitNode* thickness) {
  // The holders own the thickness and the parts until the node takes them, so an exception from a
  // later read leaks nothing. The two reads are separate statements because the numerator has to
  // be taken from the source before the denominator.
  TFmtNodePtr<TFmtUnitNode> rule(thickness);
  TFmtNodePtr<> top(MakeCompound(ReadArgument(source, TRUE)));
  TFmtNodePtr<> bottom(MakeCompound(ReadArgument(source, TRUE)));
  return new TFmtOverNode(top.release(), bottom.release(), kind, FALSE, rule.release());
}

TFmtNode* ParseFrac(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // The optional dimension is an argument of the call, so it is read before either part, matching
  // its place between the command and the numerator.
  return ReadTwoParts(source, TFmtOverNode::kFrac, ReadOptionalDimension(source));
}

TFmtNode* ParseDfrac(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ReadTwoParts(source, TFmtOverNode::kDfrac, ReadOptionalDimension(source));
}

TFmtNode* ParseTfrac(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ReadTwoParts(source, TFmtOverNode::kTfrac, ReadOptionalDimension(source));
}

TFmtNode* ParseZag(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // No optional dimension is looked for here; the strokes of \zag and \zig have the font's line
  // thickness.
  return ReadTwoParts(source, TFmtOverNode::kZag, nullptr);
}

TFmtNode* ParseZig(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ReadTwoParts(source, TFmtOverNode::kZig, nullptr);
}

// \cfrac[l] and \cfrac[r] set the numerator flush left or right.
TFmtNode* ParseCfrac(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> option(ReadOptionalArgument(source, TRUE));
  // Any option other than a single l or r leaves the numerator centred, and the option itself is
  // dropped.
  int kind = TFmtOverNode::kCfrac;
  if (option && option->IsCharacter('l')) kind = TFmtOverNode::kCfracLeft;
  if (option && option->IsCharacter('r')) kind = TFmtOverNode::kCfracRight;
  return ReadTwoParts(source, kind, nullptr);
}

}  // namespace

void TFmtOverNode::RegisterType(XType& t) {
  t.Describe({"TFmtOverNode", "over", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtOverNode>, &xdom::ToOwnInterface<TFmtOverNode>, &xdom::FromOwnInterface});
}

// \lcfrac and \rcfrac are macros rather than primitives: \lcfrac{1}{x} expands to \cfrac[l]{1}{x},
// so ParseCfrac handles them too. Parsing each definition yields a node that is of no further use
// and is deleted.
void RegisterFractionCommands() {
  RegisterPrimitive("atop", &ParseAtop);
  RegisterPrimitive("choose", &ParseChoose);
  RegisterPrimitive("over", &ParseOver);
  RegisterPrimitive("cfrac", &ParseCfrac);
  RegisterPrimitive("dfrac", &ParseDfrac);
  RegisterPrimitive("frac", &ParseFrac);
  RegisterPrimitive("tfrac", &ParseTfrac);
  RegisterPrimitive("zag", &ParseZag);
  RegisterPrimitive("zig", &ParseZig);
  // One argument as the numerator; the denominator is read by the \cfrac.
  for (const char* definition : {"\\def\\lcfrac#1{\\cfrac[l]{#1}}", "\\def\\rcfrac#1{\\cfrac[r]{#1}}"})
    TFmtNode::DeleteNode(ParseTeXString(definition, nullptr));
}

// Both parts are set even when there is nothing to put in them, because layout, drawing and output
// use m_top and m_bottom without a null check.
TFmtOverNode::TFmtOverNode() {
  SetTop(nullptr);
  SetBottom(nullptr);
}

// Takes ownership of the parts and the thickness. A null part becomes an empty list, while a null
// thickness stays null and means the font's line thickness. Only the lowest bit of infix counts,
// so 1 is infix and 2 is not.
TFmtOverNode::TFmtOverNode(TFmtNode* top, TFmtNode* bottom, int kind, int infix, TFmtUnitNode* thickness)
    : m_kind(kind), m_infix((infix & 1) != 0) {
  SetTop(top);
  SetBottom(bottom);
  m_thickness = thickness;
  if (m_thickness) AdoptChildNode(m_thickness);
}

TFmtOverNode::TFmtOverNode(const TFmtOverNode& source)
    : TFmtFixedSlots(source),
      m_kind(source.m_kind),
      m_infix(source.m_infix),
      m_topVertical(source.m_topVertical),
      m_bottomVertical(source.m_bottomVertical),
      m_topHorizontal(source.m_topHorizontal),
      m_bottomHorizontal(source.m_bottomHorizontal) {
  // SetPart is called directly because SetTop and SetBottom would zero the offsets. Parts,
  // thickness and substitute are all duplicated, so each node deletes only what it owns.
  SetPart(m_top, source.m_top->Duplicate(), "top");
  SetPart(m_bottom, source.m_bottom->Duplicate(), "bottom");
  m_thickness = TFmtUnitNode::Copy(source.m_thickness);
  if (m_thickness) AdoptChildNode(m_thickness);
  if (source.m_substitute) m_substitute = source.m_substitute->Duplicate();
  m_topVertical = source.m_topVertical;
  m_topHorizontal = source.m_topHorizontal;
  m_bottomVertical = source.m_bottomVertical;
  m_bottomHorizontal = source.m_bottomHorizontal;
}

TFmtOverNode::~TFmtOverNode() {
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (TFmtNode* part : {m_top, m_bottom, static_cast<TFmtNode*>(m_thickness), m_substitute})
    TFmtNode::DeleteNode(part);
}

void TFmtOverNode::DropSubstitute() {
  TFmtNode::DeleteNode(m_substitute);
  m_substitute = nullptr;
}

// \choose: a copy of the fraction as \atop, in a group between parentheses
// that stretch to it. The copy is made anew at every layout: DOM edits
// inside the numerator or the denominator reach no setter of the fraction,
// and a copy kept from an earlier layout would show their old content and
// width.
TFmtNode* TFmtOverNode::Substitute() {
  if (m_kind != kChoose) return nullptr;
  // Dropping the old substitute first also keeps the copy constructor from duplicating it into the
  // copy, where Draw would show it in place of the fresh content.
  DropSubstitute();
  auto* copy = new TFmtOverNode(*this);
  // The change of kind ends the recursion: as a \choose, the copy would build a substitute of its
  // own when laid out, and so on without end.
  copy->m_kind = kAtop;
  auto* group = new TFmtGroupNode;
  group->AppendItem(copy);
  auto* pair = new TFmtLeftRightNode(group, new TFmtCharacterNode('('), new TFmtCharacterNode(')'));
  // The substitute is not adopted as a child and NextChild does not return it, so a walk over the
  // fraction's children meets only the real parts.
  m_substitute = MakeCompound(pair);
  return m_substitute;
}

XObject* TFmtOverNode::Clone() const { return new TFmtOverNode(*this); }

TFmtOverNode* TFmtOverNode::Duplicate() { return static_cast<TFmtOverNode*>(Clone()); }

// Owns whatever it is given and deletes the part it replaces, so node must not be the part already
// in the slot or lie inside it. The offsets and the substitute are left alone; SetTop and
// SetBottom take care of those.
void TFmtOverNode::SetPart(TFmtNode*& part, TFmtNode* node, const char* role) {
  if (!node) node = new TFmtCompoundNode;
  if (part) {
    DetachChildNode(part);
    TFmtNode::DeleteNode(part);
  }
  part = node;
  node->SetNodeName(role);
  AdoptChildNode(node);
}

void TFmtOverNode::SetTop(TFmtNode* node) {
  DropSubstitute();
  SetPart(m_top, node, "top");
  // The old offsets belonged to the replaced part; they stay 0 until the next layout.
  m_topVertical = m_topHorizontal = 0;
}

void TFmtOverNode::SetBottom(TFmtNode* node) {
  DropSubstitute();
  SetPart(m_bottom, node, "bottom");
  m_bottomVertical = m_bottomHorizontal = 0;
}

TFmtCompoundNode* TFmtOverNode::PartAsList(TFmtNode*& part, const char* role) {
  // A part that is already a list is returned as it is, so repeated calls give the same list.
  if (auto* list = CheckedCast<TFmtCompoundNode>(part)) return list;
  TFmtNode* old = part;
  DetachChildNode(old);
  // The slot is cleared before SetPart runs. Otherwise SetPart would delete the old part, which by
  // then is an item of the new list.
  part = nullptr;
  TFmtCompoundNode* list = MakeCompound(old);
  SetPart(part, list, role);
  return list;
}

// The list's merging fills the parts through these: the substitute follows.
TFmtCompoundNode* TFmtOverNode::GetNumeratorList() {
  DropSubstitute();
  return PartAsList(m_top, "top");
}

TFmtCompoundNode* TFmtOverNode::GetDenominatorList() {
  DropSubstitute();
  return PartAsList(m_bottom, "bottom");
}

CString& TFmtOverNode::GetDescription(CString& text) {
  text.Empty();
  // A kind outside the table adds no command, leaving just " expression"; \frac gives "\frac
  // expression".
  if (m_kind >= 0 && m_kind < kKindCount) text += kCommands[m_kind];
  text += " expression";
  return text;
}

// ----- DOM -----

// Only a list takes a part's place; anything else leaves an empty list.
XDomNode* TFmtOverNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  const TFmtSlotRules rules{1, [](TFmtNode* node) { return CheckedCast<TFmtCompoundNode>(node) != nullptr; }, true};
  // Going through the setters means a DOM replacement also drops the substitute and zeroes the
  // offsets. A null node turns into an empty list in SetPart.
  auto fill = [this](int slot, TFmtNode* node) { slot == 0 ? SetTop(node) : SetBottom(node); };
  return ReplaceSlotChild(newChild, oldChild, rules, fill, m_top, m_bottom);
}

TFmtNode* TFmtOverNode::NextChild(TFmtNode* child) {
  // A null child asks for the first one. The order is numerator, then denominator; the thickness
  // is adopted but is not reported here.
  if (!child) return m_top;
  return child == m_top ? m_bottom : nullptr;
}

TFmtNode* TFmtOverNode::PreviousChild(TFmtNode* child) {
  if (!child) return m_bottom;
  return child == m_bottom ? m_top : nullptr;
}

const char* TFmtOverNode::GetAttributeValue(const char* name) {
  if (Is(name, "top-vert-offset")) return FormatIntegerAtom(m_topVertical);
  if (Is(name, "bottom-vert-offset")) return FormatIntegerAtom(m_bottomVertical);
  if (Is(name, "top-horz-offset")) return FormatIntegerAtom(m_topHorizontal);
  if (Is(name, "bottom-horz-offset")) return FormatIntegerAtom(m_bottomHorizontal);
  if (Is(name, "mod-type")) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtOverNode::SetAttributeValue(const char* name, const char* value) {
  // A missing value counts as 0. An offset set this way lasts only until the next layout, except
  // for \choose, whose own offsets ComputeExtent does not touch.
  const int number = value ? ParseIntegerAtom(value) : 0;
  if (Is(name, "top-vert-offset"))
    m_topVertical = number;
  else if (Is(name, "bottom-vert-offset"))
    m_bottomVertical = number;
  else if (Is(name, "top-horz-offset"))
    m_topHorizontal = number;
  else if (Is(name, "bottom-horz-offset"))
    m_bottomHorizontal = number;
  else
    TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtOverNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  // Attribute nodes are created by the document, so a node without one gets just the inherited
  // attributes.
  if (!document) return;
  for (const char* name : {"top-vert-offset", "bottom-vert-offset", "top-horz-offset", "bottom-horz-offset"})
    AddAttributeNode(document->createAttribute(name));
}

// ----- Output -----

void TFmtOverNode::WriteLaTeX(CString& text, int& column) {
  // Prefix kinds write the command and then each part as a group. Infix kinds write numerator,
  // command, denominator, and add no group round the whole.
  switch (m_kind) {
    case kDfrac:
    case kFrac:
    case kTfrac:
      Append(text, column, kCommands[m_kind]);
      if (m_thickness && !m_thickness->IsEmpty()) m_thickness->WriteLaTeXOptional(text, column);
      m_top->WriteLaTeXGroup(text, column);
      m_bottom->WriteLaTeXGroup(text, column);
      return;
    case kCfrac:
    case kCfracLeft:
    case kCfracRight:
    case kZag:
    case kZig:
      Append(text, column, kCommands[m_kind]);
      m_top->WriteLaTeXGroup(text, column);
      m_bottom->WriteLaTeXGroup(text, column);
      return;
    case kAtop:
    case kChoose:
    case kOver:
      m_top->WriteLaTeX(text, column);
      Append(text, column, kCommands[m_kind]);
      // The space ends the command name: without it, \over followed by b would read as \overb.
      Append(text, column, " ");
      m_bottom->WriteLaTeX(text, column);
      return;
    default:
      return;
  }
}

void TFmtOverNode::GetText(CString& text) {
  auto between = [&](const char* word) {
    AppendParenthesized(text, m_top);
    text += word;
    AppendParenthesized(text, m_bottom);
  };
  // \frac, \dfrac, \tfrac and \over share the default, so they read alike in plain text.
  switch (m_kind) {
    case kAtop:
      return between(" above ");
    case kCfrac:
    case kCfracLeft:
    case kCfracRight:
      text += "continuedFraction(";
      m_top->GetText(text);
      text += ", ";
      m_bottom->GetText(text);
      text += ")";
      return;
    case kChoose:
      return between(" choose ");
    case kZag:
      return between(" zag ");
    case kZig:
      return between(" zig ");
    default:
      return between(" / ");
  }
}

// ----- Layout and drawing -----

int TFmtOverNode::PartStyle(int style) const {
  // ComputeExtent and Draw both take the style from here and have to agree, or the parts would be
  // drawn at a size other than the measured one. The \cfrac kinds stay at display style, so nested
  // continued fractions do not shrink with depth.
  switch (m_kind) {
    case kCfrac:
    case kDfrac:
    case kCfracLeft:
    case kCfracRight:
      return kStyleDisplay;
    case kTfrac:
      return kStyleText;
    default:
      return ScriptStyleOf(style);
  }
}

int TFmtOverNode::Margin() const {
  TFontPreferences* preferences = GetFontPreferences();
  const int small = preferences ? preferences->GetSmallUnit() : 2;
  const int t = preferences ? preferences->GetLineThickness() : 2;
  // Space left on each side of the wider part. \zag and \zig need more because their vertical
  // strokes run beside the parts: with the fallback values it is 2 * (2 + 2) = 8, against 2 for
  // \frac. \atop, \choose and the \cfrac kinds get none.
  switch (m_kind) {
    case kDfrac:
    case kFrac:
    case kOver:
    case kTfrac:
      return small;
    case kZag:
    case kZig:
      return 2 * (small + t);
    default:
      return 0;
  }
}

TFmtExtent* TFmtOverNode::ComputeExtent(TFmtContext* context) {
  if (TFmtNode* substitute = Substitute()) {
    substitute->SetPosition(GetX(), GetY());
    // The substitute's extent is copied into this node's own, so callers see the size with the
    // parentheses included.
    GetExtent() = *substitute->ComputeExtent(context);
    return &GetExtent();
  }
  TFontPreferences* preferences = GetFontPreferences();
  const int t = preferences ? preferences->GetLineThickness() : 2;
  const int below = preferences ? preferences->GetClearanceBelow() : 2;
  const int above = preferences ? preferences->GetClearanceAbove() : 2;
  TFmtExtent T, B;
  {
    TFmtMathStyleScope style(context, PartStyle(GetCurrentMathStyle()));
    T = *m_top->ComputeExtent(context);
    B = *m_bottom->ComputeExtent(context);
  }
  // Measured after the style scope has closed, so the axis is taken in the surrounding style and
  // not in that of the parts. Draw does the same, which keeps the rule between them.
  TFontFamily* table = GetFontTable();
  const int axis = table ? table->GetMinusHeight(context) : 0;
  // Offsets are baseline shifts, positive upwards. With an axis of 5, the fallback values of 2, a
  // numerator depth of 3 and a denominator height of 10, the top goes to 3 + 4 + 5 = 12 and the
  // bottom to 5 - 4 - 10 = -9. Each part then ends 4 away from the axis.
  m_topVertical = T.depth + below * t + axis;
  m_bottomVertical = axis - above * t - B.height;
  // A given thickness grows downwards from the axis, so only the denominator moves. In the same
  // example a rule of 10 lowers it by 10 - 2 = 8 to -17: the rule ends at -5 and the denominator
  // starts at -7, the same gap of 2 that a rule of 2 leaves.
  if (m_thickness && !m_thickness->IsEmpty()) m_bottomVertical -= TFmtUnitNode::DeviceValue(m_thickness, context) - t;
  TFmtExtent& extent = GetExtent();
  extent.height = T.height + m_topVertical;
  // Clamped at 0 for a denominator that lies wholly above the baseline.
  extent.depth = std::max(B.depth - m_bottomVertical, 0);
  const int m = Margin();
  m_topHorizontal = m_bottomHorizontal = m;
  extent.width = 2 * m;
  // The narrower part is centred under or over the wider one. For \frac with a margin of 2, widths
  // of 30 and 21 give a total of 34 and shift the denominator to 2 + 9 / 2 = 6. The flush settings
  // of \cfrac matter only when the numerator is the narrower: with widths 10 and 21 it goes to 0
  // for [l], 11 for [r] and 5 when centred.
  const int diff = T.width - B.width;
  if (diff >= 0) {
    extent.width += T.width;
    m_bottomHorizontal += diff / 2;
  } else {
    extent.width += B.width;
    if (m_kind == kCfracRight)
      m_topHorizontal += -diff;
    else if (m_kind != kCfracLeft)
      m_topHorizontal += -diff / 2;
  }
  return &extent;
}

void TFmtOverNode::Draw(TFmtContext* context) {
  // Tests the substitute and not the kind, so a \choose shows its parentheses only once
  // ComputeExtent has built them.
  if (m_substitute) {
    m_substitute->SetPosition(GetX(), GetY());
    m_substitute->Draw(context);
    return;
  }
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const int x = GetX(), y = GetY();
  {
    TFmtMathStyleScope style(context, PartStyle(GetCurrentMathStyle()));
    // Positions are set afresh at each drawing from the stored offsets, so moving the fraction
    // needs no new layout.
    m_top->SetPosition(x + m_topHorizontal, y + m_topVertical);
    m_top->Draw(context);
    m_bottom->SetPosition(x + m_bottomHorizontal, y + m_bottomVertical);
    m_bottom->Draw(context);
  }
  TFontPreferences* preferences = GetFontPreferences();
  const int t = preferences ? preferences->GetLineThickness() : 2;
  TFontFamily* table = GetFontTable();
  const int a = table ? table->GetMinusHeight(context) : 0;
  const int w = GetExtent().width;
  const COLORREF colour = GetLineColor();
  // The range test depends on the order of the kinds: between kDfrac and kTfrac lie \frac,
  // \cfrac[l], \over and \cfrac[r]. \atop, \zag and \zig fall outside it and get no straight rule.
  const bool rule = m_kind == kCfrac || (m_kind >= kDfrac && m_kind <= kTfrac && m_kind != kChoose);
  if (rule && m_thickness && !m_thickness->IsEmpty()) {
    // Coordinates grow upwards, so the rectangle hangs from the axis by the thickness;
    // ComputeExtent has lowered the denominator to make room for it.
    const RECT rect{x, y + a, x + w, y + a - TFmtUnitNode::DeviceValue(m_thickness, context)};
    context->RectangleRect(rect);
    CBrush brush(colour);
    context->FillRect(rect, &brush);
  } else if (rule || m_kind == kZag || m_kind == kZig) {
    TFmtPenScope pen(context, t, colour);
    const int top = y + m_topVertical + m_top->GetExtent().height;
    const int bottom = y + m_bottomVertical - m_bottom->GetExtent().depth;
    if (rule) {
      context->MoveTo(x, y + a);
      context->LineTo(x + w, y + a);
    } else {
      // \zag runs down the left of the numerator, along the axis and down the right of the
      // denominator; \zig is its mirror image. With x = 0 and w = 50, \zag goes from (0, top) to
      // (0, y + a), (50, y + a) and (50, bottom).
      const int near = m_kind == kZag ? x : x + w;
      const int far = m_kind == kZag ? x + w : x;
      context->MoveTo(near, top);
      context->LineTo(near, y + a);
      context->LineTo(far, y + a);
      context->LineTo(far, bottom);
    }
  }
}

// A fraction without a rule (\atop, \choose) has a rule thickness of 0;
// a binomial stands between parentheses.
void TFmtOverNode::WriteMathML(CString& text, int indent) {
  // Works from the kind and not from the substitute, so a \choose that has never been laid out is
  // still written with its parentheses.
  const bool binomial = m_kind == kChoose;
  // The extra mrow puts the fraction one level deeper: at indent 4 the mrow stands at 4 and its
  // contents at 6.
  const int inner = binomial ? indent + 2 : indent;
  if (binomial) {
    WriteMathMLStartTag(text, "mrow", indent);
    WriteMathMLNewLine(text, inner);
    WriteMathMLLeaf(text, "mo", "(");
  }
  WriteMathMLNewLine(text, inner);
  text += "<mfrac";
  if (binomial || m_kind == kAtop) AppendMathMLAttribute(text, "linethickness", "0");
  text += '>';
  WriteMathMLArgument(m_top, text, inner);
  WriteMathMLArgument(m_bottom, text, inner);
  WriteMathMLEndTag(text, "mfrac", inner);
  if (binomial) {
    WriteMathMLNewLine(text, inner);
    WriteMathMLLeaf(text, "mo", ")");
    WriteMathMLEndTag(text, "mrow", indent);
  }
}
