/*
 * Keeps the formatting state that nodes read and change during a layout or drawing pass, and puts
 * it back when a scope ends. Part of the state is held in members and part in the global font and
 * size settings, so a group record gathers both and ApplyGroupState writes both back. Each open
 * group also has a record of saved property values, and the two stacks grow and shrink together.
 * Lengths changed in a pass sit in their own table, which hides the document's values. Snapshots
 * share the stacks and a frozen copy of that table, from which a page can later be started.
 */
#include "format/TFmtContext.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/IFmtDocument.h"
#include "core/Pens.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/TextHelpers.h"
#include "core/SymbolTable.h"
#include "core/XObject.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/NodePath.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/CWnd.h"

namespace {
long long g_stateRecords = 0;
}  // namespace

long long TFmtContext::StateRecordsMade() { return g_stateRecords; }

// Written out by hand so that each copy is counted. A new field must be added here too, or copies
// fall back to its default. Declaring this constructor also means there is no implicit move, so a
// moved-from record is copied through here.
TFmtListEnvironment::TFmtListEnvironment(const TFmtListEnvironment& other)
    : kind(other.kind),
      nextItem(other.nextItem),
      labelSeparation(other.labelSeparation),
      labelWidth(other.labelWidth),
      extraIndent(other.extraIndent),
      rightIndent(other.rightIndent),
      labelNode(other.labelNode) {
  ++g_stateRecords;
}

// As with the list record, a field left out of this list would silently return to its default in
// every copy, and so in the state a closing group restores.
TFmtGroupState::TFmtGroupState(const TFmtGroupState& other)
    : textColor(other.textColor),
      family(other.family),
      caseMode(other.caseMode),
      sizeIndex(other.sizeIndex),
      baseSizeIndex(other.baseSizeIndex),
      mathStyle(other.mathStyle),
      alignment(other.alignment),
      backgroundSet(other.backgroundSet),
      colorLocked(other.colorLocked),
      penWidth(other.penWidth),
      textShadow(other.textShadow),
      shadowColor(other.shadowColor) {
  ++g_stateRecords;
}

// A capsule does not own its saved value; values never set back go here.
TFmtGroupUndo::~TFmtGroupUndo() {
  // ApplyGroupState clears m_saved when it hands a value over, so what is still set here belongs
  // to a group that was discarded without being applied, as Reset does.
  for (auto& capsule : capsules) delete capsule->m_saved;
}

