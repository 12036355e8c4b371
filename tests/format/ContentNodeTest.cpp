// Content nodes and their sources: displays built per revision, what goes
// to the display and what to the source, shared and owned sources, and
// nodes that outlive their source or never had one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "format/CLiveContent.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtSequenceNode.h"
#include "platform/SmallBlocks.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TestLiveContent.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

using ContentPtr = std::unique_ptr<TFmtContentNode, DeleteFmtNode>;

class ContentNodeFixture : public ::testing::Test {
 protected:
  void LayOut(TFmtNode* node) {
    pass_.Begin(nullptr);
    node->SetPosition(0, 0);
    node->ComputeExtent(&pass_.Context());
  }
  FormatPass pass_{400, 300};
};

TEST_F(ContentNodeFixture, TheDisplayIsBuiltOncePerRevision) {
  TestLiveContent source;
  // The node is all a new node takes: most nodes a source makes for
  // itself are never shown.
  const uint64_t blocks = qv::SmallBlockAllocations();
  ContentPtr node(source.CreateContentNode(FALSE));
  EXPECT_EQ(qv::SmallBlockAllocations() - blocks, 1u);
  EXPECT_EQ(source.builds, 0);
  // Before the first layout nothing answers for the display.
  EXPECT_EQ(node->NextChild(nullptr), nullptr);
  EXPECT_FALSE(node->IsBlockLevel());
  LayOut(node.get());
  EXPECT_EQ(source.builds, 1);
  EXPECT_GT(node->GetExtent().width, 0);
  EXPECT_EQ(source.lastWidth, node->GetExtent().width);
  TFmtNode* display = node->NextChild(nullptr);
  ASSERT_TRUE(display);
  EXPECT_EQ(node->NextChild(display), nullptr);
  EXPECT_EQ(node->PreviousChild(nullptr), display);
  LayOut(node.get());
  node->Draw(&pass_.Context());
  EXPECT_EQ(source.builds, 1);
  source.word = "longer text";
  source.Changed();
  EXPECT_EQ(node->NextChild(nullptr), nullptr);
  node->Draw(&pass_.Context());
  EXPECT_EQ(source.builds, 2);
  EXPECT_EQ(source.lastWidth, node->GetExtent().width);
}

// A source whose display holds a content node of the next source inward
// (the innermost shows a word); every layout of a node showing it counts.
class NestedContent : public CLiveContent {
 public:
  NestedContent(NestedContent* inner, int* layouts) : inner_(inner), layouts_(layouts) {}
  TFmtNode* BuildDisplay() override {
    auto* display = new TFmtCompoundNode;
    display->InsertLastItem(inner_ ? static_cast<TFmtNode*>(inner_->CreateContentNode(FALSE))
                                   : new TFmtSequenceNode(InternSymbol("inner")));
    return display;
  }
  void ExtentComputed(int) override { ++*layouts_; }

 private:
  NestedContent* inner_;
  int* layouts_;
};

// Content nested in content is laid out once per change: drawing lays out
// nothing that the layout before it did, and a change deep inside is laid
// out once, by the outermost node, when next drawn.
TEST_F(ContentNodeFixture, NestedContentIsLaidOutOncePerChange) {
  constexpr int kDepth = 300;
  int layouts = 0;
  std::vector<std::unique_ptr<NestedContent>> sources;
  for (int k = 0; k < kDepth; ++k)
    sources.push_back(std::make_unique<NestedContent>(sources.empty() ? nullptr : sources.back().get(), &layouts));
  ContentPtr outer(sources.back()->CreateContentNode(FALSE));
  LayOut(outer.get());
  EXPECT_EQ(layouts, kDepth);
  const int width = outer->GetExtent().width;
  EXPECT_GT(width, 0);
  outer->SetPosition(10, 20);
  pass_.Context().SetBoxed(1);  // every node is drawn
  outer->Draw(&pass_.Context());
  outer->Draw(&pass_.Context());
  EXPECT_EQ(layouts, kDepth);
  // The innermost display stands where the outer node was drawn.
  TFmtNode* node = outer.get();
  for (int k = 0; k < 2 * kDepth && node->NextChild(nullptr); ++k) node = node->NextChild(nullptr);
  EXPECT_EQ(node->GetX(), 10);
  EXPECT_EQ(node->GetY(), 20);
  sources.front()->Changed();
  outer->Draw(&pass_.Context());
  outer->Draw(&pass_.Context());
  EXPECT_EQ(layouts, 2 * kDepth);
  EXPECT_EQ(outer->GetExtent().width, width);
}

