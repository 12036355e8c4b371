/*
 * Implements the processing-instruction node and the static function table through which its DOM
 * interface is called. A call on the interface goes through a table entry, which recovers the XPI
 * object and uses its public accessors. The class record names the factory that builds a node from
 * a target.
 */
#include "core/XPI.h"

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XPI)

namespace {

const char* GetTarget(QVDomNode* s) { return xdom::SelfAs<XPI>(s)->getTarget(); }
const char* GetData(QVDomNode* s) { return xdom::SelfAs<XPI>(s)->getData(); }
void SetData(QVDomNode* s, const char* data) { xdom::SelfAs<XPI>(s)->setData(data); }

constexpr QVDomProcessingInstructionTable kTable = {xdom::NodeEntries(), GetTarget, GetData, SetData};

XObject* CreateByTarget(const void* target) { return new XPI(static_cast<const char*>(target)); }

}  // namespace

void XPI::RegisterType(XType& t) {
  t.SetClassName("XPI");
  t.SetFunctions(&CreateByTarget, &xdom::ToOwnInterface<XPI>, &xdom::FromOwnInterface);
  // Must agree with CreateNodeByElement, which passes its argument for this node type only to a
  // class that takes a name.
  t.SetNamedArgument(XType::kTakesName);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#processing-instruction");
  t.SetNodeType(QV_DOM_PROCESSING_INSTRUCTION_NODE);
  t.RegisterOwnNames();
}

XPI::XPI() : m_interface(&kTable.node, this) {}

XPI::XPI(const char* target) : m_interface(&kTable.node, this) { SetNodeName(target); }

// The interface is built anew rather than copied, because it must point back to this object and
// not to the source.
XPI::XPI(const XPI& source)
    : XNode(source), m_interface(&kTable.node, this), m_target(source.m_target), m_data(source.m_data) {}

XObject* XPI::Clone() const { return new XPI(*this); }

void XPI::SetNodeName(const char* name) {
  m_target = xdom::InternClassName(classType, name);
}

XNodeList* XPI::ChildNodesImpl() { return XNodeList::SharedEmpty(); }
