// A test-only DOM element that owns its children, so that the tree
// operations can be tested without the formatted nodes. It is an element
// named "container" in the DOM namespace "test" (create it with the
// qualified name "test:container"), takes its modification type per test
// (also through its attribute "mod-type"), and can be told to refuse
// children silently (its hooks then answer null).
#pragma once

#include "core/XElement.h"
#include "core/XOwnedChildList.h"

namespace qvtest {

class TTestContainer : public XElement {
  DECLARE_XTYPE(TTestContainer)
 public:
  explicit TTestContainer(int modificationType = 2);
  // A copy holds copies of the source's children.
  TTestContainer(const TTestContainer& source);
  ~TTestContainer() override;

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  void SetModificationType(int type) { m_modificationType = type; }
  void SetRefuseChildren(bool refuse) { m_refuseChildren = refuse; }
  int ChildCount() const { return m_children.Count(); }

  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void FillChildList() override { m_children.Fill(); }
  // "mod-type" answers and sets the modification type.
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;

  // Containers alive now: a test that ends with this at its starting value
  // freed every container exactly once (the sanitizers catch a second free).
  static int LiveCount();

 private:
  XDomInterface m_interface;
  XOwnedChildList m_children{*this};
  int m_modificationType;
  bool m_refuseChildren = false;
};

// Registers the test classes (after the system's own registration).
void RegisterTestDomClasses();

}  // namespace qvtest
