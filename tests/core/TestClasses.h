// Small document classes for the registry and ownership tests. Their
// records form this graph (arrows point to recorded bases):
//   TTestLeaf -> TTestMid -> TTestBase -> XObject
//   TTestDual -> TTestMid, and -> the mixin record (its second base)
//   TTestLoner (records no base), TTestCounted -> XObject
// Node names: TTestLeaf "leaf" (node type 1, namespace "tex"), TTestLoner
// "leaf" (node type 3, namespace "XNode"), registered in that order.
#pragma once

#include "core/XType.h"

class TTestBase : public XObject {
  DECLARE_XTYPE(TTestBase)
 public:
  XObject* Clone() const override { return new TTestBase(*this); }
};

class TTestMid : public TTestBase {
  DECLARE_XTYPE(TTestMid)
 public:
  XObject* Clone() const override { return new TTestMid(*this); }
};

class TTestLeaf : public TTestMid {
  DECLARE_XTYPE(TTestLeaf)
 public:
  XObject* Clone() const override { return new TTestLeaf(*this); }
};

class TTestDual : public TTestMid {
  DECLARE_XTYPE(TTestDual)
 public:
  XObject* Clone() const override { return new TTestDual(*this); }
};
extern XType g_testMixinType;

class TTestLoner : public XObject {
  DECLARE_XTYPE(TTestLoner)
 public:
  XObject* Clone() const override { return new TTestLoner(*this); }
};

// Counts its live objects, to check who deletes what.
class TTestCounted : public XObject {
  DECLARE_XTYPE(TTestCounted)
 public:
  explicit TTestCounted(int value = 0) : value(value) { ++live; }
  TTestCounted(const TTestCounted& other) : XObject(other), value(other.value) { ++live; }
  ~TTestCounted() override { --live; }
  XObject* Clone() const override { return new TTestCounted(*this); }

  static int live;
  int value;
};

// A class with a DOM interface of its own, a second base after its XObject
// part; its record converts to and from that base.
class TTestWithInterface : public XObject, public QVDomNode {
  DECLARE_XTYPE(TTestWithInterface)
 public:
  TTestWithInterface() : QVDomNode{nullptr} {}
  XObject* Clone() const override { return new TTestWithInterface(*this); }
};

// Registers the records above (once per start).
void RegisterTestClasses();
