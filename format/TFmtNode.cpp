#include "format/TFmtNode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XNode.h"
#include "core/XNodeList.h"
#include "core/XText.h"
#include "core/XTextData.h"
#include "core/XType.h"
#include "format/CLiveContent.h"
#include "format/FmtColors.h"
#include "format/FormulaWords.h"
#include "format/MathMLOutput.h"
#include "format/NodeAreaCollector.h"
#include "format/PlainDrawing.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtContext.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/CWnd.h"

IMPLEMENT_XTYPE(TFmtNode)

namespace {

constexpr QVDomNodeTable kNodeTable = xdom::NodeEntries();

}  // namespace

void TFmtNode::RegisterType(XType& t) {
  t.Describe({"TFmtNode", "#node", 0, &g_atomTex, &XObject::classType, &XType::CreateObject<TFmtNode>,
              &xdom::ToOwnInterface<TFmtNode>, &xdom::FromOwnInterface});
}

// ----- Construction -----

namespace {

// One count for the process, not one per thread: storage per thread in a
// module loaded late is what the leak checker's scan of threads cannot
// always reach.
std::atomic<long long> g_nodesMade{0};

void CountNodeMade() { g_nodesMade.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

long long TFmtNode::NodesMade() { return g_nodesMade.load(std::memory_order_relaxed); }

TFmtNode::TFmtNode() : m_interface(&kNodeTable, this) {
  CountNodeMade();
  SetUpCompanion();
}

// XObject's copy has cloned the source's companion. The clone is kept when
// the registry shows it as an XNode (plain and character-data companions);
// an XElement records no base, so element classes get a new XNode here,
// which their own set-up replaces by a new XElement.
TFmtNode::TFmtNode(const TFmtNode& source)
    : XDomNode(source), m_flags(source.m_flags & kOwnFlags), m_x(source.m_x), m_y(source.m_y),
      m_extent(source.m_extent), m_interface(&kNodeTable, this) {
  CountNodeMade();
  SetUpCompanion();
}

TFmtNode::TFmtNode(XObject* companion) : XDomNode(companion), m_interface(&kNodeTable, this) { CountNodeMade(); }

TFmtNode::TFmtNode(const TFmtNode& source, XObject* companion)
    : XDomNode(source, companion), m_flags(source.m_flags & kOwnFlags), m_x(source.m_x), m_y(source.m_y),
      m_extent(source.m_extent), m_interface(&kNodeTable, this) {
  CountNodeMade();
}

TFmtNode::TFmtNode(MadeOnFirstUse late) : XDomNode(late), m_interface(&kNodeTable, this) { CountNodeMade(); }

TFmtNode::TFmtNode(const TFmtNode& source, NewOnFirstUse fresh)
    : XDomNode(source, fresh), m_flags(source.m_flags & kOwnFlags), m_x(source.m_x), m_y(source.m_y),
      m_extent(source.m_extent), m_interface(&kNodeTable, this) {
  CountNodeMade();
}

TFmtNode::TFmtNode(const TFmtNode& source, MadeOnFirstUse late)
    : XDomNode(source, late), m_flags(source.m_flags & kOwnFlags), m_x(source.m_x), m_y(source.m_y),
      m_extent(source.m_extent), m_interface(&kNodeTable, this) {
  CountNodeMade();
  if (IsImplementationMade()) SetUpCompanion();
}

TFmtNode::~TFmtNode() { m_flags &= uint8_t(~kOwnFlags); }

void TFmtNode::SetUpCompanion() {
  if (CastToType(&XNode::classType, GetImplementation())) {
    // A cloned companion starts without parent; its outer is this node.
    return;
  }
  SetImplementation(new XNode);
}

XObject* TFmtNode::Clone() const { return new TFmtNode(*this); }

TFmtNode* TFmtNode::Duplicate() { return static_cast<TFmtNode*>(Clone()); }

// ----- The DOM hooks, served by the companion -----

const char* TFmtNode::NodeNameImpl() { return Companion()->NodeNameImpl(); }
const char* TFmtNode::NodeValueImpl() { return Companion()->NodeValueImpl(); }
void TFmtNode::SetNodeValueImpl(const char* value) { Companion()->SetNodeValueImpl(value); }
int TFmtNode::NodeTypeImpl() { return Companion()->NodeTypeImpl(); }
// Until the companion is made the node keeps its parent link itself, as its
// late link. A parent link may hold the parent's companion or, when the
// parent's own companion was still to be made when it adopted the child,
// the parent itself; GetOuterOf reads both as the parent.
XDomNode* TFmtNode::ParentNodeImpl() { return ParentLinkOfOuter(); }

// The list shows the children as they stand whenever it is read: layout
// adds and deletes children too (item labels, what follows \enddocument),
// and a node it deletes must not stay listed.
XNodeList* TFmtNode::ChildNodesImpl() {
  if (Companion()->EnsureChildList()) {
    FillChildList();
    StampChildList();
  } else if (ChildListNeedsFilling()) {
    RefreshChildList();
  }
  return Companion()->ChildNodesImpl();
}

BOOL TFmtNode::ChildListNeedsFilling() {
  XNodeList* list = CompanionChildList();
  return list && !list->HasSourceStamp();
}

void TFmtNode::StampChildList() {
  if (XNodeList* list = CompanionChildList()) list->SetSourceStamp(0);
}

XNodeList* TFmtNode::CompanionChildList() const {
  if (!IsImplementationMade()) return nullptr;
  XNode* companion = AsXNode(Companion());
  return companion ? companion->GetChildListIfMade() : nullptr;
}

void TFmtNode::ChildListChanged() { RefreshChildList(); }

void TFmtNode::ChildListAppended() {
  if (!ChildListIsCurrent()) ChildListChanged();
}

int TFmtNode::ChildListPlace(QVDomNode* entry) {
  if (!ChildListIsCurrent()) return -1;
  XNodeList* list = CompanionChildList();
  return entry ? list->IndexOf(entry) : list->getLength();
}

void TFmtNode::ChildListEdited(int place, int removed, QVDomNode* inserted) {
  XNodeList* list = CompanionChildList();
  if (place < 0 || !list || place + removed > list->getLength()) {
    ChildListChanged();
    return;
  }
  for (int k = 0; k < removed; ++k) list->RemoveAt(place);
  if (inserted) list->InsertAt(place, inserted);
  const int seams = inserted ? 2 : 1;
  for (int k = place; k < place + seams; ++k) {
    if (!ChildListSeamHolds(list, k)) {
      ChildListChanged();
      return;
    }
  }
  StampChildList();
}

namespace {

// The first child an entry of a child list stands for: the first part of a
// text that spans parts, else the node itself.
TFmtNode* FirstChildOfEntry(QVDomNode* entry) {
  XDomNode* node = DomNodeFromInterface(entry);
  auto* text = CheckedCast<XTextData>(node);
  if (text && text->GetPartCount() > 0) return ToFmtNode(GetOuterOf(text->FirstPart()));
  return ToFmtNode(GetOuterOf(node));
}

}  // namespace

BOOL TFmtNode::ChildListSeamHolds(XNodeList* list, int index) {
  QVDomNode* before = list->item(index - 1);
  QVDomNode* after = list->item(index);
  TFmtNode* next = nullptr;
  if (after) {
    next = FirstChildOfEntry(after);
    if (!next || InterfaceFromNode(next) != after) return FALSE;
  }
  // The last child when there is no entry after the seam. The walk must
  // lead back from PREVIOUS to NEXT: a node that the walk does not hold
  // answers no previous child either.
  TFmtNode* previous = PreviousChild(next);
  if (NextChild(previous) != next) return FALSE;
  if (!previous) return before == nullptr;
  return before && InterfaceFromNode(previous) == before;
}

XDomNode* TFmtNode::FirstChildImpl() { return static_cast<XDomNode*>(GetImplementationOf(NextChild(nullptr))); }
XDomNode* TFmtNode::LastChildImpl() { return static_cast<XDomNode*>(GetImplementationOf(PreviousChild(nullptr))); }
XDomNode* TFmtNode::PreviousSiblingImpl() { return Companion()->PreviousSiblingImpl(); }
XDomNode* TFmtNode::NextSiblingImpl() { return Companion()->NextSiblingImpl(); }
XNamedNodeMap* TFmtNode::AttributesImpl() { return Companion()->AttributesImpl(); }
XDocument* TFmtNode::OwnerDocumentImpl() { return Companion()->OwnerDocumentImpl(); }

XDomNode* TFmtNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  return Companion()->InsertBeforeImpl(newChild, refChild);
}
XDomNode* TFmtNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  return Companion()->ReplaceChildImpl(newChild, oldChild);
}
XDomNode* TFmtNode::RemoveChildImpl(XDomNode* oldChild) { return Companion()->RemoveChildImpl(oldChild); }
XDomNode* TFmtNode::AppendChildImpl(XDomNode* newChild) { return Companion()->AppendChildImpl(newChild); }
BOOL TFmtNode::HasChildNodesImpl() { return Companion()->HasChildNodesImpl(); }
XDomNode* TFmtNode::CloneNodeImpl(BOOL deep) { return Companion()->CloneNodeImpl(deep); }
const char* TFmtNode::GetNamespaceName() { return Companion()->GetNamespaceName(); }
void TFmtNode::SetNodeName(const char* name) { Companion()->SetNodeName(name); }
BOOL TFmtNode::HasNodeName(const char* name) { return Companion()->HasNodeName(name); }
void TFmtNode::SetParent(XDomNode* parent) { SetParentLinkOfOuter(parent); }

