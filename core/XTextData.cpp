#include "core/XTextData.h"

#include <algorithm>
#include <atomic>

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

namespace {

// The source with its text joined, for a copy that takes the text.
const XTextData& Joined(const XTextData& source) {
  const_cast<XTextData&>(source).NodeValueImpl();
  return source;
}

}  // namespace

XTextData::XTextData(const XTextData& source) : XCharacterData(Joined(source)) {}

XTextData::~XTextData() {
  for (XCharacterData* part : m_slots)
    if (part) part->m_container = nullptr;
  m_slots.clear();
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
  if (!m_count) return;
  XNode* parent = AsXNode(static_cast<XDomNode*>(GetImplementationOf(ParentNodeImpl())));
  if (parent && parent->GetModificationType() == 0) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
}

void XTextData::ChangeText(const CString& text) {
  if (m_count == 1) {
    auto* keeper = dynamic_cast<XDomNode*>(GetOuterOf(FrontPart()));
    if (keeper && keeper->KeepsOwnText()) {
      FrontPart()->SetNodeValueImpl(text);
      RecomputeText();
      return;
    }
  }
  CheckRebuildAllowed();
  m_text = text;
  m_textStale = false;
  try {
    RebuildInNamespace();
  } catch (...) {
    // A parent that refused the rebuild (the placeholder could not take the
    // text's place) left the parts as they were: the text stays theirs.
    if (m_count) RecomputeText();
    throw;
  }
}

void XTextData::SetNodeValueImpl(const char* value) { ChangeText(CString(value)); }

void XTextData::AppendDataImpl(const char* arg) {
  RefreshText();
  ChangeText(m_text + arg);
}

void XTextData::InsertDataImpl(int offset, const char* arg) {
  RefreshText();
  ChangeText(Inserted(offset, arg));
}

void XTextData::DeleteDataImpl(int offset, int count) {
  RefreshText();
  ChangeText(Replaced(offset, count, nullptr));
}

void XTextData::ReplaceDataImpl(int offset, int count, const char* arg) {
  RefreshText();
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
    const bool listed = m_count && ListedByParent();
    if (!m_count || listed)
      sibling = forward ? XCharacterData::NextSiblingImpl() : XCharacterData::PreviousSiblingImpl();
    else
      sibling = forward ? BackPart()->NextSiblingImpl() : FrontPart()->PreviousSiblingImpl();
  }
  // This text may be gone here: touch nothing of it.
  return sibling;
}

XDomNode* XTextData::PreviousSiblingImpl() { return SiblingImpl(false); }

XDomNode* XTextData::NextSiblingImpl() { return SiblingImpl(true); }

namespace {

std::atomic<uint64_t> g_partSteps{0};

void CountPartSteps(std::size_t steps) { g_partSteps.fetch_add(uint64_t(steps), std::memory_order_relaxed); }

}  // namespace

uint64_t XTextData::PartSteps() { return g_partSteps.load(std::memory_order_relaxed); }

std::size_t XTextData::LiveSlotFrom(std::size_t slot) const {
  while (slot < m_slots.size() && !m_slots[slot]) ++slot;
  return slot;
}

XCharacterData* XTextData::FirstPart() {
  m_cursor = m_head;
  return FrontPart();
}

XCharacterData* XTextData::NextPart() {
  // Null slots between parts are at most as many as the parts: a walk
  // stays linear.
  const std::size_t next = m_cursor < m_slots.size() ? m_cursor + 1 : m_slots.size();
  m_cursor = LiveSlotFrom(next);
  CountPartSteps(m_cursor - next);
  return m_cursor < m_slots.size() ? m_slots[m_cursor] : nullptr;
}

XCharacterData* XTextData::LastPart() {
  if (!m_count) return nullptr;
  m_cursor = m_slots.size() - 1;
  return m_slots.back();
}

void XTextData::Adopt(XCharacterData* part, std::size_t slot) {
  m_slots[slot] = part;
  part->m_container = this;
  part->m_partSlot = slot;
  ++m_count;
  RecomputeText();
}

// ROOM is at least one slot: a walk whose parts before its place are all
// gone stands on the slot before the first part.
void XTextData::Compact(std::size_t roomBefore) {
  std::vector<XCharacterData*> slots(roomBefore);
  slots.reserve(roomBefore + std::size_t(m_count));
  // The walk stays after the parts it has passed: on its own part, or on
  // the last part before its slot when its own part has gone.
  std::size_t cursor = roomBefore - 1;
  const bool ended = m_cursor >= m_slots.size();
  for (std::size_t k = m_head; k < m_slots.size(); ++k) {
    if (XCharacterData* part = m_slots[k]) {
      part->m_partSlot = slots.size();
      slots.push_back(part);
    }
    if (k == m_cursor) cursor = slots.size() - 1;
  }
  CountPartSteps(m_slots.size() - m_head);
  m_slots.swap(slots);
  m_head = roomBefore;
  m_cursor = ended ? m_slots.size() : cursor;
}

