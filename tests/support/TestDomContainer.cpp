/*
 * Implements a DOM element that passes child operations to the list it owns and keeps a global
 * count of live instances. RegisterTestDomClasses makes the type known with its factory, namespace
 * and node name, which creation by qualified name relies on. The refusal flag is tested in the
 * hooks that add children, before the list is touched.
 */
#include "tests/support/TestDomContainer.h"

#include <cstring>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XNodeList.h"
#include "core/XType.h"

namespace qvtest {

IMPLEMENT_XTYPE(TTestContainer)

namespace {

constexpr QVDomElementTable kTable = xdom::ElementEntries<XElement>();

// Indexed by the modification type, so the order matters: 0 is read-only and 2, the default, is
// read-write.
const char* const kModificationTypes[] = {"read-only", "replace-only", "read-write"};

int g_live = 0;

XObject* CreateContainer(const void*) { return new TTestContainer(2); }

}  // namespace

void TTestContainer::RegisterType(XType& t) {
  t.SetClassName("TTestContainer");
  t.SetFunctions(&CreateContainer, &xdom::ToOwnInterface<TTestContainer>, &xdom::FromOwnInterface);
  t.SetNamespace(InternSymbol("test"));
  t.SetNodeName("container");
  t.SetNodeType(QV_DOM_ELEMENT_NODE);
  t.RegisterOwnNames();
}

void RegisterTestDomClasses() { RegisterTypes({&TTestContainer::classType}); }

int TTestContainer::LiveCount() { return g_live; }

TTestContainer::TTestContainer(int modificationType)
    : m_interface(&kTable.node, this), m_modificationType(modificationType) {
  ++g_live;
}

// The interface is bound to the new object instead of being copied, or it would lead back to the
// source. The refusal flag is not carried over, so a copy of a refusing container accepts
// children. The copy counts itself, because its destructor will subtract one.
TTestContainer::TTestContainer(const TTestContainer& source)
    : XElement(source), m_interface(&kTable.node, this), m_modificationType(source.m_modificationType) {
  ++g_live;
  m_children.CopyFrom(source.m_children);
}

TTestContainer::~TTestContainer() { --g_live; }

XObject* TTestContainer::Clone() const { return new TTestContainer(*this); }

XDomNode* TTestContainer::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  return m_refuseChildren ? nullptr : m_children.InsertBefore(newChild, refChild);
}

XDomNode* TTestContainer::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  return m_refuseChildren ? nullptr : m_children.Replace(newChild, oldChild);
}

// Removal ignores the refusal flag, so a refusing container can still be emptied.
XDomNode* TTestContainer::RemoveChildImpl(XDomNode* oldChild) { return m_children.Remove(oldChild); }

XDomNode* TTestContainer::AppendChildImpl(XDomNode* newChild) {
  return m_refuseChildren ? nullptr : m_children.Append(newChild);
}

const char* TTestContainer::GetAttributeValue(const char* name) {
  // SetModificationType does not check its argument; a type outside 0 to 2 skips the table and is
  // left to XElement.
  if (name && std::strcmp(name, "mod-type") == 0 && m_modificationType >= 0 && m_modificationType <= 2)
    return InternSymbol(kModificationTypes[m_modificationType]);
  return XElement::GetAttributeValue(name);
}

void TTestContainer::SetAttributeValue(const char* name, const char* value) {
  if (!name || std::strcmp(name, "mod-type") != 0) return XElement::SetAttributeValue(name, value);
  // Null or an unknown word leaves the type at 0, read-only; "replace-only" gives 1.
  m_modificationType = 0;
  for (int k = 0; k < 3; ++k)
    if (value && std::strcmp(value, kModificationTypes[k]) == 0) m_modificationType = k;
}

}  // namespace qvtest
