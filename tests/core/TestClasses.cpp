/*
 * Type records for the small test classes. Each RegisterType function fills in one XType: class
 * name, creation function, namespace, node name, node type and bases, and finishes with
 * RegisterOwnNames once those names are set. RegisterTestClasses passes the records to the
 * registry together. Some records differ from the C++ classes on purpose, so that tests can tell
 * whether a cast follows the records or the language.
 */
#include "tests/core/TestClasses.h"

IMPLEMENT_XTYPE(TTestBase)
IMPLEMENT_XTYPE(TTestMid)
IMPLEMENT_XTYPE(TTestLeaf)
IMPLEMENT_XTYPE(TTestDual)
IMPLEMENT_XTYPE(TTestLoner)
IMPLEMENT_XTYPE(TTestCounted)
IMPLEMENT_XTYPE(TTestWithInterface)

int TTestCounted::live = 0;

namespace {

// This record has no creation function, node name or base. It exists to be named as a second base.
void RegisterTestMixin(XType& t) {
  t.SetClassName("TTestMixin");
  t.SetNamespace(g_atomTex);
  t.SetNodeType(0);
  t.RegisterOwnNames();
}

}  // namespace

// Kept out of the unnamed namespace because the header declares it for the tests.
XType g_testMixinType(&RegisterTestMixin);

void TTestBase::RegisterType(XType& t) {
  t.SetClassName("TTestBase");
  t.SetFunctions(&XType::CreateObject<TTestBase>);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("#testbase");
  t.SetNodeType(0);
  t.AddBaseType(&XObject::classType);
  t.RegisterOwnNames();
}

void TTestMid::RegisterType(XType& t) {
  t.SetClassName("TTestMid");
  t.SetFunctions(&XType::CreateObject<TTestMid>);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("mid");
  t.SetNodeType(1);
  t.AddBaseType(&TTestBase::classType);
  t.RegisterOwnNames();
}

void TTestLeaf::RegisterType(XType& t) {
  t.SetClassName("TTestLeaf");
  t.SetFunctions(&XType::CreateObject<TTestLeaf>);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("leaf");
  t.SetNodeType(1);
  t.AddBaseType(&TTestMid::classType);
  t.RegisterOwnNames();
}

void TTestDual::RegisterType(XType& t) {
  t.SetClassName("TTestDual");
  t.SetFunctions(&XType::CreateObject<TTestDual>);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("dual");
  t.SetNodeType(1);
  t.AddBaseType(&TTestMid::classType);
  // TTestDual does not derive from a mixin in C++; the relation lives in the record alone. A cast
  // to the mixin record succeeds only if the walk goes beyond the first base.
  t.AddBaseType(&g_testMixinType);
  t.RegisterOwnNames();
}

// The class derives from XObject, yet no base is recorded, so a cast to XObject's record has to
// fail. It shares the node name "leaf" with TTestLeaf and differs in node type and namespace.
void TTestLoner::RegisterType(XType& t) {
  t.SetClassName("TTestLoner");
  t.SetFunctions(&XType::CreateObject<TTestLoner>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("leaf");
  t.SetNodeType(3);
  t.RegisterOwnNames();
}

void TTestCounted::RegisterType(XType& t) {
  t.SetClassName("TTestCounted");
  t.SetFunctions(&XType::CreateObject<TTestCounted>);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("counted");
  t.SetNodeType(1);
  t.AddBaseType(&XObject::classType);
  t.RegisterOwnNames();
}

namespace {

QVDomNode* TestToInterface(void* object) {
  // The cast goes through the full class because QVDomNode is its second base and lies at another
  // address; casting the void pointer straight to QVDomNode would skip that shift.
  return object ? static_cast<QVDomNode*>(static_cast<TTestWithInterface*>(object)) : nullptr;
}
// Undoes the shift, which is valid only for a node that is the interface part of a
// TTestWithInterface.
void* TestFromInterface(QVDomNode* node) {
  return node ? static_cast<TTestWithInterface*>(node) : nullptr;
}

}  // namespace

void TTestWithInterface::RegisterType(XType& t) {
  t.SetClassName("TTestWithInterface");
  t.SetFunctions(&XType::CreateObject<TTestWithInterface>, TestToInterface, TestFromInterface);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("with-interface");
  t.SetNodeType(1);
  t.AddBaseType(&XObject::classType);
  t.RegisterOwnNames();
}

void RegisterTestClasses() {
  // TTestLeaf has to come before TTestLoner: a lookup of "leaf" by name alone gives the first one
  // registered.
  RegisterTypes({&TTestBase::classType, &TTestMid::classType, &TTestLeaf::classType, &TTestDual::classType,
                 &g_testMixinType, &TTestLoner::classType, &TTestCounted::classType, &TTestWithInterface::classType});
}
