#include "math/TFmtScriptedNode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "core/DOMException.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/LayoutMode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "math/MathMLWriting.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtScriptedNode)

namespace {

// The values of "limits", by placement.
void FillPlacementTable(XEnumTable& table) {
  static const char* const kNames[] = {"none", "limits", "nolimits", "displaylimits", nullptr};
  table.Fill(kNames);
}

XEnumTable g_placementTable(&FillPlacementTable);

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// The scripts' math style and the in-script flag, for as long as it lives.
class TScriptStyle {
 public:
  explicit TScriptStyle(TFmtContext* context)
      : m_context(context), m_inScript(context->GetInScript()), m_style(context, ScriptStyleOf(GetCurrentMathStyle())) {
    context->SetInScript(1);
  }
  ~TScriptStyle() { m_context->SetInScript(m_inScript); }
  TScriptStyle(const TScriptStyle&) = delete;
  TScriptStyle& operator=(const TScriptStyle&) = delete;

 private:
  TFmtContext* m_context;
  int m_inScript;
  TFmtMathStyleScope m_style;
};

TFmtExtent LayOutInGroup(TFmtNode* node, TFmtContext* context) {
  TFmtGroupScope group(context);
  return *node->ComputeExtent(context);
}

void DrawInGroup(TFmtNode* node, int x, int y, TFmtContext* context) {
  node->SetPosition(x, y);
  TFmtGroupScope group(context);
  node->Draw(context);
}

// \overbrace{...} and its kin set their scripts above and below.
bool IsBraceCommand(TFmtNode* item) {
  auto* generic = CheckedCast<TFmtGenericArgumentedNode>(item);
  if (!generic) return false;
  const char* name = generic->GetCommandName();
  return Is(name, "underbrace") || Is(name, "overbrace") || Is(name, "underbracket") || Is(name, "overbracket");
}

// Whether ITEM writes itself as one control word ("\sum ").
bool WritesOneControlWord(TFmtNode* item) {
  auto* cs = CheckedCast<TFmtControlSequenceNode>(item);
  if (!cs || !cs->GetName()) return false;
  CString written;
  int column = 0;
  cs->WriteLaTeX(written, column);
  return written == CString("\\") + cs->GetName() + " ";
}

bool HasCenteredScripts(TFmtNode* item) {
  if (auto* cs = CheckedCast<TFmtControlSequenceNode>(item))
    return cs->GetName() && ::GetSymbolProperty(cs->GetName(), g_symCENTEREDSCRIPTS) != nullptr;
  return IsBraceCommand(item);
  return false;
}

// \sb and \sp read their script as "_" and "^" do; the script flag is
// restored however the reading ends.
TFmtNode* ParseScriptCommand(TTexTokenSource* source, BOOL subscript) {
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() { source->SetScriptFlag(previous); }
  } restore{source, source->GetScriptFlag()};
  source->SetScriptFlag(subscript);
  return ParseMadeNode(new TFmtScriptedNode, source);
}

TFmtNode* ParseSb(TFmtControlSequenceNode*, TTexTokenSource* source) { return ParseScriptCommand(source, TRUE); }

TFmtNode* ParseSp(TFmtControlSequenceNode*, TTexTokenSource* source) { return ParseScriptCommand(source, FALSE); }

TFmtNode* MakePlacement(int placement) {
  auto* node = new TFmtScriptedNode;
  node->SetLimitsPlacement(placement);
  return node;
}

TFmtNode* ParseLimits(TFmtControlSequenceNode*, TTexTokenSource*) {
  return MakePlacement(TFmtScriptedNode::kPlacementLimits);
}

TFmtNode* ParseNoLimits(TFmtControlSequenceNode*, TTexTokenSource*) {
  return MakePlacement(TFmtScriptedNode::kPlacementNoLimits);
}

TFmtNode* ParseDisplayLimits(TFmtControlSequenceNode*, TTexTokenSource*) {
  return MakePlacement(TFmtScriptedNode::kPlacementDisplayLimits);
}

// The placement commands, written after the nucleus so that a placement
// survives being written and read again.
constexpr const char* kPlacementCommands[] = {"", "\\limits", "\\nolimits", "\\displaylimits"};

}  // namespace

