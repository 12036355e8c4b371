/*
 * Reads, lays out, draws and writes back radicals, from either \root n \of x or \sqrt[n]{x}. Both
 * forms end in one kind of node with two owned slots, nucleus and index, and a plain square root
 * is a node whose index is empty; the LaTeX, text and MathML writers choose their form by that
 * test. ComputeExtent stores the part offsets and the five corner points of the sign relative to
 * the node's position, and Draw only adds the position to them. Layout therefore has to run before
 * drawing, and again after a slot is replaced, because the setters zero that slot's offsets.
 */
#include "math/TFmtRootNode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "math/MathMessages.h"
#include "math/MathMetrics.h"
#include "math/MathMLWriting.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtRootNode)

namespace {

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

TFmtNode* ParseRoot(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ParseMadeNode(new TFmtRootNode, source);
}

// \sqrt[n]{x}: the optional index is taken as \root's index would be read,
// so both forms give the same radical.
TFmtNode* ParseSqrt(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // Both parts stay in owning pointers until the node takes them, so an exception while the
  // nucleus is read does not leak the index. Without a bracketed argument the index is null and
  // SetExponent receives null.
  TFmtNodePtr<> index(ReadOptionalArgument(source, TRUE));
  if (index) index->SetFlag(TFmtNode::kFlagOptionalArgument, FALSE);
  TFmtNodePtr<> nucleus(ReadArgument(source, TRUE));
  auto* root = new TFmtRootNode(nucleus.release(), nullptr);
  root->SetExponent(index.release());
  return root;
}

}  // namespace

void TFmtRootNode::RegisterType(XType& t) {
  t.Describe({"TFmtRootNode", "root", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtRootNode>, &xdom::ToOwnInterface<TFmtRootNode>, &xdom::FromOwnInterface});
}

void RegisterRootCommand() {
  RegisterPrimitive("root", &ParseRoot);
  RegisterPrimitive("sqrt", &ParseSqrt);
}

TFmtRootNode::TFmtRootNode() : TFmtRootNode(nullptr, nullptr) {}

// The slots take the parts at once: no empty slot is made to be replaced.
TFmtRootNode::TFmtRootNode(TFmtNode* nucleus, TFmtNode* index) {
  SetSlot(m_nucleus, nucleus, "nucleus");
  SetSlot(m_exponent, index, "exponent");
}

TFmtRootNode::TFmtRootNode(const TFmtRootNode& source)
    : TFmtFixedSlots(source),
      m_indexVertical(source.m_indexVertical),
      m_indexHorizontal(source.m_indexHorizontal),
      m_nucleusHorizontal(source.m_nucleusHorizontal) {
  // The parts are deep copies, so the two nodes share no children. SetSlot is used rather than
  // SetNucleus and SetExponent, which would zero the offsets just copied above.
  SetSlot(m_nucleus, source.m_nucleus->Duplicate(), "nucleus");
  SetSlot(m_exponent, source.m_exponent->Duplicate(), "exponent");
  std::copy(std::begin(source.m_sign), std::end(source.m_sign), m_sign);
}

TFmtRootNode::~TFmtRootNode() {
  TFmtNode::DeleteNode(m_nucleus);
  TFmtNode::DeleteNode(m_exponent);
}

XObject* TFmtRootNode::Clone() const { return new TFmtRootNode(*this); }

TFmtRootNode* TFmtRootNode::Duplicate() { return static_cast<TFmtRootNode*>(Clone()); }

void TFmtRootNode::SetSlot(TFmtCompoundNode*& slot, TFmtNode* node, const char* role) {
  ReplaceSlot(this, slot, node, role);
}

void TFmtRootNode::SetNucleus(TFmtNode* node) {
  // The old offset belonged to the replaced part's layout, so it is cleared until ComputeExtent
  // sets it again.
  SetSlot(m_nucleus, node, "nucleus");
  m_nucleusHorizontal = 0;
}

void TFmtRootNode::SetExponent(TFmtNode* node) {
  SetSlot(m_exponent, node, "exponent");
  m_indexVertical = m_indexHorizontal = 0;
}

