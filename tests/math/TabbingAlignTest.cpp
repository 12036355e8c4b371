// The tabbing environment (reading into lines, the stop walk of layout and
// drawing, killed lines, line gaps, \pushtabs and \poptabs, writing back)
// and named alignment (\Align groups, placement by type, writing back).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TSizedFont.h"
#include "math/TFmtAlignNode.h"
#include "math/TFmtTabbingNode.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

TFmtTabbingNode* FirstTabbing(TexTree& tree) {
  for (int i = 0; i < tree.List()->GetItemCount(); ++i)
    if (auto* tabbing = CheckedCast<TFmtTabbingNode>(tree.List()->ItemAt(i))) return tabbing;
  return nullptr;
}

TFmtCompoundNode* Line(TFmtTabbingNode* tabbing, int index) {
  return CheckedCast<TFmtCompoundNode>(tabbing->GetContentList()->ItemAt(index));
}

TFmtNode* Item(TFmtTabbingNode* tabbing, int line, int item) { return Line(tabbing, line)->ItemAt(item); }

TEST(Tabbing, ReadingAndWritingBack) {
  const struct {
    const char* text;
    const char* latex;
    int lines;
    const char* errors;
  } rows[] = {
      {"\\begin{tabbing}a\\=b\\=c\\kill x\\>y\\>z\\end{tabbing}",
       "\\begin{tabbing}\na\\=b\\=c\\kill x\\>y\\>z\n\\end{tabbing}%\n", 2, ""},
      {"\\begin{tabbing}a\\'b\\`c\\+\\-\\<d\\pushtabs\\poptabs\\cr e\\end{tabbing}",
       "\\begin{tabbing}\na\\'b\\`c\\+\\-\\<d\\pushtabs \\poptabs \\newline\ne\n\\end{tabbing}%\n", 2, ""},
      // The reader gives \\ as \newline, which ends a tabbing line.
      {"\\begin{tabbing}a\\\\b\\end{tabbing}", "\\begin{tabbing}\na\\newline\nb\n\\end{tabbing}%\n", 2, ""},
      {"\\begin{tabbing}a\\=b\\newline c",
       "\\begin{tabbing}\na\\=b\\newline\nc\n\\end{tabbing}%\n", 2,
       "error 1: Unexpected end of document reached while reading a tabbing environment.\n"},
      {"\\begin{tabbing}\\end{tabbing}", "\\begin{tabbing}\n\\end{tabbing}%\n", 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    TFmtTabbingNode* tabbing = FirstTabbing(tree);
    ASSERT_NE(tabbing, nullptr);
    EXPECT_EQ(tabbing->GetContentList()->GetItemCount(), row.lines);
    const std::string written = LaTeXOf(tree.root.get());
    if (row.latex) EXPECT_EQ(written, row.latex);
    TexTree again = ReadTexTree(written, nullptr);
    EXPECT_EQ(LaTeXOf(again.List()->GetFirstItem()), written);
  }
  // The reader's tabbing switch and picture flag are off again afterwards.
  for (const char* text : {"\\begin{tabbing}a\\=b\\end{tabbing}", "\\begin{tabbing}a\\=b",
                           "\\begin{picture}(1,1)\\end{picture}", "\\begin{picture}(1,1)"}) {
    SCOPED_TRACE(text);
    TTexTokenSource source("STRING", text);
    FmtNodePtr list(new TFmtCompoundNode);
    list->Parse(&source);
    EXPECT_FALSE(source.IsTabbing());
    EXPECT_FALSE(source.IsPicture());
  }
}

TEST(Tabbing, StopsPlaceTheSegments) {
  TexTree tree = ReadTexTree("\\begin{tabbing}a\\=bbb\\=c\\kill x\\>y\\>z\\end{tabbing}", nullptr);
  TFmtTabbingNode* tabbing = FirstTabbing(tree);
  ASSERT_NE(tabbing, nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 100, -200, false);
  // The killed line takes no room.
  const TFmtExtent killed = Line(tabbing, 0)->GetExtent();
  EXPECT_EQ(killed.height + killed.depth + killed.width, 0);
  EXPECT_EQ(Item(tabbing, 1, 0)->GetX(), tabbing->GetX());  // x
  EXPECT_EQ(Item(tabbing, 1, 2)->GetX(), Item(tabbing, 0, 2)->GetX());  // y at bbb
  EXPECT_EQ(Item(tabbing, 1, 4)->GetX(), Item(tabbing, 0, 4)->GetX());  // z at c
  EXPECT_GT(Item(tabbing, 1, 4)->GetX(), Item(tabbing, 1, 2)->GetX());
  // The first line gives the height: a killed one none, so the visible
  // line hangs below the baseline.
  const TFmtExtent shown = Line(tabbing, 1)->GetExtent();
  EXPECT_EQ(tabbing->GetExtent().height, 0);
  EXPECT_EQ(tabbing->GetExtent().depth, shown.height + shown.depth);
}

TEST(Tabbing, PushtabsAndPoptabsRestoreTheStops) {
  TexTree tree = ReadTexTree(
      "\\begin{tabbing}a\\=b\\pushtabs\\newline wwwwww\\=y\\newline\\poptabs c\\>d\\end{tabbing}", nullptr);
  TFmtTabbingNode* tabbing = FirstTabbing(tree);
  ASSERT_NE(tabbing, nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
  const int b = Item(tabbing, 0, 2)->GetX();
  const int y = Item(tabbing, 1, 2)->GetX();
  const int d = Item(tabbing, 2, 3)->GetX();
  EXPECT_NE(b, y);
  EXPECT_EQ(d, b);
  // A stop added under a push is gone after the pop: g does not go to
  // d's stop.
  TexTree added = ReadTexTree(
      "\\begin{tabbing}a\\=b\\pushtabs\\newline wwwwwwww\\=c\\=d\\newline\\poptabs e\\>f\\>g\\end{tabbing}",
      nullptr);
  TFmtTabbingNode* third = FirstTabbing(added);
  ASSERT_NE(third, nullptr);
  pass.LayOutAndDraw(added.root.get(), 0, -100, false);
  EXPECT_EQ(Item(third, 2, 3)->GetX(), Item(third, 0, 2)->GetX());
  EXPECT_LT(Item(third, 2, 5)->GetX(), Item(third, 1, 4)->GetX());
  // Saving the stops costs a mark per push, not a copy of every stop: 300
  // stops under 300 pushes keep 300 entries.
  std::string many = "\\begin{tabbing}";
  for (int k = 0; k < 300; ++k) many += "\\=";
  for (int k = 0; k < 300; ++k) many += "\\pushtabs";
  many += "x\\end{tabbing}";
  TexTree pushed = ReadTexTree(many, nullptr);
  TFmtTabbingNode* saved = FirstTabbing(pushed);
  ASSERT_NE(saved, nullptr);
  pass.LayOutAndDraw(pushed.root.get(), 0, -100, false);
  EXPECT_LE(saved->SavedStopEntries(), 300u);
  // Flush right: \` puts the segment against the right margin.
  TexTree right = ReadTexTree("\\begin{tabbing}a\\`b\\end{tabbing}", nullptr);
  TFmtTabbingNode* flush = FirstTabbing(right);
  pass.LayOutAndDraw(right.root.get(), 0, -100, false);
  TFmtNode* segment = Item(flush, 0, 2);
  EXPECT_EQ(segment->GetX() + segment->GetExtent().width, pass.WidthUnits());
  EXPECT_EQ(flush->GetExtent().width, pass.WidthUnits());
}

TEST(Tabbing, LinesStackWithTheLineGap) {
  TexTree tree = ReadTexTree("\\begin{tabbing}p\\newline q\\kill r\\end{tabbing}", nullptr);
  TFmtTabbingNode* tabbing = FirstTabbing(tree);
  ASSERT_NE(tabbing, nullptr);
  for (int line : {0, 2}) {
    auto* segment = CheckedCast<TFmtCompoundNode>(Item(tabbing, line, 0));
    ASSERT_NE(segment, nullptr);
    TFmtNode::DeleteNode(segment->RemoveFirstItem());
    segment->AppendItem(new TFixedBox(10, 3, 7));
  }
  FormatPass pass;
  pass.Begin(nullptr);
  TSizedFont* font = GetCurrentSizedFont();
  ASSERT_NE(font, nullptr);
  const int gap = font->GetLineGap();
  pass.LayOutAndDraw(tree.root.get(), 0, -200, false);
  // The killed line between them adds nothing, not even a gap.
  EXPECT_EQ(tabbing->GetExtent().height, 10);
  EXPECT_EQ(tabbing->GetExtent().depth, 3 + gap + 13);
  pass.LayOutAndDraw(tree.root.get(), 0, -200, false);
  EXPECT_EQ(tabbing->GetExtent().height, 10);
  EXPECT_EQ(tabbing->GetExtent().depth, 3 + gap + 13);
  // Drawn: the second visible line's baseline is below the first by the
  // first's depth, the gap and its own height.
  EXPECT_EQ(Item(tabbing, 2, 0)->GetY(), -200 - 3 - gap - 10);
}

TEST(Tabbing, CopiesAndDescription) {
  TexTree tree = ReadTexTree("\\begin{tabbing}a\\=b\\end{tabbing}", nullptr);
  TFmtTabbingNode* tabbing = FirstTabbing(tree);
  ASSERT_NE(tabbing, nullptr);
  FmtNodePtr copy(tabbing->Duplicate());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(tabbing));
  CString description;
  EXPECT_EQ(std::string(tabbing->GetDescription(description).c_str()), "tabbing environment");
  EXPECT_EQ(tabbing->NextChild(nullptr), Line(tabbing, 0));
}

// ----- \Align -----

std::vector<TFmtAlignNode*> AlignNodes(TexTree& tree) {
  std::vector<TFmtAlignNode*> out;
  for (int i = 0; i < tree.List()->GetItemCount(); ++i)
    if (auto* align = CheckedCast<TFmtAlignNode>(tree.List()->ItemAt(i))) out.push_back(align);
  return out;
}

TEST(Align, MembersShareTheLargestContent) {
  TexTree tree = ReadTexTree("\\Align{test-a}{x} \\Align[Right]{test-a}{xyz} \\Align[HCenter]{test-a}{x}", nullptr);
  std::vector<TFmtAlignNode*> nodes = AlignNodes(tree);
  ASSERT_EQ(nodes.size(), 3u);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
  const int wide = nodes[1]->GetContent()->GetExtent().width;
  const int narrow = nodes[0]->GetContent()->GetExtent().width;
  ASSERT_GT(wide, narrow);
  for (TFmtAlignNode* node : nodes) EXPECT_EQ(node->GetExtent().width, wide);
  EXPECT_EQ(nodes[0]->GetContent()->GetX(), nodes[0]->GetX());
  EXPECT_EQ(nodes[1]->GetContent()->GetX(), nodes[1]->GetX());
  EXPECT_EQ(nodes[2]->GetContent()->GetX(), nodes[2]->GetX() + (wide - narrow) / 2);
  EXPECT_EQ(TFmtAlignNode::GroupSize("test-a"), 3);
}

TEST(Align, VerticalTypes) {
  TexTree tree = ReadTexTree("\\Align[Bottom]{test-b}{x}\\Align{test-b}{${1 \\over 2}$}\\Align[Top]{test-b}{x}"
                             "\\Align[VCenter]{test-b}{x}",
                             nullptr);
  std::vector<TFmtAlignNode*> nodes = AlignNodes(tree);
  ASSERT_EQ(nodes.size(), 4u);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -500, false);
  const TFmtExtent e = nodes[1]->GetExtent();
  const TFmtExtent c = nodes[0]->GetContent()->GetExtent();
  for (TFmtAlignNode* node : nodes) {
    EXPECT_EQ(node->GetExtent().height, e.height);
    EXPECT_EQ(node->GetExtent().depth, e.depth);
  }
  EXPECT_EQ(nodes[0]->GetContent()->GetY(), -500 + c.depth - e.depth);
  EXPECT_EQ(nodes[2]->GetContent()->GetY(), -500 + e.height - c.height);
  EXPECT_EQ(nodes[3]->GetContent()->GetY(), -500 + (e.height - c.height) / 2 - (e.depth - c.depth) / 2);
}

