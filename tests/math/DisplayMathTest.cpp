// Displayed formulas: the delimiters they are read with and written back
// as, equation numbers and where they are placed, the recompose modes, the
// inline form of a cell, and hostile nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XType.h"
#include "format/FormatterSettings.h"
#include "format/TFmtContext.h"
#include "format/TFontFamily.h"
#include "format/TSizedFont.h"
#include "math/TFmtDisplayMathNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/LatexRun.h"
#include "tests/support/TestDocument.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// Looks only at the top-level items, so a display nested inside another item is not found. The
// tree still owns the node returned and must outlive it. Null means no display was read, which
// callers assert on before using the result.
TFmtDisplayMathNode* FirstDisplay(const TexTree& tree) {
  for (TFmtNode* item = tree.List()->GetFirstItem(); item; item = tree.List()->NextChild(item))
    if (auto* display = CheckedCast<TFmtDisplayMathNode>(item)) return display;
  return nullptr;
}

TEST(DisplayMath, ReadWithEachDelimiterAndWrittenBack) {
  // The kind column is the delimiter the display is expected to remember from its opening. The
  // latex column is the exact text of the display alone, whose closing "%\n" keeps the added line
  // break from reading back as a space.
  const struct {
    const char* text;
    int kind;
    const char* latex;
  } rows[] = {
      {"$$a$$", TFmtDisplayMathNode::kDollarDollar, "%\n$$\na\n$$%\n"},
      {"\\[x\\]", TFmtDisplayMathNode::kLBracket, "%\n\\[\nx\n\\]%\n"},
      {"\\begin{displaymath}x\\end{displaymath}", TFmtDisplayMathNode::kDisplayMath,
       "%\n\\begin{displaymath}\nx\n%\n\\end{displaymath}%\n"},
      // An equation is written back as a displaymath environment.
      {"\\begin{equation} x \\end{equation}", TFmtDisplayMathNode::kDisplayMath,
       "%\n\\begin{displaymath}\nx\n%\n\\end{displaymath}%\n"},
      {"$$ a \\eqno (1) $$", TFmtDisplayMathNode::kDollarDollar, "%\n$$\na\n\\eqno (1)\n$$%\n"},
      {"\\[ a \\leqno (2) \\]", TFmtDisplayMathNode::kLBracket, "%\n\\[\na\n\\leqno (2)\n\\]%\n"},
      // Any closer ends any display.
      {"\\[ x $$", TFmtDisplayMathNode::kLBracket, "%\n\\[\nx\n\\]%\n"},
      {"$$ x \\end{displaymath}", TFmtDisplayMathNode::kDollarDollar, "%\n$$\nx\n$$%\n"},
      // The end of the input ends an unterminated display, which keeps what it read.
      {"$$ x+y", TFmtDisplayMathNode::kDollarDollar, "%\n$$\nx+y\n$$%\n"},
      {"$$ x \\eqno (3)", TFmtDisplayMathNode::kDollarDollar, "%\n$$\nx\n\\eqno (3)\n$$%\n"},
  };
  // Gathers the written form of every row so that one latex run can check them all after the loop.
  // The reader and writer checks have therefore finished before a missing latex skips the rest.
  std::vector<std::string> written;
  for (const auto& row : rows) {
    TexTree tree = ReadTexTree(row.text, nullptr);
    TFmtDisplayMathNode* display = FirstDisplay(tree);
    ASSERT_NE(display, nullptr) << row.text;
    EXPECT_EQ(display->GetKind(), row.kind) << row.text;
    EXPECT_EQ(LaTeXOf(display), row.latex) << row.text;
    // Rows with a mismatched closer or none at all are held to this too: both are accepted without
    // a message.
    EXPECT_TRUE(tree.errors.empty()) << row.text;
    // What is written reads back as the same display.
    TexTree again = ReadTexTree(LaTeXOf(display), nullptr);
    ASSERT_NE(FirstDisplay(again), nullptr) << row.text;
    EXPECT_EQ(LaTeXOf(FirstDisplay(again)), row.latex) << row.text;
    written.push_back(LaTeXOf(tree.root.get()));
  }
  // latex reads every display as written.
  if (!LatexInstalled()) GTEST_SKIP() << "latex is not installed";
  const LatexResult result = RunLatex(written);
  EXPECT_TRUE(result.accepted) << result.log;
}

