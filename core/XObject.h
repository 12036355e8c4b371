// Root of every document object: DOM classes, formatted nodes, MathML
// nodes. Each object answers its class record (XType) and a copy of itself,
// and can stand in front of another object (aggregation): a formatted node
// owns a DOM object as its implementation, which keeps the DOM state, and
// is that object's outer.
//
// States: plain (both links to itself); outer with a separate
// implementation (HasImplementation); implementation of another object
// (HasOuter). An outer owns its implementation; aggregation is one level.
// An outer may also make its implementation late: it starts without one,
// and the first GetImplementation makes it (MakeImplementation), so
// objects that most documents never show through the DOM do not pay for
// it. Until then the object is its own outer, and the field that would
// say so keeps a link of its class's instead (the late link).
#pragma once

#include <cstddef>

#include "core/DomInterface.h"  // QVDomNode: an object's W3C DOM interface
#include "platform/CObject.h"
#include "platform/SmallBlocks.h"

class XType;

// Gives a class its static record and the GetType answer. Every class of
// the document model that is registered declares one.
#define DECLARE_XTYPE(class_name)    \
 public:                             \
  static XType classType;            \
  static void RegisterType(XType&);  \
  XType* GetType() const override { return &classType; }

// Defines the record; registration runs when start-up registers it.
#define IMPLEMENT_XTYPE(class_name) XType class_name::classType(&class_name::RegisterType);

class XObject : public CObject {
 public:
  XObject() { ResetLinks(); }
  // The copy takes a clone of a separate implementation, never shares it.
  XObject(const XObject& source);
  XObject& operator=(const XObject&) = delete;
  ~XObject() override;

 protected:
  // An object that starts with the implementation given (never null), and
  // a copy that takes the implementation given instead of a clone of the
  // source's: classes whose implementation is of their own class make it
  // once, not a default one first.
  explicit XObject(XObject* implementation) {
    ResetLinks();
    SetImplementation(implementation);
  }
  XObject(const XObject& source, XObject* implementation) : CObject(source) {
    ResetLinks();
    SetImplementation(implementation);
  }
  // An outer whose implementation is made on first use, and a copy that
  // keeps the source's state: a clone of the source's implementation when
  // it has been made, else made on first use too.
  struct MadeOnFirstUse {};
  explicit XObject(MadeOnFirstUse) : m_implementation(nullptr), m_outer(nullptr) {}
  XObject(const XObject& source, MadeOnFirstUse);
  // A copy whose implementation is made on first use whatever the source's
  // state: a new one, never a clone (elements: a new serial).
  struct NewOnFirstUse {};
  XObject(const XObject& source, NewOnFirstUse) : CObject(source), m_implementation(nullptr), m_outer(nullptr) {}
  // The implementation of an object constructed to make it on first use;
  // called once, by the first GetImplementation, while the late link still
  // holds. Never null there.
  virtual XObject* MakeImplementation();
  // The late link (null when none, and once the implementation is made);
  // set only while the implementation is still to be made.
  XObject* GetLateLink() const { return m_implementation ? nullptr : m_outer; }
  void SetLateLink(XObject* link) {
    if (!m_implementation) m_outer = link;
  }

 public:
  // Documents make millions of these objects: they come from the small
  // block pools (platform/SmallBlocks.h). The destructor is virtual, so a
  // deletion through any base gives back the size of the object made.
  static void* operator new(std::size_t size) { return qv::AllocateSmallBlock(size); }
  static void operator delete(void* block, std::size_t size) { qv::FreeSmallBlock(block, size); }

  static XType classType;
  static void RegisterType(XType&);
  virtual XType* GetType() const;
  virtual XObject* Clone() const;

  XObject* GetImplementation() const { return m_implementation ? m_implementation : MakeLateImplementation(); }
  // False while an outer that makes its implementation on first use has
  // not been asked for it yet.
  BOOL IsImplementationMade() const { return m_implementation != nullptr; }
  XObject* GetOuter() const { return m_implementation ? m_outer : const_cast<XObject*>(this); }
  BOOL HasOuter() const { return m_implementation == this && m_outer != this; }
  // True for an outer whose implementation is still to be made too.
  BOOL HasImplementation() const { return !m_implementation || (m_implementation != this && m_outer == this); }

  // Adopts the object as this object's implementation, deleting a previous
  // one. A null object or the current implementation changes nothing.
  void SetImplementation(XObject* implementation);
  void ReleaseImplementation();
  void ResetLinks() { m_implementation = m_outer = this; }
  void CopyImplementationFrom(const XObject& source);

  XObject* IsKindOf(const XType* type) const;
  XObject* IsExactly(const XType* type) const;
  using CObject::IsKindOf;

 private:
  XObject* MakeLateImplementation() const;

  // Null while the implementation is still to be made; the outer field
  // then holds the late link.
  XObject* m_implementation;
  XObject* m_outer;
};

// Null-safe: a null object gives null.
XObject* GetImplementationOf(const XObject* object);
XObject* GetOuterOf(const XObject* object);

// Deletes an object that nothing holds any more. The deletions its
// destructor starts through this function (its children's, for the node
// trees of the formatter and of MathML) wait in one work list and run from
// the loop of the outermost call, so deleting a tree of any depth uses
// constant stack. Nothing for null.
void DeleteDeferred(XObject* object);
// The DOM interface of the object's outer, through its class record's
// conversions.
QVDomNode* InterfaceFromNode(const XObject* object);