// A node whose companion is still to be made adopts, lets go of and deletes
// its children as its companion would, with itself as their parent.
void TFmtNode::AdoptChild(XDomNode* child) {
  if (IsImplementationMade())
    Companion()->AdoptChild(child);
  else if (child)
    child->SetParent(this);
}

void TFmtNode::DetachChild(XDomNode* child) {
  if (IsImplementationMade())
    Companion()->DetachChild(child);
  else if (child)
    child->SetParent(nullptr);
}

void TFmtNode::DeleteChild(XDomNode* child) {
  if (IsImplementationMade())
    Companion()->DeleteChild(child);
  else
    XNode::DeleteChildObject(child);
}
BOOL TFmtNode::EnsureChildList() { return Companion()->EnsureChildList(); }

// A companion still to be made has no child list to refresh.
void TFmtNode::RefreshChildList() {
  if (!IsImplementationMade()) return;
  Companion()->ChildNodesImpl();
  Companion()->RefreshChildList();
  FillChildList();
  StampChildList();
}

void TFmtNode::FillChildList() {
  for (TFmtNode* child = NextChild(nullptr); child; child = NextChild(child)) AddToChildList(InterfaceFromNode(child));
}

void TFmtNode::AddToChildList(QVDomNode* child) { Companion()->AddToChildList(child); }
BOOL TFmtNode::IsEmpty() {
  if (!IsImplementationMade()) return NextChild(nullptr) == nullptr;
  return Companion()->IsEmpty();
}

