/*
 * Backs the DOM attribute node with its function table, its class record and the rule for where
 * its value lives. Calls through the interface table are turned back into the XAttribute object
 * and go to its named operations. The value hooks choose on each access, by m_hasValue, between
 * the node's own text and the value the parent element holds under m_name.
 */
#include "core/XAttribute.h"

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XElement.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XAttribute)

namespace {

XAttribute* Attr(QVDomNode* self) { return xdom::SelfAs<XAttribute>(self); }

constexpr QVDomAttrTable kTable = {
    xdom::NodeEntries(), [](QVDomNode* s) { return Attr(s)->getName(); },
    [](QVDomNode* s) -> int32_t { return Attr(s)->getSpecified(); }, [](QVDomNode* s) { return Attr(s)->getValue(); },
    [](QVDomNode* s, const char* value) { Attr(s)->setValue(value); }};

// The null value leaves both flags false, so a node made by name reads through its element until
// it gets a text of its own.
XObject* CreateByName(const void* name) { return new XAttribute(static_cast<const char*>(name), nullptr); }

}  // namespace

void XAttribute::RegisterType(XType& t) {
  t.SetClassName("XAttribute");
  t.SetFunctions(&CreateByName, &xdom::ToOwnInterface<XAttribute>, &xdom::FromOwnInterface);
  t.SetNamedArgument(XType::kTakesName);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#attribute");
  t.SetNodeType(QV_DOM_ATTRIBUTE_NODE);
  t.RegisterOwnNames();
}

XAttribute::XAttribute() : m_interface(&kTable.node, this) {}

// Only null counts as no value: an empty string sets both flags, and the node then answers ""
// without asking its element.
XAttribute::XAttribute(const char* name, const char* value)
    : m_interface(&kTable.node, this), m_value(value), m_hasValue(value != nullptr), m_specified(value != nullptr) {
  SetNodeName(name);
}

// The interface is built anew around this object, since a copied one would lead back to the
// source.
XAttribute::XAttribute(const XAttribute& source)
    : XNode(source),
      m_interface(&kTable.node, this),
      m_name(source.m_name),
      m_value(source.m_value),
      m_hasValue(source.m_hasValue),
      m_specified(source.m_specified) {}

XObject* XAttribute::Clone() const { return new XAttribute(*this); }

void XAttribute::SetNodeName(const char* name) { m_name = xdom::InternClassName(classType, name); }

const char* XAttribute::NodeValueImpl() {
  if (m_hasValue) return m_value;
  XElement* element = AsXElement(GetParentLink());
  return element ? element->getAttribute(m_name) : nullptr;
}

// Without an element there is nowhere else to store the value, so it becomes the node's own.
// Example: setting "a" on a new parentless node stores "a", and reads still answer "a" after it
// gets an element.
void XAttribute::SetNodeValueImpl(const char* value) {
  XElement* element = AsXElement(GetParentLink());
  if (m_hasValue || !element) {
    m_value = value;
    m_hasValue = true;
  } else {
    // The element may refuse (-7); the flag then stays as it was.
    element->setAttribute(m_name, value);
  }
  m_specified = true;
}

void XAttribute::SetOwnValue(const char* value) {
  m_value = value;
  m_hasValue = true;
  m_specified = true;
}

XNodeList* XAttribute::ChildNodesImpl() { return XNodeList::SharedEmpty(); }
