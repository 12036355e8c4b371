// The bridge's registry of handed-out handles: ids are never given twice,
// lookups answer only live objects of the kind registered, and objects
// leave the registry when they are destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "core/HandleRegistry.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "platform/ResetRegistry.h"

namespace qvtest {
namespace {

TEST(HandleRegistry, IdsAreKeptByTheirObjectsAndNeverGivenAgain) {
  auto list = std::make_unique<XNodeList>();
  auto map = std::make_unique<XNamedNodeMap>();
  const uint32_t first = RegisterHandle(list.get(), THandleKind::kNodeList);
  ASSERT_GT(first, 0u);
  EXPECT_EQ(RegisterHandle(list.get(), THandleKind::kNodeList), first);
  EXPECT_EQ(HandleKindOf(list.get()), THandleKind::kNodeList);
  EXPECT_EQ(HandleOfId(first, THandleKind::kNodeList), list.get());
  EXPECT_EQ(HandleOfId(first, THandleKind::kNode), nullptr);
  EXPECT_FALSE(IsHandleOfKind(list.get(), THandleKind::kNamedNodeMap));
  EXPECT_EQ(RegisterHandle(nullptr, THandleKind::kNode), 0u);
  EXPECT_EQ(HandleKindOf(map.get()), THandleKind::kNone);

  const uint32_t second = RegisterHandle(map.get(), THandleKind::kNamedNodeMap);
  EXPECT_GT(second, first);
  // Destroyed objects leave; their ids resolve to nothing, even when a new
  // object takes the same address.
  list.reset();
  EXPECT_EQ(HandleOfId(first, THandleKind::kNodeList), nullptr);
  auto again = std::make_unique<XNodeList>();
  const uint32_t third = RegisterHandle(again.get(), THandleKind::kNodeList);
  EXPECT_GT(third, second);
  EXPECT_EQ(HandleOfId(first, THandleKind::kNodeList), nullptr);

  // A reset forgets every handle but not the ids spent.
  const uint32_t next = NextHandleId();
  qv::RunAllResets();
  EXPECT_EQ(HandleKindOf(map.get()), THandleKind::kNone);
  EXPECT_EQ(HandleCount(), 0u);
  EXPECT_GE(RegisterHandle(map.get(), THandleKind::kNamedNodeMap), next);
}

TEST(HandleRegistry, ADocumentsObjectsLeaveWithIt) {
  auto document = std::make_unique<XDocument>();
  QVDomNode* node = document->GetInterface();
  XNodeList* list = document->CreateNodeList();
  DOMImplementation* implementation = document->getImplementation();
  RegisterHandle(node, THandleKind::kNode);
  RegisterHandle(list, THandleKind::kNodeList);
  RegisterHandle(implementation, THandleKind::kImplementation);
  const size_t count = HandleCount();
  document.reset();
  EXPECT_EQ(HandleCount(), count - 3);
  EXPECT_EQ(HandleKindOf(node), THandleKind::kNone);
  EXPECT_EQ(HandleKindOf(list), THandleKind::kNone);
  EXPECT_EQ(HandleKindOf(implementation), THandleKind::kNone);
}

}  // namespace
}  // namespace qvtest
