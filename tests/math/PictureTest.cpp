// The picture environment and its commands: reading and writing back,
// layout from \unitlength, the placing commands and the drawing commands
// as a recording device context sees them, and the bounds that keep
// hostile pictures cheap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "math/PictureDrawing.h"
#include "math/TFmtPictureNode.h"
#include "math/TFmtPointNode.h"
#include "platform/wingdi.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

class CallLog : public qv::DCRecorder {
 public:
  void Record(const char* call, const char* arguments) override {
    calls.push_back(std::string(call) + "(" + arguments + ")");
  }
  std::vector<std::string> Named(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, name.size() + 1, name + "(") == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> calls;
};

void SetUnitLength(int numerator, int denominator) {
  ::SetSymbolProperty("unitlength", g_symLENGTH,
                      new TNodeProperty(new TFmtUnitNode(numerator, denominator, TFmtUnitNode::kPt)));
}

// A picture read from the text, laid out and drawn at (X, Y) on a pass
// whose device calls are logged.
class PictureFixture : public ::testing::Test {
 protected:
  // Inside the page (y grows upward from its top edge), so that the clip
  // test draws the labels too.
  void SetUp() override {
    SetUnitLength(1, 1);
    k = UnitsPerPoint();
    X = 100 * k;
    Y = -300 * k;
  }

  TFmtPictureNode* Read(const std::string& text) {
    tree = ReadTexTree(text, nullptr);
    for (int i = 0; i < tree.List()->GetItemCount(); ++i)
      if (auto* picture = CheckedCast<TFmtPictureNode>(tree.List()->ItemAt(i))) return picture;
    return nullptr;
  }

  // Lays the tree out and draws it; only the drawing's calls are kept.
  void Draw() {
    TFmtContext& context = pass.Context();
    pass.Begin(nullptr);
    tree.root->SetPosition(X, Y);
    tree.root->ComputeExtent(&context);
    pass.Begin(nullptr);
    qv::SetDCRecorder(pass.DC().m_hDC, &log);
    tree.root->Draw(&context);
    qv::SetDCRecorder(pass.DC().m_hDC, nullptr);
  }

  std::string At(int dx, int dy) const { return std::to_string(X + dx) + "," + std::to_string(Y + dy); }

  int k = 1;
  int X = 0;
  int Y = 0;
  TexTree tree;
  FormatPass pass;
  CallLog log;
};

TEST_F(PictureFixture, MultiputOfLinesLaysOutDrawsAndWritesBack) {
  const std::string text = "\\begin{picture}(100,50)\\multiput(0,0)(10,0){3}{\\line(0,1){5}}\\end{picture}";
  TFmtPictureNode* picture = Read(text);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(JoinLines(tree.errors), "");
  Draw();
  EXPECT_EQ(picture->GetExtent().width, 100 * k);
  EXPECT_EQ(picture->GetExtent().height, 50 * k);
  EXPECT_EQ(picture->GetExtent().depth, 0);
  EXPECT_EQ(log.Named("LineTo"), (std::vector<std::string>{"LineTo(" + At(0, 5 * k) + ")",
                                                           "LineTo(" + At(10 * k, 5 * k) + ")",
                                                           "LineTo(" + At(20 * k, 5 * k) + ")"}));
  EXPECT_EQ(log.Named("MoveTo"), (std::vector<std::string>{"MoveTo(" + At(0, 0) + ")", "MoveTo(" + At(10 * k, 0) + ")",
                                                           "MoveTo(" + At(20 * k, 0) + ")"}));
  const std::string written = "\\begin{picture}(100,50)\n\\multiput(0,0)(10,0){3}{\\line(0,1){5}}\n\\end{picture}%\n";
  EXPECT_EQ(LaTeXOf(tree.root.get()), written);
  TexTree again = ReadTexTree(written, nullptr);
  EXPECT_EQ(LaTeXOf(again.List()->GetFirstItem()), written);
}

