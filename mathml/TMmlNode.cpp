/*
 * Joins MathML tree nodes to the DOM by forwarding DOM hooks to an implementation object that each
 * node owns as its outer object. Parent links join implementation objects, so upward walks pass
 * each parent through GetOuterOf before testing whether it is a MathML node. Name, type and parent
 * link can be answered before the implementation object exists, which lets elements make theirs
 * late. Two routine pointers, installed from outside, let a node make live markup and refresh the
 * island around it; while they are null, both services do nothing lasting.
 */
#include "mathml/TMmlNode.h"

#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XText.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtNode.h"
#include "mathml/TMmlElementNode.h"

IMPLEMENT_XTYPE(TMmlNode)

namespace {

// A node of this class never reaches other programs; the Node entries let
// its implementation object forward like any other.
constexpr QVDomNodeTable kNodeTable = xdom::NodeEntries();

TIslandRefreshRoutine g_islandRefresh = nullptr;
TDisplayMarkupRoutine g_displayMarkup = nullptr;

}  // namespace

void TMmlNode::RegisterType(XType& t) {
  t.Describe({"TMmlNode", "#node", 0, &g_atomMathML, &XObject::classType, &XType::CreateObject<TMmlNode>,
              &xdom::ToOwnInterface<TMmlNode>, &xdom::FromOwnInterface});
}

TMmlNode::TMmlNode() : TMmlNode(new XNode) {}

TMmlNode::TMmlNode(XNode* implementation) : m_interface(&kNodeTable, this) {
  SetImplementation(implementation);
}

// The interface keeps the source's table, so a table set by a derived class carries over, but it
// is bound to this node rather than to the source. Impl() casts without a check, so a copied
// implementation that is no XNode must be replaced here.
TMmlNode::TMmlNode(const TMmlNode& source) : XDomNode(source), m_interface(source.m_interface.table, this) {
  if (!CastToType(&XNode::classType, GetImplementation())) SetImplementation(new XNode);
}

TMmlNode::TMmlNode(MadeOnFirstUse late) : XDomNode(late), m_interface(&kNodeTable, this) {}

TMmlNode::TMmlNode(const TMmlNode& source, NewOnFirstUse fresh)
    : XDomNode(source, fresh), m_interface(source.m_interface.table, this) {}

TMmlNode::~TMmlNode() = default;

XObject* TMmlNode::Clone() const { return new TMmlNode(*this); }

TMmlNode* TMmlNode::Duplicate() { return static_cast<TMmlNode*>(Clone()); }

TFmtNode* TMmlNode::MakeFmtNode() { return new TFmtCompoundNode; }

// MakeFmtNode is virtual, so the markup shows the derived class's own display. That display is
// built even when no routine is installed, and MakeDisplayMarkup then deletes it.
CLiveContent* TMmlNode::MakeMarkup() { return MakeDisplayMarkup(MakeFmtNode(), this); }

void TMmlNode::LeaveDetachedList() {
  // A node whose implementation object is still to be made was never
  // handed to the DOM.
  if (!IsImplementationMade()) return;
  XNode* impl = AsXNode(static_cast<XDomNode*>(GetImplementation()));
  XDocument* document = impl ? impl->GetOwnerDocumentField() : nullptr;
  if (!document) return;
  // The owner field is cleared before the removal, so the document has to be held in the local; a
  // second call then finds a null field and returns early.
  impl->SetOwnerDocumentField(nullptr);
  document->GetDetachedNodes()->Remove(GetInterface());
}

// ----- The DOM hooks, served by the implementation object -----

// A node without its implementation object answers its name, type and
// parent link itself (the link is kept as the late link).
const char* TMmlNode::NodeNameImpl() {
  return IsImplementationMade() ? Impl()->NodeNameImpl() : GetType()->GetNodeName();
}
const char* TMmlNode::NodeValueImpl() { return Impl()->NodeValueImpl(); }
void TMmlNode::SetNodeValueImpl(const char* value) { Impl()->SetNodeValueImpl(value); }
int TMmlNode::NodeTypeImpl() { return IsImplementationMade() ? Impl()->NodeTypeImpl() : GetType()->GetNodeType(); }
XDomNode* TMmlNode::ParentNodeImpl() { return ParentLinkOfOuter(); }

XNodeList* TMmlNode::ChildNodesImpl() {
  // The fill goes through this node's virtual FillChildList, so an override in a derived class
  // decides what the list holds.
  if (Impl()->EnsureChildList()) FillChildList();
  return Impl()->ChildNodesImpl();
}

XDomNode* TMmlNode::FirstChildImpl() { return Impl()->FirstChildImpl(); }
XDomNode* TMmlNode::LastChildImpl() { return Impl()->LastChildImpl(); }
XDomNode* TMmlNode::PreviousSiblingImpl() { return Impl()->PreviousSiblingImpl(); }
XDomNode* TMmlNode::NextSiblingImpl() { return Impl()->NextSiblingImpl(); }
XNamedNodeMap* TMmlNode::AttributesImpl() { return Impl()->AttributesImpl(); }
XDocument* TMmlNode::OwnerDocumentImpl() { return Impl()->OwnerDocumentImpl(); }

