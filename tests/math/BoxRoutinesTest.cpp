// The boxes, frames, coloured and button boxes, the dots and class
// changers, and the lines, arrows, brackets, sets and accents over and
// under: their extents, where they put their contents, and what they draw.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ControlSequenceTable.h"
#include "format/FmtColors.h"
#include "format/LayoutMode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "math/TFmtLeftRightNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

std::string Extent(const TFmtExtent& e) {
  return std::to_string(e.height) + " " + std::to_string(e.depth) + " " + std::to_string(e.width);
}

TFmtNode* Item(const TexTree& tree, int i) { return tree.List()->ItemAt(i); }

TFmtNode* ArgumentOf(TFmtNode* node, int i) { return ArgumentAt(node, i); }

int Thickness() { return GetFontPreferences()->GetLineThickness(); }

// Named colours for the test's duration ("_COLOR" of the name).
class NamedColours {
 public:
  NamedColours() {
    Set("red", RGB(255, 0, 0));
    Set("blue", RGB(0, 0, 255));
    Set("yellow", RGB(255, 255, 0));
    Set("green", RGB(0, 255, 0));
  }
  ~NamedColours() {
    for (const char* name : {"red", "blue", "yellow", "green"}) RemoveSymbolProperty(InternSymbol(name), g_symCOLOR);
    SetColorSwitch(TRUE);
  }

 private:
  static void Set(const char* name, COLORREF colour) {
    ::SetSymbolProperty(InternSymbol(name), g_symCOLOR, new TColorProperty(colour));
  }
};

// Lays a text out (as mathematics when asked) at (20, -60) and draws it.
struct Laid {
  explicit Laid(const std::string& text, bool math = false) : tree(ReadTexTree(text, nullptr, math)) {
    pass.LayOutAndDraw(tree.root.get(), 20, -60, math);
  }
  TFmtNode* operator[](int i) const { return Item(tree, i); }
  COLORREF Pixel(int x, int y) { return pass.DC().GetPixel(x, y); }
  FormatPass pass;
  TexTree tree;
};

// ----- Text boxes and shifted boxes -----

TEST(BoxRoutines, HboxToAndSpreadSetTheWidthAndStretchFillGlue) {
  Laid to("\\hbox to 100pt{a\\hfil b}");
  TFmtNode* box = to[0];
  ASSERT_EQ(to.tree.List()->GetItemCount(), 1);
  EXPECT_EQ(box->GetExtent().width, 200);
  auto* content = CheckedCast<TFmtCompoundNode>(ArgumentOf(box, 2));
  ASSERT_NE(content, nullptr);
  TFmtNode* b = content->ItemAt(content->GetItemCount() - 1);
  EXPECT_EQ(b->GetX() + b->GetExtent().width, box->GetX() + 200) << "b flush right";
  EXPECT_EQ(LaTeXOf(to.tree.root.get()).find("hbox") != std::string::npos, true);

  Laid natural("\\hbox{ab}");
  Laid spread("\\hbox spread 10pt{ab}");
  EXPECT_EQ(spread[0]->GetExtent().width, natural[0]->GetExtent().width + 20);
  // A second layout starts again from the natural widths.
  spread.pass.LayOutAndDraw(spread.tree.root.get(), 20, -60, false);
  EXPECT_EQ(spread[0]->GetExtent().width, natural[0]->GetExtent().width + 20);
}

