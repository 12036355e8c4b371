#include "mathml/TMmlElementNode.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XElement.h"
#include "core/XNodeList.h"
#include "core/XText.h"
#include "mathml/MathMLAttributes.h"
#include "mathml/MathMLNames.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlLayoutNodes.h"

IMPLEMENT_XTYPE(TMmlElementNode)
IMPLEMENT_XTYPE(TMmlTokenNode)

namespace {

// The child edits let the element refuse a new child before anything
// changes.
constexpr QVDomElementTable kElementTable = xdom::CheckedElementEntries<TMmlElementNode>();

// The attributes every element answers before its map is made.
bool IsDefaultAttributeName(const char* name) {
  return name && (std::strcmp(name, "serial") == 0 || std::strcmp(name, "mod-type") == 0);
}

XObject* CreateNamedElement(const void* name) { return new TMmlElementNode(static_cast<const char*>(name)); }

XAttribute* AttributeOf(QVDomNode* node) {
  return node && QV_DOM_NODE_TYPE(node) == QV_DOM_ATTRIBUTE_NODE
             ? CheckedCast<XAttribute>(DomNodeFromInterface(node))
             : nullptr;
}

const QVDomAttrTable* AttrTable(QVDomNode* node) { return reinterpret_cast<const QVDomAttrTable*>(node->table); }

}  // namespace

// ----- Registration and life -----

void TMmlElementNode::RegisterType(XType& t) {
  t.Describe({"TMmlElementNode", "#element", QV_DOM_ELEMENT_NODE, &g_atomMathML, &TMmlNode::classType,
              &CreateNamedElement, &xdom::ToOwnInterface<TMmlElementNode>, &xdom::FromOwnInterface,
              XType::kTakesName});
  // These two elements have no class of their own: plain elements that know
  // their name.
  t.RegisterName("mprescripts");
  t.RegisterName("none");
}

void TMmlTokenNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTokenNode>(t, "TMmlTokenNode", "#token", &TMmlElementNode::classType);
}

// The serial is taken now, so serials follow the order the elements were
// made in; the XElement is made when first asked for.
TMmlElementNode::TMmlElementNode() : TMmlNode(MadeOnFirstUse{}), m_serial(XElement::TakeSerial()) { SetUpElement(); }

XObject* TMmlElementNode::MakeImplementation() {
  auto* element = new XElement(m_serial);
  element->SetParent(static_cast<XDomNode*>(GetLateLink()));
  return element;
}

TMmlElementNode::TMmlElementNode(const char* name) : TMmlElementNode() {
  if (name) SetNodeName(name);
}

// The copy takes a new serial; its XElement is made when first asked for,
// never cloned from the source's.
TMmlElementNode::TMmlElementNode(const TMmlElementNode& source)
    : TMmlNode(source, NewOnFirstUse{}), m_serial(XElement::TakeSerial()) {
  SetUpElement();
  m_name = source.m_name;
  // The copy lists the source's attributes after its own two defaults, the
  // source's defaults among them. A source whose attribute map was never
  // made has no attribute but its defaults: the copy keeps their serials
  // and lists them when its own map is made, so copying a tree makes no
  // attribute node (making the source's map walked up to its document
  // from every element of the tree, once per level of nesting).
  auto& original = const_cast<TMmlElementNode&>(source);
  if (!original.IsImplementationMade() || !original.GetElementImplementation()->HasAttributeList()) {
    m_copiedSerial = source.m_serial;
    if (source.m_copiedSerial >= 0) {
      std::vector<int>& rest = GetLists().copiedSerials;
      const std::vector<int>* sourceRest = source.m_lists ? &source.m_lists->copiedSerials : nullptr;
      rest.reserve(1 + (sourceRest ? sourceRest->size() : 0));
      rest.push_back(source.m_copiedSerial);
      if (sourceRest) rest.insert(rest.end(), sourceRest->begin(), sourceRest->end());
    }
  } else {
    original.EnsureDefaultAttributes();
    XNamedNodeMap* map = original.GetElementImplementation()->AttributesImpl();
    for (int i = 0; map && i < map->getLength(); ++i) {
      QVDomNode* attribute = map->item(i);
      SetAttributeValue(AttrTable(attribute)->getName(attribute), AttrTable(attribute)->getValue(attribute));
    }
  }
  m_children.reserve(source.m_children.size());
  for (TMmlNode* child : source.m_children) AddChild(child->Duplicate());
}