void RegisterScriptCommands() {
  RegisterPrimitive("sb", &ParseSb);
  RegisterPrimitive("sp", &ParseSp);
  RegisterPrimitive("limits", &ParseLimits);
  RegisterPrimitive("nolimits", &ParseNoLimits);
  RegisterPrimitive("displaylimits", &ParseDisplayLimits);
}

void TFmtScriptedNode::RegisterType(XType& t) {
  t.Describe({"TFmtScriptedNode", "script", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtScriptedNode>, &xdom::ToOwnInterface<TFmtScriptedNode>,
              &xdom::FromOwnInterface});
}

TFmtScriptedNode::TFmtScriptedNode() : TFmtScriptedNode(nullptr, nullptr, nullptr) {}

// The slots take the parts at once: no empty slot is made to be replaced.
TFmtScriptedNode::TFmtScriptedNode(TFmtNode* nucleus, TFmtNode* subscript, TFmtNode* superscript) {
  SetSlot(m_nucleus, nucleus, "nucleus");
  SetSlot(m_subscript, subscript, "subscript");
  SetSlot(m_superscript, superscript, "superscript");
}

TFmtScriptedNode::TFmtScriptedNode(const TFmtScriptedNode& source)
    : TFmtFixedSlots(source),
      m_placement(source.m_placement),
      m_limits(source.m_limits),
      m_subscriptOffset(source.m_subscriptOffset),
      m_superscriptOffset(source.m_superscriptOffset),
      m_outsideMath(source.m_outsideMath) {
  SetSlot(m_nucleus, source.m_nucleus->Duplicate(), "nucleus");
  SetSlot(m_subscript, source.m_subscript->Duplicate(), "subscript");
  SetSlot(m_superscript, source.m_superscript->Duplicate(), "superscript");
}

TFmtScriptedNode::~TFmtScriptedNode() {
  for (TFmtCompoundNode* slot : {m_nucleus, m_subscript, m_superscript}) TFmtNode::DeleteNode(slot);
}

XObject* TFmtScriptedNode::Clone() const { return new TFmtScriptedNode(*this); }

TFmtScriptedNode* TFmtScriptedNode::Duplicate() { return static_cast<TFmtScriptedNode*>(Clone()); }

void TFmtScriptedNode::SetSlot(TFmtCompoundNode*& slot, TFmtNode* node, const char* role) {
  ReplaceSlot(this, slot, node, role);
}

void TFmtScriptedNode::SetNucleus(TFmtNode* node) { SetSlot(m_nucleus, node, "nucleus"); }

void TFmtScriptedNode::SetSubscript(TFmtNode* node) {
  SetSlot(m_subscript, node, "subscript");
  m_subscriptOffset = 0;
}

void TFmtScriptedNode::SetSuperscript(TFmtNode* node) {
  SetSlot(m_superscript, node, "superscript");
  m_superscriptOffset = 0;
}

// ----- DOM -----

// The slot that holds the old child takes the new one (an empty group for
// none); the old slot list is detached and goes back to the caller.
XDomNode* TFmtScriptedNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  auto fill = [this](int slot, TFmtNode* node) {
    slot == 0 ? SetNucleus(node) : slot == 1 ? SetSubscript(node) : SetSuperscript(node);
  };
  return ReplaceSlotChild(newChild, oldChild, {1}, fill, m_nucleus, m_subscript, m_superscript);
}

TFmtNode* TFmtScriptedNode::NextChild(TFmtNode* child) {
  if (!child) return m_nucleus;
  if (child == m_nucleus) return m_subscript;
  if (child == m_subscript) return m_superscript;
  return nullptr;
}

TFmtNode* TFmtScriptedNode::PreviousChild(TFmtNode* child) {
  if (!child) return m_superscript;
  if (child == m_superscript) return m_subscript;
  if (child == m_subscript) return m_nucleus;
  return nullptr;
}