TEST(BoxRoutines, MakeboxPlacesItsContentByThePositionLetters) {
  struct Case {
    const char* text;
    int where;  // -1 left edge, 0 centred, 1 right edge
  };
  for (const Case& c : {Case{"\\makebox[3cm][r]{x}", 1}, Case{"\\makebox[3cm][l]{x}", -1},
                        Case{"\\makebox[3cm][lr]{x}", -1}, Case{"\\makebox[3cm]{x}", 0}}) {
    SCOPED_TRACE(c.text);
    Laid laid(c.text);
    TFmtNode* box = laid[0];
    TFmtNode* x = ArgumentOf(box, box->GetExtent().width ? CheckedCast<TFmtElementNode>(box)->GetItemCount() - 1 : 0);
    EXPECT_EQ(box->GetExtent().width, 170);  // 3 cm at 144 units an inch
    const int left = x->GetX() - box->GetX();
    const int right = box->GetX() + box->GetExtent().width - (x->GetX() + x->GetExtent().width);
    if (c.where < 0) EXPECT_EQ(left, 0);
    if (c.where > 0) EXPECT_EQ(right, 0);
    if (c.where == 0) EXPECT_LE(std::abs(left - right), 1);
  }
  Laid mbox("\\mbox{ab}");
  Laid plain("ab");
  EXPECT_GT(mbox[0]->GetExtent().width, 0);
}

TEST(BoxRoutines, RaisedAndLoweredBoxesShiftTheirExtentWithoutNegativeParts) {
  Laid x("\\hbox{x}");
  const TFmtExtent plain = x[0]->GetExtent();
  Laid raised("\\raise 2pt\\hbox{x}");
  EXPECT_EQ(Extent(raised[0]->GetExtent()), Extent({plain.height + 4, 0, plain.width}));
  Laid lowered("\\lower 2pt\\hbox{x}");
  EXPECT_EQ(Extent(lowered[0]->GetExtent()), Extent({plain.height - 4, plain.depth + 4, plain.width}));
  // The content is drawn where the extent says.
  EXPECT_EQ(ArgumentOf(raised[0], 1)->GetY(), raised[0]->GetY() + 4);
  Laid y("\\hbox{y}");
  ASSERT_GT(y[0]->GetExtent().depth, 0);
  Laid raisedY("\\raise 20pt\\hbox{y}");
  EXPECT_EQ(raisedY[0]->GetExtent().depth, 0);

  Laid raisebox("\\raisebox{0pt}[0pt][0pt]{X}");
  Laid bigX("X");
  EXPECT_EQ(Extent(raisebox[0]->GetExtent()), Extent({0, 0, bigX[0]->GetExtent().width}));
  Laid lift("\\raisebox{3pt}{X}");
  EXPECT_EQ(lift[0]->GetExtent().height, bigX[0]->GetExtent().height + 6);
}

// ----- Frames and coloured boxes -----

TEST(BoxRoutines, FramesGrowByTheBoxGapAndTheShadow) {
  ASSERT_EQ(BoxGap(), 5);
  Laid x("x");
  const TFmtExtent e = x[0]->GetExtent();
  Laid fbox("\\fbox{x}");
  EXPECT_EQ(Extent(fbox[0]->GetExtent()), Extent({e.height + 10, e.depth + 10, e.width + 20}));
  // The content sits two gaps in; the frame one gap inside the box.
  EXPECT_EQ(ArgumentOf(fbox[0], 0)->GetX(), fbox[0]->GetX() + 10);
  Laid shadow("\\shadowbox{x}");
  const TFmtExtent f = fbox[0]->GetExtent();
  EXPECT_EQ(Extent(shadow[0]->GetExtent()), Extent({f.height, f.depth + 4 * Thickness(), f.width + 4 * Thickness()}));
  Laid framebox("\\framebox[2cm]{x}");
  EXPECT_EQ(framebox[0]->GetExtent().width, 113);
  // A position letter moves the text across, never off the baseline.
  Laid left("\\framebox[2cm][l]{x}");
  EXPECT_EQ(ArgumentOf(left[0], 2)->GetY(), left[0]->GetY());
  EXPECT_EQ(ArgumentOf(left[0], 2)->GetX(), left[0]->GetX() + 2 * BoxGap());
  // The picture form: the size in \\unitlength, no gap, always drawn.
  Laid picture("\\framebox(10,5){x}");
  TFmtContext& context = picture.pass.Context();
  EXPECT_EQ(Extent(picture[0]->GetExtent()),
            Extent({context.ScaleByLength("unitlength", 5), 0, context.ScaleByLength("unitlength", 10)}));
  EXPECT_TRUE(picture[0]->IsAlwaysDraw());
  Laid boxed("\\boxed{x}", true);
  EXPECT_GT(boxed[0]->GetExtent().width, 20);
}

