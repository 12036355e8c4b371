/*
 * Connects a notation to the DOM function table and to its class record. Calls through the table
 * turn the interface pointer back into the object and read its identifiers, while the record's
 * functions create a notation from a name and convert between object and interface.
 */
#include "core/XNotation.h"

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XNotation)

namespace {

const char* GetPublicId(QVDomNode* s) { return xdom::SelfAs<XNotation>(s)->getPublicId(); }
const char* GetSystemId(QVDomNode* s) { return xdom::SelfAs<XNotation>(s)->getSystemId(); }

constexpr QVDomNotationTable kTable = {xdom::NodeEntries(), GetPublicId, GetSystemId};

XObject* CreateByName(const void* name) { return new XNotation(static_cast<const char*>(name)); }

}  // namespace

void XNotation::RegisterType(XType& t) {
  t.SetClassName("XNotation");
  t.SetFunctions(&CreateByName, &xdom::ToOwnInterface<XNotation>, &xdom::FromOwnInterface);
  t.SetNamedArgument(XType::kTakesName);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#notation");
  t.SetNodeType(QV_DOM_NOTATION_NODE);
  t.RegisterOwnNames();
}

XNotation::XNotation() : m_interface(&kTable.node, this) {}

XNotation::XNotation(const char* name) : m_interface(&kTable.node, this) { SetNodeName(name); }

// The interface is built afresh on this object, never copied from the source; the name and
// identifiers are shared as pointers.
XNotation::XNotation(const XNotation& source)
    : XNode(source),
      m_interface(&kTable.node, this),
      m_name(source.m_name),
      m_publicId(source.m_publicId),
      m_systemId(source.m_systemId) {}

XObject* XNotation::Clone() const { return new XNotation(*this); }

// Keeps the pointer that interning returns, not the caller's.
void XNotation::SetNodeName(const char* name) {
  m_name = xdom::InternClassName(classType, name);
}

XNodeList* XNotation::ChildNodesImpl() { return XNodeList::SharedEmpty(); }
