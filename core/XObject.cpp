/*
 * Keeps the two links that join an outer object to the implementation it owns, through copying,
 * late creation, replacement and destruction. Deletion of whole trees runs from one process-wide
 * work list, and type questions are answered through the object's class record.
 */
#include "core/XObject.h"

#include <vector>

#include "core/XType.h"
#include "platform/Debug.h"

XType XObject::classType(&XObject::RegisterType);

void XObject::RegisterType(XType& t) {
  t.SetClassName("XObject");
  t.SetFunctions(&XType::CreateObject<XObject>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#object");
  t.SetNodeType(0);
  t.RegisterOwnNames();
}

XObject::XObject(const XObject& source) : CObject(source) {
  ResetLinks();
  CopyImplementationFrom(source);
}

// An unmade source leaves both links null, so its late link is not carried over to the copy.
XObject::XObject(const XObject& source, MadeOnFirstUse) : CObject(source) {
  ResetLinks();
  if (source.m_implementation)
    CopyImplementationFrom(source);
  else
    m_implementation = m_outer = nullptr;
}

XObject::~XObject() { ReleaseImplementation(); }

XObject* XObject::MakeImplementation() { return nullptr; }

// The links are reset only after MakeImplementation returns, because until then m_outer holds the
// late link it may need.
XObject* XObject::MakeLateImplementation() const {
  auto* self = const_cast<XObject*>(this);
  XObject* made = self->MakeImplementation();
  ASSERT(made != nullptr);
  self->ResetLinks();
  if (made) self->SetImplementation(made);
  return m_implementation;
}

XType* XObject::GetType() const { return &classType; }

XObject* XObject::Clone() const { return new XObject(*this); }

void XObject::SetImplementation(XObject* implementation) {
  ASSERT(implementation != nullptr);
  if (!implementation) return;
  // Adopting the current implementation again would delete it first.
  ASSERT(implementation != m_implementation || implementation == this);
  if (implementation == m_implementation) return;
  ReleaseImplementation();
  m_implementation = implementation;
  implementation->m_outer = this;
}

void XObject::ReleaseImplementation() {
  if (!m_implementation) {
    // Never made: nothing to delete, and no longer to be made.
    ResetLinks();
    return;
  }
  // An implementation links to itself, so its own destructor stops here and leaves its outer
  // alone.
  if (!HasImplementation()) return;
  XObject* implementation = m_implementation;
  // Made plain before the delete, so nothing reaches the dying implementation through this object.
  m_implementation = this;
  delete implementation;
}

// A source still waiting for its implementation is not made to create one; nothing is copied.
void XObject::CopyImplementationFrom(const XObject& source) {
  if (source.HasImplementation() && source.m_implementation) SetImplementation(source.m_implementation->Clone());
}

XObject* XObject::IsKindOf(const XType* type) const {
  return GetType()->IsKindOf(type) ? const_cast<XObject*>(this) : nullptr;
}

XObject* XObject::IsExactly(const XType* type) const {
  return GetType()->IsSameType(type) ? const_cast<XObject*>(this) : nullptr;
}

XObject* GetImplementationOf(const XObject* object) { return object ? object->GetImplementation() : nullptr; }

XObject* GetOuterOf(const XObject* object) { return object ? object->GetOuter() : nullptr; }

namespace {

std::vector<XObject*> g_pendingDeletions;
bool g_deletingObjects = false;

}  // namespace

// The last object queued goes first: if deleting A queues B and then C, both wait until A's
// destructor has returned, then C is deleted before B.
void DeleteDeferred(XObject* object) {
  if (!object) return;
  g_pendingDeletions.push_back(object);
  if (g_deletingObjects) return;
  g_deletingObjects = true;
  while (!g_pendingDeletions.empty()) {
    XObject* next = g_pendingDeletions.back();
    g_pendingDeletions.pop_back();
    delete next;
  }
  g_deletingObjects = false;
}

QVDomNode* InterfaceFromNode(const XObject* object) {
  if (!object) return nullptr;
  XObject* outer = object->GetOuter();
  XType* type = outer->GetType();
  return type->ToInterface(type->FromObject(outer));
}