namespace {

TFontFamily* CurrentFamily() {
  TFontFamily* table = GetFontTable();
  return table ? table->GetCurrentFamily() : nullptr;
}

void MakeFamilyCurrent(TFontFamily* family, TFmtContext* ctx) {
  if (family) family->MakeCurrent(ctx);
}

// The pointer test answers at once for the shared constant; the text comparison catches the same
// key passed from another string.
bool IsLengthKey(const char* key) { return key && (key == g_symLENGTH || std::strcmp(key, g_symLENGTH) == 0); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and passes

TFmtContext::TFmtContext() { PushGroup(); }

TFmtContext::~TFmtContext() {
  m_document = nullptr;
  Reset();
  // Reset ends by opening a fresh group, so both stacks are emptied once more.
  m_groups.Clear();
  m_undo.clear();
}

// The stacks are emptied, not popped: no margin, font, colour or saved property is set back. The
// group opened at the end therefore records whatever fonts and colours are in force now, and a
// caller that needs particular margins must set them itself.
void TFmtContext::Reset() {
  m_pictureFrame = RECT{};
  m_labelValue = nullptr;
  m_enumerateDepth = 0;
  m_itemizeDepth = 0;
  m_lists.Clear();
  m_mathStyles.Clear();
  m_groups.Clear();
  m_undo.clear();
  m_quoteIndents.Clear();
  m_passLengths.clear();
  PassLengthsChanged();
  PushGroup();
}

void TFmtContext::SetDocument(IFmtDocument* document) {
  if (document != m_document) {
    m_passLengths.clear();
    PassLengthsChanged();
  }
  m_document = document;
}

void TFmtContext::OnNewContent() {
  m_shownMismatch = 0;
  m_shownExtraEnd = 0;
}

int TFmtContext::SetPenWidth(int width) {
  int previous = m_penWidth;
  m_penWidth = width;
  return previous;
}

void TFmtContext::GetPictureFrame(POINT* p1, POINT* p2) const {
  if (p1) *p1 = POINT{m_pictureFrame.left, m_pictureFrame.top};
  if (p2) *p2 = POINT{m_pictureFrame.right, m_pictureFrame.bottom};
}

void TFmtContext::SetPictureFrame(int x1, int y1, int x2, int y2) { m_pictureFrame = RECT{x1, y1, x2, y2}; }

// ---------------------------------------------------------------------------
// Case

int TFmtContext::ApplyCaseToChar(int c) const {
  // Codes outside one byte have no entry in the Windows-1252 case mapping and come back unchanged.
  if (c < 0 || c > 255) return c;
  switch (m_caseMode) {
    case kCaseLower: return Windows1252ToLower(c);
    case kCaseUpper:
    case kCaseSmallCaps: return Windows1252ToUpper(c);
    default: return c;
  }
}

const char* TFmtContext::ApplyCaseToText(const char* text, int* converted) const {
  if (m_caseMode == kCaseNone || !text) {
    if (converted) *converted = 0;
    return text;
  }
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  // The loop runs to i == n so that the terminating zero is copied too. The cast to unsigned char
  // matters: where char is signed, byte 0xE9 would arrive as -23 and be returned without
  // conversion.
  for (size_t i = 0; i <= n; ++i) copy[i] = char(ApplyCaseToChar(static_cast<unsigned char>(text[i])));
  if (converted) *converted = 1;
  return copy;
}

// ---------------------------------------------------------------------------
// Spacing and pens

int TFmtContext::MuSpace(int n) {
  TFontFamily* table = GetFontTable();
  TFontFamily* roman = table ? table->GetRomanFamily() : nullptr;
  TSizedFont* font = roman ? roman->GetFontAtCurrentSize(this) : nullptr;
  // MulDiv rounds to the nearest unit: with an "M" 100 wide, 5 math units are 500 / 18 = 27.8,
  // answered as 28. Without a font table, roman family or font the space is 0.
  return font ? MulDiv(font->GetCharWidth('M', this), n, 18) : 0;
}

int TFmtContext::Quads(int n) { return n * GetTextExtent("M", 1).cx; }

int TFmtContext::UseThinLines() {
  TFontPreferences* prefs = GetFontPreferences();
  return SetPenWidth(prefs ? prefs->GetLineThickness() : 0);
}

int TFmtContext::UseThickLines() {
  TFontPreferences* prefs = GetFontPreferences();
  // One and a half times the preferred thickness, rounded: a thickness of 5 gives 15 / 2 = 7.5,
  // which becomes 8.
  return SetPenWidth(MulDiv(3, prefs ? prefs->GetLineThickness() : 0, 2));
}

// The assignment destroys any pen the pointer already held before the new one is selected, so it
// must not hold the pen that is currently selected.
CPen* TFmtContext::SelectLinePen(std::unique_ptr<CPen>* pen) {
  *pen = CreateSolidPen(m_penWidth, RGB(0, 0, 0));
  return SelectPen(pen->get());
}

TFmtPenScope::TFmtPenScope(TFmtContext* context) : m_context(context) {
  m_previous = m_context->SelectLinePen(&m_pen);
}

TFmtPenScope::TFmtPenScope(TFmtContext* context, int width, COLORREF colour)
    : m_context(context), m_pen(CreateSolidPen(width, colour)) {
  m_previous = m_context->SelectPen(m_pen.get());
}

// The previous pen is selected again in the body, before the member m_pen is destroyed, so the pen
// is no longer in use when it is deleted.
TFmtPenScope::~TFmtPenScope() { m_context->SelectPen(m_previous); }

// ---------------------------------------------------------------------------
// Lists

void TFmtContext::PushListEnvironment(int kind, int labelSeparation, int labelWidth, int extraIndent,
                                      int rightIndent, TFmtNode* labelNode) {
  if (kind == kListEnumerate) ++m_enumerateDepth;
  if (kind == kListItemize) ++m_itemizeDepth;
  TFmtListEnvironment list;
  list.kind = kind;
  list.labelSeparation = labelSeparation;
  list.labelWidth = labelWidth;
  list.extraIndent = extraIndent;
  list.rightIndent = rightIndent;
  // The list keeps its own duplicate, so the caller's node may change or go away while the list is
  // open.
  if (labelNode) list.labelNode = TFmtNodePtr<>(labelNode->Duplicate());
  // PopListEnvironment reverses exactly these sums from the stored record. A separation of 10, a
  // width of 40 and an extra indent of 5 move the left margin in by 55, and later back by 55.
  m_leftMargin += labelSeparation + labelWidth + extraIndent;
  m_rightMargin -= rightIndent;
  ++g_stateRecords;
  m_lists.Push(std::move(list));
}

// Every layout pass reads the whole document again, so a message per pass
// would repeat the same complaint at every resize and repaint; each is shown
// once until the host sets new content.
void TFmtContext::ReportOnce(UINT message, int* shown) {
  if (*shown) return;
  *shown = 1;
  // The flag is already set when the box opens: a message box dispatches messages, and a repaint
  // during it could run another pass that comes back here.
  AfxMessageBox(message, MB_OK);
}

void TFmtContext::PopListEnvironment(int expectedKind, int report) {
  if (m_lists.Empty()) {
    if (report) ReportOnce(kMsgExtraEnd, &m_shownExtraEnd);
    return;
  }
  const TFmtListEnvironment& list = m_lists.Top();
  // A mismatch is only reported; the innermost list is closed all the same, and the amounts taken
  // back are those of the list that was really open.
  if (report && expectedKind != -1 && expectedKind != list.kind) ReportOnce(kMsgEndDoesNotMatchBegin, &m_shownMismatch);
  if (list.kind == kListEnumerate) --m_enumerateDepth;
  if (list.kind == kListItemize) --m_itemizeDepth;
  m_leftMargin -= list.labelSeparation + list.labelWidth + list.extraIndent;
  m_rightMargin += list.rightIndent;
  // The drop comes last because list refers to the entry being removed.
  m_lists.Drop();
}

int TFmtContext::PopQuoteIndent() {
  if (m_quoteIndents.Empty()) return 0;
  const int indent = m_quoteIndents.Top();
  m_quoteIndents.Drop();
  return indent;
}

// A new list starts at 1, so the first call answers 1 and leaves 2 for the next item.
int TFmtContext::NextItemNumber() { return m_lists.Empty() ? 0 : m_lists.MutableTop().nextItem++; }
// -2 rather than -1, since PopListEnvironment takes -1 to mean that any kind is accepted.
int TFmtContext::GetListKind() const { return m_lists.Empty() ? -2 : m_lists.Top().kind; }
int TFmtContext::GetListLabelWidth() const { return m_lists.Empty() ? 0 : m_lists.Top().labelWidth; }
int TFmtContext::GetListLabelSeparation() const { return m_lists.Empty() ? 0 : m_lists.Top().labelSeparation; }
TFmtNode* TFmtContext::GetListLabelNode() const { return m_lists.Empty() ? nullptr : m_lists.Top().labelNode.get(); }

// The depth is set outright, not counted up: "enumiii" makes it 3 whatever it was before. Other
// names leave it alone.
void TFmtContext::SetEnumerateDepthFromCounter(const char* name) {
  static const char* const kCounters[] = {"enumi", "enumii", "enumiii", "enumiv"};
  if (!name) return;
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(name, kCounters[i]) == 0) m_enumerateDepth = i + 1;
}

// ---------------------------------------------------------------------------
// Groups and math styles

void TFmtContext::PushGroup() {
  TFmtGroupState state;
  state.textColor = GetCurrentTextColor(this);
  state.family = CurrentFamily();
  state.caseMode = m_caseMode;
  state.sizeIndex = GetCurrentSizeIndex();
  state.baseSizeIndex = GetBaseSizeIndex();
  state.mathStyle = GetCurrentMathStyle();
  state.alignment = m_alignment;
  state.backgroundSet = m_backgroundSet;
  state.colorLocked = m_colorLocked;
  state.penWidth = m_penWidth;
  state.textShadow = m_textShadow;
  state.shadowColor = m_shadowColor;
  ++g_stateRecords;
  m_groups.Push(state);
  // One undo record for each group, added even if it stays empty, because PopGroup takes the last
  // entry of both stacks together.
  m_undo.emplace_back();
}

void TFmtContext::PopGroup(int all) {
  // With one group left, only a call with all set goes on; with none left, every call returns
  // here.
  if (m_groups.Size() <= 1 && !(all && !m_groups.Empty())) return;
  // The state is applied from a copy: the entry goes with the drop.
  const TFmtGroupState state = m_groups.Top();
  m_groups.Drop();
  TFmtGroupUndo undo = std::move(m_undo.back());
  m_undo.pop_back();
  ApplyGroupState(state, &undo);
}

// The order counts. SetMathStyle also picks a size, so the recorded size is set after it, and the
// family is made current after both size indices so that its font is chosen at the restored size.
// RestoreSnapshot passes a null undo, since it has no property values to set back.
void TFmtContext::ApplyGroupState(const TFmtGroupState& state, TFmtGroupUndo* undo) {
  // The group's family is made current at the group's size below; a font
  // for the style's own size on the way would be selected for nothing.
  if (state.family)
    SetCurrentMathStyle(state.mathStyle);
  else
    SetMathStyle(state.mathStyle);
  m_caseMode = state.caseMode;
  SetCurrentSizeIndex(state.sizeIndex);
  SetBaseSizeIndex(state.baseSizeIndex);
  MakeFamilyCurrent(state.family, this);
  m_alignment = state.alignment;
  SetCurrentTextColor(this, state.textColor);
  m_backgroundSet = state.backgroundSet;
  m_colorLocked = state.colorLocked;
  m_textShadow = state.textShadow;
  m_shadowColor = state.shadowColor;
  SetPenWidth(state.penWidth);
  if (!undo) return;
  // The frozen copy is dropped for any saved property, even one that is not a length; the cost is
  // at most one more copy at the next snapshot.
  if (!undo->capsules.empty()) PassLengthsChanged();
  // Newest first, so the oldest value is written last and wins. A length changed from 10 to 20 and
  // then to 30 left capsules with 10 and 20; setting back 20 and then 10 ends at 10.
  for (auto it = undo->capsules.rbegin(); it != undo->capsules.rend(); ++it) {
    TPropertyCapsule& capsule = **it;
    TProperty* saved = capsule.m_saved;
    // Ownership leaves the capsule before the value is handed on; otherwise the undo record's
    // destructor would delete it as well.
    capsule.m_saved = nullptr;
    if (IsLengthKey(capsule.m_key)) {
      // No saved value means the pass had not changed this length before the group; erasing the
      // entry lets GetProperty reach the document's value again.
      if (saved)
        m_passLengths[capsule.m_symbol].reset(saved);
      else
        m_passLengths.erase(capsule.m_symbol);
      continue;
    }
    // A property that did not exist before the group is left as it is: the
    // table cannot be given "nothing" as a value.
    if (saved) SetProperty(capsule.m_symbol, capsule.m_key, saved);
  }
  undo->capsules.clear();
}

void TFmtContext::PushMathStyle(int style) {
  // The record is pushed even when the style is already in force and SetMathStyle does nothing, so
  // each push has its pop. The size is kept separately because it may differ from the one the
  // style would choose.
  m_mathStyles.Push({GetCurrentSizeIndex(), GetCurrentMathStyle()});
  SetMathStyle(style);
}

void TFmtContext::PopMathStyle() {
  if (m_mathStyles.Empty()) return;
  const TFmtMathStyleRecord record = m_mathStyles.Top();
  m_mathStyles.Drop();
  // The style's size is replaced by the recorded one: only that is selected.
  SetCurrentMathStyle(record.mathStyle);
  SetCurrentSizeIndex(record.sizeIndex);
  MakeFamilyCurrent(CurrentFamily(), this);
}

// Scripts are set at the script sizes relative to the base size: TeX's
// scriptscript, script and text sizes are indices 0, 2 and 5 of the normal
// size.
void TFmtContext::SetMathStyle(int style) {
  // Setting the style already in force keeps the current size, even one chosen apart from the
  // style.
  if (style == GetCurrentMathStyle()) return;
  SetCurrentMathStyle(style);
  int relative = style == kStyleScriptScript ? 0 : style == kStyleScript ? 2 : kNormalSizeIndex;
  SetCurrentSizeIndex(RelativeSizeIndex(relative));
  MakeFamilyCurrent(CurrentFamily(), this);
}

// ---------------------------------------------------------------------------
// Properties and lengths

TProperty* TFmtContext::FindPassLength(const char* name) {
  // The table is keyed by std::string, which must not be built from a null pointer. The answered
  // property stays owned by the table and lasts only until its entry is replaced or erased.
  if (!name) return nullptr;
  auto found = m_passLengths.find(name);
  return found == m_passLengths.end() ? nullptr : found->second.get();
}

TProperty* TFmtContext::GetProperty(const char* symbol, const char* key) {
  if (IsLengthKey(key))
    if (TProperty* length = FindPassLength(symbol)) return length;
  return m_document ? m_document->GetSymbolProperty(symbol, key) : GetSymbolProperty(symbol, key);
}

// This writes past the pass's table: if the pass holds a length under the same name, GetProperty
// goes on answering that one.
void TFmtContext::SetProperty(const char* symbol, const char* key, TProperty* value) {
  if (m_document)
    m_document->SetSymbolProperty(symbol, key, value);
  else
    SetSymbolProperty(symbol, key, value);
}

// The record outlives the call, so it keeps the interned texts of the name
// and key, not the caller's.
// A length keeps the value it had in the pass; none when the pass had not
// changed it, so the group's end returns it to the document's value.
void TFmtContext::SaveForUndo(const char* symbol, const char* key) {
  if (m_undo.empty() || !symbol || !key) return;
  const TProperty* current = IsLengthKey(key) ? FindPassLength(symbol) : GetProperty(symbol, key);
  m_undo.back().capsules.push_back(std::make_unique<TPropertyCapsule>(InternSymbol(symbol), InternSymbol(key), current));
}

void TFmtContext::SetLength(const char* name, const XObject* length) {
  // Saved before the checks below, so a call that then changes nothing still leaves a capsule,
  // which merely restores the same value when the group ends.
  SaveForUndo(name, g_symLENGTH);
  auto* property = dynamic_cast<TNodeProperty*>(GetProperty(name, g_symLENGTH));
  if (!property || !length) return;
  // The clone is finished before the old entry is freed, so length may be the very node that this
  // entry holds.
  m_passLengths[name] = std::make_unique<TNodeProperty>(length->Clone(), TRUE);
  PassLengthsChanged();
}

void TFmtContext::SetPassLength(const char* name, XObject* length) {
  if (!name || !length) {
    // The node belongs to this method from the call on, so it is deleted when it cannot be stored;
    // deleting null does nothing.
    delete length;
    return;
  }
  m_passLengths[name] = std::make_unique<TNodeProperty>(length, TRUE);
  PassLengthsChanged();
}

int TFmtContext::ScaleByLength(const char* name, double factor) {
  auto* property = dynamic_cast<TNodeProperty*>(GetProperty(name, g_symLENGTH));
  auto* length = property ? CheckedCast<TFmtUnitNode>(property->m_node) : nullptr;
  return length ? TFmtUnitNode::ScaledDeviceValue(length, this, factor) : 0;
}

// ---------------------------------------------------------------------------
// Labels and snapshots

void TFmtContext::DefineLabel(TFmtSequenceNode* name) {
  if (m_document) m_document->DefineLabel(name, m_labelTarget, m_labelValue);
}

std::unique_ptr<TFmtSnapshot> TFmtContext::TakeSnapshot() {
  // The present state is pushed as a group so that the shared stack includes it. The PopGroup
  // below removes it again and applies the values just read, and the bottom group keeps that pop
  // from being refused.
  PushGroup();
  auto snapshot = std::make_unique<TFmtSnapshot>();
  snapshot->enumerateDepth = m_enumerateDepth;
  snapshot->itemizeDepth = m_itemizeDepth;
  snapshot->leftMargin = m_leftMargin;
  snapshot->rightMargin = m_rightMargin;
  snapshot->top = m_top;
  snapshot->lists = m_lists;
  snapshot->groups = m_groups;
  snapshot->mathStyles = m_mathStyles;
  snapshot->quoteIndents = m_quoteIndents;
  // Lengths are cloned only for the first snapshot after a change; later ones share that table
  // until PassLengthsChanged drops it.
  if (!m_frozenLengths) {
    auto lengths = std::make_shared<TFmtLengthTable>();
    for (auto& [name, length] : m_passLengths) (*lengths)[name].reset(length->Clone());
    m_frozenLengths = std::move(lengths);
  }
  snapshot->lengths = m_frozenLengths;
  PopGroup(0);
  return snapshot;
}

// The restored stacks share the snapshot's entries; what the snapshot's
// moment had is applied group by group, oldest first, as it was built.
void TFmtContext::RestoreSnapshot(const TFmtSnapshot* snapshot) {
  if (!snapshot) return;
  while (!m_lists.Empty()) PopListEnvironment(-1, 0);
  while (!m_mathStyles.Empty()) PopMathStyle();
  while (!m_groups.Empty()) PopGroup(1);
  // The loops above popped each entry instead of clearing the stacks, so properties saved by open
  // groups were set back before the snapshot's state replaces them.
  m_enumerateDepth = m_itemizeDepth = 0;
  m_leftMargin = m_rightMargin = m_top = 0;
  m_lists = snapshot->lists;
  m_groups = snapshot->groups;
  // Each restored group starts with an empty undo record, so closing it sets back only properties
  // changed after the restore.
  m_undo.resize(m_groups.Size());
  // The state last applied is the one of the moment of the snapshot; that
  // newest state is the one TakeSnapshot pushed.
  m_groups.ForEachOldestFirst([this](const TFmtGroupState& group) { ApplyGroupState(group, nullptr); });
  // Taken with 3 groups open, a snapshot holds 4 states; dropping the extra one leaves 3 groups
  // while its values stay in force.
  if (m_groups.Size() > 1) {
    m_groups.Drop();
    m_undo.pop_back();
  }
  // At least one group must remain, as PopGroup and TakeSnapshot rely on a bottom group.
  if (m_groups.Empty()) PushGroup();
  m_enumerateDepth = snapshot->enumerateDepth;
  m_itemizeDepth = snapshot->itemizeDepth;
  m_leftMargin = snapshot->leftMargin;
  m_rightMargin = snapshot->rightMargin;
  m_top = snapshot->top;
  m_quoteIndents = snapshot->quoteIndents;
  // The snapshot's table is shared and constant, so the pass gets clones that it can replace.
  m_passLengths.clear();
  if (snapshot->lengths)
    for (auto& [name, length] : *snapshot->lengths) m_passLengths[name].reset(length->Clone());
  // The pass's lengths now equal the snapshot's, so the next snapshot can share this table without
  // copying. This must follow the last change to m_passLengths.
  m_frozenLengths = snapshot->lengths;
}

BOOL TFmtContext::IsRecompositionSkipped() const { return m_document && m_document->GetRecomposeMode() == 2; }

// ---------------------------------------------------------------------------
// Page breaks

// The break stands at the node's top; it is kept only when it could be
// placed on a path below the document's body, the places pages start at.
TFmtPageBreakNode* TFmtContext::CreatePageBreakAfter(TFmtNode* node) {
  if (!m_document || !node) return nullptr;
  auto* pageBreak = new TFmtPageBreakNode(node);
  // With y growing upward, the top is the position plus the height: y = -200 and a height of 30
  // place the break at -170.
  pageBreak->SetPosition(node->GetX(), node->GetY() + node->GetExtent().height);
  pageBreak->ComputeExtent(this);
  // Nothing here keeps the break, so the caller receives it to look after; one without a path is
  // deleted at once.
  if (pageBreak->GetNodePath()) return pageBreak;
  TFmtNode::DeleteNode(pageBreak);
  return nullptr;
}

void TFmtContext::RestoreStateForPage(int n) {
  auto* start = m_document ? CheckedCast<TFmtPageBreakNode>(m_document->GetPageStartNode(n)) : nullptr;
  // A page without a start node, or whose start has no snapshot, leaves the present state as it
  // is.
  if (start && start->GetSnapshot()) RestoreSnapshot(start->GetSnapshot());
}

TFmtNode* TFmtContext::NodeBelowOnPage(TFmtNode* node, int n) {
  auto* start = m_document ? CheckedCast<TFmtPageBreakNode>(m_document->GetPageStartNode(n)) : nullptr;
  if (!start || !start->GetNodePath()) return nullptr;
  return start->NodeBelow(node);
}
