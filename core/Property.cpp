/*
 * Gives the property classes their runtime class data and holds the node ownership rules: an owned
 * node is cloned on copy and deleted with its property, an unowned one is only pointed to.
 */
#include "core/Property.h"

#include "core/XObject.h"
#include "platform/Debug.h"

IMPLEMENT_DYNCREATE(TProperty, CObject)
IMPLEMENT_DYNCREATE(TBooleanProperty, TProperty)
IMPLEMENT_DYNCREATE(TColorProperty, TProperty)
IMPLEMENT_DYNCREATE(TFunctionProperty, TProperty)
IMPLEMENT_DYNCREATE(TIntegerProperty, TProperty)
IMPLEMENT_DYNCREATE(TNodeProperty, TProperty)
IMPLEMENT_DYNCREATE(TStringProperty, TProperty)
IMPLEMENT_DYNCREATE(TVersionProperty, TProperty)
IMPLEMENT_DYNAMIC(TXTypeListProperty, TProperty)
IMPLEMENT_DYNCREATE(TPropertyCapsule, CObject)

TProperty* TProperty::Clone() const { return new TProperty; }

// Tells whether the class holds a node, not who owns it: TNodeProperty answers TRUE even with
// m_owned 0.
BOOL TProperty::IsOwned() const { return FALSE; }

// The node is copied with XObject::Clone, the copy every document object
// answers.
TNodeProperty::TNodeProperty(const TNodeProperty& other)
    : TProperty(other),
      m_node(other.m_owned && other.m_node ? other.m_node->Clone() : other.m_node),
      m_owned(other.m_owned) {}

TNodeProperty::~TNodeProperty() {
  if (m_owned) delete m_node;
}

void TNodeProperty::SetNode(XObject* node, BOOL owned) {
  ASSERT(!(node && node == m_node && m_owned));
  if (m_owned && m_node != node) delete m_node;
  m_node = node;
  m_owned = owned ? 1 : 0;
}