TEST(Align, ReadingAndWritingBack) {
  const struct {
    const char* text;
    int type;
    const char* latex;
  } rows[] = {
      {"\\Align[left]{test-w}{x}", TFmtAlignNode::kTypeCount, "\\Align{test-w}x"},
      {"\\Align[VCenter]{test-w}{x}", TFmtAlignNode::kVCenter, "\\Align[VCenter]{test-w}x"},
      {"\\Align[Left]{test-w}{x}", TFmtAlignNode::kLeft, "\\Align{test-w}x"},
      // Longer content goes in braces, so that it reads back whole.
      {"\\Align{test-w}{xyz}", TFmtAlignNode::kLeft, "\\Align{test-w}{xyz}"},
      {"\\Align[Bottom]{test-w}{{a b}}", TFmtAlignNode::kBottom, "\\Align[Bottom]{test-w}{a b}"},
      {"\\Align{50\\%}{x}", TFmtAlignNode::kLeft, "\\Align{50\\%}x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    std::vector<TFmtAlignNode*> nodes = AlignNodes(tree);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->GetAlignType(), row.type);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    TexTree again = ReadTexTree(row.latex, nullptr);
    EXPECT_EQ(LaTeXOf(again.root.get()), row.latex);
  }
}

// Aligns nested in each other's content write each content once: the
// innermost text is asked for once, whatever the depth (it was asked for
// twice per level), and what is written reads back as the same aligns.
class CountedText : public TFmtCompoundNode {
 public:
  explicit CountedText(int* writes) : writes_(writes) {}
  void WriteLaTeX(CString& text, int& column) override {
    ++*writes_;
    text += "xyz";
    column += 3;
  }

 private:
  int* writes_;
};

TEST(Align, NestedAlignsWriteEachContentOnce) {
  for (int depth : {1, 12}) {
    SCOPED_TRACE(depth);
    int writes = 0;
    TFmtNode* inner = new CountedText(&writes);
    for (int i = 0; i < depth; ++i) {
      auto* align = new TFmtAlignNode;
      align->SetGroupName("test-n");
      align->SetContent(inner);
      inner = align;
    }
    FmtNodePtr outer(inner);
    CString text;
    int column = 0;
    outer->WriteLaTeX(text, column);
    EXPECT_EQ(writes, 1);
    std::string expected = "xyz";
    for (int i = 0; i < depth; ++i) expected = "\\Align{test-n}{" + expected + "}";
    EXPECT_EQ(text.str(), expected);
    EXPECT_EQ(column, int(expected.size()));
    // Read back, it writes the same aligns (long lines break before text,
    // with a comment sign where a break would otherwise read as a space).
    TexTree again = ReadTexTree(expected, nullptr);
    std::string reread = LaTeXOf(again.root.get());
    for (size_t at = 0; (at = reread.find("%\n", at)) != std::string::npos;) reread.erase(at, 2);
    reread.erase(std::remove(reread.begin(), reread.end(), '\n'), reread.end());
    EXPECT_EQ(reread, expected);
  }
}

TEST(Align, AGroupWhoseMembersAreGoneStartsAgain) {
  {
    TexTree tree = ReadTexTree("\\Align{test-c}{wwwwwwww}\\Align{test-c}{x}", nullptr);
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
    EXPECT_EQ(TFmtAlignNode::GroupSize("test-c"), 2);
    // A copy is a member too.
    FmtNodePtr copy(AlignNodes(tree)[1]->Duplicate());
    EXPECT_EQ(TFmtAlignNode::GroupSize("test-c"), 3);
  }
  EXPECT_EQ(TFmtAlignNode::GroupSize("test-c"), 0);
  TexTree later = ReadTexTree("\\Align{test-c}{x}", nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(later.root.get(), 0, -100, false);
  TFmtAlignNode* node = AlignNodes(later)[0];
  EXPECT_EQ(node->GetExtent().width, node->GetContent()->GetExtent().width);
  // Renaming moves a node between groups.
  node->SetGroupName("test-d");
  EXPECT_EQ(TFmtAlignNode::GroupSize("test-c"), 0);
  EXPECT_EQ(TFmtAlignNode::GroupSize("test-d"), 1);
}

}  // namespace
}  // namespace qvtest