// The attribute map and its two default nodes are made when first needed
// (an attribute set or read, the map asked for): most elements of a long
// formula are never asked, and the nodes cost more than the element.
void TMmlElementNode::SetUpElement() { SetInterfaceTable(&kElementTable.node); }

void TMmlElementNode::EnsureDefaultAttributes() {
  if (EnsureAttributeList()) SetDefaultAttributes();
}

TMmlElementNode::~TMmlElementNode() {
  LeaveDetachedList();
  m_name = nullptr;
  DeleteChildren();
  std::vector<XAttribute*> attributes;
  if (m_lists) attributes.swap(m_lists->ownAttributes);
  // The implementation element lets go of the attribute nodes it adopted
  // before they are deleted.
  ReleaseImplementation();
  for (XAttribute* attribute : attributes) delete attribute;
}

XObject* TMmlElementNode::Clone() const { return new TMmlElementNode(*this); }

TMmlElementNode::Lists& TMmlElementNode::GetLists() {
  if (!m_lists) m_lists = std::make_unique<Lists>();
  return *m_lists;
}

TMmlElementNode* TMmlElementNode::Duplicate() { return static_cast<TMmlElementNode*>(Clone()); }

XObject* TMmlTokenNode::Clone() const { return new TMmlTokenNode(*this); }

TMmlTokenNode* TMmlTokenNode::Duplicate() { return static_cast<TMmlTokenNode*>(Clone()); }

// ----- Element operations -----

const char* TMmlElementNode::getTagName() { return getNodeName(); }

QVDomNode* TMmlElementNode::getAttributeNode(const char* name) {
  // Until its map is made an element has no attribute but its two
  // defaults: asking for another name (as the display does for every
  // token's alphabet) makes no map and no node.
  const bool noMap = !IsImplementationMade() || !GetElementImplementation()->HasAttributeList();
  if (noMap && !IsDefaultAttributeName(name)) return nullptr;
  XNamedNodeMap* map = AttributesImpl();
  return map ? map->getNamedItem(name) : nullptr;
}

const char* TMmlElementNode::getAttribute(const char* name) {
  QVDomNode* node = getAttributeNode(name);
  // A node made by createAttribute and never given a value would ask this
  // element for its value again: it stands for no value.
  XAttribute* attribute = AttributeOf(node);
  const char* value = node && (!attribute || attribute->HasOwnValue()) ? AttrTable(node)->getValue(node) : nullptr;
  // A name that was never interned has no row (and no node).
  const TMathMLAttributeRow* row = FindMarkupAttribute(NodeNameImpl(), FindInternedSymbol(name));
  if (!row) return value;
  if (!value || !IsAllowedAttributeValue(row->allowed, value)) return row->defaultValue;
  return value;
}

void TMmlElementNode::setAttribute(const char* name, const char* value) {
  if (!name) return;
  if (XAttribute* attribute = AttributeOf(getAttributeNode(name))) {
    attribute->SetOwnValue(value);
    return;
  }
  SetAttributeValue(name, value ? value : "");
}

void TMmlElementNode::removeAttribute(const char* name) {
  if (QVDomNode* node = getAttributeNode(name)) removeAttributeNode(node);
}

QVDomNode* TMmlElementNode::setAttributeNode(QVDomNode* attribute) {
  if (!attribute) return nullptr;
  if (QV_DOM_NODE_TYPE(attribute) != QV_DOM_ATTRIBUTE_NODE) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // An attribute node that another element made stays that element's.
  if (XAttribute* node = AttributeOf(attribute))
    if (node->GetParentLink() && node->GetParentLink() != GetImplementation())
      ThrowDOMException(DOM_INUSE_ATTRIBUTE_ERR);
  XNamedNodeMap* map = AttributesImpl();
  return map ? map->setNamedItem(attribute) : nullptr;
}

QVDomNode* TMmlElementNode::removeAttributeNode(QVDomNode* attribute) {
  if (!attribute) return nullptr;
  XNamedNodeMap* map = AttributesImpl();
  return map ? map->removeNamedItem(attribute->table->getNodeName(attribute)) : nullptr;
}