XDomNode* TMmlNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  return Impl()->InsertBeforeImpl(newChild, refChild);
}
XDomNode* TMmlNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  return Impl()->ReplaceChildImpl(newChild, oldChild);
}
XDomNode* TMmlNode::RemoveChildImpl(XDomNode* oldChild) { return Impl()->RemoveChildImpl(oldChild); }
XDomNode* TMmlNode::AppendChildImpl(XDomNode* newChild) { return Impl()->AppendChildImpl(newChild); }
BOOL TMmlNode::HasChildNodesImpl() { return Impl()->HasChildNodesImpl(); }
XDomNode* TMmlNode::CloneNodeImpl(BOOL deep) { return Impl()->CloneNodeImpl(deep); }
const char* TMmlNode::GetNamespaceName() { return Impl()->GetNamespaceName(); }
void TMmlNode::SetNodeName(const char* name) { Impl()->SetNodeName(name); }
BOOL TMmlNode::HasNodeName(const char* name) { return Impl()->HasNodeName(name); }
void TMmlNode::SetParent(XDomNode* parent) { SetParentLinkOfOuter(parent); }
void TMmlNode::AdoptChild(XDomNode* child) { Impl()->AdoptChild(child); }
void TMmlNode::DetachChild(XDomNode* child) { Impl()->DetachChild(child); }
void TMmlNode::DeleteChild(XDomNode* child) { Impl()->DeleteChild(child); }
BOOL TMmlNode::EnsureChildList() { return Impl()->EnsureChildList(); }

void TMmlNode::RefreshChildList() {
  // The result is ignored because the list is refilled below in either case; the call just
  // guarantees that there is a list to refresh.
  Impl()->EnsureChildList();
  Impl()->RefreshChildList();
  FillChildList();
}

void TMmlNode::FillChildList() { Impl()->FillChildList(); }
void TMmlNode::AddToChildList(QVDomNode* child) { Impl()->AddToChildList(child); }
BOOL TMmlNode::IsEmpty() { return Impl()->IsEmpty(); }

// ----- Tree -----

TMmlElementNode* TMmlNode::GetMathMLParent() {
  return CheckedCast<TMmlElementNode>(AsMathMLNode(GetOuterOf(ParentNodeImpl())));
}

TFmtNode* TMmlNode::FindEnclosingFmtNode() {
  XDomNode* parent = ParentNodeImpl();
  while (parent) {
    XObject* outer = GetOuterOf(parent);
    // The first ancestor outside MathML ends the search even if ToFmtNode gives null for it. For a
    // token in a row in an island, the row is passed over and the island is returned.
    if (!AsMathMLNode(outer)) return ToFmtNode(outer);
    parent = parent->ParentNodeImpl();
  }
  return nullptr;
}

int TMmlNode::GetDepth() {
  int depth = 0;
  for (XDomNode* parent = ParentNodeImpl(); parent; parent = parent->ParentNodeImpl()) ++depth;
  return depth;
}

void TMmlNode::DeleteNode(TMmlNode* node) { DeleteDeferred(node); }

TMmlNode* AsMathMLNode(XObject* object) {
  while (XText* text = CheckedCast<XText>(object)) {
    // Unwrapping stops at a text that is the implementation of another node, or that has no part
    // or several; the cast below then gives null. A text wrapping a text wrapping one node takes
    // two passes.
    if (GetOuterOf(text) != text || text->GetPartCount() != 1) break;
    XObject* part = GetOuterOf(text->FirstPart());
    // A part whose outer object is the text itself would keep the loop running forever.
    if (part == object) break;
    object = part;
  }
  return CheckedCast<TMmlNode>(object);
}

TMmlNode* MathMLNodeOfInterface(QVDomNode* node) { return AsMathMLNode(GetOuterOf(DomNodeFromInterface(node))); }

void SetDisplayMarkupRoutine(TDisplayMarkupRoutine routine) { g_displayMarkup = routine; }

CLiveContent* MakeDisplayMarkup(TFmtNode* display, TMmlNode* node) {
  // The display is given up on both paths, so the caller must not use or delete it afterwards.
  if (g_displayMarkup) return g_displayMarkup(display, node);
  if (display) TFmtNode::DeleteNode(display);
  return nullptr;
}

void SetIslandRefreshRoutine(TIslandRefreshRoutine routine) { g_islandRefresh = routine; }

void RefreshEnclosingIsland(TMmlNode* node) {
  if (!node || !g_islandRefresh) return;
  if (TFmtNode* island = node->FindEnclosingFmtNode()) g_islandRefresh(island);
}