// ----- Base behaviour of the node's operations -----

CString& TFmtNode::GetDescription(CString& text) {
  text.Empty();
  text += "general expression";
  return text;
}

void TFmtNode::GetBoundingRect(RECT* rect) {
  rect->left = m_x;
  rect->top = SaturatedAdd(m_y, m_extent.height);
  rect->right = SaturatedAdd(m_x, m_extent.width);
  rect->bottom = SaturatedSubtract(m_y, m_extent.depth);
}

BOOL TFmtNode::GetCaretPoint(POINT* point) {
  point->x = m_x;
  point->y = m_y;
  if (m_extent.width == 0) return FALSE;
  if (m_extent.depth != 0) return TRUE;
  if (m_extent.height == 0) return FALSE;
  // A box that stands on its baseline: the caret sits just above it.
  point->y = m_y + 1;
  return TRUE;
}

void TFmtNode::SetFocus(CWnd* window) {
  if (window) window->SetFocus();
}

BOOL TFmtNode::HitTest(POINT point) { return m_extent.ExtentContainsPoint(POINT{m_x, m_y}, point) != 0; }

void TFmtNode::WriteMathML(CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  WriteMathMLLeaf(text, "mi", "UNKNOWN");
}

void TFmtNode::WriteLaTeXGroup(CString& text, int& column) {
  text += '{';
  ++column;
  WriteLaTeX(text, column);
  text += '}';
  ++column;
}

int TFmtNode::WriteLaTeXOptional(CString& text, int& column) {
  text += '[';
  ++column;
  WriteLaTeX(text, column);
  text += ']';
  ++column;
  return column;
}

TFmtNode* TFmtNode::ChildAtPoint(POINT point) {
  for (TFmtNode* child = NextChild(nullptr); child; child = NextChild(child))
    if (child->HitTest(point)) return child;
  return nullptr;
}

TFmtNode* TFmtNode::CollectChildrenInRect(CNodeAreaCollector* collector) {
  if (!collector) return nullptr;
  for (TFmtNode* child = NextChild(nullptr); child; child = NextChild(child)) collector->Add(child);
  return nullptr;
}

