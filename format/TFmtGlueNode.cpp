#include "format/TFmtGlueNode.h"

#include <algorithm>
#include <cstring>

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TSizedFont.h"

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

bool IsZeroOrNone(const TFmtUnitNode* length) { return !length || length->GetNumerator() == 0; }

bool IsOneInfinite(const TFmtUnitNode* length, int type) { return TFmtUnitNode::UnitEquals(length, 1, 1, type); }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

}  // namespace

void TFmtGlueNode::RegisterType(XType& t) {
  t.Describe({"TFmtGlueNode", "glue", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCharacterDataNode::classType,
              &XType::CreateObject<TFmtGlueNode>, &TextRunInterfaceOf, &xdom::FromOwnInterface});
}

TFmtGlueNode::TFmtGlueNode() { SetUpData(); }

TFmtGlueNode::TFmtGlueNode(int kind) : m_kind(kind) { SetUpData(); }

TFmtGlueNode::TFmtGlueNode(BOOL userSupplied, BOOL horizontal)
    : m_glueFlags(uint8_t((userSupplied ? kUserSupplied : 0) | (horizontal ? kHorizontal : 0))) {
  SetUpData();
}

TFmtGlueNode::TFmtGlueNode(const TFmtGlueNode& source)
    : TFmtCharacterDataNode(source), m_kind(source.m_kind), m_glueFlags(source.m_glueFlags) {
  SetSetWidth(TFmtUnitNode::Copy(source.m_set));
  if (source.m_natural) SetNaturalWidth(TFmtUnitNode::Copy(source.m_natural));
  SetStretch(TFmtUnitNode::Copy(source.m_stretch));
  SetShrink(TFmtUnitNode::Copy(source.m_shrink));
}

TFmtGlueNode::~TFmtGlueNode() {
  for (TFmtUnitNode** slot : {&m_set, &m_natural, &m_stretch, &m_shrink}) ReplaceLength(*slot, nullptr);
}

void TFmtGlueNode::SetUpData() {
  // The DOM reads a horizontal space of the document as one blank.
  GetCharacterDataImplementation()->SetDataImpl(IsUserSupplied() && IsHorizontal() ? " " : "");
}

TFmtUnitNode* TFmtGlueNode::GetNaturalWidth() {
  if (!m_natural) SetNaturalWidth(nullptr);
  return m_natural;
}

XObject* TFmtGlueNode::Clone() const { return new TFmtGlueNode(*this); }

TFmtGlueNode* TFmtGlueNode::Duplicate() { return static_cast<TFmtGlueNode*>(Clone()); }

void TFmtGlueNode::ReplaceLength(TFmtUnitNode*& slot, TFmtUnitNode* length) {
  if (slot == length) return;
  if (slot) DeleteChildNode(slot);
  slot = length;
  if (length) AdoptChildNode(length);
}

void TFmtGlueNode::SetNaturalWidth(TFmtUnitNode* length) {
  ReplaceLength(m_natural, length ? length : new TFmtUnitNode(0, 1, TFmtUnitNode::kInternal));
}

