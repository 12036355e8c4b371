#include "math/PictureDrawing.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "core/ParseErrors.h"
#include "core/Pens.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ControlSequenceTable.h"
#include "format/TFmtContext.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "math/TFmtPictureNode.h"
#include "math/TFmtPointNode.h"

namespace {

// \qbezier and \bezier draw at most this many dots, \graphpaper at most
// this many lines each way.
constexpr int kMaxDots = 10'000;
constexpr int64_t kMaxGridLines = 1'000;

int g_passDepth = 0;
int64_t g_budget = 0;
int g_qbeziermax = 0;  // 0: not read in this pass

int Saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

int RoundToInt(double v) { return Saturate(std::floor(v + 0.5)); }

// A solid brush of the colour, selected while the scope lasts.
class BrushScope {
 public:
  BrushScope(TFmtContext* context, COLORREF colour) : m_context(context), m_brush(colour) {
    m_previous = context->SelectBrush(&m_brush);
  }
  ~BrushScope() { m_context->SelectBrush(m_previous); }
  BrushScope(const BrushScope&) = delete;
  BrushScope& operator=(const BrushScope&) = delete;

 private:
  TFmtContext* m_context;
  CBrush m_brush;
  CBrush* m_previous = nullptr;
};

// The end of \line or \vector (dx,dy){L} drawn from (x, y).
POINT LineEnd(TFmtNode* node, TFmtContext* context) {
  const int x = node->GetX(), y = node->GetY();
  TFmtPointNode* slope = PointArgument(node, 0);
  const double dx = slope ? slope->GetPointX() : 0;
  const double dy = slope ? slope->GetPointY() : 0;
  int64_t l = ScalePictureUnits(context, PictureNumber(ArgumentAt(node, 1)));
  if (dx != 0) {
    if (dx < 0) l = -l;
    return POINT{SaturatedAdd(x, l), SaturatedAdd(y, RoundToInt(double(l) * dy / dx))};
  }
  return POINT{x, SaturatedAdd(y, dy >= 0 ? l : -l)};
}

// The solid arrowhead at the tip, its sides k = 2.5 picture units long, 30
// degrees on either side of the line back to the start.
void DrawArrowhead(TFmtNode* node, POINT start, POINT tip, TFmtContext* context) {
  const double bx = double(start.x) - double(tip.x);
  const double by = double(start.y) - double(tip.y);
  const double length = std::hypot(bx, by);
  if (!(length > 0) || !TPictureDrawPass::Take()) return;
  const double k = ScalePictureUnits(context, 2.5);
  const double ux = bx / length, uy = by / length;
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const POINT corners[3] = {
      tip,
      POINT{SaturatedAdd(tip.x, RoundToInt(k * (ux * c - uy * s))), SaturatedAdd(tip.y, RoundToInt(k * (ux * s + uy * c)))},
      POINT{SaturatedAdd(tip.x, RoundToInt(k * (ux * c + uy * s))), SaturatedAdd(tip.y, RoundToInt(k * (uy * c - ux * s)))},
  };
  BrushScope brush(context, node->GetLineColor());
  context->Polygon(corners, 3);
}

void DrawStraight(TFmtNode* node, TFmtContext* context, bool arrow) {
  TPictureDrawPass pass;
  if (!TPictureDrawPass::Take()) return;
  const POINT start{node->GetX(), node->GetY()};
  const POINT end = LineEnd(node, context);
  context->MoveTo(start.x, start.y);
  TFmtPenScope pen(context);
  context->LineTo(end.x, end.y);
  if (arrow) DrawArrowhead(node, start, end, context);
}

// The box of a circle of diameter d about the node's position.
RECT CircleBox(TFmtNode* node, TFmtContext* context) {
  const int r = ScalePictureUnits(context, PictureNumber(ArgumentAt(node, 0)) * 0.5);
  const int x = node->GetX(), y = node->GetY();
  return RECT{SaturatedAdd(x, -int64_t(r)), SaturatedAdd(y, r), SaturatedAdd(x, r), SaturatedAdd(y, -int64_t(r))};
}

}  // namespace

// ----- The drawing pass -----

TPictureDrawPass::TPictureDrawPass() {
  if (g_passDepth++ == 0) {
    g_budget = kBudget;
    g_qbeziermax = 0;
  }
}

TPictureDrawPass::~TPictureDrawPass() { --g_passDepth; }

bool TPictureDrawPass::Take() {
  if (g_budget <= 0) return false;
  --g_budget;
  return true;
}