// ----- Tree -----

TFmtNode* ToFmtNode(XObject* object) {
  while (XText* text = CheckedCast<XText>(object)) {
    if (text->GetPartCount() != 1) break;
    XObject* part = GetOuterOf(text->FirstPart());
    if (part == object) break;
    object = part;
  }
  return CheckedCast<TFmtNode>(object);
}

TFmtNode* TFmtNode::GetParent() { return ToFmtNode(GetOuterOf(ParentNodeImpl())); }

TFmtNode* TFmtNode::GetRoot() {
  TFmtNode* node = this;
  while (TFmtNode* parent = node->GetParent()) node = parent;
  return node;
}

TFmtNode* TFmtNode::GetTopLevelNode() {
  TFmtNode* node = this;
  for (TFmtNode* parent = node->GetParent(); parent && parent->GetParent(); parent = parent->GetParent())
    node = parent;
  return node;
}

BOOL TFmtNode::MatchNextChild(TFmtNode*& marker, TFmtNode* candidate) {
  if (!marker) return TRUE;
  if (candidate == marker) marker = nullptr;
  return FALSE;
}

long long TFmtNode::CountSubtreeNodes(long long limit) {
  long long nodes = 0;
  WalkSubtree([&](TFmtNode* node, int) {
    ++nodes;
    if (node->IsLiveContent()) {
      // What the node shows stands in for its display, which a copy of the
      // node builds again.
      if (CLiveContent* source = static_cast<TFmtContentNode*>(node)->GetSource())
        nodes += source->CountNodes(limit - nodes);
      return nodes > limit ? TFmtWalk::kStop : TFmtWalk::kSkipChildren;
    }
    return nodes > limit ? TFmtWalk::kStop : TFmtWalk::kEnter;
  });
  return nodes;
}

void TFmtNode::ForEachNode(void (*function)(TFmtNode* node)) {
  WalkSubtree([function](TFmtNode* node, int) { function(node); });
}

void TFmtNode::ForEachNode(void (*function)(TFmtNode* node, void* data), void* data) {
  WalkSubtree([function, data](TFmtNode* node, int) { function(node, data); });
}

int TFmtNode::GetDepth() {
  int depth = 0;
  for (TFmtNode* parent = GetParent(); parent; parent = parent->GetParent()) ++depth;
  return depth;
}

int TFmtNode::GetSubtreeHeight() {
  int height = 0;
  WalkSubtree([&height](TFmtNode*, int level) {
    if (level > height) height = level;
  });
  return height;
}