TEST(BoxRoutines, ColourBoxesFillTheirBoxAndFramesStayHollow) {
  NamedColours colours;
  {
    Laid laid("\\colorbox{yellow}{\\fbox{x}}");
    TFmtNode* box = laid[0];
    TFmtNode* frame = ArgumentOf(box, 1);
    // Inside the frame, off the letter: just below the frame's top line.
    const int x = frame->GetX() + 6 + Thickness();
    const int y = frame->GetY() + frame->GetExtent().height - 5 - 2 * Thickness();
    EXPECT_EQ(laid.Pixel(x, y), RGB(255, 255, 0));
    EXPECT_EQ(laid.Pixel(box->GetX() + 1, box->GetY()), RGB(255, 255, 0));
  }
  {
    // An unknown colour fills white, here over a yellow box.
    Laid laid("\\colorbox{yellow}{\\colorbox{nosuchcolour}{x}}");
    TFmtNode* inner = ArgumentOf(laid[0], 1);
    EXPECT_EQ(laid.Pixel(inner->GetX() + 1, inner->GetY() + inner->GetExtent().height - 1), kWhite);
    EXPECT_EQ(laid.Pixel(laid[0]->GetX() + 1, laid[0]->GetY()), RGB(255, 255, 0));
  }
  {
    SetColorSwitch(FALSE);
    Laid laid("\\colorbox{yellow}{x}");
    EXPECT_EQ(laid.Pixel(laid[0]->GetX() + 1, laid[0]->GetY()), kWhite);
    EXPECT_EQ(ArgumentOf(laid[0], 1)->GetX(), laid[0]->GetX() + 10);
    SetColorSwitch(TRUE);
  }
  {
    Laid laid("\\fcolorbox{red}{green}{x}");
    TFmtNode* box = laid[0];
    EXPECT_EQ(laid.Pixel(box->GetX() + 6, box->GetY()), RGB(0, 255, 0));
  }
}

TEST(BoxRoutines, GradientBandsRunFromTheFirstColourToTheSecond) {
  NamedColours colours;
  // 500 points wide: each band is over two and a half pixels.
  Laid across("\\gradientbox{red}{blue}{\\hspace{500pt}}");
  TFmtNode* box = across[0];
  const int middle = box->GetY();
  EXPECT_EQ(across.Pixel(box->GetX() + 1, middle), RGB(255, 0, 0));
  const COLORREF last = across.Pixel(box->GetX() + box->GetExtent().width - 1, middle);
  EXPECT_LT(GetRValue(last), 20);
  EXPECT_GT(GetBValue(last), 235);

  // 390 points deep, below the baseline on the page.
  Laid down("\\gradientbox[v]{red}{blue}{\\lower 390pt\\hbox{\\rule{1pt}{390pt}}}");
  box = down[0];
  const int x = box->GetX() + 2;
  EXPECT_EQ(down.Pixel(x, box->GetY() + box->GetExtent().height - 1), RGB(255, 0, 0));
  EXPECT_GT(GetBValue(down.Pixel(x, box->GetY() - box->GetExtent().depth + 1)), 200);
}

