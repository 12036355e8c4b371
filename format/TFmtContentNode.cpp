/*
 * Shows a live source object inside the formatter's tree by building a display node from it and
 * passing layout and drawing on to that display. RefreshContent compares the source's revision
 * with the cached one and rebuilds when the source is ahead; layout, drawing and MathML go through
 * it, while CurrentDisplay looks without building. LaTeX, plain text and the queries about
 * operator and arguments come straight from the source. Node and source are linked both ways:
 * SetSource attaches and detaches, and SourceGone breaks the link when the source goes first.
 */
#include "format/TFmtContentNode.h"

#include <algorithm>

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/CLiveContent.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"

IMPLEMENT_XTYPE(TFmtContentNode)

void TFmtContentNode::RegisterType(XType& t) {
  // The factory makes a node without a source, so the methods have to cope with a null m_source.
  t.Describe({"TFmtContentNode", "content", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              [](const void*) -> XObject* { return new TFmtContentNode; },
              &xdom::ToOwnInterface<TFmtContentNode>, &xdom::FromOwnInterface});
}

// The display is made when the node is first laid out, drawn or written:
// a node only shows what a display built for its source's revision holds
// (CurrentDisplay), and most nodes an expression makes for itself are
// never shown.
TFmtContentNode::TFmtContentNode() = default;

TFmtContentNode::TFmtContentNode(CLiveContent* source) { SetSource(source); }

// The copy attaches itself to the same source; neither the display nor the ownership flag is
// carried over here.
TFmtContentNode::TFmtContentNode(const TFmtContentNode& source) : TFmtEltNode(source) { SetSource(source.m_source); }

TFmtContentNode::~TFmtContentNode() {
  // Comes before the flags are cleared, because SetSource reads the ownership flag to decide
  // whether to delete the source; the other order would leak an owned one.
  SetSource(nullptr);
  m_contentFlags = 0;
  ReplaceDisplay(nullptr);
}

XObject* TFmtContentNode::Clone() const { return new TFmtContentNode(*this); }

TFmtContentNode* TFmtContentNode::Duplicate() { return static_cast<TFmtContentNode*>(Clone()); }

void TFmtContentNode::SetOwnsSource(BOOL owns) {
  m_contentFlags = owns ? uint8_t(m_contentFlags | kOwnsSource) : uint8_t(m_contentFlags & ~kOwnsSource);
}

void TFmtContentNode::SetSource(CLiveContent* source) {
  CLiveContent* previous = m_source;
  // Null while the old source is detached and deleted, so a SourceGone call arriving meanwhile
  // fails its comparison and returns.
  m_source = nullptr;
  if (previous) {
    previous->DetachNode(this);
    // Setting the same source again detaches and reattaches it without deleting it.
    if (OwnsSource() && previous != source) delete previous;
  }
  m_source = source;
  if (m_source) m_source->AttachNode(this);
}

// Deleting the source from here would delete it twice: it is on its way.
void TFmtContentNode::SourceGone(CLiveContent* source) {
  if (source != m_source) return;
  m_source = nullptr;
  // Left set, the flag would make this node delete a source given to it later.
  SetOwnsSource(FALSE);
  source->DetachNode(this);
}

void TFmtContentNode::ReplaceDisplay(TFmtNode* display) {
  // The old display goes before the new one is stored, so the argument must not be the display
  // already held.
  if (m_display) DeleteChildNode(m_display);
  m_display = display;
  if (m_display) AdoptChildNode(m_display);
}

TFmtNode* TFmtContentNode::RefreshContent() {
  if (!m_source) return nullptr;
  if (m_source->GetRevision() > m_cachedRevision) {
    // Recorded before building: with 3 cached and the source at 4, 4 is stored, and if building
    // raises the source to 5, the next call builds again.
    m_cachedRevision = m_source->GetRevision();
    ReplaceDisplay(NestedTooDeep() ? BuildLaTeXWord() : m_source->BuildDisplay());
  }
  return m_display;
}

// The node's level among content nodes, from the nearest one around it
// (whose level was taken when it built the display this node is in).
bool TFmtContentNode::NestedTooDeep() {
  int level = 1;
  for (TFmtNode* node = GetParent(); node; node = node->GetParent())
    if (node->IsLiveContent()) {
      // An outermost content node has level 1, one inside its display level 2. The cast relies on
      // IsLiveContent being true for this class alone.
      level = static_cast<TFmtContentNode*>(node)->m_contentNesting + 1;
      break;
    }
  // Capping at one past the bound stops the stored number growing, yet nodes further in still
  // count as too deep.
  m_contentNesting = uint16_t(std::min(level, kMaxContentNesting + 1));
  return level > kMaxContentNesting;
}

// Ends the nesting, since the source is written into one text node instead of being asked for a
// display. The source must not be null; RefreshContent has checked it.
TFmtNode* TFmtContentNode::BuildLaTeXWord() {
  CString text;
  int column = 0;
  m_source->WriteLaTeX(text, column);
  return new TFmtAnswerNode(text);
}