const char* TFmtScriptedNode::GetAttributeValue(const char* name) {
  if (Is(name, "limits")) {
    // A placement written outside the table reads as the empty text.
    const char* placement = g_placementTable.GetName(m_placement);
    return placement ? placement : InternSymbol("");
  }
  if (Is(name, "subscript-vert-offset")) return FormatIntegerAtom(m_subscriptOffset);
  if (Is(name, "superscript-vert-offset")) return FormatIntegerAtom(m_superscriptOffset);
  if (Is(name, "mod-type")) return InternSymbol("replace-only");
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtScriptedNode::SetAttributeValue(const char* name, const char* value) {
  if (Is(name, "limits")) {
    m_placement = g_placementTable.IndexOf(value ? InternSymbol(value) : nullptr);
  } else if (Is(name, "subscript-vert-offset")) {
    m_subscriptOffset = value ? ParseIntegerAtom(value) : 0;
  } else if (Is(name, "superscript-vert-offset")) {
    m_superscriptOffset = value ? ParseIntegerAtom(value) : 0;
  } else {
    TFmtEltNode::SetAttributeValue(name, value);
  }
}

void TFmtScriptedNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"limits", "subscript-vert-offset", "superscript-vert-offset"})
    AddAttributeNode(document->createAttribute(name));
}

// ----- Reading -----

TFmtNode* TFmtScriptedNode::Parse(TTexTokenSource* source) {
  const BOOL subscript = source->GetScriptFlag();
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  if (source->IsMath()) {
    auto* cs = CheckedCast<TFmtControlSequenceNode>(argument.get());
    if (cs && Is(cs->GetName(), "prime")) argument.reset(ReadPrimes(argument.release(), source));
  } else {
    // A script outside mathematics is shown in red.
    source->ReportErrorId(kMsgScriptOutsideMath);
    m_outsideMath = true;
    auto* group = new TFmtGroupNode;
    auto* color = new TFmtGenericArgumentedNode(g_sym_color);
    color->AddArgument(new TFmtSequenceNode(InternSymbol("red")));
    group->AppendItem(color);
    group->AppendItem(argument.release());
    argument.reset(group);
  }
  TFmtCompoundNode* slot = subscript ? m_subscript : m_superscript;
  if (argument && slot->IsEmpty() && slot->GetType() == &TFmtGroupNode::classType &&
      !CheckedCast<TFmtCompoundNode>(argument.get())) {
    // A script that is no list goes into a group of the slot's name: the
    // slot's own empty group, made with this node and seen by nobody yet,
    // is that group.
    slot->PrependItem(argument.release());
    (subscript ? m_subscriptOffset : m_superscriptOffset) = 0;
    return this;
  }
  if (subscript)
    SetSubscript(argument.release());
  else
    SetSuperscript(argument.release());
  return this;
}

// f'' has a superscript of two primes: the primes that follow the first
// are read while they come.
TFmtNode* TFmtScriptedNode::ReadPrimes(TFmtNode* first, TTexTokenSource* source) {
  // Reading ahead may end the load (an \input file that has not arrived
  // throws): the list owns what it holds until it is handed on.
  TFmtNodePtr<TFmtCompoundNode> primes(new TFmtCompoundNode);
  primes->AppendItem(first);
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, TRUE);
    if (!token) break;
    if (!token->IsCharacter('\'')) {
      source->PushBackToken(std::move(token));
      break;
    }
    primes->AppendItem(first->Duplicate());
  }
  return primes.release();
}

// ----- Output -----

void TFmtScriptedNode::WriteLaTeX(CString& text, int& column) {
  // A nucleus of one control word (\sum, \lim) or one brace is written
  // bare: in a group TeX sees an ordinary atom, which refuses \limits and
  // sets its scripts beside it. Read back, the bare nucleus makes the same
  // slot.
  TFmtNode* single = m_nucleus->HasSingleItem() ? m_nucleus->GetFirstItem() : nullptr;
  if (single && (WritesOneControlWord(single) || IsBraceCommand(single)))
    single->WriteLaTeX(text, column);
  else
    m_nucleus->WriteLaTeX(text, column);
  if (m_placement > kPlacementNone && m_placement <= kPlacementDisplayLimits) {
    text += kPlacementCommands[m_placement];
    column += int(std::strlen(kPlacementCommands[m_placement]));
    text += ' ';
    ++column;
  }
  WriteScriptLaTeX(m_subscript, "_{", text, column);
  WriteScriptLaTeX(m_superscript, "^{", text, column);
}

