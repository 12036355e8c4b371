// Notation: a name and public and system identifiers (null when made). Its
// value is fixed and it has no children.
#pragma once

#include "core/XNode.h"

class XNotation : public XNode {
  DECLARE_XTYPE(XNotation)
 public:
  XNotation();
  // Also registers the class record under the name.
  explicit XNotation(const char* name);
  XNotation(const XNotation& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  const char* getPublicId() const { return m_publicId; }
  const char* getSystemId() const { return m_systemId; }

  const char* NodeNameImpl() override { return m_name; }
  void SetNodeName(const char* name) override;
  XNodeList* ChildNodesImpl() override;

 private:
  XDomInterface m_interface;
  const char* m_name = nullptr;
  const char* m_publicId = nullptr;
  const char* m_systemId = nullptr;
};
