// Helpers of the DOM tests: a fixture that registers the classes and makes
// a document over a test container, and a catcher of DOMException codes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/DOMException.h"
#include "core/XDocument.h"
#include "tests/support/TestDomContainer.h"

namespace qvtest {

// Runs f; the DOMException code it raised (deleting the exception), or 0.
template <class F>
int DomErrorOf(F&& f) {
  try {
    f();
  } catch (DOMException* e) {
    int code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

// A document whose element is a read-write container, made the way the
// host makes it: the document becomes the root's parent.
class DomFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new container as a detached node of the document.
  TTestContainer* NewContainer(int modificationType = 2);
  QVDomNode* Iface(XObject* node) { return InterfaceFromNode(node); }

  int liveAtStart_ = 0;
  std::unique_ptr<TTestContainer> root_;
  std::unique_ptr<XDocument> document_;
  QVDomNode* doc_ = nullptr;
  QVDomNode* rootIface_ = nullptr;
};

}  // namespace qvtest
