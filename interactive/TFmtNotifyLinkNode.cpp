/*
 * A link that leaves its activation to a payload node it does not own, and whose description can
 * be read and set as a DOM attribute.
 */
#include "interactive/TFmtNotifyLinkNode.h"

#include <cstring>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(TFmtNotifyLinkNode)

namespace {

constexpr char kDescription[] = "description";

}  // namespace

void TFmtNotifyLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtNotifyLinkNode", "notify-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtNotifyLinkNode>, &xdom::ToOwnInterface<TFmtNotifyLinkNode>,
              &xdom::FromOwnInterface});
}

XObject* TFmtNotifyLinkNode::Clone() const { return new TFmtNotifyLinkNode(*this); }

TFmtNotifyLinkNode* TFmtNotifyLinkNode::Duplicate() { return static_cast<TFmtNotifyLinkNode*>(Clone()); }

int TFmtNotifyLinkNode::Activate(TFmtNode*, IFmtDocument*, IFmtLinkView*, CDC*, UINT) {
  // The arguments of the activation are not passed on. Without a payload the link answers not
  // handled, the same as when Notify refuses.
  return m_payload && m_payload->Notify() ? kActivationHandled : kActivationNotHandled;
}

CString& TFmtNotifyLinkNode::GetDescription(CString& text) {
  text = m_description;
  if (text.IsEmpty()) GetDisplay()->GetText(text);
  return text;
}

const char* TFmtNotifyLinkNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, kDescription) == 0) return InternSymbol(m_description);
  return TFmtLinkNode::GetAttributeValue(name);
}

void TFmtNotifyLinkNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, kDescription) == 0) {
    // A null value is stored as an empty description, which makes GetDescription fall back to the
    // display's text.
    SetLinkDescription(value);
    return;
  }
  TFmtLinkNode::SetAttributeValue(name, value);
}
