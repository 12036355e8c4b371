/*
 * Implements the nodes that mark where lines and pages end, and registers the parsers of \break
 * and \newline. Both nodes have a zero extent, and in ComputeExtent they can keep a snapshot of
 * the formatting state at their place. A forced line break or a hard page break comes out as a
 * command in the LaTeX text, while a soft one writes only its items or a blank. A line break owns
 * an optional skip as a child node; a page break points to a target node it does not own and keeps
 * a node path to its place.
 */
#include "format/TFmtBreakNodes.h"

#include <cstdlib>
#include <cstring>

#include "core/IFmtDocument.h"
#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ControlSequenceTable.h"
#include "format/NodePath.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtUnitNode.h"

IMPLEMENT_XTYPE(TFmtLineBreakNode)
IMPLEMENT_XTYPE(TFmtPageBreakNode)

namespace {

// GetAttributeValue turns m_type into a name through this table and SetAttributeValue turns a name
// back, so the entries must agree with the kType constants that the parsers use.
void FillBreakTypeTable(XEnumTable& table) {
  static const char* const kNames[] = {"break", "newline", nullptr};
  table.Fill(kNames);
}

XEnumTable g_breakTypeTable(&FillBreakTypeTable);

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// Copies field by field, so a field added to TFmtSnapshot must be added here too, or cloned breaks
// will lack it. Null gives null.
std::unique_ptr<TFmtSnapshot> CopySnapshot(const TFmtSnapshot* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<TFmtSnapshot>();
  copy->enumerateDepth = source->enumerateDepth;
  copy->itemizeDepth = source->itemizeDepth;
  copy->leftMargin = source->leftMargin;
  copy->rightMargin = source->rightMargin;
  copy->top = source->top;
  copy->lists = source->lists;
  copy->groups = source->groups;
  copy->mathStyles = source->mathStyles;
  copy->quoteIndents = source->quoteIndents;
  copy->lengths = source->lengths;
  return copy;
}

TFmtNode* ParseBreak(TFmtControlSequenceNode*, TTexTokenSource*) {
  return new TFmtLineBreakNode(TRUE, 0, 0, TFmtLineBreakNode::kTypeBreak);
}

TFmtNode* ParseNewline(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // The smart pointer owns the node while the dimension is being read, and release hands it to the
  // caller.
  TFmtNodePtr<TFmtLineBreakNode> node(new TFmtLineBreakNode(TRUE, 0, 0, TFmtLineBreakNode::kTypeNewline));
  node->SetSkip(ReadOptionalDimension(source));
  return node.release();
}

}  // namespace

// Gives other files access to the copy routine, which is local to this one.
std::unique_ptr<TFmtSnapshot> CopyFmtSnapshot(const TFmtSnapshot* source) { return CopySnapshot(source); }

void RegisterBreakPrimitives() {
  RegisterPrimitive("break", &ParseBreak);
  RegisterPrimitive("newline", &ParseNewline);
  // The names get the empty routines, but the DOM makes their nodes as
  // "line-break", not as control-sequence nodes of these names.
  for (const char* name : {"break", "newline"}) SetExtentAndDrawRoutines(name, EmptyRoutine, EmptyRoutine);
}

// ---------------------------------------------------------------------------
// Line breaks

void TFmtLineBreakNode::RegisterType(XType& t) {
  // The factory makes a default node, whose attributes can then be set by name through
  // SetAttributeValue.
  t.Describe({"TFmtLineBreakNode", "line-break", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtElementNode::classType,
              [](const void*) -> XObject* { return new TFmtLineBreakNode; },
              &xdom::ToOwnInterface<TFmtLineBreakNode>, &xdom::FromOwnInterface});
}

TFmtLineBreakNode::TFmtLineBreakNode() = default;

TFmtLineBreakNode::TFmtLineBreakNode(BOOL forced, int lineDepth, int nextIndentation, int type)
    : m_type(type), m_forced(forced), m_lineDepth(lineDepth), m_nextIndentation(nextIndentation) {}

TFmtLineBreakNode::TFmtLineBreakNode(const TFmtLineBreakNode& source)
    : TFmtElementNode(source),
      m_type(source.m_type),
      m_forced(source.m_forced),
      m_lineDepth(source.m_lineDepth),
      m_nextIndentation(source.m_nextIndentation),
      m_snapshot(CopySnapshot(source.m_snapshot.get())) {
  // Each node deletes its own skip, so the copy needs a duplicate; sharing the pointer would
  // delete the skip twice. SetSkip also makes the copy its parent.
  if (source.m_skip) SetSkip(source.m_skip->Duplicate());
}