CString& TFmtRootNode::GetDescription(CString& text) {
  text = "\\root expression";
  return text;
}

// ----- DOM -----

// A slot wraps a node that is no list in a group of its own.
XDomNode* TFmtRootNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  // Slot 0 is the nucleus and the other one the index, matching the order of the two parts passed
  // below and of NextChild. Going through the setters also resets the offsets of the replaced
  // part.
  auto fill = [this](int slot, TFmtNode* node) { slot == 0 ? SetNucleus(node) : SetExponent(node); };
  return ReplaceSlotChild(newChild, oldChild, {2}, fill, m_nucleus, m_exponent);
}

TFmtNode* TFmtRootNode::NextChild(TFmtNode* child) {
  // The nucleus comes first although \root reads the index first. A node that is neither slot ends
  // the walk with null.
  if (!child) return m_nucleus;
  return child == m_nucleus ? m_exponent : nullptr;
}

TFmtNode* TFmtRootNode::PreviousChild(TFmtNode* child) {
  if (!child) return m_exponent;
  return child == m_exponent ? m_nucleus : nullptr;
}

const char* TFmtRootNode::GetAttributeValue(const char* name) {
  if (Is(name, "exponent-vert-offset")) return FormatIntegerAtom(m_indexVertical);
  if (Is(name, "exponent-horz-offset")) return FormatIntegerAtom(m_indexHorizontal);
  if (Is(name, "nucleus-horz-offset")) return FormatIntegerAtom(m_nucleusHorizontal);
  if (Is(name, "mod-type")) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtRootNode::SetAttributeValue(const char* name, const char* value) {
  // A null value counts as 0 for the three offsets; other names are passed to the base class with
  // the value untouched.
  const int number = value ? ParseIntegerAtom(value) : 0;
  if (Is(name, "exponent-vert-offset"))
    m_indexVertical = number;
  else if (Is(name, "exponent-horz-offset"))
    m_indexHorizontal = number;
  else if (Is(name, "nucleus-horz-offset"))
    m_nucleusHorizontal = number;
  else
    TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtRootNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"exponent-vert-offset", "exponent-horz-offset", "nucleus-horz-offset"})
    AddAttributeNode(document->createAttribute(name));
}

// ----- Reading -----

TFmtNode* TFmtRootNode::Parse(TTexTokenSource* source) {
  // The order follows the syntax: index, \of, then nucleus. If \of is absent, the index already
  // read is kept, the nucleus is left as it was and an error is reported.
  SetExponent(ReadArgument(source, TRUE));
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  if (token && token->IsControlSequence(InternSymbol("of"))) {
    token.reset();
    SetNucleus(ReadArgument(source, TRUE));
    return this;
  }
  source->ReportErrorId(kMsgMissingOf);
  // What stood where \of belongs is read after the radical, not lost.
  if (token) source->PushBackToken(std::move(token));
  return this;
}

// ----- Output -----

namespace {

// A slot in one pair of braces: a group that writes its own is not put in
// a second pair, which would read back one level deeper each time.
void WriteSlot(TFmtCompoundNode* slot, CString& text, int& column) {
  if (slot->IsPlainGroup())
    slot->WriteLaTeX(text, column);
  else
    slot->WriteLaTeXGroup(text, column);
}

}  // namespace

void TFmtRootNode::WriteLaTeX(CString& text, int& column) {
  // An empty index selects \sqrt, so \root{}\of{x} is written back as \sqrt; any other index is
  // written in the \root form, even if it was read from \sqrt[n]. Each literal advances column by
  // its own length, 5 characters in all three cases.
  if (m_exponent->IsEmpty()) {
    text += "\\sqrt";
    column += 5;
    WriteSlot(m_nucleus, text, column);
    return;
  }
  text += "\\root";
  column += 5;
  WriteSlot(m_exponent, text, column);
  text += " \\of ";
  column += 5;
  WriteSlot(m_nucleus, text, column);
}

void TFmtRootNode::GetText(CString& text) {
  if (m_exponent->IsEmpty()) {
    text += "sqrt(";
    m_nucleus->GetText(text);
    text += ')';
    return;
  }
  text += "the 1/";
  AppendParenthesized(text, m_exponent);
  text += " root of ";
  AppendParenthesized(text, m_nucleus);
}