TEST(DisplayMath, TextAfterADisplayReadsAsText) {
  TexTree tree = ReadTexTree("a $$x$$ b", nullptr);
  ASSERT_NE(FirstDisplay(tree), nullptr);
  EXPECT_EQ(PlainTextOf(tree.root.get()), "a x b");
  // The space read after the display takes the place of the closing "%", since a comment sign
  // there would swallow it.
  EXPECT_EQ(LaTeXOf(tree.root.get()), "a %\n$$\nx\n$$ \nb");
}

TEST(DisplayMath, TheNumberIsAChildAfterTheContent) {
  TexTree tree = ReadTexTree("$$ a \\eqno (1) $$", nullptr);
  TFmtDisplayMathNode* display = FirstDisplay(tree);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->GetNumber(), nullptr);
  // A null argument starts the walk: NextChild then gives the first child and PreviousChild the
  // last. The content is the single item "a", so the number must come directly after it.
  TFmtNode* first = display->NextChild(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(display->NextChild(first), display->GetNumber());
  EXPECT_EQ(display->NextChild(display->GetNumber()), nullptr);
  EXPECT_EQ(display->PreviousChild(nullptr), display->GetNumber());
  EXPECT_EQ(display->PreviousChild(display->GetNumber()), first);
  // A copy keeps the number and its side.
  std::unique_ptr<TFmtDisplayMathNode, DeleteFmtNode> copy(display->Duplicate());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(display));
}

class DisplayLayout : public ::testing::Test {
 protected:
  // The centring switch outlives a test, and the tests expect to start with it on. Restoring it in
  // the destructor also covers a test that a failed ASSERT leaves early.
  ~DisplayLayout() override { SetCenterMathDisplays(TRUE); }
  // Lays the first display of the text out alone on a page.
  TFmtDisplayMathNode* LayOut(const char* text) {
    // Replaces the tree of the previous call, so a display returned earlier must not be used after
    // this.
    tree_ = ReadTexTree(text, nullptr);
    TFmtDisplayMathNode* display = FirstDisplay(tree_);
    if (display) pass_.LayOutAndDraw(display, 0, 0, false);
    return display;
  }
  int Width() { return pass_.WidthUnits(); }
  // Two quads of the font a display is set in.
  int TwoQuads() {
    // Quads measures in the context's current font, so the math italic font has to be made current
    // first.
    pass_.Begin(nullptr);
    GetFontTable()->FontForSlot(kSlotMathItalic)->MakeCurrent(&pass_.Context());
    return pass_.Context().Quads(2);
  }

  FormatPass pass_{400, 200};
  TexTree tree_;
};

TEST_F(DisplayLayout, ARightNumberEndsAtTheRightMarginAndTheContentIsCentred) {
  TFmtDisplayMathNode* display = LayOut("$$ a \\eqno (1) $$");
  ASSERT_NE(display, nullptr);
  const int number = display->GetNumber()->GetExtent().width;
  ASSERT_GT(number, 0);
  EXPECT_EQ(display->GetNumberX() + number, Width());
  // The number takes no part in the centring. Division rounds down, so an odd unit falls on the
  // right: a width of 400 with content 51 gives an indent of 174 and leaves 175.
  EXPECT_EQ(display->GetIndent(), (Width() - display->GetContentWidth()) / 2);
  EXPECT_EQ(display->GetExtent().width, Width());
  // The bounding box is the content alone.
  RECT r;
  display->GetBoundingRect(&r);
  EXPECT_EQ(r.left, display->GetIndent());
  EXPECT_EQ(r.right - r.left, display->GetContentWidth());
}