// Removes the skip in the same way as a replacement does.
TFmtLineBreakNode::~TFmtLineBreakNode() { SetSkip(nullptr); }

XObject* TFmtLineBreakNode::Clone() const { return new TFmtLineBreakNode(*this); }

TFmtLineBreakNode* TFmtLineBreakNode::Duplicate() { return static_cast<TFmtLineBreakNode*>(Clone()); }

// Takes ownership of the skip; null just removes the old one. The argument must not be the skip
// already held, because that one is deleted first.
void TFmtLineBreakNode::SetSkip(TFmtUnitNode* skip) {
  if (m_skip) DeleteChildNode(m_skip);
  m_skip = skip;
  if (m_skip) AdoptChildNode(m_skip);
}

CString& TFmtLineBreakNode::GetDescription(CString& text) {
  text = m_forced ? "hard" : "soft";
  text += " \\break";
  return text;
}

// A soft break stands for the blank it swallowed, when it swallowed one:
// one blank then, and nothing when it stands before a word, whose blank
// (if any) is still in the line. So the text and the write-back of a
// paragraph never depend on where its lines were broken.
void TFmtLineBreakNode::GetText(CString& text) {
  if (m_forced) {
    text += ' ';
    return;
  }
  for (int i = 0; i < GetItemCount(); ++i) ItemAt(i)->GetText(text);
}

void TFmtLineBreakNode::WriteLaTeX(CString& text, int& column) {
  // The items are what the soft break swallowed, so writing them restores the source text, and
  // they advance the column themselves.
  if (!m_forced) {
    for (int i = 0; i < GetItemCount(); ++i) ItemAt(i)->WriteLaTeX(text, column);
    return;
  }
  if (m_type == kTypeBreak) {
    text += "\\break\n";
  } else if (m_type == kTypeNewline) {
    text += "\\\\";
    // The reader skips the blanks after \\ but not after its skip's "]",
    // where a line end would be read as a blank at the next line's start.
    if (m_skip && !m_skip->IsEmpty()) {
      m_skip->WriteLaTeXOptional(text, column);
      text += '%';
    }
    text += '\n';
  }
  // The commands above end with a line end, so the next text starts in column 0.
  column = 0;
}

// The snapshot is taken only while printing. On any other pass the old one is dropped, so that no
// state of an earlier print run stays behind.
TFmtExtent* TFmtLineBreakNode::ComputeExtent(TFmtContext* context) {
  if (context->IsPrinting())
    m_snapshot = context->TakeSnapshot();
  else
    m_snapshot.reset();
  GetExtent().Set(0, 0, 0);
  return &GetExtent();
}

const char* TFmtLineBreakNode::GetAttributeValue(const char* name) {
  if (Is(name, "type")) return g_breakTypeTable.GetName(m_type);
  if (Is(name, "line-depth")) return FormatIntegerAtom(m_lineDepth);
  if (Is(name, "next-indentation")) return FormatIntegerAtom(m_nextIndentation);
  return TFmtElementNode::GetAttributeValue(name);
}

void TFmtLineBreakNode::SetAttributeValue(const char* name, const char* value) {
  if (Is(name, "type")) {
    // A null value is passed on as null and is not interned.
    m_type = g_breakTypeTable.IndexOf(value ? InternSymbol(value) : nullptr);
    return;
  }
  if (Is(name, "line-depth")) {
    m_lineDepth = ParseIntegerAtom(value ? value : "");
    return;
  }
  if (Is(name, "next-indentation")) {
    m_nextIndentation = ParseIntegerAtom(value ? value : "");
    return;
  }
  TFmtElementNode::SetAttributeValue(name, value);
}

// The attributes are created by the owner document, so a node without one gets only what the base
// class adds. The names are those that GetAttributeValue answers here.
void TFmtLineBreakNode::FillAttributeList() {
  TFmtElementNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"type", "line-depth", "next-indentation"})
    AddAttributeNode(document->createAttribute(name));
}

// ---------------------------------------------------------------------------
// Page breaks

void TFmtPageBreakNode::RegisterType(XType& t) {
  t.Describe({"TFmtPageBreakNode", "page-break", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              [](const void*) -> XObject* { return new TFmtPageBreakNode; },
              &xdom::ToOwnInterface<TFmtPageBreakNode>, &xdom::FromOwnInterface});
}

TFmtPageBreakNode::TFmtPageBreakNode() : m_target(this) {}

// A null target makes a hard break, which is its own target. A soft break points to the given
// node, which must outlive it or at least its last use of the pointer.
TFmtPageBreakNode::TFmtPageBreakNode(TFmtNode* target) : m_hard(target == nullptr), m_target(target ? target : this) {}

