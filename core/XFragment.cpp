/*
 * Registers the fragment's class and node type, and builds fragments that own a child list from
 * construction on.
 */
#include "core/XFragment.h"

#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XFragment)

namespace {

constexpr QVDomEntityReferenceTable kTable = {xdom::NodeEntries()};

}  // namespace

void XFragment::RegisterType(XType& t) {
  t.SetClassName("XFragment");
  t.SetFunctions(&XType::CreateObject<XFragment>, &xdom::ToOwnInterface<XFragment>, &xdom::FromOwnInterface);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#document-fragment");
  t.SetNodeType(QV_DOM_DOCUMENT_FRAGMENT_NODE);
  t.RegisterOwnNames();
}

XFragment::XFragment() : m_interface(&kTable.node, this) { EnsureChildList(); }

XFragment::XFragment(const XFragment& source) : XNode(source), m_interface(&kTable.node, this) {
  // The base copy brings no list and RefreshChildList does nothing without one, so it is made
  // here, before the copied children are filled in.
  EnsureChildList();
  m_children.CopyFrom(source.m_children);
  RefreshChildList();
}

XObject* XFragment::Clone() const { return new XFragment(*this); }