XNodeList* TMmlElementNode::getElementsByTagName(const char* name) {
  // "*" matches every element.
  const char* match = name && std::strcmp(name, "*") != 0 ? name : nullptr;
  XNodeList* list;
  if (XDocument* document = OwnerDocumentImpl()) {
    list = document->ElementsByTagNameList(GetInterface(), match ? InternSymbol(match) : nullptr);
  } else {
    std::unique_ptr<XNodeList>& own = GetLists().ownElementList;
    if (!own) own = std::make_unique<XNodeList>();
    own->Clear();
    list = own.get();
  }
  // Pre-order over the element subtree, with the path on the heap.
  std::vector<std::pair<TMmlElementNode*, int>> path{{this, -1}};
  while (!path.empty()) {
    auto& [element, index] = path.back();
    if (index < 0) {
      const char* own = element->NodeNameImpl();
      if (!match || (own && std::strcmp(own, match) == 0)) list->Append(element->GetInterface());
    }
    ++index;
    if (index >= element->ChildCount()) {
      path.pop_back();
      continue;
    }
    if (auto* child = CheckedCast<TMmlElementNode>(element->ChildAt(index))) path.emplace_back(child, -1);
  }
  return list;
}

// Adjacent character data merge into the first of them, in the whole
// subtree; an element that allows no child edit refuses (-7) before its
// texts change.
void TMmlElementNode::normalize() {
  std::vector<TMmlElementNode*> pending{this};
  while (!pending.empty()) {
    TMmlElementNode* element = pending.back();
    pending.pop_back();
    bool changed = false;
    for (int i = 0; i < element->ChildCount(); ++i) {
      TMmlNode* child = element->ChildAt(i);
      if (auto* inner = CheckedCast<TMmlElementNode>(child)) {
        pending.push_back(inner);
        continue;
      }
      auto* text = CheckedCast<TMmlPCDataNode>(child);
      auto* next = text ? CheckedCast<TMmlPCDataNode>(element->ChildAt(i + 1)) : nullptr;
      if (!next) continue;
      if (element->GetElementImplementation()->GetModificationType() == 0)
        ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
      text->appendData(next->getData());
      DeleteNode(element->TakeChild(next));
      changed = true;
      --i;
    }
    if (changed) element->RefreshChildList();
  }
}

void TMmlElementNode::SetAttributeValue(const char* name, const char* value) {
  if (!name) return;
  SetAttributeNodeImpl(new XAttribute(InternSymbol(name), value));
}

void TMmlElementNode::SetImplementationAttribute(const char* name, const char* value) {
  GetElementImplementation()->XElement::SetAttributeValue(name, value);
}

BOOL TMmlElementNode::EnsureAttributeList() { return GetElementImplementation()->EnsureAttributeList(); }

void TMmlElementNode::SetDefaultAttributes() {
  SetAttributeValue("serial", GetElementImplementation()->XElement::GetAttributeValue("serial"));
  SetAttributeValue("mod-type", "read-write");
  std::vector<int> copied;
  if (m_copiedSerial >= 0) copied.push_back(m_copiedSerial);
  m_copiedSerial = -1;
  if (m_lists) {
    copied.insert(copied.end(), m_lists->copiedSerials.begin(), m_lists->copiedSerials.end());
    m_lists->copiedSerials.clear();
  }
  for (int serial : copied) {
    SetAttributeValue("serial", std::to_string(serial).c_str());
    SetAttributeValue("mod-type", "read-write");
  }
}

void TMmlElementNode::SetAttributeNodeImpl(XAttribute* attribute) {
  // The defaults come first in the map: they shadow later nodes of their names.
  EnsureDefaultAttributes();
  std::vector<XAttribute*>& own = GetLists().ownAttributes;
  // Room for the two defaults and what was read, as the map.
  if (own.empty()) own.reserve(4);
  own.push_back(attribute);
  GetElementImplementation()->AddAttributeNode(attribute->GetInterface());
}

// ----- Hooks -----

const char* TMmlElementNode::NodeNameImpl() { return m_name ? m_name : TMmlNode::NodeNameImpl(); }

XNamedNodeMap* TMmlElementNode::AttributesImpl() {
  EnsureDefaultAttributes();
  XNamedNodeMap* map = GetElementImplementation()->AttributesImpl();
  // The map belongs to the document the element belongs to now.
  XDocument* document = OwnerDocumentImpl();
  if (map) map->SetOwnerDocument(document ? document->GetInterface() : nullptr);
  return map;
}

TMmlNode* TMmlElementNode::MathMLNodeOfImplementation(XDomNode* implementation) {
  TMmlNode* node = AsMathMLNode(GetOuterOf(implementation));
  if (!node) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  return node;
}