void TFmtNode::CheckRoomFor(TFmtNode* child, int levels) {
  if (child && GetDepth() + levels + child->GetSubtreeHeight() > kMaxFmtTreeDepth)
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

int TFmtNode::PrepareSlotEdit(std::initializer_list<TFmtNode*> children, XDomNode* newChild, XDomNode* oldChild,
                              const TFmtSlotRules& rules, TFmtNode** replacement) {
  TFmtNode* old = ToFmtNode(GetOuterOf(oldChild));
  int index = 0;
  for (TFmtNode* child : children) {
    if (old && child == old) break;
    ++index;
  }
  if (index == int(children.size())) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  TFmtNode* node = newChild ? ToFmtNode(GetOuterOf(newChild)) : nullptr;
  const bool taken = node && (!rules.accepts || rules.accepts(node));
  if (newChild && !taken) {
    if (!rules.emptiesForRefused) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
    node = nullptr;
  }
  CheckRoomFor(node, rules.levels);
  *replacement = node;
  return index;
}

namespace {

TFmtNode* StepToLeaf(TFmtNode* node, TFmtNode* marker, bool forward) {
  while (node) {
    TFmtNode* child = forward ? node->NextChild(marker) : node->PreviousChild(marker);
    if (child) {
      node = child;
      marker = nullptr;
      continue;
    }
    if (node->IsTextLeaf()) return node;
    marker = node;
    node = node->GetParent();
  }
  return nullptr;
}

}  // namespace

TFmtNode* TFmtNode::NextLeaf(TFmtNode* after) { return StepToLeaf(this, after, true); }

TFmtNode* TFmtNode::PreviousLeaf(TFmtNode* after) { return StepToLeaf(this, after, false); }

namespace {

// What the companion edits of the tree hand to the parent's companion: the
// child's companion, or the child itself while its companion is still to be
// made (the child then keeps the parent link, and deleting it deletes
// the child), so that building and taking down a tree makes no companion.
XDomNode* ChildForEdit(TFmtNode* child) {
  if (!child->IsImplementationMade()) return child;
  return static_cast<XDomNode*>(child->GetImplementation());
}

}  // namespace

// A node the DOM made is owned by its document until it joins a tree; a
// tree that adopts it now owns it, so the document must not free it too.
// (A node whose companion is still to be made was never handed to the DOM.)
void TFmtNode::AdoptChildNode(TFmtNode* child) {
  if (!child) return;
  XDomNode* companion = ChildForEdit(child);
  if (XNode* node = AsXNode(companion))
    if (XDocument* document = node->GetOwnerDocumentField()) document->RemoveDetachedNode(child->GetInterface());
  AdoptChild(companion);
}

void TFmtNode::DetachChildNode(TFmtNode* child) {
  if (child) DetachChild(ChildForEdit(child));
}

void TFmtNode::DeleteChildNode(TFmtNode* child) {
  if (child) DeleteChild(ChildForEdit(child));
}

void TFmtNode::DeleteNode(TFmtNode* node) { DeleteDeferred(node); }

// ----- Selection -----

void TFmtNode::SetSelected(BOOL selected) {
  WalkSubtree([selected](TFmtNode* node, int) {
    node->SetFlag(kFlagSelected, selected);
    if (!selected) node->ClearHighlight();
  });
}

void TFmtNode::SetHighlighted(BOOL highlighted) {
  WalkSubtree([highlighted](TFmtNode* node, int) { node->SetFlag(kFlagHighlighted, highlighted); });
}

BOOL TFmtNode::HasSameBoundingRect(TFmtNode* other) {
  if (!other) return FALSE;
  RECT a, b;
  GetBoundingRect(&a);
  other->GetBoundingRect(&b);
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ----- Drawing -----

void TFmtNode::DrawFocusFrame(TFmtContext* context) {
  RECT rect;
  GetBoundingRect(&rect);
  context->DrawSelectionFrame(rect);
}

namespace {

// The states as drawing shows them: none on a printed page.
bool ShowsSelected(const TFmtNode* node) { return node->IsSelected() && !TFmtPlainDrawing::Active(); }
bool ShowsHighlighted(const TFmtNode* node) { return node->IsHighlighted() && !TFmtPlainDrawing::Active(); }

}  // namespace

void TFmtNode::DrawBackground(TFmtContext* context) {
  if (m_extent.width == 0) return;
  bool fill = ShowsSelected(this) || ShowsHighlighted(this);
  if (!fill && IsLiveContent() && !context->GetBackgroundSet())
    fill = GetStyleBackground(kColorActiveMath) != GetStyleBackground(kColorStandard);
  if (!fill) return;
  CBrush brush(GetBackgroundColor());
  RECT rect;
  GetBoundingRect(&rect);
  context->FillRect(rect, &brush);
}

BOOL TFmtNode::NeedsDrawing(TFmtContext* context) {
  if (IsAlwaysDraw() || context->GetBoxed()) return TRUE;
  RECT rect;
  GetBoundingRect(&rect);
  const int margin = 6 * UnitsPerPoint();
  rect.top = SaturatedAdd(rect.top, margin);  // y grows upward
  rect.bottom = SaturatedSubtract(rect.bottom, margin);
  return context->IntersectsClipBox(&rect);
}

COLORREF TFmtNode::StateColor(COLORREF start, COLORREF selection, COLORREF highlight) {
  const bool selected = ShowsSelected(this), highlighted = ShowsHighlighted(this);
  if (selected && highlighted) return selection ^ highlight;
  if (selected) return selection;
  if (highlighted) return highlight;
  return start;
}

COLORREF TFmtNode::GetBackgroundColor() {
  const int start = IsLiveContent() ? kColorActiveMath : kColorStandard;
  return StateColor(GetStyleBackground(start), GetStyleBackground(kColorSelection),
                    GetStyleBackground(kColorHighlight));
}

COLORREF TFmtNode::GetStateTextColor() {
  const int start = IsLiveContent() ? kColorActiveMath : kColorStandard;
  return StateColor(GetStyleForeground(start), GetStyleForeground(kColorSelection),
                    GetStyleForeground(kColorHighlight));
}

BOOL TFmtNode::UsesStateColors() { return ShowsSelected(this) || ShowsHighlighted(this) || IsLiveContent(); }

COLORREF TFmtNode::AutomaticColor(int index) {
  if (UsesStateColors()) return GetStateTextColor();
  if (GetColorSwitch() && GetAutoColorState(nullptr)) return GetAutoColor(index);
  return GetCurrentTextColor(nullptr);
}

COLORREF TFmtNode::GetDelimiterColor() { return AutomaticColor(kAutoDelimiters); }

COLORREF TFmtNode::GetLineColor() { return AutomaticColor(kAutoLines); }

// While the frame is open, nested colour changes land in it, so the context
// keeps the state colour; the logical colour and the expression-colouring
// state come back at the pop.
bool TFmtNode::PushHighlightColors(TFmtContext* context) {
  if (!UsesStateColors()) return false;
  PushColorFrame(GetAutoColorState(context), GetCurrentTextColor(context));
  SetColorizeExpressions(FALSE);
  context->SetTextColor(GetStateTextColor());
  return true;
}

void TFmtNode::PopHighlightColors(TFmtContext* context) {
  int state = 0;
  COLORREF colour = 0;
  if (!PopColorFrame(&state, &colour)) return;
  SetAutoColorState(context, state);
  SetCurrentTextColor(context, colour);
}

// ----- Measuring -----

// The sized font keeps each glyph's measures once taken, and selects
// itself for the measuring of a glyph it has not measured yet, so no
// selection of the font is needed around the questions.
void TFmtNode::SetExtentFromText(int code, TFmtContext* context, TSizedFont* font) {
  TSizedFont* current = font ? font : GetCurrentSizedFont();
  if (current)
    m_extent.Set(current->GetGlyphHeight(code, context), current->GetGlyphDepth(code, context),
                 current->GetCharWidth(code, context));
}

TFmtNode* CreateFmtNodeByClass(const char* className, const void* argument) {
  if (!className) return nullptr;
  const char* name = InternSymbol(className);
  XType* type = FindFirstTypeOfName(name);
  if (!type || type->GetClassName() != name || !type->IsKindOf(&TFmtNode::classType))
    return nullptr;
  XObject* made = type->Create(argument);
  TFmtNode* node = CheckedCast<TFmtNode>(made);
  if (!node) delete made;
  return node;
}

BOOL IsFmtNodeOfClass(TFmtNode* node, const char* className) {
  if (!node || !className) return FALSE;
  XType* type = FindFirstTypeOfName(InternSymbol(className));
  return type && CastToType(type, node);
}

BOOL IsExactFmtClass(TFmtNode* node, const char* className) {
  return node && className && node->GetType()->GetClassName() == InternSymbol(className);
}

BOOL IsDocumentNode(TFmtNode* node) {
  auto* document = dynamic_cast<IFmtDocument*>(node);
  return document && document->GetDocumentNode() == node ? TRUE : FALSE;
}

// ----- Writers -----

namespace {

// Candidates of PickVerbDelimiter that a piece may use up before it must
// end: when a text holds all of them, it is written as consecutive \verb
// pieces, each with a delimiter its own piece does not contain.
bool IsDelimiterCandidate(char c) { return c && std::strchr(VerbDelimiterCandidates(), c); }

void AppendVerb(const CString& piece, CString& output, int& column) {
  const char delimiter = PickVerbDelimiter(piece);
  output += "\\verb";
  output += delimiter;
  output += piece;
  output += delimiter;
  column += 7 + piece.GetLength();
}

}  // namespace

CString BracedRawText(const CString& text) {
  const std::string_view s(text.c_str(), size_t(text.GetLength()));
  std::vector<bool> unpaired(s.size(), false);
  std::vector<size_t> open;
  bool changed = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '{') {
      open.push_back(i);
    } else if (s[i] == '}') {
      if (open.empty())
        unpaired[i] = changed = true;
      else
        open.pop_back();
    } else if (s[i] == '%') {
      changed = true;
    }
  }
  for (size_t i : open) unpaired[i] = changed = true;
  if (!changed) return text;
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[i];
      out += s[++i];
      continue;
    }
    if (unpaired[i] || s[i] == '%') out += '\\';
    out += s[i];
  }
  return CString(out.c_str());
}

