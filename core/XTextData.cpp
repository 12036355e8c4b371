#include "core/XTextData.h"

#include <algorithm>

#include "core/DOMException.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XTextData)

void XTextData::RegisterType(XType& t) {
  t.SetClassName("XTextData");
  t.SetFunctions(&XType::CreateObject<XTextData>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#text-data");
  t.SetNodeType(QV_DOM_TEXT_NODE);
  t.AddBaseType(&XCharacterData::classType);
  t.RegisterOwnNames();
}

XTextData::XTextData() = default;

XTextData::XTextData(const XTextData& source) : XCharacterData(source) {}

XTextData::~XTextData() {
  for (XCharacterData* part : m_parts) part->SetContainer(nullptr);
  m_parts.clear();
}

XObject* XTextData::Clone() const { return new XTextData(*this); }

QVDomNode* XTextData::splitText(int offset) {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    return reinterpret_cast<const QVDomTextTable*>(outer->table)->splitText(outer, offset);
  }
  return SplitTextImpl(offset);
}

QVDomNode* XTextData::SplitTextImpl(int offset) {
  QVDomNode* self = InterfaceFromNode(this);
  QVDomNode* parent = self->table->getParentNode(self);
  // The copy goes before the node: a parent that refuses the insertion
  // refuses the split before either text changes.
  if (parent) {
    XNode* parentNode = AsXNode(DomNodeFromInterface(parent));
    if (!parentNode || parentNode->GetModificationType() != 2) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
  }
  auto* table = reinterpret_cast<const QVDomCharacterDataTable*>(self->table);
  int length = table->getLength(self);
  offset = std::clamp(offset, 0, length);
  QVDomNode* copy = self->table->cloneNode(self, TRUE);
  table->deleteData(self, 0, offset);
  table->deleteData(copy, offset, length);
  if (parent) parent->table->insertBefore(parent, copy, self);
  return copy;
}

void XTextData::CheckRebuildAllowed() {
  if (m_parts.empty()) return;
  XNode* parent = AsXNode(ParentNodeImpl());
  if (parent && parent->GetModificationType() == 0) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
}

void XTextData::ChangeText(const CString& text) {
  if (m_parts.size() == 1) {
    auto* keeper = dynamic_cast<XDomNode*>(GetOuterOf(m_parts.front()));
    if (keeper && keeper->KeepsOwnText()) {
      m_parts.front()->SetNodeValueImpl(text);
      RecomputeText();
      return;
    }
  }
  CheckRebuildAllowed();
  m_text = text;
  try {
    RebuildInNamespace();
  } catch (...) {
    // A parent that refused the rebuild (the placeholder could not take the
    // text's place) left the parts as they were: the text stays theirs.
    if (!m_parts.empty()) RecomputeText();
    throw;
  }
}

void XTextData::SetNodeValueImpl(const char* value) { ChangeText(CString(value)); }

void XTextData::AppendDataImpl(const char* arg) { ChangeText(m_text + arg); }

void XTextData::InsertDataImpl(int offset, const char* arg) { ChangeText(Inserted(offset, arg)); }

void XTextData::DeleteDataImpl(int offset, int count) { ChangeText(Replaced(offset, count, nullptr)); }

void XTextData::ReplaceDataImpl(int offset, int count, const char* arg) {
  ChangeText(Replaced(offset, count, arg));
}

const char* XTextData::GetNamespaceName() { return m_namespace ? m_namespace : XCharacterData::GetNamespaceName(); }

// A text that its parent lists (a CDATA section or text put into an
// element, or a run that the list shows as one entry) has its own place
// there; one that the list does not show stands where its parts stand.
bool XTextData::ListedByParent() {
  XNode* parent = AsXNode(DomNodeFromInterface(getParentNode()));
  return parent && parent->getChildNodes()->Contains(InterfaceFromNode(this));
}

class XTextData::TCallScope {
 public:
  explicit TCallScope(XTextData* text) : m_text(text) { ++text->m_callDepth; }
  ~TCallScope() {
    if (--m_text->m_callDepth == 0 && m_text->m_deleteAfterCall) delete m_text;
  }
  TCallScope(const TCallScope&) = delete;
  TCallScope& operator=(const TCallScope&) = delete;

 private:
  XTextData* m_text;
};

void XTextData::DeleteEmptiedRun(XTextData* run) {
  if (!run) return;
  if (run->m_callDepth > 0)
    run->m_deleteAfterCall = true;
  else
    delete run;
}

