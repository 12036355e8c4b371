/*
 * Builds the document that each DOM test runs on, takes it down in a fixed order and checks that
 * no test container is left over.
 */
#include "tests/support/DomTestSupport.h"

#include "core/XType.h"

namespace qvtest {

void DomFixture::SetUp() {
  RegisterTestDomClasses();
  // Counted before the root is made, so TearDown compares only this test's containers.
  liveAtStart_ = TTestContainer::LiveCount();
  root_ = std::make_unique<TTestContainer>(2);
  rootIface_ = Iface(root_.get());
  document_ = std::make_unique<XDocument>(rootIface_);
  doc_ = document_->GetInterface();
  root_->SetParent(document_.get());
}

void DomFixture::TearDown() {
  // The root deletes its document last, after its own subtree.
  root_.reset();
  document_.reset();
  EXPECT_EQ(TTestContainer::LiveCount(), liveAtStart_);
}

TTestContainer* DomFixture::NewContainer(int modificationType) {
  // The cast relies on SetUp having registered the class behind this element name.
  auto* c = static_cast<TTestContainer*>(GetImplementationOf(NodeFromInterface(document_->createElement("test:container"))));
  c->SetModificationType(modificationType);
  return c;
}

}  // namespace qvtest