void TFmtScriptedNode::WriteScriptLaTeX(TFmtCompoundNode* slot, const char* opening, CString& text, int& column) {
  if (slot->IsEmpty()) return;
  text += opening;
  column += 2;
  TFmtNode* item = slot->FirstItem();
  if (m_outsideMath && item->GetType() == &TFmtGenericArgumentedNode::classType &&
      item->GetCommandName() == g_sym_color) {
    // The colour's group is the reader's too: the script is written as it
    // was read.
    for (item = slot->NextItem(); item; item = slot->NextItem()) item->WriteLaTeX(text, column);
  } else if (slot->IsPlainGroup() && slot->HasSingleItem() && !CheckedCast<TFmtCompoundNode>(item)) {
    // A script of one item fills the slot's group, which the item read in
    // the slot's braces alone makes again. In braces of its own as well,
    // each script would read one level deeper than the text it was read
    // from, and a chain of scripts would meet the nesting bound at half
    // the depth. An item that starts with a blank (which the slot's braces
    // would drop) keeps the group's braces. An item that writes nothing or
    // an empty group (a script of an empty nucleus whose own scripts were
    // dropped) is no script at all: the reader drops a script of an empty
    // group, and so it is not written.
    const int start = text.GetLength();
    item->WriteLaTeX(text, column);
    const int written = text.GetLength() - start;
    if (written == 0 || (written == 2 && text[start] == '{' && text[start + 1] == '}')) {
      column -= written + 2;
      text.Delete(start - 2, written + 2);
      return;
    }
    if (std::isspace(static_cast<unsigned char>(text[start]))) {
      text.Insert(start, '{');
      text += '}';
      column += 2;
    }
  } else {
    // A list of several items (a macro's "1" before the text's "0") that
    // are written as one run reads back as that one item, which fills the
    // slot's group: written as above, that group is the same text.
    slot->WriteLaTeX(text, column);
  }
  text += '}';
  ++column;
}

void TFmtScriptedNode::GetText(CString& text) {
  m_nucleus->GetText(text);
  if (!m_subscript->IsEmpty()) {
    text += '_';
    m_subscript->GetText(text);
  }
  if (!m_superscript->IsEmpty()) {
    text += '^';
    m_superscript->GetText(text);
  }
}

// ----- Layout and drawing -----

void TFmtScriptedNode::ResolveLimits() {
  switch (m_placement) {
    case kPlacementNone:
      // The large operators and limit-like functions marked for centred
      // scripts take limits in every style (\int is not marked).
      m_limits = m_nucleus->HasSingleItem() && HasCenteredScripts(m_nucleus->GetFirstItem());
      break;
    case kPlacementLimits:
      m_limits = true;
      break;
    case kPlacementDisplayLimits:
      m_limits = GetLayoutMode() == kLayoutDisplayMath;
      break;
    default:
      m_limits = false;
      break;
  }
}