TEST_F(DisplayLayout, ALeftNumberMovesTheContentRightOfIt) {
  // With centring on, content this short could sit further right than the number requires, which
  // would hide the minimum indent tested here.
  SetCenterMathDisplays(FALSE);
  TFmtDisplayMathNode* display = LayOut("$$ a \\leqno (1) $$");
  ASSERT_NE(display, nullptr);
  const int number = display->GetNumber()->GetExtent().width;
  EXPECT_EQ(display->GetNumberX(), 0);
  EXPECT_EQ(display->GetIndent(), number + TwoQuads());
  // Centring that would put the content further left gives way too.
  SetCenterMathDisplays(TRUE);
  std::string wide = "$$ ";
  for (int i = 0; i < 60; ++i) wide += "x+";
  wide += "x \\leqno (1) $$";
  display = LayOut(wide.c_str());
  ASSERT_NE(display, nullptr);
  // A lower bound, because centring may still place the content further right whenever that clears
  // the number.
  EXPECT_GE(display->GetIndent(), display->GetNumber()->GetExtent().width + TwoQuads());
}

TEST_F(DisplayLayout, ANumberWiderThanTheFreeSpaceStaysTwoQuadsAfterTheContent) {
  std::string text = "$$ ";
  for (int i = 0; i < 80; ++i) text += "x+";
  text += "x \\eqno (1) $$";
  TFmtDisplayMathNode* display = LayOut(text.c_str());
  ASSERT_NE(display, nullptr);
  // Confirms the premise: if the fonts made the formula fit, the expectations below would not
  // apply. Centring content wider than the line would give a negative indent, so zero shows that
  // it is held at the margin.
  ASSERT_GT(display->GetContentWidth(), Width());
  EXPECT_EQ(display->GetIndent(), 0);
  EXPECT_EQ(display->GetNumberX(), display->GetContentWidth() + TwoQuads());
  EXPECT_GT(display->GetExtent().width, Width());
}

TEST_F(DisplayLayout, WithoutCentringAndNumberTheContentStartsAtTheMargin) {
  SetCenterMathDisplays(FALSE);
  TFmtDisplayMathNode* display = LayOut("$$ a+b $$");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetIndent(), 0);
  // With neither centring nor a right-hand number to reach for the margin, the extent shrinks to
  // the content instead of filling the line.
  EXPECT_EQ(display->GetExtent().width, display->GetContentWidth());
  EXPECT_GT(display->GetContentWidth(), 0);
}

TEST_F(DisplayLayout, TheSpaceAboveIsTwiceTheSpaceBelow) {
  TFmtDisplayMathNode* display = LayOut("$$ a $$");
  ASSERT_NE(display, nullptr);
  // Begins a new pass so that the height is read from the font a pass starts with, not one the
  // layout left current.
  pass_.Begin(nullptr);
  const int h = GetCurrentSizedFont()->GetHeight();
  EXPECT_EQ(display->GetSpaceAbove(), h / 3);
  EXPECT_EQ(display->GetSpaceBelow(), h / 6);
  EXPECT_GT(display->GetSpaceBelow(), 0);
  // Each space is rounded down separately, so they can miss the exact ratio by one: a height of 17
  // gives 5 above and 2 below, and 5 is one more than 4.
  EXPECT_NEAR(display->GetSpaceAbove(), 2 * display->GetSpaceBelow(), 1);
}

TEST_F(DisplayLayout, InACellTheDisplayIsSetInline) {
  TFmtDisplayMathNode* display = LayOut("$$ a+b $$");
  ASSERT_NE(display, nullptr);
  // Copied out now because laying the same node out again overwrites its extent.
  const int displayHeight = display->GetExtent().height;
  display->SetInline(true);
  pass_.LayOutAndDraw(display, 0, 0, false);
  EXPECT_EQ(display->GetIndent(), 0);
  EXPECT_EQ(display->GetExtent().width, display->GetContentWidth());
  EXPECT_LT(display->GetExtent().width, Width() / 2);
  EXPECT_LE(display->GetExtent().height, displayHeight);
}

// A document whose recompose mode the test sets.
class ModeDocument : public TestDocument {
 public:
  ModeDocument() : TestDocument("") {}
  // The document handed to Begin carries the mode to the layout, so a test can change the mode
  // between passes.
  int GetRecomposeMode() override { return mode; }
  int mode = 3;
};

