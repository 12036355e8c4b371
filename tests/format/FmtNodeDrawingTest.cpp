// What every formatted node draws with: state colours, delimiter and line
// colours, the colour frame around a highlighted node, the state
// background, the draw-time clip test and the extent of one character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/FmtColors.h"
#include "format/TFmtContext.h"
#include "format/TFmtNode.h"
#include "format/TSizedFont.h"
#include "tests/support/RecordingDC.h"

namespace {

class TLiveNode : public TFmtNode {
 public:
  BOOL IsLiveContent() override { return TRUE; }
};

class FmtNodeDrawingTest : public ::testing::Test {
 protected:
  qvtest::RecordingDC dc;
  TFmtContext_Win ctx{&dc};
};

TEST_F(FmtNodeDrawingTest, StateColoursOfAWord) {
  struct Row {
    BOOL selected, highlighted, live;
    COLORREF background, text;
  };
  const Row rows[] = {
      {TRUE, TRUE, FALSE, 0x80FFFF, 0x7FFFFF},  {TRUE, FALSE, FALSE, 0x800000, 0xFFFFFF},
      {FALSE, TRUE, FALSE, 0x00FFFF, 0x800000}, {FALSE, FALSE, FALSE, 0xFFFFFF, 0x000000},
      {FALSE, FALSE, TRUE, 0xFFFFFF, 0x004000}, {TRUE, FALSE, TRUE, 0x800000, 0xFFFFFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.selected << r.highlighted << r.live);
    TFmtNode plain;
    TLiveNode live;
    TFmtNode& node = r.live ? live : plain;
    node.SetSelected(r.selected);
    node.SetHighlighted(r.highlighted);
    EXPECT_EQ(node.GetBackgroundColor(), r.background);
    EXPECT_EQ(node.GetStateTextColor(), r.text);
  }
}

TEST_F(FmtNodeDrawingTest, DelimiterAndLineColours) {
  const COLORREF delimiters = GetAutoColor(kAutoDelimiters), lines = GetAutoColor(kAutoLines);
  SetAutoColor(kAutoDelimiters, RGB(1, 2, 3));
  SetAutoColor(kAutoLines, RGB(4, 5, 6));
  SetCurrentTextColor(&ctx, RGB(7, 8, 9));
  TFmtNode node;
  EXPECT_EQ(node.GetDelimiterColor(), RGB(7, 8, 9));
  SetColorizeExpressions(TRUE);
  EXPECT_EQ(node.GetDelimiterColor(), RGB(1, 2, 3));
  EXPECT_EQ(node.GetLineColor(), RGB(4, 5, 6));
  SetColorSwitch(FALSE);
  EXPECT_EQ(node.GetLineColor(), RGB(7, 8, 9));
  SetColorSwitch(TRUE);
  node.SetSelected(TRUE);
  EXPECT_EQ(node.GetDelimiterColor(), RGB(255, 255, 255));
  SetColorizeExpressions(FALSE);
  SetAutoColor(kAutoDelimiters, delimiters);
  SetAutoColor(kAutoLines, lines);
}

// The context shows the state colour while the node draws; colours set by
// nested nodes land in the frame; the scope's end brings the logical colour
// back, also when the node's state changed while it drew.
TEST_F(FmtNodeDrawingTest, HighlightColoursKeepTheLogicalColour) {
  SetCurrentTextColor(&ctx, RGB(0, 0, 255));
  SetColorizeExpressions(TRUE);
  TFmtNode plain;
  {
    TFmtHighlightColorsScope highlight(&plain, &ctx);
    EXPECT_EQ(GetColorFrameDepth(), 0);
    EXPECT_EQ(ctx.GetTextColor(), RGB(0, 0, 255));
  }
  EXPECT_EQ(ctx.GetTextColor(), RGB(0, 0, 255));

  TFmtNode selected;
  selected.SetSelected(TRUE);
  {
    TFmtHighlightColorsScope highlight(&selected, &ctx);
    EXPECT_EQ(GetColorFrameDepth(), 1);
    EXPECT_EQ(ctx.GetTextColor(), RGB(255, 255, 255));
    EXPECT_FALSE(GetColorizeExpressions());
    SetCurrentTextColor(&ctx, RGB(255, 0, 0));  // a nested \color
    EXPECT_EQ(ctx.GetTextColor(), RGB(255, 255, 255));
    EXPECT_EQ(GetCurrentTextColor(&ctx), RGB(255, 0, 0));
  }
  EXPECT_EQ(GetColorFrameDepth(), 0);
  EXPECT_EQ(ctx.GetTextColor(), RGB(255, 0, 0));
  EXPECT_TRUE(GetColorizeExpressions());

  // Unselected while it draws (a hand-paired pop asked the state again and
  // left the frame open), or selected while it draws (the pop took an
  // outer node's frame): the scope pops exactly what it pushed.
  TFmtNode outer;
  outer.SetSelected(TRUE);
  {
    TFmtHighlightColorsScope outerScope(&outer, &ctx);
    {
      TFmtHighlightColorsScope highlight(&selected, &ctx);
      EXPECT_EQ(GetColorFrameDepth(), 2);
      selected.SetSelected(FALSE);
    }
    EXPECT_EQ(GetColorFrameDepth(), 1);
    {
      TFmtHighlightColorsScope highlight(&plain, &ctx);
      plain.SetSelected(TRUE);
    }
    EXPECT_EQ(GetColorFrameDepth(), 1);
  }
  EXPECT_EQ(GetColorFrameDepth(), 0);
  EXPECT_EQ(ctx.GetTextColor(), RGB(255, 0, 0));
  SetColorizeExpressions(FALSE);
}

TEST_F(FmtNodeDrawingTest, BackgroundIsFilledForStatesOnly) {
  auto fills = [&](TFmtNode& node) {
    dc.ClearCalls();
    node.DrawBackground(&ctx);
    return dc.CallsNamed("FillRect").size();
  };
  TFmtNode node;
  node.SetPosition(10, 20);
  node.GetExtent().Set(5, 2, 8);
  EXPECT_EQ(fills(node), 0u);
  node.SetSelected(TRUE);
  EXPECT_EQ(fills(node), 1u);
  node.GetExtent().width = 0;
  EXPECT_EQ(fills(node), 0u);

  TLiveNode live;
  live.GetExtent().Set(5, 2, 8);
  EXPECT_EQ(fills(live), 0u);  // ActiveMath and Standard backgrounds agree
  SetStyleBackground(kColorActiveMath, RGB(200, 255, 200));
  EXPECT_EQ(fills(live), 1u);
  ctx.SetBackgroundSet(1);
  EXPECT_EQ(fills(live), 0u);
  SetStyleBackground(kColorActiveMath, RGB(255, 255, 255));
}

// The test context maps logical units one to one onto the 256-pixel
// bitmap; 6 points are 12 units.
TEST_F(FmtNodeDrawingTest, ClipTestKeepsSixPointsOfMargin) {
  struct Row {
    int x, y, height, depth;
    BOOL drawn;
  };
  const Row rows[] = {
      {10, 10, 2, 2, TRUE},     // inside
      {10, -10, 2, 0, TRUE},    // 8 above the top, within the margin
      {10, -20, 2, 0, FALSE},   // 18 above: beyond it
      {10, 262, 2, 0, TRUE},    // 6 below the bottom, within the margin
      {400, 10, 2, 2, FALSE},   // to the right: no margin across
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.x << "," << r.y);
    TFmtNode node;
    node.SetPosition(r.x, r.y);
    node.GetExtent().Set(r.height, r.depth, 5);
    EXPECT_EQ(node.NeedsDrawing(&ctx), r.drawn);
  }
  TFmtNode far;
  far.SetPosition(5000, 5000);
  far.GetExtent().Set(1, 1, 1);
  ctx.SetBoxed(1);
  EXPECT_TRUE(far.NeedsDrawing(&ctx));
  ctx.SetBoxed(0);
  far.SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  EXPECT_TRUE(far.NeedsDrawing(&ctx));
}

TEST_F(FmtNodeDrawingTest, FocusFrameInvertsTheBoundingRectangle) {
  TFmtNode node;
  node.SetPosition(10, 20);
  node.GetExtent().Set(5, 2, 8);
  dc.ClearCalls();
  node.DrawFocusFrame(&ctx);
  EXPECT_FALSE(dc.CallsNamed("PatBlt").empty());
}

TEST_F(FmtNodeDrawingTest, ExtentFromOneCharacterInAGivenFont) {
  LOGFONTA lf{};
  lf.lfHeight = -40;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  TSizedFont font(&dc, lf, 0);
  TSizedFont* before = GetCurrentSizedFont();
  TFmtNode node;
  node.SetExtentFromText('g', &ctx, &font);
  EXPECT_EQ(GetCurrentSizedFont(), before);
  EXPECT_EQ(node.GetExtent().height, font.GetGlyphHeight('g', &ctx));
  EXPECT_EQ(node.GetExtent().depth, font.GetGlyphDepth('g', &ctx));
  EXPECT_EQ(node.GetExtent().width, font.GetCharWidth('g', &ctx));
  EXPECT_GT(node.GetExtent().depth, 0);
  EXPECT_GT(node.GetExtent().width, 0);
}

}  // namespace