TEST(BoxRoutines, ButtonsAreRaisedWithoutTheOptionAndPressedWithIt) {
  const auto topEdge = [](Laid& laid) {
    TFmtNode* box = laid[0];
    const int g = BoxGap();
    // Just inside the outline's top-left corner, on the bevel.
    int dark = 0;
    for (int x = box->GetX() + g + 4; x < box->GetX() + box->GetExtent().width - g - 4; ++x)
      for (int dy = 1; dy <= 4; ++dy) {
        const COLORREF c = laid.Pixel(x, box->GetY() + box->GetExtent().height - g - dy);
        if (GetRValue(c) < 0x80 && GetRValue(c) > 0x20) ++dark;
      }
    return dark;
  };
  Laid raised("\\buttonbox{OK}");
  Laid pressed("\\buttonbox[x]{OK}");
  EXPECT_EQ(topEdge(raised), 0);
  EXPECT_GT(topEdge(pressed), 10);
  EXPECT_EQ(raised[0]->GetExtent().width, pressed[0]->GetExtent().width);
}

// ----- Dots and classes -----

TEST(BoxRoutines, DotsShareOneWidthAndSitAtTheirHeights) {
  Laid laid("\\cdots \\ldots \\vdots \\ddots", true);
  FormatPass& pass = laid.pass;
  pass.Begin(nullptr);
  const int m = GetFontTable()->GetMinusHeight(&pass.Context());
  ASSERT_GT(m, 0);
  for (int i = 0; i < 4; ++i) laid[i]->ComputeExtent(&pass.Context());
  EXPECT_EQ(laid[0]->GetExtent().width, laid[1]->GetExtent().width);
  EXPECT_EQ(laid[0]->GetExtent().height, m);
  EXPECT_LT(laid[1]->GetExtent().height, m);
  EXPECT_EQ(laid[2]->GetExtent().height, 2 * m);
  EXPECT_EQ(laid[3]->GetExtent().height, 2 * m);
}

TEST(BoxRoutines, ClassChangersAddTheirSpaces) {
  Laid laid("x\\mathbin{x}\\mathrel{x}\\mathord{x}", true);
  laid.pass.Begin(nullptr);
  TFmtContext& context = laid.pass.Context();
  TLayoutModeScope math(kLayoutInlineMath);
  const int x = laid[0]->ComputeExtent(&context)->width;
  EXPECT_EQ(laid[1]->ComputeExtent(&context)->width, x + 2 * context.ThinMathSpace());
  EXPECT_EQ(laid[2]->ComputeExtent(&context)->width, x + 2 * context.ThickMathSpace());
  EXPECT_EQ(laid[3]->ComputeExtent(&context)->width, x);
}

TEST(BoxRoutines, MathChoiceTakesTheArgumentOfTheStyle) {
  Laid laid("\\mathchoice{a}{bb}{ccc}{dddd}", true);
  laid.pass.Begin(nullptr);
  TFmtContext& context = laid.pass.Context();
  TFmtNode* choice = laid[0];
  for (int style : {kStyleDisplay, kStyleText, kStyleScript, kStyleScriptScript}) {
    SCOPED_TRACE(style);
    context.SetMathStyle(style);
    TFmtNode* chosen = ArgumentOf(choice, 4 - style);
    choice->SetPosition(100 + style, -40);
    choice->ComputeExtent(&context);
    EXPECT_EQ(chosen->GetX(), 100 + style);
    EXPECT_EQ(choice->GetExtent().width, chosen->GetExtent().width);
  }
}

TEST(BoxRoutines, OperatorNameAndStackrelAreSpacedAndCentred) {
  Laid laid("\\operatorname{lim}\\stackrel{def}{=}", true);
  TFmtContext& context = laid.pass.Context();
  TFmtNode* name = laid[0];
  TFmtNode* text = ArgumentOf(name, 0);
  EXPECT_EQ(name->GetExtent().width, text->GetExtent().width + 2 * context.ThinMathSpace());
  EXPECT_EQ(text->GetX(), name->GetX() + context.ThinMathSpace()) << "one thin space on each side";
  TFmtNode* stack = laid[1];
  TFmtNode* top = ArgumentOf(stack, 0);
  TFmtNode* relation = ArgumentOf(stack, 1);
  const int S = context.ThickMathSpace();
  EXPECT_EQ(stack->GetExtent().width,
            std::max(top->GetExtent().width, relation->GetExtent().width) + 2 * S);
  const int topCentre = top->GetX() + top->GetExtent().width / 2;
  const int relationCentre = relation->GetX() + relation->GetExtent().width / 2;
  EXPECT_LE(std::abs(topCentre - relationCentre), 1);
  EXPECT_GT(top->GetY(), relation->GetY() + relation->GetExtent().height);
}