XNodeList* TMmlElementNode::MadeChildList() const {
  return IsImplementationMade() ? GetElementImplementation()->GetChildListIfMade() : nullptr;
}

void TMmlElementNode::ListLongChildren() {
  constexpr std::size_t kLongList = 64;
  if (m_children.size() > kLongList && !MadeChildList()) ChildNodesImpl();
}

XDomNode* TMmlElementNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  TMmlNode* node = MathMLNodeOfImplementation(newChild);
  ListLongChildren();
  InsertChild(refChild ? AsMathMLNode(GetOuterOf(refChild)) : nullptr, node);
  RefreshEnclosingIsland(this);
  return newChild;
}

XDomNode* TMmlElementNode::AppendChildImpl(XDomNode* newChild) {
  AddChild(MathMLNodeOfImplementation(newChild));
  RefreshEnclosingIsland(this);
  return newChild;
}

XDomNode* TMmlElementNode::RemoveChildImpl(XDomNode* oldChild) {
  TMmlNode* node = AsMathMLNode(GetOuterOf(oldChild));
  ListLongChildren();
  if (!node || !TakeChild(node)) return nullptr;
  RefreshEnclosingIsland(this);
  return oldChild;
}

XDomNode* TMmlElementNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  InsertBeforeImpl(newChild, oldChild);
  return RemoveChildImpl(oldChild);
}

void TMmlElementNode::SetNodeName(const char* name) {
  m_name = name ? xdom::InternClassName(*GetType(), name) : nullptr;
}

void TMmlElementNode::FillChildList() {
  for (TMmlNode* child : m_children) AddToChildList(InterfaceFromNode(child));
}

void TMmlElementNode::Normalize() { NormalizeChildren(); }

void TMmlElementNode::NormalizeChildren() {
  for (TMmlNode* child : m_children) child->Normalize();
}

void TMmlElementNode::CheckNewChild(QVDomNode* newChild) {
  if (!newChild) return;
  const int type = QV_DOM_NODE_TYPE(newChild);
  // A fragment is never inserted itself: its children are, one by one.
  if (type == QV_DOM_DOCUMENT_FRAGMENT_NODE) return;
  XDomNode* dom = DomNodeFromInterface(newChild);
  XObject* outer = GetOuterOf(dom);
  if (!dom) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  if (type == QV_DOM_TEXT_NODE && !CheckedCast<TMmlNode>(outer)) {
    // A plain text is rebuilt as MathML character data on the way in; the
    // text of a formatted tree (or a text under one) cannot be.
    if (outer != dom || !CheckedCast<XText>(outer)) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
    QVDomNode* parent = newChild->table->getParentNode(newChild);
    if (parent && !MathMLNodeOfInterface(parent)) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  } else if (type != QV_DOM_TEXT_NODE && !AsMathMLNode(outer)) {
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  }
  auto* element = CheckedCast<TMmlElementNode>(AsMathMLNode(outer));
  int height = element ? element->GetSubtreeHeight() : 0;
  if (GetDepth() + 1 + height > kMaxMathMLTreeDepth) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

int TMmlElementNode::GetSubtreeHeight() {
  int height = 0;
  std::vector<std::pair<TMmlElementNode*, int>> pending{{this, 0}};
  while (!pending.empty()) {
    auto [element, level] = pending.back();
    pending.pop_back();
    if (level > height) height = level;
    for (TMmlNode* child : element->m_children)
      if (auto* inner = CheckedCast<TMmlElementNode>(child)) pending.emplace_back(inner, level + 1);
  }
  return height;
}

// ----- The child list -----

void TMmlElementNode::AdoptMathMLChild(TMmlNode* child) {
  // A parent whose XElement is still to be made is its children's parent
  // itself.
  if (child) child->SetParent(IsImplementationMade() ? static_cast<XDomNode*>(GetElementImplementation()) : this);
}

void TMmlElementNode::ReleaseMathMLChild(TMmlNode* child) {
  if (child) child->SetParent(nullptr);
}

TMmlNode* TMmlElementNode::FirstChild() {
  m_cursor = 0;
  return m_children.empty() ? nullptr : m_children.front();
}

TMmlNode* TMmlElementNode::NextChild() {
  if (m_cursor + 1 >= m_children.size()) {
    m_cursor = m_children.size();
    return nullptr;
  }
  return m_children[++m_cursor];
}

TMmlNode* TMmlElementNode::LastChild() {
  if (m_children.empty()) return nullptr;
  m_cursor = m_children.size() - 1;
  return m_children.back();
}

TMmlNode* TMmlElementNode::ChildAt(int index) const {
  return index >= 0 && size_t(index) < m_children.size() ? m_children[size_t(index)] : nullptr;
}

// The ends first (the repairs take children there); then the DOM list's
// map when the list is made; else a search.
int TMmlElementNode::IndexOfChild(const TMmlNode* node) const {
  if (m_children.empty() || !node) return -1;
  if (m_children.front() == node) return 0;
  if (m_children.back() == node) return int(m_children.size() - 1);
  if (XNodeList* list = MadeChildList()) {
    const int at = list->IndexOf(InterfaceFromNode(const_cast<TMmlNode*>(node)));
    if (at >= 0 && std::size_t(at) < m_children.size() && m_children[std::size_t(at)] == node) return at;
  }
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i] == node) return int(i);
  return -1;
}