// A part stands in one text: one that still stood in another leaves it.
XCharacterData* XTextData::PrependPart(XCharacterData* part) {
  if (!part) return nullptr;
  if (part->m_container) part->m_container->RemovePart(part);
  // Room before the first part grows with the run, so prepending is
  // constant on average.
  if (m_head == 0) Compact(std::size_t(m_count) + 4);
  --m_head;
  Adopt(part, m_head);
  return part;
}

XCharacterData* XTextData::AppendPart(XCharacterData* part) {
  if (!part) return nullptr;
  if (part->m_container) part->m_container->RemovePart(part);
  if (m_count == 0) {
    m_slots.clear();
    m_head = m_cursor = 0;
  }
  m_slots.push_back(nullptr);
  Adopt(part, m_slots.size() - 1);
  return part;
}

XCharacterData* XTextData::RemoveFirstPart() { return RemovePart(FrontPart()); }

XCharacterData* XTextData::RemoveLastPart() { return RemovePart(BackPart()); }

XCharacterData* XTextData::RemovePart(XCharacterData* part) {
  if (!part || part->m_container != this) return part;
  const std::size_t slot = part->m_partSlot;
  m_slots[slot] = nullptr;
  part->m_container = nullptr;
  --m_count;
  RecomputeText();
  // The ends stay live: the nulls they leave go at once.
  if (slot == m_head) {
    const std::size_t head = LiveSlotFrom(m_head);
    CountPartSteps(head - m_head);
    m_head = head;
  }
  while (m_slots.size() > m_head && !m_slots.back()) {
    m_slots.pop_back();
    CountPartSteps(1);
  }
  if (m_count == 0) {
    m_slots.clear();
    m_head = 0;
  } else if (m_slots.size() - m_head > 2 * std::size_t(m_count) + 8) {
    Compact(1);
  }
  // A walk that stood on the part goes on from its slot to the next part.
  return part;
}

void XTextData::RemoveAllParts() {
  while (!IsEmpty()) RemoveFirstPart();
}

void XTextData::DeleteAllParts() {
  while (XCharacterData* part = RemoveFirstPart()) DeleteChild(part);
}

// Each part's own text: the facade would ask the part's outer, and a word
// or space answers the DOM as its whole run, which is this text.
void XTextData::RefreshText() {
  if (!m_textStale) return;
  m_textStale = false;
  CString text;
  for (std::size_t k = m_head; k < m_slots.size(); ++k)
    if (XCharacterData* part = m_slots[k]) text += part->DataImpl();
  CountPartSteps(m_slots.size() - m_head);
  m_text = text;
}

const char* XTextData::NodeValueImpl() {
  RefreshText();
  return XCharacterData::NodeValueImpl();
}

int XTextData::LengthImpl() {
  RefreshText();
  return XCharacterData::LengthImpl();
}

const char* XTextData::SubstringDataImpl(int offset, int count) {
  RefreshText();
  return XCharacterData::SubstringDataImpl(offset, count);
}

void XTextData::MoveToNamespace(const char* nameSpace) {
  if (nameSpace == m_namespace) return;
  // Parts that are already material of that namespace (the run of a word
  // handed out as its text) stay as they are: a rebuild would only remake
  // them, and lose what they are.
  bool ownMaterial = m_count > 0;
  for (XCharacterData* part : m_slots)
    if (part && (GetOuterOf(part) == part || GetOuterOf(part)->GetType()->GetNamespace() != nameSpace))
      ownMaterial = false;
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
  if (!m_namespace && !m_count) return;
  RefreshText();
  CString text = m_text;
  XDocument* document = OwnerDocumentImpl();
  QVDomNode* self = InterfaceFromNode(this);
  QVDomNode* parent = self->table->getParentNode(self);
  QVDomNode* placeholder = document && parent && m_count ? document->GetPlaceholderNode() : nullptr;
  // The placeholder holds the node's place while its parts change.
  if (placeholder) parent->table->replaceChild(parent, placeholder, self);
  DeleteAllParts();
  m_text = text;
  m_textStale = false;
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
