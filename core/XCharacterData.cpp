/*
 * Implements the CharacterData operations over one text, m_text, in two layers. A public operation
 * first offers the call to the outer object, if there is one, and otherwise runs the matching Impl
 * hook, which subclasses can override. The changing hooks build the new text with Inserted or
 * Replaced and then assign it. A node that is part of a text node leaves its parent link to that
 * container.
 */
#include "core/XCharacterData.h"

#include <algorithm>
#include <cstdint>

#include "core/DOMException.h"
#include "core/XNodeList.h"
#include "core/XTextData.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XCharacterData)

namespace {

// The cast holds only for a node whose table is the start of a character-data table, so an outer
// must be of such a kind.
const QVDomCharacterDataTable* Table(QVDomNode* node) {
  return reinterpret_cast<const QVDomCharacterDataTable*>(node->table);
}

// An offset limited to 0..length; wide, so that offset + count cannot wrap.
int Clamp(int64_t offset, int length) { return int(std::clamp<int64_t>(offset, 0, length)); }

}  // namespace

// The return leaves the calling method, so the Impl call after the macro runs only without an
// outer. An outer that wants this object's text must call the Impl hooks: the public operations
// would forward to it again.
#define FORWARD_TO_OUTER_DATA(entry, ...)                \
  if (HasOuter()) {                                      \
    QVDomNode* outer = OuterInterface();                 \
    return Table(outer)->entry(outer, ##__VA_ARGS__);    \
  }

void XCharacterData::RegisterType(XType& t) {
  t.SetClassName("XCharacterData");
  t.SetFunctions(&XType::CreateObject<XCharacterData>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#character-data");
  t.SetNodeType(0);
  t.AddBaseType(&XNode::classType);
  t.RegisterOwnNames();
}

XCharacterData::XCharacterData() : m_text(" ") {}

XCharacterData::XCharacterData(const XCharacterData& source) : XNode(source), m_text(source.m_text) {}

XCharacterData::~XCharacterData() {
  if (m_container) m_container->RemovePart(this);
}

XObject* XCharacterData::Clone() const { return new XCharacterData(*this); }

const char* XCharacterData::getData() {
  FORWARD_TO_OUTER_DATA(getData);
  return DataImpl();
}

void XCharacterData::setData(const char* data) {
  FORWARD_TO_OUTER_DATA(setData, data);
  SetDataImpl(data);
}

int XCharacterData::getLength() {
  FORWARD_TO_OUTER_DATA(getLength);
  return LengthImpl();
}

const char* XCharacterData::substringData(int offset, int count) {
  FORWARD_TO_OUTER_DATA(substringData, offset, count);
  return SubstringDataImpl(offset, count);
}

void XCharacterData::appendData(const char* arg) {
  FORWARD_TO_OUTER_DATA(appendData, arg);
  AppendDataImpl(arg);
}

void XCharacterData::insertData(int offset, const char* arg) {
  FORWARD_TO_OUTER_DATA(insertData, offset, arg);
  InsertDataImpl(offset, arg);
}

void XCharacterData::deleteData(int offset, int count) {
  FORWARD_TO_OUTER_DATA(deleteData, offset, count);
  DeleteDataImpl(offset, count);
}

void XCharacterData::replaceData(int offset, int count, const char* arg) {
  FORWARD_TO_OUTER_DATA(replaceData, offset, count, arg);
  ReplaceDataImpl(offset, count, arg);
}

// Data and node value are one: overriding the node value hooks changes getData and setData too.
// The length and the other text hooks use m_text directly, so a subclass that keeps its text
// elsewhere must override those as well.
const char* XCharacterData::DataImpl() { return NodeValueImpl(); }

void XCharacterData::SetDataImpl(const char* data) { SetNodeValueImpl(data); }

int XCharacterData::LengthImpl() { return m_text.GetLength(); }

// Out-of-range requests give a shorter or empty text. For "formula" (length 7), offset 5 and count
// 10 give start 5 and min(10, 2) = 2 characters, "la"; offset 9 gives "".
const char* XCharacterData::SubstringDataImpl(int offset, int count) {
  int length = m_text.GetLength();
  int start = Clamp(offset, length);
  // The node has a single result buffer, so a second call replaces the text that the first one
  // returned.
  if (!m_substring) m_substring = std::make_unique<CString>();
  *m_substring = count < 0 ? CString() : m_text.Mid(start, std::min(count, length - start));
  return *m_substring;
}

// Builds a separate string and leaves m_text alone, so arg may point into the current text.
CString XCharacterData::Inserted(int offset, const char* arg) const {
  int at = Clamp(offset, m_text.GetLength());
  return m_text.Left(at) + arg + m_text.Mid(at);
}

// Both ends of the range are clamped separately. In "abcdef", offset 2, count 3 and "X" give "ab"
// + "X" + "f"; offset -2 and count 3 end at 1, so only the "a" is replaced.
CString XCharacterData::Replaced(int offset, int count, const char* arg) const {
  // A negative count would repeat characters of the text.
  if (count < 0) ThrowDOMException(DOM_INDEX_SIZE_ERR);
  int length = m_text.GetLength();
  return m_text.Left(Clamp(offset, length)) + arg + m_text.Mid(Clamp(int64_t(offset) + count, length));
}

void XCharacterData::AppendDataImpl(const char* arg) { m_text += arg; }

void XCharacterData::InsertDataImpl(int offset, const char* arg) { m_text = Inserted(offset, arg); }

// Deleting is replacing with no text, so it shares the range rules and the exception for a
// negative count.
void XCharacterData::DeleteDataImpl(int offset, int count) { m_text = Replaced(offset, count, nullptr); }

void XCharacterData::ReplaceDataImpl(int offset, int count, const char* arg) {
  m_text = Replaced(offset, count, arg);
}

void XCharacterData::SetNodeValueImpl(const char* value) { m_text = value; }

XDomNode* XCharacterData::ParentNodeImpl() {
  return m_container ? m_container->ParentNodeImpl() : XNode::ParentNodeImpl();
}

// Must stay the counterpart of ParentNodeImpl: a part's parent is read from the container, so it
// has to be set there too.
void XCharacterData::SetParent(XDomNode* parent) {
  if (m_container)
    m_container->SetParent(parent);
  else
    XNode::SetParent(parent);
}

XNodeList* XCharacterData::ChildNodesImpl() { return XNodeList::SharedEmpty(); }
