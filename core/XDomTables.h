// The entries of the DOM interface tables of classes built on XDomNode.
// Each entry turns the interface pointer back into the object behind it
// and calls the operation of the same name. Tables of further classes
// begin with NodeEntries() and add their own entries after it.
#pragma once

#include "core/DOMException.h"
#include "core/XDomNode.h"
#include "core/XNodeList.h"

namespace xdom {

// The object behind an interface of an XDomNode class.
inline XDomNode* Self(QVDomNode* self) { return static_cast<XDomNode*>(static_cast<XDomInterface*>(self)->object); }

// The object as its own class, for the entries after the Node entries.
template <class C>
C* SelfAs(QVDomNode* self) {
  return static_cast<C*>(Self(self));
}

inline const char* GetNodeName(QVDomNode* s) { return Self(s)->getNodeName(); }
inline const char* GetNodeValue(QVDomNode* s) { return Self(s)->getNodeValue(); }
inline void SetNodeValue(QVDomNode* s, const char* v) { Self(s)->setNodeValue(v); }
// Add-ins call this entry directly on a handle, outside the bridge: it
// never raises.
inline int32_t GetNodeType(QVDomNode* s) {
  try {
    return Self(s)->getNodeType();
  } catch (DOMException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}
inline QVDomNode* GetParentNode(QVDomNode* s) { return Self(s)->getParentNode(); }
inline QVDomNodeList* GetChildNodes(QVDomNode* s) { return Self(s)->getChildNodes(); }
inline QVDomNode* GetFirstChild(QVDomNode* s) { return Self(s)->getFirstChild(); }
inline QVDomNode* GetLastChild(QVDomNode* s) { return Self(s)->getLastChild(); }
inline QVDomNode* GetPreviousSibling(QVDomNode* s) { return Self(s)->getPreviousSibling(); }
inline QVDomNode* GetNextSibling(QVDomNode* s) { return Self(s)->getNextSibling(); }
inline QVDomNamedNodeMap* GetAttributes(QVDomNode* s) { return Self(s)->getAttributes(); }
inline QVDomNode* GetOwnerDocument(QVDomNode* s) { return Self(s)->getOwnerDocument(); }
inline QVDomNode* InsertBefore(QVDomNode* s, QVDomNode* n, QVDomNode* r) { return Self(s)->insertBefore(n, r); }
inline QVDomNode* ReplaceChild(QVDomNode* s, QVDomNode* n, QVDomNode* o) { return Self(s)->replaceChild(n, o); }
inline QVDomNode* RemoveChild(QVDomNode* s, QVDomNode* o) { return Self(s)->removeChild(o); }
inline QVDomNode* AppendChild(QVDomNode* s, QVDomNode* n) { return Self(s)->appendChild(n); }
inline int32_t HasChildNodes(QVDomNode* s) { return Self(s)->hasChildNodes(); }
inline QVDomNode* CloneNode(QVDomNode* s, int32_t deep) { return Self(s)->cloneNode(deep); }

constexpr QVDomNodeTable NodeEntries() {
  return {GetNodeName,    GetNodeValue,  SetNodeValue,     GetNodeType,  GetParentNode, GetChildNodes,
          GetFirstChild,  GetLastChild,  GetPreviousSibling, GetNextSibling, GetAttributes, GetOwnerDocument,
          InsertBefore,   ReplaceChild,  RemoveChild,      AppendChild,  HasChildNodes, CloneNode};
}

}  // namespace xdom

namespace xdom {

// The interface conversions of classes that keep their interface object as
// a member (GetInterface): the record's to-interface and from-interface.
template <class C>
QVDomNode* ToOwnInterface(void* object) {
  return object ? static_cast<C*>(static_cast<XObject*>(object))->GetInterface() : nullptr;
}
inline void* FromOwnInterface(QVDomNode* node) { return node ? static_cast<XDomInterface*>(node)->object : nullptr; }

// Interns a name given to a name-taking constructor and registers the class
// record under it, so that an interface answering that name maps back to
// the class.
const char* InternClassName(XType& type, const char* name);

}  // namespace xdom

namespace xdom {

// The Element entries of a class C that answers the W3C Element operations.
template <class C>
constexpr QVDomElementTable ElementEntries() {
  return {NodeEntries(),
          [](QVDomNode* s) { return SelfAs<C>(s)->getTagName(); },
          [](QVDomNode* s, const char* name) { return SelfAs<C>(s)->getAttribute(name); },
          [](QVDomNode* s, const char* name, const char* value) { SelfAs<C>(s)->setAttribute(name, value); },
          [](QVDomNode* s, const char* name) { SelfAs<C>(s)->removeAttribute(name); },
          [](QVDomNode* s, const char* name) { return SelfAs<C>(s)->getAttributeNode(name); },
          [](QVDomNode* s, QVDomNode* attr) { return SelfAs<C>(s)->setAttributeNode(attr); },
          [](QVDomNode* s, QVDomNode* attr) { return SelfAs<C>(s)->removeAttributeNode(attr); },
          [](QVDomNode* s, const char* name) -> QVDomNodeList* { return SelfAs<C>(s)->getElementsByTagName(name); },
          [](QVDomNode* s) { SelfAs<C>(s)->normalize(); }};
}

// The Element entries of a class C whose child edits may refuse a new child
// before anything changes: C::CheckNewChild(newChild) runs first in
// insertBefore, replaceChild and appendChild (the facade would otherwise
// take the child out of its old parent before the hook could refuse it).
template <class C>
constexpr QVDomElementTable CheckedElementEntries() {
  QVDomElementTable t = ElementEntries<C>();
  t.node.insertBefore = [](QVDomNode* s, QVDomNode* newChild, QVDomNode* refChild) {
    if (newChild != refChild) SelfAs<C>(s)->CheckNewChild(newChild);
    return InsertBefore(s, newChild, refChild);
  };
  t.node.replaceChild = [](QVDomNode* s, QVDomNode* newChild, QVDomNode* oldChild) {
    if (newChild != oldChild) SelfAs<C>(s)->CheckNewChild(newChild);
    return ReplaceChild(s, newChild, oldChild);
  };
  t.node.appendChild = [](QVDomNode* s, QVDomNode* newChild) {
    SelfAs<C>(s)->CheckNewChild(newChild);
    return AppendChild(s, newChild);
  };
  return t;
}

// The CharacterData entries of a class C that answers those operations.
template <class C>
constexpr QVDomCharacterDataTable CharacterDataEntries() {
  return {NodeEntries(),
          [](QVDomNode* s) { return SelfAs<C>(s)->getData(); },
          [](QVDomNode* s, const char* data) { SelfAs<C>(s)->setData(data); },
          [](QVDomNode* s) -> int32_t { return SelfAs<C>(s)->getLength(); },
          [](QVDomNode* s, int32_t offset, int32_t count) { return SelfAs<C>(s)->substringData(offset, count); },
          [](QVDomNode* s, const char* arg) { SelfAs<C>(s)->appendData(arg); },
          [](QVDomNode* s, int32_t offset, const char* arg) { SelfAs<C>(s)->insertData(offset, arg); },
          [](QVDomNode* s, int32_t offset, int32_t count) { SelfAs<C>(s)->deleteData(offset, count); },
          [](QVDomNode* s, int32_t offset, int32_t count, const char* arg) {
            SelfAs<C>(s)->replaceData(offset, count, arg);
          }};
}

// The Text entries: CharacterData, then splitText.
template <class C>
constexpr QVDomTextTable TextEntries() {
  return {CharacterDataEntries<C>(), [](QVDomNode* s, int32_t offset) { return SelfAs<C>(s)->splitText(offset); }};
}

}  // namespace xdom