namespace {

CString TeXTextArgumentOf(const char* text, bool bracketed, bool formula) {
  std::string out;
  char previous = 0;
  auto code = [&out](unsigned char c) {
    out += "{\\char";
    out += std::to_string(unsigned(c));
    out += '}';
  };
  for (const char* p = text ? text : ""; *p; previous = *p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::strchr("%{}$&#_", c)) {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F || std::strchr("\\^~", c) || (c == ' ' && (formula || previous == ' ' || previous == 0)) ||
               (c == '`' && (previous == '`' || previous == '?' || previous == '!')) ||
               (c == '\'' && previous == '\'') || (bracketed && (c == '[' || c == ']'))) {
      code(c);
    } else {
      out += char(c);
    }
  }
  return CString(out.c_str());
}

}  // namespace

CString TeXTextArgument(const char* text, bool bracketed) { return TeXTextArgumentOf(text, bracketed, false); }

CString TeXTextArgumentWhere(TFmtNode* node, const char* text, bool bracketed) {
  return TeXTextArgumentOf(text, bracketed, IsFormulaWord(node));
}

namespace {

// A text without line feeds as \verb pieces: each with a delimiter it does
// not contain (a text that holds every candidate is cut where its piece
// would use the last one up); a carriage return, which would end a \verb's
// line, by its code. Nothing for an empty text.
void AppendVerbPieces(const char* text, CString& output, int& column) {
  CString piece;
  std::vector<bool> used(256, false);
  int usedCount = 0;
  const int candidateCount = int(std::strlen(VerbDelimiterCandidates()));
  auto flush = [&] {
    if (!piece.IsEmpty()) AppendVerb(piece, output, column);
    piece.Empty();
    used.assign(256, false);
    usedCount = 0;
  };
  for (const char* c = text; *c; ++c) {
    if (*c == '\r') {
      flush();
      output += "{\\char13}";
      column += 9;
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(*c);
    if (IsDelimiterCandidate(*c) && !used[u]) {
      if (usedCount + 1 == candidateCount) flush();
      used[u] = true;
      ++usedCount;
    }
    piece += *c;
  }
  flush();
}

// The lines of a text: cut at each line feed, a carriage return before it
// dropped (the end of a CR LF line).
std::vector<CString> LinesOf(const char* text) {
  std::vector<CString> lines(1);
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      CString& line = lines.back();
      if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r') line.Delete(line.GetLength() - 1);
      lines.emplace_back();
      continue;
    }
    lines.back() += *c;
  }
  return lines;
}

}  // namespace