void TFmtGlueNode::SetSetWidth(TFmtUnitNode* length) { ReplaceLength(m_set, length); }
void TFmtGlueNode::SetStretch(TFmtUnitNode* length) { ReplaceLength(m_stretch, length); }
void TFmtGlueNode::SetShrink(TFmtUnitNode* length) { ReplaceLength(m_shrink, length); }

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
    // The natural width keeps the value of the last layout.
    const int width = FixedKindWidth(m_kind, context);
    if (!TFmtUnitNode::UnitEquals(m_natural, width, 1, TFmtUnitNode::kInternal))
      SetNaturalWidth(new TFmtUnitNode(width, 1, TFmtUnitNode::kInternal));
    SetSetWidth(nullptr);
  }
  const TFmtUnitNode* effective = m_set ? m_set : m_natural;
  const int value = effective ? TFmtUnitNode::DeviceValue(effective, context) : 0;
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
    Append(text, column, kFixedKindLaTeX[m_kind - kGlueControlSpace]);
    return;
  }
  if (m_kind != kGlueGeneral && m_kind != kGlueKern && m_kind != kGlueUnspecified) return;
  const bool h = IsHorizontal();
  if (m_kind == kGlueGeneral && IsZeroOrNone(m_natural)) {
    if (IsZeroOrNone(m_shrink)) {
      if (IsOneInfinite(m_stretch, TFmtUnitNode::kFil)) return Append(text, column, h ? "\\hfil " : "\\vfil ");
      if (IsOneInfinite(m_stretch, TFmtUnitNode::kFill)) return Append(text, column, h ? "\\hfill " : "\\vfill ");
      if (IsOneInfinite(m_stretch, TFmtUnitNode::kFilll)) return Append(text, column, h ? "\\hfilll " : "\\vfilll ");
    }
    if (IsOneInfinite(m_stretch, TFmtUnitNode::kFilll) && IsOneInfinite(m_shrink, TFmtUnitNode::kFilll))
      return Append(text, column, h ? "\\hss " : "\\vss ");
  }
  if (m_kind == kGlueKern)
    Append(text, column, "\\kern ");
  else if (m_kind == kGlueGeneral)
    Append(text, column, h ? "\\hskip " : "\\vskip ");
  GetNaturalWidth()->WriteLaTeX(text, column);
  if (!IsZeroOrNone(m_stretch)) {
    Append(text, column, " plus ");
    m_stretch->WriteLaTeX(text, column);
  }
  if (!IsZeroOrNone(m_shrink)) {
    Append(text, column, " minus ");
    m_shrink->WriteLaTeX(text, column);
  }
  Append(text, column, " ");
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

TFmtGlueNode* GlueForSpaceChar(int c) {
  if (c == ' ') return new TFmtGlueNode(kGlueTextSpace);
  if (c == '~') return new TFmtGlueNode(kGlueTie);
  return new TFmtGlueNode(kGlueGeneral);
}

int FillOrder(TFmtNode* node) {
  auto* glue = CheckedCast<TFmtGlueNode>(node);
  if (!glue || !glue->IsHorizontal() || !glue->GetStretch()) return 0;
  switch (glue->GetStretch()->GetUnitType()) {
    case TFmtUnitNode::kFil:
      return 1;
    case TFmtUnitNode::kFill:
      return 2;
    case TFmtUnitNode::kFilll:
      return 3;
    default:
      return 0;
  }
}

TFmtGlueNode* NewProgramFillGlue() {
  auto* glue = new TFmtGlueNode(FALSE, TRUE);
  glue->SetStretch(new TFmtUnitNode(1, 1, TFmtUnitNode::kFilll));
  return glue;
}

// Only the infinite orders stretch, and only the highest order present:
// a line with \hfil and \hfill gives all its slack to the \hfill.
void DistributeFillGlue(const std::vector<TFmtNode*>& items, int slack, TFmtContext* context) {
  if (items.empty() || slack <= 0) return;
  int highest = 0;
  for (TFmtNode* item : items) highest = std::max(highest, FillOrder(item));
  if (highest == 0) return;
  std::vector<TFmtGlueNode*> fills;
  for (TFmtNode* item : items)
    if (FillOrder(item) == highest) fills.push_back(static_cast<TFmtGlueNode*>(item));
  const int n = int(fills.size());
  for (int i = 0; i < n; ++i) {
    const int amount = slack / n + (i < slack % n ? 1 : 0);
    if (amount <= 0) continue;
    TFmtGlueNode* glue = fills[i];
    TFmtUnitNode share(amount, 1, TFmtUnitNode::kInternal);
    glue->SetSetWidth(TFmtUnitNode::AddScaled(&share, glue->GetNaturalWidth(), 1, context));
    glue->ComputeExtent(context);
  }
}