int TPictureDrawPass::QBezierMax(TFmtContext* context) {
  if (g_qbeziermax > 0) return g_qbeziermax;
  // Drawing never reports: whatever \qbeziermax holds, reading it is silent.
  struct Silence {
    int previous = GetParseErrorMode();
    Silence() { SetParseErrorMode(kParseErrorsIgnore); }
    ~Silence() { SetParseErrorMode(previous); }
  } silence;
  TFmtNodePtr<> value(ParseTeXString("\\qbeziermax", context->GetDocument()));
  const double n = std::floor(PictureNumber(value.get()));
  g_qbeziermax = n >= 3 ? (n >= kMaxDots ? kMaxDots : int(n)) : 500;
  return g_qbeziermax;
}

// ----- The routines -----

// \line(dx,dy){L}: from the node's position, L units across (up or down
// for a vertical line).
void DrawPictureLine(TFmtNode* node, int, TFmtContext* context) { DrawStraight(node, context, false); }

// \vector(dx,dy){L}: the line and its arrowhead at the end; a vector of
// length 0 has no direction and draws no arrowhead.
void DrawPictureVector(TFmtNode* node, int, TFmtContext* context) { DrawStraight(node, context, true); }

// \circle{d}: the outline, one arc from the leftmost point round to it.
void DrawPictureCircle(TFmtNode* node, int, TFmtContext* context) {
  TPictureDrawPass pass;
  if (!TPictureDrawPass::Take()) return;
  const RECT box = CircleBox(node, context);
  TFmtPenScope pen(context);
  context->Arc(box, box.left, node->GetY(), box.left, node->GetY());
}

// \circle*{d}: a disc in the line colour.
void DrawPictureDisc(TFmtNode* node, int, TFmtContext* context) {
  TPictureDrawPass pass;
  if (!TPictureDrawPass::Take()) return;
  const RECT box = CircleBox(node, context);
  TFmtPenScope pen(context);
  BrushScope brush(context, node->GetLineColor());
  context->Ellipse(box.left, box.top, box.right, box.bottom);
}

// \oval[radius](w,h)[part]: four Bezier quarters through the midpoints of
// the sides, each with both control points at the corner between them;
// the part ("t", "bl", ...) picks a half or a quarter.
void DrawPictureOval(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TPictureDrawPass pass;
  TFmtPointNode* size = PointArgument(node, 0);
  const bool sizeFirst = size != nullptr;
  if (!size) size = PointArgument(node, 1);
  if (!size || context->IsPostScript() || !context->GetDC()) return;
  const int partIndex = argumentCount == 2 && sizeFirst ? 1 : argumentCount == 3 ? 2 : -1;
  CString part;
  if (TFmtNode* partNode = ArgumentAt(node, partIndex)) partNode->GetText(part);
  const int64_t rw = ScalePictureUnits(context, size->GetPointX() * 0.5);
  const int64_t rh = ScalePictureUnits(context, size->GetPointY() * 0.5);
  const int x = node->GetX(), y = node->GetY();
  const int l = SaturatedAdd(x, -rw), r = SaturatedAdd(x, rw), t = SaturatedAdd(y, rh), b = SaturatedAdd(y, -rh);
  const POINT p[13] = {{l, y}, {l, t}, {l, t}, {x, t}, {r, t}, {r, t}, {r, y},
                       {r, b}, {r, b}, {x, b}, {l, b}, {l, b}, {l, y}};
  auto is = [&part](const char* a, const char* b) { return part == a || (b && part == b); };
  // First point and the number of points of each run drawn.
  struct Run {
    int first, count;
  } runs[2] = {{0, 13}, {0, 0}};
  if (is("t", nullptr)) runs[0] = {0, 7};
  else if (is("b", nullptr)) runs[0] = {6, 7};
  else if (is("r", nullptr)) runs[0] = {3, 7};
  else if (is("l", nullptr)) runs[0] = {9, 4}, runs[1] = {0, 4};
  else if (is("tl", "lt")) runs[0] = {0, 4};
  else if (is("tr", "rt")) runs[0] = {3, 4};
  else if (is("br", "rb")) runs[0] = {6, 4};
  else if (is("bl", "lb")) runs[0] = {9, 4};
  TFmtPenScope pen(context);
  for (const Run& run : runs)
    if (run.count > 0 && TPictureDrawPass::Take()) context->GetDC()->PolyBezier(p + run.first, run.count);
}