TEST(BoxRoutines, NotDrawsASlashThroughItsArgument) {
  Laid plain("x", true);
  Laid laid("\\not x", true);
  const int m = GetFontTable()->GetMinusHeight(&laid.pass.Context());
  EXPECT_EQ(laid[0]->GetExtent().height, plain[0]->GetExtent().height + m / 2);
  EXPECT_EQ(laid[0]->GetExtent().depth, plain[0]->GetExtent().depth + m / 2);
  // The slash reaches above the letter.
  int ink = 0;
  TFmtNode* node = laid[0];
  for (int x = node->GetX(); x < node->GetX() + node->GetExtent().width; ++x)
    for (int y = node->GetY() + plain[0]->GetExtent().height + 1; y < node->GetY() + node->GetExtent().height; ++y)
      if (laid.Pixel(x, y) != kWhite) ++ink;
  EXPECT_GT(ink, 0);
}

// ----- Over and under -----

TEST(BoxRoutines, LinesArrowsAndBracketsAddTheirRoom) {
  const int t = Thickness();
  const int ca = GetFontPreferences()->GetClearanceAbove();
  const int cb = GetFontPreferences()->GetClearanceBelow();
  Laid x("x", true);
  const TFmtExtent e = x[0]->GetExtent();
  struct Case {
    const char* text;
    int height, depth;
  };
  for (const Case& c : {Case{"\\overline{x}", e.height + 3 * t, e.depth},
                        Case{"\\underline{x}", e.height, std::max(e.depth, 2 * t)},
                        Case{"\\overrightarrow{x}", e.height + ca * t + 3 * t, e.depth},
                        Case{"\\underleftarrow{x}", e.height, e.depth + cb * t + 3 * t},
                        Case{"\\overbrace{x}", e.height + ca * t + 6 * t, e.depth},
                        Case{"\\underbrace{x}", e.height, e.depth + cb * t + 6 * t}}) {
    SCOPED_TRACE(c.text);
    Laid laid(c.text, true);
    EXPECT_EQ(Extent(laid[0]->GetExtent()), Extent({c.height, c.depth, e.width}));
  }
  // At the defaults of two units a point the brace adds 16 units.
  if (t == 2 && cb == 2) {
    Laid brace("\\underbrace{x}", true);
    EXPECT_EQ(brace[0]->GetExtent().depth, e.depth + 16);
  }
}

TEST(BoxRoutines, OverArrowDrawsItsShaftAndHeadAtTheTop) {
  Laid laid("\\overrightarrow{AB}", true);
  TFmtNode* node = laid[0];
  const int t = Thickness();
  const int ya = node->GetY() + node->GetExtent().height - 3 * t;
  const int xe = node->GetX() + node->GetExtent().width;
  EXPECT_NE(laid.Pixel(node->GetX() + node->GetExtent().width / 2, ya), kWhite);
  // The head's strokes end 3t left of the shaft's end, 3t above and below.
  EXPECT_NE(laid.Pixel(xe - 3 * t + 1, ya + 3 * t - 1), kWhite);
  EXPECT_NE(laid.Pixel(xe - 3 * t + 1, ya - 3 * t + 1), kWhite);
}

