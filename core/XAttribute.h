// The DOM attribute node. It holds a value of its own, or, without one,
// reads and writes its value through the element it belongs to, so that
// the attribute nodes an element hands out show its current values.
#pragma once

#include "core/XNode.h"
#include "platform/CString.h"

class XAttribute : public XNode {
  DECLARE_XTYPE(XAttribute)
 public:
  XAttribute();
  // Interns the name and keeps a copy of the value (which may be null):
  // the value is the node's own text, never interned, so a document's
  // values go with its nodes. Specified when a value is given. Registers
  // the class record under the name.
  XAttribute(const char* name, const char* value);
  XAttribute(const XAttribute& source);

  XObject* Clone() const override;
  QVDomNode* GetInterface() { return &m_interface; }

  // The Attr operations after the Node ones.
  const char* getName() { return getNodeName(); }
  BOOL getSpecified() const { return m_specified; }
  const char* getValue() { return getNodeValue(); }
  void setValue(const char* value) { setNodeValue(value); }

  // Makes the value the node's own text (a copy; null reads as empty).
  void SetOwnValue(const char* value);
  // Whether the node holds a value of its own; without one it reads its
  // element's value of its name.
  bool HasOwnValue() const { return m_hasValue; }

  const char* NodeNameImpl() override { return m_name; }
  void SetNodeName(const char* name) override;
  const char* NodeValueImpl() override;
  void SetNodeValueImpl(const char* value) override;
  // An attribute is no child of its element, although its parent link
  // points to the element.
  XDomNode* ParentNodeImpl() override { return nullptr; }
  XNodeList* ChildNodesImpl() override;

 private:
  XDomInterface m_interface;
  const char* m_name = nullptr;
  CString m_value;
  bool m_hasValue = false;
  bool m_specified = false;
};