TFmtExtent* TFmtScriptedNode::ComputeExtent(TFmtContext* context) {
  TFontPreferences* preferences = GetFontPreferences();
  const int t = preferences ? preferences->GetLineThickness() : 2;
  const int S = preferences ? preferences->GetScriptSpace() : 2;
  m_nucleus->SetPosition(GetX(), GetY());
  const TFmtExtent nucleus = *m_nucleus->ComputeExtent(context);
  ResolveLimits();
  TFmtExtent B, P;
  {
    TScriptStyle style(context);
    B = LayOutInGroup(m_subscript, context);
    P = LayOutInGroup(m_superscript, context);
  }
  const bool sub = !m_subscript->IsEmpty();
  const bool sup = !m_superscript->IsEmpty();
  int h = nucleus.height, d = nucleus.depth, w = nucleus.width;
  if (m_limits) {
    if (sub) {
      d += B.height + 2 * t + B.depth;
      w = std::max(w, B.width);
      m_subscriptOffset = -(B.height + 2 * t + nucleus.depth);
    }
    if (sup) {
      h += P.depth + 2 * t + P.height;
      w = std::max(w, P.width);
      m_superscriptOffset = P.depth + 2 * t + nucleus.height;
    }
    GetExtent().Set(h, d, w);
    return &GetExtent();
  }
  w += std::max(B.width, P.width + (sup ? S : 0));
  if (P.depth > 0) w += S;
  TSizedFont* font = GetCurrentSizedFont();
  const int fontHeight = font ? font->GetHeight() : 0;
  const int H = nucleus.height != 0 ? nucleus.height : fontHeight / 2;
  const int D = nucleus.depth;
  const int q = H / 4;
  if (sub) m_subscriptOffset = -MulDiv(1, fontHeight, 5);
  if (sup) m_superscriptOffset = MulDiv(3, H, 4);
  if (sub && sup) {
    if (B.height + m_subscriptOffset > m_superscriptOffset - P.depth - 2 * t)
      m_subscriptOffset = m_superscriptOffset - P.depth - 4 * t - B.height;
    if (m_superscriptOffset - P.depth < q) {
      const int raise = q - (m_superscriptOffset - P.depth);
      m_superscriptOffset += raise;
      m_subscriptOffset += raise;
    }
  } else if (sub) {
    const int limit = 4 * H / 5;
    if (B.height + m_subscriptOffset > limit) m_subscriptOffset = limit - B.height;
  } else if (sup) {
    if (m_superscriptOffset - P.depth < q) m_superscriptOffset = q + P.depth;
  }
  if (sub) {
    if (B.depth - m_subscriptOffset > D)
      d = B.depth - m_subscriptOffset;
    else
      m_subscriptOffset = B.depth - D;
  }
  if (sup) {
    if (P.height + m_superscriptOffset > H)
      h = P.height + m_superscriptOffset;
    else
      // As the scripts have always been placed: a short superscript moves
      // down by what it lacks of H.
      m_superscriptOffset = 2 * m_superscriptOffset + P.height - H;
  }
  GetExtent().Set(h, d, w);
  return &GetExtent();
}

void TFmtScriptedNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  TFontPreferences* preferences = GetFontPreferences();
  const int S = preferences ? preferences->GetScriptSpace() : 2;
  const int x = GetX(), y = GetY();
  const int nucleusWidth = m_nucleus->GetExtent().width;
  const TFmtExtent& B = m_subscript->GetExtent();
  const TFmtExtent& P = m_superscript->GetExtent();
  const bool sub = !m_subscript->IsEmpty();
  const bool sup = !m_superscript->IsEmpty();
  {
    TScriptStyle style(context);
    if (m_limits) {
      const int W = std::max({nucleusWidth, B.width, P.width});
      if (sub) DrawInGroup(m_subscript, x + (W - B.width) / 2, y + m_subscriptOffset, context);
      if (sup) DrawInGroup(m_superscript, x + (W - P.width) / 2, y + m_superscriptOffset, context);
      m_nucleus->SetPosition(x + (W - nucleusWidth) / 2, y);
    } else {
      m_nucleus->SetPosition(x, y);
      if (sub) DrawInGroup(m_subscript, x + nucleusWidth, y + m_subscriptOffset, context);
      if (sup) DrawInGroup(m_superscript, x + nucleusWidth + S + (P.depth > 0 ? S : 0), y + m_superscriptOffset, context);
    }
  }
  m_nucleus->Draw(context);
}

void TFmtScriptedNode::WriteMathML(CString& text, int indent) {
  const bool subscript = m_subscript && !m_subscript->IsEmpty();
  const bool superscript = m_superscript && !m_superscript->IsEmpty();
  bool limits = m_limits;
  if (m_placement == kPlacementLimits) limits = true;
  if (m_placement == kPlacementNoLimits) limits = false;
  const char* name = nullptr;
  if (subscript && superscript)
    name = limits ? "munderover" : "msubsup";
  else if (subscript)
    name = limits ? "munder" : "msub";
  else
    name = limits ? "mover" : "msup";
  WriteMathMLStartTag(text, name, indent);
  WriteMathMLArgument(m_nucleus, text, indent);
  if (subscript) WriteMathMLArgument(m_subscript, text, indent);
  if (superscript || !subscript) WriteMathMLArgument(m_superscript, text, indent);
  WriteMathMLEndTag(text, name, indent);
}