TMmlNode* TMmlElementNode::SetChildAt(int index, TMmlNode* node) {
  if (!node || index < 0 || size_t(index) >= m_children.size()) return nullptr;
  TMmlNode* old = m_children[size_t(index)];
  m_children[size_t(index)] = node;
  if (XNodeList* list = MadeChildList()) {
    list->RemoveAt(index);
    list->InsertAt(index, InterfaceFromNode(node));
  }
  ReleaseMathMLChild(old);
  AdoptMathMLChild(node);
  return old;
}

TMmlNode* TMmlElementNode::PrependChild(TMmlNode* node) {
  if (!node) return nullptr;
  m_children.insert(m_children.begin(), node);
  AdoptMathMLChild(node);
  if (XNodeList* list = MadeChildList()) list->InsertAt(0, InterfaceFromNode(node));
  return node;
}

TMmlNode* TMmlElementNode::AddChild(TMmlNode* node) {
  if (!node) return nullptr;
  m_children.push_back(node);
  AdoptMathMLChild(node);
  if (XNodeList* list = MadeChildList()) list->Append(InterfaceFromNode(node));
  return node;
}

TMmlNode* TMmlElementNode::InsertChild(TMmlNode* ref, TMmlNode* node) {
  if (!node) return nullptr;
  int at = ref ? IndexOfChild(ref) : -1;
  if (at < 0) return AddChild(node);
  m_children.insert(m_children.begin() + at, node);
  AdoptMathMLChild(node);
  if (XNodeList* list = MadeChildList()) list->InsertAt(at, InterfaceFromNode(node));
  return node;
}

TMmlNode* TMmlElementNode::TakeFirstChild() { return m_children.empty() ? nullptr : TakeChild(m_children.front()); }

TMmlNode* TMmlElementNode::TakeLastChild() {
  if (m_children.empty()) return nullptr;
  TMmlNode* last = m_children.back();
  m_children.pop_back();
  if (XNodeList* list = MadeChildList()) list->RemoveAt(list->getLength() - 1);
  ReleaseMathMLChild(last);
  return last;
}

TMmlNode* TMmlElementNode::TakeChild(TMmlNode* node) {
  int at = IndexOfChild(node);
  if (at < 0) return nullptr;
  m_children.erase(m_children.begin() + at);
  if (XNodeList* list = MadeChildList()) list->RemoveAt(at);
  if (m_cursor > size_t(at)) --m_cursor;
  ReleaseMathMLChild(node);
  return node;
}

void TMmlElementNode::DeleteChildren() {
  std::vector<TMmlNode*> children;
  children.swap(m_children);
  m_cursor = 0;
  if (XNodeList* list = MadeChildList()) list->Clear();
  for (TMmlNode* child : children) {
    ReleaseMathMLChild(child);
    DeleteNode(child);
  }
}

// ----- Repairs -----

int TMmlElementNode::ForceArity(int n) {
  if (n < 0) n = 0;
  while (ChildCount() < n) AddChild(MakeMissingChildErrorElement("<null/>"));
  while (ChildCount() > n) DeleteNode(TakeLastChild());
  return ChildCount();
}

void TMmlElementNode::InferRow() {
  if (m_children.size() == 1) return;
  auto* row = new TMmlRowNode;
  std::vector<TMmlNode*> children;
  children.swap(m_children);
  m_cursor = 0;
  if (XNodeList* list = MadeChildList()) list->Clear();
  for (TMmlNode* child : children) {
    ReleaseMathMLChild(child);
    row->AddChild(child);
  }
  AddChild(row);
}