TEST_F(PictureFixture, ReadingAndWritingBack) {
  const struct {
    const char* text;
    const char* latex;
    const char* errors;
  } rows[] = {
      {"\\begin{picture}(10,5)(1.5,-2) \\put(1,2){x} \\put(3,4){\\circle*{2}}\n\\end{picture}",
       "\\begin{picture}(10,5)(1.5,-2)\n\\put(1,2){x}\n\\put(3,4){\\circle*{2}}\n\\end{picture}%\n", ""},
      // A pair that does not close is (0,0); what was read of it stays read.
      {"\\begin{picture}(10,10)\\put(1,2{x}\\end{picture}", "\\begin{picture}(10,10)\n\\put(0,0){x}\n\\end{picture}%\n",
       ""},
      {"\\begin{picture}(10,10)\\put(1,1){y}",
       "\\begin{picture}(10,10)\n\\put(1,1){y}\n\\end{picture}%\n",
       "error 1: Unexpected end of document reached while reading a picture environment.\n"},
      {"\\begin{picture}(20,10)\\oval[3](20,10)[tl]\\qbezier[7](0,0)(5,10)(10,0)\\graphpaper[5](0,0)(20,10)"
       "\\vector(1,1){10}\\thicklines\\linethickness{2pt}\\matrixput(0,0)(1,0){2}(0,1){2}{.}\\end{picture}",
       "\\begin{picture}(20,10)\n\\oval[3](20,10)[tl]\n\\qbezier[7](0,0)(5,10)(10,0)\n\\graphpaper[5](0,0)(20,10)\n"
       "\\vector(1,1){10}\n\\thicklines \n\\linethickness{2pt}\n\\matrixput(0,0)(1,0){2}(0,1){2}{.}\n\\end{picture}%\n",
       ""},
      // Outside a picture a command reads and writes back the same way.
      {"\\put(10,5){x}", "\\put(10,5){x}", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree read = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(JoinLines(read.errors), row.errors);
    EXPECT_EQ(LaTeXOf(read.root.get()), row.latex);
    // The line end after \\end{picture} reads as a blank after it.
    TexTree again = ReadTexTree(row.latex, nullptr);
    EXPECT_EQ(LaTeXOf(again.List()->GetFirstItem()), row.latex);
  }
}

TEST(PicturePoint, WritesTheShortestTextThatReadsBackExactly) {
  const struct {
    double x, y;
    const char* text;
  } rows[] = {
      {1.5, -2, "(1.5,-2)"}, {0.1, 1e-7, "(0.1,0.0000001)"}, {1e20, 0, "(100000000000000000000,0)"},
      {-0.25, 3, "(-0.25,3)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtPointNode point(row.x, row.y);
    EXPECT_EQ(LaTeXOf(&point), row.text);
    TTexTokenSource source("STRING", row.text);
    TFmtPointNode read;
    read.Parse(&source);
    EXPECT_EQ(read.GetPointX(), row.x);
    EXPECT_EQ(read.GetPointY(), row.y);
  }
  EXPECT_EQ((TFmtPointNode(2.5, -2.5).RoundedCoordinates().x), 3);
  EXPECT_EQ((TFmtPointNode(2.5, -2.5).RoundedCoordinates().y), -2);
  EXPECT_TRUE(TFmtPointNode().IsEmpty());
}

TEST_F(PictureFixture, LinesAndVectors) {
  const struct {
    const char* command;
    int dx, dy;  // of the end, in points
  } rows[] = {
      {"\\line(1,0){10}", 10, 0},  {"\\line(-1,0){10}", -10, 0}, {"\\line(0,1){10}", 0, 10},
      {"\\line(0,-1){10}", 0, -10}, {"\\line(1,2){10}", 10, 20},  {"\\line(-2,1){10}", -10, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    log.calls.clear();
    Read(std::string("\\begin{picture}(10,10)\\put(0,0){") + row.command + "}\\end{picture}");
    Draw();
    EXPECT_EQ(log.Named("MoveTo"), std::vector<std::string>{"MoveTo(" + At(0, 0) + ")"});
    EXPECT_EQ(log.Named("LineTo"), std::vector<std::string>{"LineTo(" + At(row.dx * k, row.dy * k) + ")"});
  }
  // The arrowhead of \vector(1,1){10}: at the upper right end, pointing
  // there, sides of 2.5 units.
  log.calls.clear();
  Read("\\begin{picture}(10,10)\\put(0,0){\\vector(1,1){10}}\\end{picture}");
  Draw();
  const std::vector<std::string> polygons = log.Named("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  int p[6] = {};
  ASSERT_EQ(std::sscanf(polygons[0].c_str(), "Polygon(%d,%d;%d,%d;%d,%d)", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]),
            6);
  EXPECT_EQ(p[0], X + 10 * k);
  EXPECT_EQ(p[1], Y + 10 * k);
  for (int corner = 1; corner <= 2; ++corner) {
    const double dx = p[2 * corner] - p[0], dy = p[2 * corner + 1] - p[1];
    EXPECT_NEAR(std::hypot(dx, dy), 2.5 * k, 1.0);
    EXPECT_LT(dx, 0);
    EXPECT_LT(dy, 0);
  }
  // A vector of length 0 has no direction: no arrowhead.
  log.calls.clear();
  Read("\\begin{picture}(10,10)\\put(0,0){\\vector(1,0){0}}\\end{picture}");
  Draw();
  EXPECT_TRUE(log.Named("Polygon").empty());
}

TEST_F(PictureFixture, CirclesAndOvals) {
  Read("\\begin{picture}(10,10)\\put(0,0){\\circle{10}}\\put(0,0){\\circle*{10}}\\end{picture}");
  Draw();
  const int r = 5 * k;
  const std::string box = std::to_string(X - r) + "," + std::to_string(Y + r) + "," + std::to_string(X + r) + "," +
                          std::to_string(Y - r);
  EXPECT_EQ(log.Named("Arc"), std::vector<std::string>{"Arc(" + box + "," + At(-r, 0) + "," + At(-r, 0) + ")"});
  EXPECT_EQ(log.Named("Ellipse"), std::vector<std::string>{"Ellipse(" + box + ")"});

  const int w = 10 * k, h = 5 * k;
  const std::string p[13] = {At(-w, 0), At(-w, h), At(-w, h), At(0, h),  At(w, h),   At(w, h),  At(w, 0),
                             At(w, -h), At(w, -h), At(0, -h), At(-w, -h), At(-w, -h), At(-w, 0)};
  auto run = [&](int first, int count) {
    std::string s = "PolyBezier(";
    for (int i = first; i < first + count; ++i) s += (i > first ? ";" : "") + p[i];
    return s + ")";
  };
  const struct {
    const char* part;
    std::vector<std::string> drawn;
  } rows[] = {
      {"[t]", {run(0, 7)}},   {"[b]", {run(6, 7)}},  {"[r]", {run(3, 7)}},  {"[l]", {run(9, 4), run(0, 4)}},
      {"[tl]", {run(0, 4)}},  {"[lt]", {run(0, 4)}}, {"[rt]", {run(3, 4)}}, {"[br]", {run(6, 4)}},
      {"[lb]", {run(9, 4)}},  {"[x]", {run(0, 13)}}, {"", {run(0, 13)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    log.calls.clear();
    Read(std::string("\\begin{picture}(10,10)\\put(0,0){\\oval(20,10)") + row.part + "}\\end{picture}");
    Draw();
    EXPECT_EQ(log.Named("PolyBezier"), row.drawn);
  }
  // With the radius argument the size is the second argument.
  log.calls.clear();
  Read("\\begin{picture}(10,10)\\put(0,0){\\oval[4](20,10)[t]}\\end{picture}");
  Draw();
  EXPECT_EQ(log.Named("PolyBezier"), std::vector<std::string>{run(0, 7)});
}

TEST_F(PictureFixture, CurvesTakeTheirDotCountFromQbeziermax) {
  auto dots = [&](const std::string& command) {
    log.calls.clear();
    Read("\\begin{picture}(10,10)" + command + "\\end{picture}");
    Draw();
    return log.Named("MoveTo").size();
  };
  const std::string points = "(0,0)(5000,0)(10000,0)";
  const size_t at500 = dots("\\qbezier[500]" + points);
  EXPECT_GE(at500, 500u);
  EXPECT_LE(at500, 501u);
  EXPECT_EQ(dots("\\qbezier" + points), at500);
  EXPECT_EQ(dots("\\qbezier[1]" + points), at500);
  EXPECT_EQ(dots("\\bezier{1}" + points), at500);
  EXPECT_EQ(dots("\\qbezier[4]" + points), 5u);
  // Every dot is a move and a line one unit right and down.
  EXPECT_EQ(log.Named("LineTo").front(), "LineTo(" + At(10000 * k + 1, -1) + ")");
  // The curve runs from p3 at t = 0 to p1 at t = 1, dots that fall on the
  // one before left out.
  EXPECT_EQ(log.Named("MoveTo").front(), "MoveTo(" + At(10000 * k, 0) + ")");
  EXPECT_EQ(dots("\\qbezier[100](0,0)(0,0)(0,0)"), 1u);
  const size_t at7 = dots("\\qbezier[7]" + points);
  ReadTexTree("\\gdef\\qbeziermax{7}", nullptr);
  EXPECT_EQ(dots("\\qbezier[1]" + points), at7);
  // Below 3, or no number, is 500; reading it reports nothing.
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const char* value : {"2", "many", "\\undefinedcommand", "a^b"}) {
    SCOPED_TRACE(value);
    ReadTexTree(std::string("\\gdef\\qbeziermax{") + value + "}", nullptr);
    ClearCollectedParseErrors();
    EXPECT_EQ(dots("\\qbezier" + points), at500);
    EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  ReadTexTree("\\gdef\\qbeziermax{500}", nullptr);
}

TEST_F(PictureFixture, GraphPaper) {
  Read("\\begin{picture}(20,10)\\graphpaper(0,0)(20,10)\\end{picture}");
  Draw();
  // Two horizontal lines (0 and 10), three vertical ones (0, 10, 20).
  EXPECT_EQ(log.Named("LineTo"), (std::vector<std::string>{"LineTo(" + At(20 * k, 0) + ")",
                                                           "LineTo(" + At(20 * k, 10 * k) + ")",
                                                           "LineTo(" + At(0, 10 * k) + ")",
                                                           "LineTo(" + At(10 * k, 10 * k) + ")",
                                                           "LineTo(" + At(20 * k, 10 * k) + ")"}));
  // Only the lines at 0 are labelled: one "0" each way.
  size_t labels = 0;
  for (const std::string& call : log.calls)
    if (call.find("TextOut") != std::string::npos || call.find("Glyph") != std::string::npos) ++labels;
  EXPECT_EQ(labels, 2u);
  // A step of 0 is 10, as a negative one is.
  for (const char* step : {"[0]", "[-3]", ""}) {
    SCOPED_TRACE(step);
    log.calls.clear();
    Read(std::string("\\begin{picture}(20,10)\\graphpaper") + step + "(0,0)(20,10)\\end{picture}");
    Draw();
    EXPECT_EQ(log.Named("LineTo").size(), 5u);
  }
}

TEST_F(PictureFixture, PlacingCommands) {
  // n = 2.9 is two copies, 0 none; \matrixput draws rows of copies.
  const struct {
    const char* command;
    size_t lines;
  } rows[] = {
      {"\\multiput(0,0)(1,0){2.9}{\\line(1,0){1}}", 2},
      {"\\multiput(0,0)(1,0){0}{\\line(1,0){1}}", 0},
      {"\\multiput(0,0)(1,0){-4}{\\line(1,0){1}}", 0},
      {"\\matrixput(0,0)(1,0){3}(0,1){2}{\\line(1,0){1}}", 6},
      {"\\line(1,0){1}", 0},  // drawn only when placed
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    log.calls.clear();
    Read(std::string("\\begin{picture}(10,10)") + row.command + "\\end{picture}");
    Draw();
    EXPECT_EQ(log.Named("LineTo").size(), row.lines);
  }
  // The origin is the lower-left corner.
  log.calls.clear();
  Read("\\begin{picture}(100,50)(10,10)\\put(10,10){\\line(1,0){1}}\\end{picture}");
  Draw();
  EXPECT_EQ(log.Named("MoveTo"), std::vector<std::string>{"MoveTo(" + At(0, 0) + ")"});
  // \unitlength scales everything.
  SetUnitLength(2, 1);
  log.calls.clear();
  TFmtPictureNode* picture = Read("\\begin{picture}(100,50)\\put(10,0){\\line(1,0){1}}\\end{picture}");
  Draw();
  EXPECT_EQ(picture->GetExtent().width, 200 * k);
  EXPECT_EQ(log.Named("MoveTo"), std::vector<std::string>{"MoveTo(" + At(20 * k, 0) + ")"});
}

TEST_F(PictureFixture, PenWidthLastsUntilThePictureEnds) {
  TFmtContext& context = pass.Context();
  Read("\\begin{picture}(10,10)\\thicklines\\put(0,0){\\circle{10}}\\end{picture}"
       "\\begin{picture}(10,10)\\linethickness{3pt}\\end{picture}"
       "\\begin{picture}(10,10)\\linethickness{0pt}\\end{picture}");
  pass.Begin(nullptr);
  context.UseThinLines();
  const int thin = context.GetPenWidth();
  auto* first = CheckedCast<TFmtPictureNode>(tree.List()->ItemAt(0));
  auto* second = CheckedCast<TFmtPictureNode>(tree.List()->ItemAt(1));
  auto* third = CheckedCast<TFmtPictureNode>(tree.List()->ItemAt(2));
  ASSERT_TRUE(first && second && third);
  for (TFmtPictureNode* picture : {first, second, third}) {
    picture->ComputeExtent(&context);
    picture->Draw(&context);
    EXPECT_EQ(context.GetPenWidth(), thin);
  }
  // Inside the picture the commands change the pen width as they come.
  auto* thick = CheckedCast<TFmtControlSequenceNode>(first->ItemAt(0));
  ASSERT_NE(thick, nullptr);
  FindDrawRoutine(thick->GetName())(thick, 0, &context);
  EXPECT_EQ(context.GetPenWidth(), MulDiv(3, GetFontPreferences()->GetLineThickness(), 2));
  auto* width = CheckedCast<TFmtGenericArgumentedNode>(second->ItemAt(0));
  FindDrawRoutine(width->GetCommandName())(width, 1, &context);
  EXPECT_EQ(context.GetPenWidth(), 3 * k);
  auto* zero = CheckedCast<TFmtGenericArgumentedNode>(third->ItemAt(0));
  FindDrawRoutine(zero->GetCommandName())(zero, 1, &context);
  EXPECT_EQ(context.GetPenWidth(), 3 * k);
}

TEST_F(PictureFixture, HostilePicturesStayCheap) {
  Read("\\begin{picture}(10,10)"
       "\\multiput(0,0)(1,0){1000000000}{\\line(0,1){1}}"
       "\\graphpaper[0](0,0)(100000,100000)"
       "\\qbezier[1000000000](0,0)(5,10)(10,0)"
       "\\put(0,0){\\vector(1,0){0}}"
       "\\put(0,0){\\line(1,0){1e300}}\\put(0,0){\\line(-1,3){1e300}}"
       "\\put(1e300,-1e300){\\circle{1e300}}"
       "\\matrixput(0,0)(1,0){100000}(0,1){100000}{\\line(1,0){1}}"
       "\\end{picture}");
  Draw();
  // 10,000 copies of the line, then 1,000 grid lines each way, the curve's
  // 10,000 dots at most, two lines saturated at the int range and 10,000
  // lines in all of the matrix.
  const size_t lines = log.Named("LineTo").size();
  EXPECT_LE(lines, 10'000u + 2'000u + 10'001u + 2u + 10'000u);
  EXPECT_GE(lines, 10'000u + 2'000u + 10'000u);
  // Placing commands inside placing commands multiply their bounds; the
  // drawing pass's budget ends them.
  log.calls.clear();
  Read("\\begin{picture}(10,10)\\multiput(0,0)(1,0){10000}{\\multiput(0,0)(0,1){10000}{\\line(1,0){1}}}"
       "\\end{picture}");
  Draw();
  EXPECT_LE(log.Named("LineTo").size(), size_t(TPictureDrawPass::kBudget));
}

}  // namespace
}  // namespace qvtest