// A source whose display shows the source again, as an atom whose name
// parses into an expression with such an atom in it may: each display
// nests in the one before, which layout, drawing and freeing would follow
// off the stack. Inside the bound's number of content nodes the display is
// the source's LaTeX, as one word.
class SelfShowingContent : public CLiveContent {
 public:
  TFmtNode* BuildDisplay() override {
    auto* display = new TFmtCompoundNode;
    display->InsertLastItem(new TFmtSequenceNode(InternSymbol("x")));
    display->InsertLastItem(CreateContentNode(FALSE));
    return display;
  }
  void WriteLaTeX(CString& text, int& column) override {
    text += "\\self";
    column += 5;
  }
};

TEST_F(ContentNodeFixture, ContentShownInsideItselfStopsAtTheNestingBound) {
  SelfShowingContent source;
  ContentPtr outer(source.CreateContentNode(FALSE));
  LayOut(outer.get());
  pass_.Context().SetBoxed(1);
  outer->Draw(&pass_.Context());
  int nesting = 0;
  TFmtSequenceNode* innermost = nullptr;
  outer->WalkSubtree([&](TFmtNode* node, int) {
    if (node->IsLiveContent()) ++nesting;
    if (auto* word = dynamic_cast<TFmtSequenceNode*>(node); word && node->IsTextLeaf()) innermost = word;
    return TFmtWalk::kEnter;
  });
  EXPECT_EQ(nesting, TFmtContentNode::kMaxContentNesting + 1);
  ASSERT_NE(innermost, nullptr);
  EXPECT_STREQ(innermost->GetSequenceText(), "\\self");
  EXPECT_GT(outer->GetExtent().width, 0);
}

TEST_F(ContentNodeFixture, BlockLevelAndSpacesComeFromTheCurrentDisplay) {
  TestLiveContent source(nullptr, true);
  ContentPtr node(source.CreateContentNode(FALSE));
  EXPECT_FALSE(node->IsBlockLevel());
  LayOut(node.get());
  EXPECT_TRUE(node->IsBlockLevel());
}

TEST_F(ContentNodeFixture, WritersAndQueriesGoToTheSource) {
  TestLiveContent source;
  ContentPtr node(source.CreateContentNode(FALSE));
  LayOut(node.get());
  EXPECT_EQ(LaTeXOf(node.get()), "\\live{live}");
  EXPECT_EQ(PlainTextOf(node.get()), "String:live");
  CString aux("Maple"), linear;
  node->WriteLinear(aux, linear);
  EXPECT_STREQ(linear, "Maple:live");
  EXPECT_TRUE(node->IsLiveType(InternSymbol("CLiveContent")));
  EXPECT_TRUE(node->IsLiveType(InternSymbol("TestLiveContent")));
  EXPECT_FALSE(node->IsLiveType(InternSymbol("Other")));
  EXPECT_TRUE(node->HasLiveOperator());
  EXPECT_FALSE(node->HasLiveArguments());
  EXPECT_EQ(node->GetLiveArgumentCount(), 2);
  EXPECT_STREQ(node->GetLiveName(), "plus");
  EXPECT_TRUE(node->IsLiveContent());
  // The description is the source's, else the display's.
  CString text;
  node->GetDescription(text);
  CString displayText;
  node->NextChild(nullptr)->GetDescription(displayText);
  EXPECT_STREQ(text, displayText);
  source.description = "a live sum";
  EXPECT_STREQ(node->GetDescription(text), "a live sum");
}