TFmtNode* TFmtContentNode::CurrentDisplay() const {
  return m_source && m_source->GetRevision() == m_cachedRevision ? m_display : nullptr;
}

// ----- Answered by the display -----

int TFmtContentNode::GetSpaceBelow() {
  // Answers 0 until a display for the present revision exists; asking does not build one.
  TFmtNode* display = CurrentDisplay();
  return display ? display->GetSpaceBelow() : 0;
}

int TFmtContentNode::GetSpaceAbove() {
  TFmtNode* display = CurrentDisplay();
  return display ? display->GetSpaceAbove() : 0;
}

BOOL TFmtContentNode::IsBlockLevel() {
  TFmtNode* display = CurrentDisplay();
  return display ? display->IsBlockLevel() : FALSE;
}

// The display is the node's only child.
TFmtNode* TFmtContentNode::NextChild(TFmtNode* child) {
  TFmtNode* display = CurrentDisplay();
  return display && MatchNextChild(child, display) ? display : nullptr;
}

TFmtNode* TFmtContentNode::PreviousChild(TFmtNode* child) { return NextChild(child); }

TFmtExtent* TFmtContentNode::ComputeExtent(TFmtContext* context) {
  // Counted before: a change made while laying out is laid out again.
  const uint32_t changes = CLiveContent::GetChangeCount();
  TFmtExtent& own = GetExtent();
  own.Set(0, 0, 0);
  TFmtNode* display = RefreshContent();
  if (display) {
    display->SetPosition(GetX(), GetY());
    own = *display->ComputeExtent(context);
    m_source->ExtentComputed(own.width);
  }
  m_contentFlags |= kLaidOut;
  m_laidOutAt = changes;
  return &own;
}

void TFmtContentNode::Draw(TFmtContext* context) {
  // The change count is shared by the class, not kept per source: laid out at 7 and drawn at 8,
  // the node is laid out again.
  if (!(m_contentFlags & kLaidOut) || m_laidOutAt != CLiveContent::GetChangeCount()) ComputeExtent(context);
  TFmtNode* display = RefreshContent();
  if (!display) return;
  if (!NeedsDrawing(context)) {
    // Not drawn, but moved: its content goes where a drawing places it.
    if (display->GetX() != GetX() || display->GetY() != GetY()) ComputeExtent(context);
    return;
  }
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  display->SetPosition(GetX(), GetY());
  display->Draw(context);
}

void TFmtContentNode::ResetLayout() {
  // Makes the next Draw lay out again even when the change count has not moved.
  m_contentFlags &= uint8_t(~kLaidOut);
  if (TFmtNode* display = RefreshContent())
    display->ResetLayout();
  else
    GetExtent().Set(0, 0, 0);
}

// ----- Answered by the source -----

CString& TFmtContentNode::GetDescription(CString& text) {
  text.Empty();
  if (!m_source) return text;
  m_source->GetDescription(text);
  // A source without a description of its own falls back on the display, which may be built just
  // for this.
  if (text.IsEmpty())
    if (TFmtNode* display = RefreshContent()) display->GetDescription(text);
  return text;
}

BOOL TFmtContentNode::GetContextMenu(CContextMenuInfo* menu) { return m_source ? m_source->GetContextMenu(menu) : FALSE; }
BOOL TFmtContentNode::IsLiveType(const char* name) { return m_source ? m_source->IsKindOf(name) : FALSE; }
BOOL TFmtContentNode::HasLiveOperator() { return m_source ? m_source->IsAtom() : FALSE; }
BOOL TFmtContentNode::HasLiveArguments() { return m_source ? m_source->IsApplication() : FALSE; }
int TFmtContentNode::GetLiveArgumentCount() { return m_source ? m_source->GetArgumentCount() : 0; }
TFmtNode* TFmtContentNode::GetLiveArgument(int index) {
  return m_source ? m_source->GetArgumentNode(index) : nullptr;
}
CString TFmtContentNode::GetLiveName() { return m_source ? m_source->GetOperatorName() : CString(); }
TFmtNode* TFmtContentNode::GetLiveMarkupNode() { return m_source ? m_source->GetDisplayNode() : nullptr; }

void TFmtContentNode::WriteLinear(CString& auxiliary, CString& text) {
  if (m_source) m_source->WriteLinear(auxiliary, text);
}

void TFmtContentNode::WriteLaTeX(CString& text, int& column) {
  if (m_source) m_source->WriteLaTeX(text, column);
}

// Written from the display, unlike LaTeX, so past the nesting bound this gives the MathML of the
// LaTeX word.
void TFmtContentNode::WriteMathML(CString& text, int indent) {
  if (TFmtNode* display = RefreshContent())
    display->WriteMathML(text, indent);
  else
    TFmtEltNode::WriteMathML(text, indent);
}

void TFmtContentNode::GetText(CString& text) {
  if (m_source) m_source->GetText(text);
}