// ----- Layout and drawing -----

TFmtExtent* TFmtRootNode::ComputeExtent(TFmtContext* context) {
  const TMathMetrics m = GetMathMetrics();
  const int a = MathAxis(context);
  m_nucleus->SetPosition(GetX(), GetY());
  const TFmtExtent N = *m_nucleus->ComputeExtent(context);
  TFmtExtent I;
  {
    // The index is measured in the same style that Draw sets for it; if the two differed, the
    // stored offsets would not fit what is drawn.
    TFmtMathStyleScope style(context, kStyleScriptScript);
    I = *m_exponent->ComputeExtent(context);
  }
  int h = N.height + m.t * m.clearanceAbove;
  const int d = N.depth + m.clearanceBelow * m.t;
  int l = 0;
  if (I.height + I.depth + I.width > 0) {
    // The index may reach 3u into the sign before it pushes the sign right. With u = 2, an index
    // 10 wide gives l = 4 and one 5 wide gives l = 0.
    l = std::max(0, I.width - 3 * m.u);
    m_indexHorizontal = m.u;
    // The index's bottom stands clear of the axis by the clearance below.
    m_indexVertical = I.depth + m.clearanceBelow * m.t + a;
    // A tall index raises the whole radical, overbar included. With a = 5, a clearance of 2, t = 1
    // and an index of depth 2 and height 6, the index baseline is at 9 and h is at least 15.
    h = std::max(h, I.height + m_indexVertical);
  }
  // The points run from a short lead-in on the axis, down to the foot at -d, up to h and along the
  // overbar; y grows upward. The bar overhangs the nucleus by 2u and the total width leaves one
  // more u after it. With u = 2, l = 4 and a nucleus 20 wide, the nucleus starts at 18, the bar
  // ends at 42 and the width is 44.
  m_sign[0] = {0, a};
  m_sign[1] = {l + 2 * m.u, a};
  m_sign[2] = {l + 4 * m.u, -d};
  m_sign[3] = {l + 7 * m.u, h};
  m_sign[4] = {l + 9 * m.u + N.width, h};
  m_nucleusHorizontal = l + 7 * m.u;
  GetExtent().Set(h, d, l + 10 * m.u + N.width);
  return &GetExtent();
}

void TFmtRootNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  const int x = GetX(), y = GetY();
  // ComputeExtent placed the nucleus at the node's own position only to measure it; its final
  // place, right of the sign, is set here.
  m_nucleus->SetPosition(x + m_nucleusHorizontal, y);
  m_nucleus->Draw(context);
  if (!m_exponent->IsEmpty()) {
    TFmtMathStyleScope style(context, kStyleScriptScript);
    m_exponent->SetPosition(x + m_indexHorizontal, y + m_indexVertical);
    m_exponent->Draw(context);
  }
  const TMathMetrics m = GetMathMetrics();
  {
    TFmtPenScope pen(context, m.t, GetLineColor());
    context->MoveTo(x + m_sign[0].x, y + m_sign[0].y);
    for (int i = 1; i < 5; ++i) context->LineTo(x + m_sign[i].x, y + m_sign[i].y);
    // The descending stroke once more, one unit to the left, so it reads
    // heavier than the rising one.
    context->MoveTo(x + m_sign[1].x - 1, y + m_sign[1].y);
    context->LineTo(x + m_sign[2].x - 1, y + m_sign[2].y + 1);
  }
}

void TFmtRootNode::WriteMathML(CString& text, int indent) {
  const bool index = m_exponent && !m_exponent->IsEmpty();
  const char* name = index ? "mroot" : "msqrt";
  WriteMathMLStartTag(text, name, indent);
  if (index) {
    // MathML's mroot takes the base first and the index second, the reverse of \root. The msqrt
    // form takes its content as an inferred row.
    WriteMathMLArgument(m_nucleus, text, indent);
    WriteMathMLArgument(m_exponent, text, indent);
  } else {
    WriteMathMLInferredRow(m_nucleus, text, indent);
  }
  WriteMathMLEndTag(text, name, indent);
}