TEST(BoxRoutines, OversetPutsTheScriptPartCentredAboveTheBase) {
  Laid laid("\\overset{*}{=}", true);
  TFmtNode* node = laid[0];
  TFmtNode* over = ArgumentOf(node, 0);
  TFmtNode* base = ArgumentOf(node, 1);
  const int gap = GetFontPreferences()->GetClearanceAbove() * Thickness();
  EXPECT_EQ(node->GetExtent().height,
            over->GetExtent().height + over->GetExtent().depth + gap + base->GetExtent().height);
  EXPECT_EQ(over->GetY(), node->GetY() + base->GetExtent().height + gap + over->GetExtent().depth);
  const int overCentre = over->GetX() + over->GetExtent().width / 2;
  const int baseCentre = base->GetX() + base->GetExtent().width / 2;
  EXPECT_LE(std::abs(overCentre - baseCentre), 1);
  Laid under("\\underset{*}{=}y", true);
  EXPECT_EQ(under.tree.List()->GetItemCount(), 2) << "the text after it stays in the list";
}

TEST(BoxRoutines, AccentsRaiseTheBoxByTheirMark) {
  Laid plain("x", true);
  Laid hat("\\hat{x}", true);
  TFmtNode* node = hat[0];
  TFmtNode* mark = ArgumentOf(node, 1);
  ASSERT_NE(mark, nullptr);
  EXPECT_GT(node->GetExtent().height, plain[0]->GetExtent().height);
  EXPECT_EQ(LaTeXOf(hat.tree.root.get()).rfind("\\hat{x}", 0), 0u);
  EXPECT_EQ(LaTeXOf(hat.tree.root.get()).find("hat", 2), std::string::npos) << "the mark is not written";
}

TEST(BoxRoutines, CheckAddsItsMarkOnceAndWritesOnlyTheSource) {
  Laid laid("\\check{a}");
  auto* node = CheckedCast<TFmtGenericArgumentedNode>(laid[0]);
  ASSERT_NE(node, nullptr);
  for (int i = 0; i < 3; ++i) laid.pass.LayOutAndDraw(laid.tree.root.get(), 20, -60, false);
  EXPECT_EQ(node->GetItemCount(), 2);
  EXPECT_EQ(LaTeXOf(laid.tree.root.get()), "\\check{a}");
  Laid a("a");
  EXPECT_GT(node->GetExtent().height, a[0]->GetExtent().height);
}

// The device rows (columns) with ink between two logical ordinates
// (abscissas) of one column (row) of the page.
std::set<int> InkRows(Laid& laid, int x, int yLow, int yHigh) {
  std::set<int> rows;
  for (int y = yLow; y <= yHigh; ++y) {
    if (laid.Pixel(x, y) == kWhite) continue;
    POINT p{x, y};
    laid.pass.DC().LPtoDP(&p, 1);
    rows.insert(p.y);
  }
  return rows;
}

std::set<int> InkColumns(Laid& laid, int y, int xLow, int xHigh) {
  std::set<int> columns;
  for (int x = xLow; x <= xHigh; ++x) {
    if (laid.Pixel(x, y) == kWhite) continue;
    POINT p{x, y};
    laid.pass.DC().LPtoDP(&p, 1);
    columns.insert(p.x);
  }
  return columns;
}

// Runs of neighbouring device columns.
int Runs(const std::set<int>& columns) {
  int runs = 0, last = -2;
  for (int c : columns) {
    if (c != last + 1) ++runs;
    last = c;
  }
  return runs;
}

// Rules are as thin as the font's own rule, and never thinner than a
// device pixel: one pixel at the normal size on a 96-dpi screen.
TEST(BoxRoutines, RulesAreTheFontsRuleAndAtLeastOnePixel) {
  FormatPass pass;
  SIZE t{Thickness(), Thickness()};
  pass.DC().LPtoDP(&t);
  EXPECT_EQ(std::abs(int(t.cx)), 1);
  EXPECT_EQ(GetMinusGlyphThickness(&pass.DC()), Thickness());
  // The bar of \overline is one row of pixels.
  Laid laid("\\overline{x}", true);
  TFmtNode* node = laid[0];
  TFmtNode* base = ArgumentOf(node, 0);
  const int x = node->GetX() + node->GetExtent().width / 2;
  const std::set<int> rows = InkRows(laid, x, base->GetY() + base->GetExtent().height + 1,
                                     node->GetY() + node->GetExtent().height + Thickness());
  EXPECT_EQ(rows.size(), 1u);
}