TEST_F(ContentNodeFixture, CopiesShareTheSourceAndOwnersDeleteIt) {
  bool deleted = false;
  auto* source = new TestLiveContent(&deleted);
  ContentPtr owner(source->CreateContentNode(TRUE));
  EXPECT_TRUE(owner->OwnsSource());
  ContentPtr copy(owner->Duplicate());
  EXPECT_EQ(copy->GetSource(), source);
  EXPECT_FALSE(copy->OwnsSource());
  EXPECT_EQ(source->GetNodes().size(), 2u);
  LayOut(copy.get());
  EXPECT_EQ(source->builds, 1);
  LayOut(owner.get());
  EXPECT_EQ(source->builds, 2);
  // A non-owning node goes and leaves the source to the others.
  copy.reset();
  EXPECT_FALSE(deleted);
  EXPECT_EQ(source->GetNodes().size(), 1u);
  owner.reset();
  EXPECT_TRUE(deleted);
}

TEST_F(ContentNodeFixture, ThePrimaryNodeIsMadeWhenAskedForAsTheOldest) {
  bool deleted = false;
  auto* source = new TestLiveContent(&deleted);
  EXPECT_TRUE(source->GetNodes().empty());
  ContentPtr owner(source->CreateContentNode(TRUE));
  ContentPtr copy(owner->Duplicate());
  EXPECT_EQ(source->GetShowingNode(), copy.get());
  TFmtContentNode* primary = source->GetPrimaryNode();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(source->GetPrimaryNode(), primary);
  // Made late, it stands where one made with the source would: the newest
  // node is still the one that shows the source last.
  EXPECT_EQ(source->GetNodes().size(), 3u);
  EXPECT_EQ(source->GetNodes().back(), primary);
  EXPECT_EQ(source->GetFirstContentNode(), copy.get());
  copy.reset();
  EXPECT_EQ(source->GetShowingNode(), owner.get());
  // The owner deletes the source, and the source its primary node.
  owner.reset();
  EXPECT_TRUE(deleted);
}

TEST_F(ContentNodeFixture, NodesOutliveTheirSourceAndAnswerWithoutOne) {
  bool deleted = false;
  auto source = std::make_unique<TestLiveContent>(&deleted);
  ContentPtr a(source->CreateContentNode(TRUE));
  ContentPtr b(source->CreateContentNode(FALSE));
  source->SetPrimaryNode(source->CreateContentNode(FALSE));
  LayOut(a.get());
  source.reset();
  EXPECT_TRUE(deleted);
  for (TFmtContentNode* node : {a.get(), b.get()}) {
    EXPECT_EQ(node->GetSource(), nullptr);
    EXPECT_FALSE(node->OwnsSource());
    EXPECT_EQ(LaTeXOf(node), "");
    EXPECT_EQ(PlainTextOf(node), "");
    EXPECT_FALSE(node->IsBlockLevel());
    EXPECT_EQ(node->NextChild(nullptr), nullptr);
    LayOut(node);
    EXPECT_EQ(node->GetExtent().width, 0);
    node->Draw(&pass_.Context());
    node->ResetLayout();
  }
}

TEST_F(ContentNodeFixture, ANodeOfTheFactoryHasNoSourceAndWritesNothing) {
  TFmtNode* made = CreateFmtNodeByClass("TFmtContentNode");
  ASSERT_TRUE(made);
  ContentPtr node(static_cast<TFmtContentNode*>(made));
  EXPECT_EQ(node->GetSource(), nullptr);
  EXPECT_EQ(LaTeXOf(node.get()), "");
  CString text("x");
  EXPECT_STREQ(node->GetDescription(text), "");
  EXPECT_EQ(node->GetLiveArgumentCount(), 0);
  EXPECT_EQ(node->GetLiveArgument(0), nullptr);
  EXPECT_EQ(node->GetLiveMarkupNode(), nullptr);
  EXPECT_FALSE(node->GetContextMenu(nullptr));
  LayOut(node.get());
  node->Draw(&pass_.Context());
  // Setting the source it already has keeps it, owned or not.
  bool deleted = false;
  auto* source = new TestLiveContent(&deleted);
  node->SetOwnsSource(TRUE);
  node->SetSource(source);
  node->SetSource(source);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(source->GetNodes().size(), 1u);
  node.reset();
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace qvtest
