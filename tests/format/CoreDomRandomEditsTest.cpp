// Random sequences of DOM calls on a document of the DOM layer alone (test
// containers that own their children, texts, comments, fragments), from
// fixed seeds, with the tree's invariants surveyed after every call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/XDocument.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TestDomContainer.h"

namespace qvtest {
namespace {

// QV_RANDOM_DOM_SEEDS runs more seeds for a longer search.
uint32_t SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? uint32_t(std::atoi(count)) : 20;
}

TEST(CoreDomRandomEditsTest, ContainersTextsAndFragments) {
  RegisterTestDomClasses();
  const int live = TTestContainer::LiveCount();
  for (uint32_t seed = 1; seed <= SeedCount(); ++seed) {
    auto root = std::make_unique<TTestContainer>(2);
    auto document = std::make_unique<XDocument>(InterfaceFromNode(root.get()));
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      editor.AddMaker("createElement(test:container)", [](TRandomDomEditor& e) {
        QVDomNode* doc = e.DocumentInterface();
        return reinterpret_cast<const QVDomDocumentTable*>(doc->table)->createElement(doc, "test:container");
      });
      failure = RunRandomDomEdits(editor, seed, 300);
    }
    EXPECT_EQ(failure, "");
    root.reset();
    document.reset();
    if (!failure.empty()) break;
  }
  EXPECT_EQ(TTestContainer::LiveCount(), live);
}

}  // namespace
}  // namespace qvtest