// The two strokes of a stretched double bar stay apart: a pen width and a
// pixel of paper between them.
TEST(BoxRoutines, DoubleBarStrokesStayApart) {
  Laid laid("\\left\\| \\frac{a}{b} \\right\\|", true);
  auto* fence = CheckedCast<TFmtLeftRightNode>(laid[0]);
  ASSERT_NE(fence, nullptr);
  TFmtNode* bar = fence->GetLeftDelimiter();
  ASSERT_NE(bar, nullptr);
  const std::set<int> columns = InkColumns(laid, bar->GetY(), bar->GetX(), bar->GetX() + bar->GetExtent().width);
  EXPECT_EQ(Runs(columns), 2) << columns.size() << " columns";
}

// \breve, \check and \vec are accents whose marks are the symbol fonts'
// glyphs, set over the base as every accent is.
TEST(BoxRoutines, AccentMarksAreTheSymbolFontsGlyphs) {
  Laid hat("\\hat{a}", true);
  for (const char* text : {"\\breve{a}", "\\check{a}", "\\vec{a}"}) {
    SCOPED_TRACE(text);
    Laid laid(text, true);
    auto* node = CheckedCast<TFmtGenericArgumentedNode>(laid[0]);
    ASSERT_NE(node, nullptr) << "not an accent";
    auto* mark = CheckedCast<TFmtControlSequenceNode>(ArgumentOf(node, 1));
    ASSERT_NE(mark, nullptr) << "no glyph mark";
    EXPECT_EQ(mark->GetName()[0], '_');
    // As high as \hat over the same letter, within a pixel or two: the
    // marks are glyphs of one height set the same way.
    EXPECT_LE(std::abs(node->GetExtent().height - hat[0]->GetExtent().height), 3);
    EXPECT_EQ(LaTeXOf(laid.tree.root.get()), std::string(text));
  }
}

// A brace curls: its ends turn towards the base and its middle comes to a
// tip, where a bracket is straight at its top.
TEST(BoxRoutines, BracesCurlWhereBracketsRunStraight) {
  const int t = Thickness();
  for (const char* text : {"\\overbrace{xxxxxxxx}", "\\overbracket{xxxxxxxx}"}) {
    SCOPED_TRACE(text);
    Laid laid(text, true);
    TFmtNode* node = laid[0];
    const int top = node->GetY() + node->GetExtent().height;
    const int x = node->GetX(), w = node->GetExtent().width;
    const bool brace = std::string(text).find("brace") != std::string::npos;
    // The middle of the top edge: the tip of a brace, the bar of a bracket.
    EXPECT_FALSE(InkRows(laid, x + w / 2, top - 2 * t, top).empty());
    // A quarter in: a bracket's bar; a brace's run is lower, three pen
    // widths below the top.
    EXPECT_EQ(InkRows(laid, x + w / 4, top - 2 * t, top).empty(), brace);
    if (brace) {
      EXPECT_FALSE(InkRows(laid, x + w / 4, top - 5 * t, top - 3 * t).empty());
    }
  }
}