TEST_F(DisplayLayout, RecomposeModeOneLaysOutOnlyAChangedDisplay) {
  TFmtDisplayMathNode* display = LayOut("$$ a $$");
  ASSERT_NE(display, nullptr);
  const int width = display->GetContentWidth();
  ModeDocument document;
  document.mode = 1;
  // The content grows, but nothing marked it changed: the old layout stays.
  display->AppendItem(ReadTexTree("$$ bbbbbb $$", nullptr).List()->GetFirstItem()->Duplicate());
  pass_.Begin(&document);
  display->ComputeExtent(&pass_.Context());
  EXPECT_EQ(display->GetContentWidth(), width);
  // Marks the display changed, which is what mode 1 waits for. The layout clears the mark again,
  // so another pass in that mode would keep the result.
  display->RequestRelayout();
  EXPECT_TRUE(display->GetDisplayFlags() & TFmtDisplayMathNode::kChanged);
  pass_.Begin(&document);
  display->ComputeExtent(&pass_.Context());
  EXPECT_GT(display->GetContentWidth(), width);
  EXPECT_FALSE(display->GetDisplayFlags() & TFmtDisplayMathNode::kChanged);
  // Mode 2 keeps the content's layout even when it changed.
  document.mode = 2;
  const int laidOut = display->GetContentWidth();
  // The tree read here is a temporary that dies with the statement, so a duplicate of its item is
  // appended, not the item itself.
  display->AppendItem(ReadTexTree("$$ cccccc $$", nullptr).List()->GetFirstItem()->Duplicate());
  // The change is marked this time, so an unchanged width can only come from the mode.
  display->RequestRelayout();
  pass_.Begin(&document);
  display->ComputeExtent(&pass_.Context());
  EXPECT_EQ(display->GetContentWidth(), laidOut);
}

// An \input that has not arrived ends the reading inside the display: the
// source leaves mathematics all the same.
TEST(DisplayMath, TheMathFlagComesBackWhenAnInputUnwindsTheDisplay) {
  TestHost host;
  IFmtDocument* web = host.AddDocument("http://w.org/d/page.html");
  // The input interrupts the content of a display, its equation number and an environment in turn,
  // each a different depth to unwind from.
  for (const char* text : {"$$ a \\input{later} b $$", "\\[ a \\eqno (1\\input{later}) \\]",
                           "\\begin{equation} x \\input{later} \\end{equation}"}) {
    TTexTokenSource source("main", text);
    source.SetDocument(web);
    // Reading through a source the test owns lets its mathematics flag be examined afterwards.
    TexTree tree = ReadTexTree(source);
    EXPECT_FALSE(source.IsMath()) << text;
    // What was read before the interruption still yields a display in the tree.
    EXPECT_NE(FirstDisplay(tree), nullptr) << text;
  }
}

TEST(DisplayMath, HostileNestingLoadsLaysOutAndFrees) {
  std::string nested;
  // Every piece opens a display inside the braces of the previous number and nothing is ever
  // closed, giving 3000 openings.
  for (int i = 0; i < 3000; ++i) nested += "\\begin{displaymath} x \\eqno {";
  std::string brackets;
  // Mixes openings with "$$", which ends a display begun by "\\[", so displays open and close both
  // in content and in numbers.
  for (int i = 0; i < 3000; ++i) brackets += "\\[ $$ \\[ a \\leqno \\[";
  for (const std::string& text : {nested, brackets}) {
    // The tree is freed at the end of each turn, so destroying the deep structure is exercised
    // along with reading, layout and writing. Apart from the check that something is written, the
    // test passes by getting through all of them.
    TexTree tree = ReadTexTree(text, nullptr);
    FormatPass pass(400, 200);
    pass.LayOutAndDraw(tree.root.get(), 0, 0, false);
    EXPECT_FALSE(LaTeXOf(tree.root.get()).empty());
  }
}

}  // namespace
}  // namespace qvtest