bool IsVerbatimEnvironmentLine(const char* line) {
  return line && !std::strstr(line, "\\end{verbatim}") && !std::strpbrk(line, "\r\n");
}

void WriteVerbatimLines(const std::vector<CString>& lines, CString& output, int& column) {
  // The block stands in its line as a box: a line end beside it would be
  // read as a blank, so both are hidden.
  EnsureLineStartUnread(output, column);
  // A line of one blank is how the readers keep an empty line: it is
  // written as the empty line it was read from.
  auto empty = [](const CString& line) { return line.IsEmpty() || line == " "; };
  if (std::all_of(lines.begin(), lines.end(), [](const CString& line) { return IsVerbatimEnvironmentLine(line); })) {
    output += "\\begin{verbatim}\n";
    for (const CString& line : lines) {
      if (!empty(line)) output += line;
      output += '\n';
    }
    output += "\\end{verbatim}";
    column = 14;
    EnsureLineStartUnread(output, column);
    return;
  }
  output += "\\verbatimlines{%\n";
  column = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      output += "\\\\%\n";
      column = 0;
    }
    if (empty(lines[i])) {
      output += "\\verb||";
      column += 7;
      continue;
    }
    // A line feed inside a line is written by its code.
    const std::vector<CString> parts = LinesOf(lines[i]);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) {
        output += "{\\char10}";
        column += 9;
      }
      AppendVerbPieces(parts[k], output, column);
    }
  }
  output += '}';
  ++column;
  EnsureLineStartUnread(output, column);
}

void WriteVerbatim(const char* text, CString& output, int& column, BOOL forced) {
  if (!text) text = "";
  if (forced || std::strchr(text, '\n')) {
    WriteVerbatimLines(LinesOf(text), output, column);
    return;
  }
  // Written as \verb even when it starts with one: a text is no LaTeX.
  if (!*text) {
    AppendVerb(CString(), output, column);
    return;
  }
  AppendVerbPieces(text, output, column);
}