// Every routine of this family on a node whose arguments were removed (or
// never given) lays out to nothing and draws nothing.
TEST(BoxRoutines, NodesWithoutArgumentsLayOutEmpty) {
  FormatPass pass;
  for (const char* name :
       {"hbox", "makebox", "mbox", "text", "multicolumn", "raise", "lower", "raisebox", "fbox", "framebox", "boxed",
        "shadowbox", "colorbox", "fcolorbox", "gradientbox", "buttonbox", "dialogbox", "colorbuttonbox", "mathbin",
        "mathrel", "mathop", "mathord", "mathchoice", "operatorname", "stackrel", "not", "overline", "underline",
        "overrightarrow", "underleftrightarrow", "overbrace", "underbracket", "overset", "underset", "hat", "acute",
        "check", "v", "vec", "breve", "underbrace"}) {
    SCOPED_TRACE(name);
    for (int count = 0; count < 2; ++count) {
      TFmtGenericArgumentedNode node(InternSymbol(name));
      if (count) node.AddArgument(nullptr);
      FmtNodePtr root(new TFmtCompoundNode);
      pass.Begin(nullptr);
      node.SetPosition(20, -60);
      node.ComputeExtent(&pass.Context());
      node.Draw(&pass.Context());
      if (!count) EXPECT_EQ(Extent(node.GetExtent()), Extent({0, 0, 0}));
    }
  }
}

// What the boxes write reads back as the same boxes.
TEST(BoxRoutines, BoxesWriteBackWhatTheyRead) {
  for (const char* text : {"\\hbox to 100pt{a\\hfil b}", "\\hbox spread 10pt{ab}", "\\hbox{ab}",
                           "\\makebox[3cm][r]{x}", "\\framebox[2cm]{x}", "\\framebox(10,5)[lb]{x}", "\\raisebox{1pt}[2pt][3pt]{z}",
                           "\\overset{*}{=}", "\\acute{e}"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    ASSERT_EQ(tree.List()->GetItemCount(), 1);
    const std::string once = LaTeXOf(tree.List()->ItemAt(0));
    TexTree again = ReadTexTree(once, nullptr);
    ASSERT_GE(again.List()->GetItemCount(), 1);
    EXPECT_EQ(LaTeXOf(again.List()->ItemAt(0)), once);
  }
  TexTree to = ReadTexTree("\\hbox to 100pt{a\\hfil b}", nullptr);
  EXPECT_EQ(LaTeXOf(to.root.get()).rfind("\\hbox to 100pt{", 0), 0u) << LaTeXOf(to.root.get());
}

// Sizes past the int range saturate; deep nesting lays out and draws.
TEST(BoxRoutines, HostileSizesAndNestingLayOutWithoutOverflow) {
  for (const char* text :
       {"\\raise 100000000000pt\\hbox{x}", "\\lower -100000000000pt\\hbox{y}",
        "\\raisebox{100000000000pt}[100000000000pt][-100000000000pt]{X}",
        "\\hbox spread 100000000000pt{a\\hfil b}", "\\hbox to -100000000000pt{a\\hfil b}",
        "\\fbox{\\raise 100000000000pt\\hbox{x}}", "\\shadowbox{\\lower 100000000000pt\\hbox{x}}",
        "\\makebox[100000000000pt][r]{x}", "\\gradientbox[v]{red}{blue}{\\hspace{100000000000pt}}",
        "\\colorbox{red}{\\raise 100000000000pt\\hbox{x}}", "\\buttonbox{\\lower 100000000000pt\\hbox{x}}",
        "$\\overline{\\raise 100000000000pt\\hbox{x}}\\underbrace{\\lower 100000000000pt\\hbox{x}}$",
        "$\\not{\\raise 100000000000pt\\hbox{x}}\\hat{\\raise 100000000000pt\\hbox{x}}$"}) {
    SCOPED_TRACE(text);
    Laid laid(text);
    EXPECT_GE(laid[0]->GetExtent().height, 0);
  }
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += (i % 3 == 0) ? "\\fbox{" : (i % 3 == 1) ? "\\hbox to 10pt{" : "\\raisebox{1pt}{";
  deep += "x";
  deep += std::string(300, '}');
  Laid nested(deep);
  EXPECT_GT(nested[0]->GetExtent().width, 0);
}

}  // namespace
}  // namespace qvtest