XDomNode* XTextData::SiblingImpl(bool forward) {
  XDomNode* sibling = nullptr;
  {
    TCallScope call(this);
    // Asking the list can rebuild the runs and take every part from this one.
    const bool listed = !m_parts.empty() && ListedByParent();
    if (m_parts.empty() || listed)
      sibling = forward ? XCharacterData::NextSiblingImpl() : XCharacterData::PreviousSiblingImpl();
    else
      sibling = forward ? m_parts.back()->NextSiblingImpl() : m_parts.front()->PreviousSiblingImpl();
  }
  // This text may be gone here: touch nothing of it.
  return sibling;
}

XDomNode* XTextData::PreviousSiblingImpl() { return SiblingImpl(false); }

XDomNode* XTextData::NextSiblingImpl() { return SiblingImpl(true); }

XCharacterData* XTextData::FirstPart() {
  m_cursor = 0;
  return m_parts.empty() ? nullptr : m_parts.front();
}

XCharacterData* XTextData::NextPart() {
  if (m_cursor + 1 >= m_parts.size()) {
    m_cursor = m_parts.size();
    return nullptr;
  }
  return m_parts[++m_cursor];
}

XCharacterData* XTextData::LastPart() {
  if (m_parts.empty()) return nullptr;
  m_cursor = m_parts.size() - 1;
  return m_parts.back();
}

XCharacterData* XTextData::PrependPart(XCharacterData* part) {
  if (!part) return nullptr;
  m_parts.insert(m_parts.begin(), part);
  part->SetContainer(this);
  RecomputeText();
  return part;
}

XCharacterData* XTextData::AppendPart(XCharacterData* part) {
  if (!part) return nullptr;
  m_parts.push_back(part);
  part->SetContainer(this);
  RecomputeText();
  return part;
}

XCharacterData* XTextData::RemoveFirstPart() { return m_parts.empty() ? nullptr : RemovePart(m_parts.front()); }

XCharacterData* XTextData::RemoveLastPart() { return m_parts.empty() ? nullptr : RemovePart(m_parts.back()); }

XCharacterData* XTextData::RemovePart(XCharacterData* part) {
  auto it = std::find(m_parts.begin(), m_parts.end(), part);
  if (it == m_parts.end()) return part;
  m_parts.erase(it);
  part->SetContainer(nullptr);
  RecomputeText();
  return part;
}

void XTextData::RemoveAllParts() {
  while (!m_parts.empty()) RemoveFirstPart();
}

void XTextData::DeleteAllParts() {
  while (XCharacterData* part = RemoveFirstPart()) DeleteChild(part);
}

// Each part's own text: the facade would ask the part's outer, and a word
// or space answers the DOM as its whole run, which is this text.
void XTextData::RecomputeText() {
  CString text;
  for (XCharacterData* part : m_parts) text += part->DataImpl();
  m_text = text;
}

void XTextData::MoveToNamespace(const char* nameSpace) {
  if (nameSpace == m_namespace) return;
  // Parts that are already material of that namespace (the run of a word
  // handed out as its text) stay as they are: a rebuild would only remake
  // them, and lose what they are.
  bool ownMaterial = !m_parts.empty();
  for (XCharacterData* part : m_parts)
    if (GetOuterOf(part) == part || GetOuterOf(part)->GetType()->GetNamespace() != nameSpace) ownMaterial = false;
  if (ownMaterial) {
    m_namespace = nameSpace;
    return;
  }
  const char* previous = m_namespace;
  m_namespace = nameSpace;
  try {
    RebuildInNamespace();
  } catch (...) {
    // A parent that refused the rebuild left the parts as they were.
    m_namespace = previous;
    throw;
  }
}

void XTextData::RebuildInNamespace() {
  if (!m_namespace && m_parts.empty()) return;
  CString text = m_text;
  XDocument* document = OwnerDocumentImpl();
  QVDomNode* self = InterfaceFromNode(this);
  QVDomNode* parent = self->table->getParentNode(self);
  QVDomNode* placeholder = document && parent && !m_parts.empty() ? document->GetPlaceholderNode() : nullptr;
  // The placeholder holds the node's place while its parts change.
  if (placeholder) parent->table->replaceChild(parent, placeholder, self);
  DeleteAllParts();
  m_text = text;
  if (QVDomNode* made = document ? document->CreateTextInNamespace(m_namespace, text) : nullptr) {
    XDomNode* temporary = DomNodeFromInterface(made);
    if (auto* madeText = dynamic_cast<XTextData*>(temporary)) {
      while (XCharacterData* part = madeText->RemoveFirstPart()) AppendPart(part);
    }
    // The emptied temporary node is of no further use.
    document->RemoveDetachedNode(made);
    if (temporary) DeleteChild(temporary);
  }
  if (placeholder) parent->table->replaceChild(parent, self, placeholder);
}