// \qbezier[n](p1)(p2)(p3) and \bezier{n}(p1)(p2)(p3): dots along the
// quadratic curve from p3 (t = 0) to p1 (t = 1), one per step of 1/n,
// skipping a dot that falls on the one before.
void DrawPictureCurve(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TPictureDrawPass pass;
  if (argumentCount < 3) return;
  TFmtPointNode* p1 = PointArgument(node, argumentCount - 3);
  TFmtPointNode* p2 = PointArgument(node, argumentCount - 2);
  TFmtPointNode* p3 = PointArgument(node, argumentCount - 1);
  if (!p1 || !p2 || !p3) return;
  double n = argumentCount >= 4 ? std::floor(PictureNumber(ArgumentAt(node, 0))) : 0;
  if (!(n >= 2)) n = TPictureDrawPass::QBezierMax(context);
  if (n > kMaxDots) n = kMaxDots;
  POINT origin{}, unused{};
  context->GetPictureFrame(&origin, &unused);
  const int64_t x = int64_t(node->GetX()) - origin.x;
  const int64_t y = int64_t(node->GetY()) - origin.y;
  TFmtPenScope pen(context);
  bool first = true;
  POINT previous{};
  for (double t = 0; t <= 1; t += 1 / n) {
    const double u = 1 - t;
    const double bx = t * t * p1->GetPointX() + 2 * t * u * p2->GetPointX() + u * u * p3->GetPointX();
    const double by = t * t * p1->GetPointY() + 2 * t * u * p2->GetPointY() + u * u * p3->GetPointY();
    const POINT at{SaturatedAdd(x, ScalePictureUnits(context, bx)), SaturatedAdd(y, ScalePictureUnits(context, by))};
    if (!first && at.x == previous.x && at.y == previous.y) continue;
    first = false;
    previous = at;
    if (!TPictureDrawPass::Take()) return;
    context->MoveTo(at.x, at.y);
    context->LineTo(SaturatedAdd(at.x, 1), SaturatedAdd(at.y, -1));
  }
}

// \graphpaper[step](x,y)(w,h): a grid from the node's position, lines
// every step units, every fifth one thick and labelled in \tiny with its
// coordinate counted from (x, y).
void DrawGraphPaper(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TPictureDrawPass pass;
  if (argumentCount < 2) return;
  int64_t step = 10;
  if (argumentCount >= 3) {
    const double given = std::trunc(PictureNumber(ArgumentAt(node, 0)));
    // A step of 0 would repeat the first line without end: it is 10, as a
    // negative one is.
    if (given >= 1) step = given >= double(INT_MAX) ? INT_MAX : int64_t(given);
  }
  TFmtPointNode* corner = PointArgument(node, argumentCount - 2);
  TFmtPointNode* extent = PointArgument(node, argumentCount - 1);
  if (!corner || !extent) return;
  const POINT start = corner->RoundedCoordinates();
  const POINT span = extent->RoundedCoordinates();
  if (span.x < 1 || span.y < 1) return;
  const int64_t d = ScalePictureUnits(context, double(step));
  const int64_t w = ScalePictureUnits(context, extent->GetPointX());
  const int64_t h = ScalePictureUnits(context, extent->GetPointY());
  const int64_t x = node->GetX(), y = node->GetY();

  TFmtGroupScope group(context);
  context->UseThinLines();
  // The thick pen outlives the scope, which selects the previous pen again.
  std::unique_ptr<CPen> thick;
  TFmtPenScope thin(context);
  TFmtSequenceNode label;
  SetCurrentSizeIndex(1);
  if (TFontFamily* table = GetFontTable())
    if (TFontFamily* family = table->GetCurrentFamily()) family->MakeCurrent(context);
  const int64_t u = UnitsPerPoint();

  auto drawLine = [&](int64_t k, bool horizontal) {
    if (!TPictureDrawPass::Take()) return;
    const bool major = k % 5 == 0;
    if (major && !thick) {
      context->UseThickLines();
      thick = CreateSolidPen(context->GetPenWidth(), RGB(0, 0, 0));
    }
    context->SelectPen(major ? thick.get() : thin.Pen());
    const int64_t offset = k * d;
    if (horizontal) {
      context->MoveTo(int(x), SaturatedAdd(y, offset));
      context->LineTo(SaturatedAdd(x, w), SaturatedAdd(y, offset));
    } else {
      context->MoveTo(SaturatedAdd(x, offset), int(y));
      context->LineTo(SaturatedAdd(x, offset), SaturatedAdd(y, h));
    }
    if (!major) return;
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>((horizontal ? start.y : start.x) + k * step));
    label.SetText(text);
    const TFmtExtent* e = label.ComputeExtent(context);
    if (horizontal)
      label.SetPosition(SaturatedAdd(x - 10 * u, -int64_t(e->width)), SaturatedAdd(y + offset, -int64_t(e->height / 2)));
    else
      label.SetPosition(SaturatedAdd(x + offset, -int64_t(e->width / 2)), SaturatedAdd(y - 10 * u, -int64_t(e->height)));
    label.Draw(context);
  };
  for (int64_t k = 0; k < kMaxGridLines && k * step <= span.y; ++k) drawLine(k, true);
  for (int64_t k = 0; k < kMaxGridLines && k * step <= span.x; ++k) drawLine(k, false);
}

TFmtPointNode* PointArgument(TFmtNode* node, int index) { return CheckedCast<TFmtPointNode>(ArgumentAt(node, index)); }
