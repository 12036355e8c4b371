// Processing instruction: a target (its node name) and a data text (its
// node value). It has no children.
#pragma once

#include "core/XNode.h"
#include "platform/CString.h"

class XPI : public XNode {
  DECLARE_XTYPE(XPI)
 public:
  XPI();
  // Also registers the class record under the target, so that the node's
  // interface maps back to the class.
  explicit XPI(const char* target);
  XPI(const XPI& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  const char* getTarget() { return getNodeName(); }
  const char* getData() { return getNodeValue(); }
  void setData(const char* data) { setNodeValue(data); }

  const char* NodeNameImpl() override { return m_target; }
  void SetNodeName(const char* name) override;
  const char* NodeValueImpl() override { return m_data; }
  void SetNodeValueImpl(const char* value) override { m_data = value; }
  XNodeList* ChildNodesImpl() override;

 private:
  XDomInterface m_interface;
  const char* m_target = nullptr;
  CString m_data;
};
