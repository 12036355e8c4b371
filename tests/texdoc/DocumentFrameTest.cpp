// The document frame: \documentclass kept only for writing back and shown
// as nothing, \begin{document} showing the title block that \maketitle
// asks for, the block's lines split at \and and \\, its single building,
// and the frame commands misused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "platform/Clock.h"
#include "core/XDocument.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtLineNode.h"

namespace qvtest {
namespace {

class DocumentFrame : public ::testing::Test {
 protected:
  DocumentFrame() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~DocumentFrame() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  void LoadAndShow(const std::string& text, FormatPass& pass) {
    TexTree tree = ReadTexTree(text, node_, false);
    errors_ = tree.errors;
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
  }
  // The body's items of a class whose element name is the given one.
  std::vector<TFmtNode*> BodyItems(const char* name) {
    std::vector<TFmtNode*> found;
    for (TFmtNode* item = node_->GetBody()->GetFirstItem(); item; item = node_->GetBody()->NextChild(item))
      if (std::string(item->NodeNameImpl()) == name) found.push_back(item);
    return found;
  }
  std::vector<TFmtNode*> BeginDocuments() {
    std::vector<TFmtNode*> found;
    for (TFmtNode* item : BodyItems("control-sequence"))
      if (item->IsControlSequence(InternSymbol("begindocument"))) found.push_back(item);
    return found;
  }
  // Runs of rows with ink on the page above the device row: one per line
  // of text drawn there.
  int InkedRuns(FormatPass& pass, int bottomRow) {
    int runs = 0;
    bool inked = false;
    for (int row = 0; row < bottomRow; ++row) {
      bool any = false;
      for (int x = 0; x < 400 && !any; ++x) {
        POINT p{x, row};
        pass.DC().DPtoLP(&p, 1);
        any = (pass.DC().GetPixel(p.x, p.y) & 0xFF) < 0x80;
      }
      if (any && !inked) ++runs;
      inked = any;
    }
    return runs;
  }
  // The title block's items, in order.
  std::vector<TFmtNode*> BlockItems() {
    std::vector<TFmtNode*> items;
    auto* block = dynamic_cast<TFmtCompoundNode*>(node_->GetTitleBlock());
    for (TFmtNode* item = block ? block->GetFirstItem() : nullptr; item; item = block->NextChild(item))
      items.push_back(item);
    return items;
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
  std::vector<std::string> errors_;
};

TEST_F(DocumentFrame, DocumentClassKeepsItsArgumentsAndShowsNothing) {
  FormatPass pass(400, 100);
  LoadAndShow("\\documentclass[a4]{article}\\documentstyle{book}Text", pass);
  EXPECT_TRUE(errors_.empty());
  for (const char* name : {"documentclass", "documentstyle"}) {
    std::vector<TFmtNode*> found = BodyItems(name);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(found[0]->GetExtent().width, 0) << name;
    EXPECT_EQ(found[0]->GetExtent().height, 0) << name;
  }
  const std::string latex = LaTeXOf(node_->GetBody());
  EXPECT_NE(latex.find("\\documentclass[a4]{article}"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\documentstyle{book}"), std::string::npos) << latex;
  // The class name is no text of the paragraph that follows.
  EXPECT_EQ(PlainTextOf(BodyItems("paragraph").at(0)).find("article"), std::string::npos);
}

TEST_F(DocumentFrame, BeginDocumentShowsTheTitleBlockOnlyAfterMaketitle) {
  FormatPass plain(400, 100);
  LoadAndShow("\\title{T}\\begin{document}x", plain);
  std::vector<TFmtNode*> begins = BodyItems("control-sequence");
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0]->GetExtent().height + begins[0]->GetExtent().depth, 0);
  EXPECT_EQ(node_->GetTitleBlock(), nullptr);

  FormatPass titled(400, 100);
  LoadAndShow("\\title{T}\\author{A}\\date{D}\\begin{document}\\maketitle x", titled);
  begins = BodyItems("control-sequence");
  ASSERT_GE(begins.size(), 1u);
  EXPECT_GT(begins[0]->GetExtent().height + begins[0]->GetExtent().depth, 0);
  // Three centred lines in LARGE, large and small, then a medium skip.
  std::vector<TFmtNode*> items = BlockItems();
  ASSERT_EQ(items.size(), 4u);
  const char* sizes[] = {"LARGE", "large", "small"};
  const char* texts[] = {"T", "A", "D"};
  for (int i = 0; i < 3; ++i) {
    auto* line = dynamic_cast<TFmtLineNode*>(items[i]);
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(line->GetKind(), TFmtLineNode::kCenter);
    EXPECT_TRUE(line->GetFirstItem()->IsControlSequence(InternSymbol(sizes[i]))) << i;
    EXPECT_EQ(PlainTextOf(line), texts[i]);
    // Centred in the 400-pixel page.
    EXPECT_GT(line->GetOffset(), 0) << i;
  }
  EXPECT_TRUE(items[3]->IsControlSequence(InternSymbol("medskip")));
  // The block is the document's first child.
  EXPECT_EQ(node_->NextChild(nullptr), node_->GetTitleBlock());
  EXPECT_EQ(node_->PreviousChild(node_->GetBody()), node_->GetTitleBlock());
}

TEST_F(DocumentFrame, AuthorsSplitAtAndAndLineBreaks) {
  FormatPass pass(400, 200);
  LoadAndShow("\\author{A \\and B \\\\[2pt] C}\\date{}\\maketitle\\begin{document}x", pass);
  std::vector<TFmtNode*> items = BlockItems();
  // Three lines, a 2pt vertical skip before C, the medium skip.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(PlainTextOf(items[0]).find('A') != std::string::npos, true);
  EXPECT_NE(PlainTextOf(items[1]).find('B'), std::string::npos);
  auto* skip = dynamic_cast<TFmtGlueNode*>(items[2]);
  ASSERT_NE(skip, nullptr);
  EXPECT_FALSE(skip->IsHorizontal());
  EXPECT_FALSE(skip->IsUserSupplied());
  EXPECT_NE(LaTeXOf(skip->GetNaturalWidth()).find("2pt"), std::string::npos) << LaTeXOf(skip->GetNaturalWidth());
  EXPECT_NE(PlainTextOf(items[3]).find('C'), std::string::npos);
  for (int i : {0, 1, 3}) EXPECT_NE(dynamic_cast<TFmtLineNode*>(items[i]), nullptr) << i;
}

TEST_F(DocumentFrame, SplitAuthorsTable) {
  struct Case {
    const char* author;
    int lines;  // centred lines made
    int skips;  // vertical skips made
  };
  const Case cases[] = {
      {"A", 1, 0},                // a single node: one line
      {"A B", 1, 0},              // a list without breaks
      {"A \\and", 1, 0},          // nothing after the last break
      {"\\and A", 2, 0},          // an empty line before
      {"A \\\\ B", 2, 1},         // \\ without a length: an empty skip
      {"A \\\\[1pt]\\\\ B", 3, 2},
  };
  for (const Case& c : cases) {
    TexTree tree = ReadTexTree(std::string("{") + c.author + "}", node_, false);
    TFmtNode* source = tree.root.get();
    if (auto* list = dynamic_cast<TFmtCompoundNode*>(source); list && list->GetItemCount() == 1)
      source = list->GetFirstItem();
    TFmtVerticalListNode block;
    TFmtControlSequenceNode size(InternSymbol("large"));
    TFmtDocumentNode::SplitAuthors(&block, source, &size);
    int lines = 0, skips = 0;
    for (TFmtNode* item = block.GetFirstItem(); item; item = block.NextChild(item)) {
      if (auto* line = dynamic_cast<TFmtLineNode*>(item)) {
        ++lines;
        EXPECT_TRUE(line->GetFirstItem()->IsControlSequence(InternSymbol("large"))) << c.author;
      }
      if (dynamic_cast<TFmtGlueNode*>(item)) ++skips;
    }
    EXPECT_EQ(lines, c.lines) << c.author;
    EXPECT_EQ(skips, c.skips) << c.author;
    // The source is copied, never taken apart.
    EXPECT_NE(LaTeXOf(source), "") << c.author;
  }
}

TEST_F(DocumentFrame, TheBlockIsBuiltOnceAndAfreshForANewContent) {
  FormatPass pass(400, 100);
  LoadAndShow("\\title{First}\\maketitle\\begin{document}x", pass);
  TFmtNode* block = node_->GetTitleBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_NE(PlainTextOf(block).find("First"), std::string::npos);
  // A later \title does not change the block already built.
  node_->SetTitleField(TFmtDocumentNode::kTitleField, ReadTexTree("Second", node_, false).root.release());
  pass.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_EQ(node_->GetTitleBlock(), block);
  EXPECT_NE(PlainTextOf(node_->GetTitleBlock()).find("First"), std::string::npos);
  // A reload builds it from the fields the new content set.
  FormatPass again(400, 100);
  LoadAndShow("\\title{Third}\\maketitle\\begin{document}x", again);
  ASSERT_NE(node_->GetTitleBlock(), nullptr);
  EXPECT_NE(PlainTextOf(node_->GetTitleBlock()).find("Third"), std::string::npos);
  EXPECT_EQ(PlainTextOf(node_->GetTitleBlock()).find("First"), std::string::npos);
}

TEST_F(DocumentFrame, FrameCommandsMisused) {
  // \maketitle twice, \title inside \title, \begin{document} twice,
  // \documentclass in the middle and at the end without argument.
  FormatPass pass(400, 300);
  LoadAndShow("\\title{Out \\title{In} end}\\author{\\and\\and A\\and}\\maketitle\\maketitle"
              "\\begin{document}\\begin{document}x \\documentclass{book} y\\documentclass",
              pass);
  std::vector<TFmtNode*> items = BlockItems();
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(items.back()->IsControlSequence(InternSymbol("medskip")));
  // Only the first \begin{document} shows the one block; the second
  // neither takes room nor draws it again.
  std::vector<TFmtNode*> shown;
  for (TFmtNode* begin : BeginDocuments())
    if (begin->GetExtent().height + begin->GetExtent().depth > 0) shown.push_back(begin);
  ASSERT_EQ(BeginDocuments().size(), 2u);
  EXPECT_EQ(shown, std::vector<TFmtNode*>{BeginDocuments().front()});
}

TEST_F(DocumentFrame, TenThousandAuthors) {
  std::string text = "\\author{";
  for (int i = 0; i < 10000; ++i) text += "A \\and ";
  text += "Z}\\maketitle\\begin{document}x";
  FormatPass pass(400, 100);
  LoadAndShow(text, pass);
  // 10,001 author lines, today's date, the skip.
  EXPECT_EQ(BlockItems().size(), 10003u);
}

// Two \begin{document}: the block is drawn once, at the first.
TEST_F(DocumentFrame, TheTitleBlockIsDrawnOnceForTwoBeginDocuments) {
  FormatPass once(400, 200);
  LoadAndShow("\\title{T}\\date{}\\maketitle\\begin{document}\\par x", once);
  const int bottom = once.PixelsOf(-node_->GetBody()->GetLastItem()->GetY() + 1);
  const int lines = InkedRuns(once, bottom);
  ASSERT_GE(lines, 2);
  FormatPass twice(400, 200);
  LoadAndShow("\\title{T}\\date{}\\maketitle\\begin{document}\\begin{document}\\par x", twice);
  EXPECT_EQ(InkedRuns(twice, twice.PixelsOf(-node_->GetBody()->GetLastItem()->GetY() + 1)), lines);
}

// What the block shows is what the content that stands asks for: a reload
// without \maketitle shows none, a reload without \title does not bring
// the earlier title back, and a missing \date is today's date (as LaTeX's
// \maketitle has it); \date{} shows no date.
TEST_F(DocumentFrame, AReloadShowsTheTitleBlockOfItsOwnContent) {
  qv::SetLocalClock([] { return qv::MakeLocalTime(2026, 3, 14); });
  FormatPass pass(400, 200);
  LoadAndShow("\\title{Old}\\date{Long ago}\\maketitle\\begin{document}x", pass);
  ASSERT_NE(node_->GetTitleBlock(), nullptr);
  EXPECT_NE(PlainTextOf(node_->GetTitleBlock()).find("Long ago"), std::string::npos);
  const int withBlock = node_->GetExtent().height + node_->GetExtent().depth;

  FormatPass plain(400, 200);
  LoadAndShow("\\begin{document}x", plain);
  EXPECT_FALSE(node_->GetDocumentFlags() & TFmtDocumentNode::kTitleBlockRequested);
  EXPECT_EQ(BeginDocuments().front()->GetExtent().height, 0);
  EXPECT_LT(node_->GetExtent().height + node_->GetExtent().depth, withBlock);

  FormatPass again(400, 200);
  LoadAndShow("\\author{Someone}\\maketitle\\begin{document}x", again);
  const std::string block = PlainTextOf(node_->GetTitleBlock());
  EXPECT_EQ(block.find("Old"), std::string::npos) << block;
  EXPECT_EQ(block.find("Long ago"), std::string::npos) << block;
  EXPECT_NE(block.find("Someone"), std::string::npos) << block;
  EXPECT_NE(block.find("March 14, 2026"), std::string::npos) << block;

  FormatPass undated(400, 200);
  LoadAndShow("\\title{T}\\date{}\\maketitle\\begin{document}x", undated);
  EXPECT_EQ(PlainTextOf(node_->GetTitleBlock()).find("2026"), std::string::npos);
  // The outer \title was read last and wins over the one inside its
  // argument.
  FormatPass nested(400, 200);
  LoadAndShow("\\title{Out \\title{In} end}\\maketitle\\begin{document}x", nested);
  const std::string title = PlainTextOf(node_->GetTitleField(TFmtDocumentNode::kTitleField));
  EXPECT_EQ(title.rfind("Out", 0), 0u) << title;
  qv::SetLocalClock({});
}

}  // namespace
}  // namespace qvtest
