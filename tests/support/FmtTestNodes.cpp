/*
 * Registers the class records of the two test nodes, giving each its creator, its interface
 * conversions, its namespace and its base types. The registry's class tests go by these lists and
 * not by C++ inheritance.
 */
#include "tests/support/FmtTestNodes.h"

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ContextMenuInfo.h"
#include "format/TFmtLinkNode.h"

namespace qvtest {

IMPLEMENT_XTYPE(TTestDocumentNode)

void TTestDocumentNode::RegisterType(XType& t) {
  t.SetClassName("TTestDocumentNode");
  t.SetFunctions(&XType::CreateObject<TTestDocumentNode>, &xdom::ToOwnInterface<TFmtNode>, &xdom::FromOwnInterface);
  t.SetNamespace(g_atomTex);
  t.AddBaseType(&TFmtElementNode::classType);
  t.RegisterOwnNames();
}

IMPLEMENT_XTYPE(TTestLinkNode)

void TTestLinkNode::RegisterType(XType& t) {
  t.SetClassName("TTestLinkNode");
  t.SetFunctions(&XType::CreateObject<TTestLinkNode>, &xdom::ToOwnInterface<TFmtNode>, &xdom::FromOwnInterface);
  t.SetNamespace(g_atomTex);
  // The view knows links by the registry's class test, which walks these.
  t.AddBaseType(&TFmtLinkNode::classType);
  // The real C++ base, listed as well so that the node still counts as an element.
  t.AddBaseType(&TFmtElementNode::classType);
  t.RegisterOwnNames();
}

// A null menu gives FALSE without a load.
BOOL TTestDocumentNode::GetContextMenu(CContextMenuInfo* menu) { return menu && menu->LoadMenu(119); }

}  // namespace qvtest