// A hard copy must point to itself and not to its source, which may be deleted earlier. A soft
// copy keeps the same target. Snapshot and path are duplicated, since each node owns its own.
TFmtPageBreakNode::TFmtPageBreakNode(const TFmtPageBreakNode& source)
    : TFmtEltNode(source),
      m_hard(source.m_hard),
      m_snapshot(CopySnapshot(source.m_snapshot.get())),
      m_target(source.m_hard ? this : source.m_target),
      m_path(source.m_path ? source.m_path->Clone() : nullptr) {}

TFmtPageBreakNode::~TFmtPageBreakNode() = default;

// Takes ownership. The next ComputeExtent replaces this snapshot with the state at that point.
void TFmtPageBreakNode::SetSnapshot(std::unique_ptr<TFmtSnapshot> snapshot) { m_snapshot = std::move(snapshot); }

XObject* TFmtPageBreakNode::Clone() const { return new TFmtPageBreakNode(*this); }

TFmtPageBreakNode* TFmtPageBreakNode::Duplicate() { return static_cast<TFmtPageBreakNode*>(Clone()); }

CString& TFmtPageBreakNode::GetDescription(CString& text) {
  text = m_hard ? "hard page break" : "soft page break";
  return text;
}

// A hard break separates the words around it with one blank; a soft one adds nothing.
void TFmtPageBreakNode::GetText(CString& text) {
  if (m_hard) text += ' ';
}

void TFmtPageBreakNode::WriteLaTeX(CString& text, int& column) {
  if (m_hard) {
    text += "\\newpage\n";
    column = 0;
    return;
  }
  // A soft break leaves no command in the source, only a blank, which moves the column on by one.
  text += ' ';
  ++column;
}

// The point may be null when the caller only wants to know whether there is a caret place here.
BOOL TFmtPageBreakNode::GetCaretPoint(POINT* point) {
  if (point) *point = POINT{GetX(), GetY()};
  return TRUE;
}

// The node has no extent, so only its exact position is a hit.
BOOL TFmtPageBreakNode::HitTest(POINT point) { return point.x == GetX() && point.y == GetY(); }

// A path exists only for breaks that stand in the body or in a child of
// the body: those are the places pagination starts pages at.
void TFmtPageBreakNode::MakeNodePath(TFmtContext* context) {
  IFmtDocument* document = context->GetDocument();
  TFmtNode* root = document ? document->GetDocumentNode() : nullptr;
  TFmtNode* body = document ? document->GetBodyNode() : nullptr;
  // Leaves m_path empty, so the next ComputeExtent tries again.
  if (!root || !body || !m_target) return;
  TFmtNode* parent = m_target->GetParent();
  // The place is judged by the parent of the target, which for a hard break is the node's own
  // parent.
  if (!parent || (parent != body && parent->GetParent() != body)) return;
  m_path = std::make_unique<CNodePath>();
  m_path->AppendNode(root);
  m_path->AppendNode(body);
  // A target directly in the body gives root, body, break; one inside a paragraph of the body
  // gives root, body, paragraph, break.
  if (parent != body) m_path->AppendNode(parent);
  m_path->AppendNode(this);
}

TFmtExtent* TFmtPageBreakNode::ComputeExtent(TFmtContext* context) {
  // A path is built once and then kept, also when the node is measured again. The snapshot is
  // renewed on every pass, printing or not.
  if (!m_path) MakeNodePath(context);
  m_snapshot = context->TakeSnapshot();
  GetExtent().Set(0, 0, 0);
  return &GetExtent();
}

// Climbs from this node to the child of ancestor that contains it: for a break in a paragraph of
// the body, NodeBelow(body) gives the paragraph, and for one directly in the body the break
// itself. The result is null when ancestor is not above the node.
TFmtNode* TFmtPageBreakNode::NodeBelow(TFmtNode* ancestor) {
  if (!ancestor) return nullptr;
  TFmtNode* below = this;
  // The limit ends the climb even if the parent links were to form a circle.
  for (int steps = 0; steps <= kMaxFmtTreeDepth; ++steps) {
    TFmtNode* parent = below->GetParent();
    if (!parent) return nullptr;
    if (parent == ancestor) return below;
    below = parent;
  }
  return nullptr;
}

// Takes the node out of its list before deleting it, so the list keeps no pointer to it. If a
// parent remains, because it is not a compound node, the node is not deleted. The caller must not
// use the node afterwards.
void TFmtPageBreakNode::RemoveAndDelete() {
  if (auto* list = CheckedCast<TFmtCompoundNode>(GetParent())) list->RemoveItem(this);
  if (!GetParent()) TFmtNode::DeleteNode(this);
}
