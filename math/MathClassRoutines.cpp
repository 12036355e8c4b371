// The dots, the class changers, \mathchoice, \operatorname, \stackrel and
// \not; the lines, arrows, brackets, sets and accents over and under, with
// the readers of the sets and accents. Every line is drawn with a pen of
// the line thickness; none is a glyph.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/LayoutMode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "math/BoxRoutines.h"
#include "math/BoxRoutinesInternal.h"
#include "math/MathMLWriting.h"
#include "tex/TTexTokenSource.h"

using namespace boxes;

namespace {

TFmtNodePtr<TFmtGenericArgumentedNode> NewGeneric(TFmtControlSequenceNode* node) {
  return TFmtNodePtr<TFmtGenericArgumentedNode>(new TFmtGenericArgumentedNode(node->GetName()));
}

// Without a font table the axis height counts as 0: axis dots then lose their lift and the slash
// of \not its overshoot.
int MinusHeight(TFmtContext* context) {
  TFontFamily* table = GetFontTable();
  return table ? table->GetMinusHeight(context) : 0;
}

// ----- Dots: three full stops of the roman family, a thin space apart. -----

struct DotMeasures {
  int w = 0;  // advance width of "."
  int h = 0;  // glyph height of "."
  int s = 0;  // thin space
  int m = 0;  // axis height
};

// Both passes measure here so that the drawn dots fit the reserved box. With setExtent the node
// first takes the extent of a single full stop, and the extent routines then overwrite the parts
// that differ. Without a font w and h stay 0 while the space and the axis height are still filled
// in.
DotMeasures MeasureDots(TFmtNode* node, TFmtContext* context, bool setExtent) {
  DotMeasures d;
  TSizedFont* font = FontOfSlotAtCurrentSize(kSlotRoman, context);
  if (setExtent) node->SetExtentFromText('.', context, font);
  if (font) {
    d.w = font->GetCharWidth('.', context);
    d.h = font->GetGlyphHeight('.', context);
  }
  d.s = context->ThinMathSpace();
  d.m = MinusHeight(context);
  return d;
}

// The current family is remembered and put back by hand because no group scope is open here;
// otherwise material drawn later would stay in the roman family.
void DrawDots(TFmtContext* context, const POINT (&at)[3]) {
  TFontFamily* table = GetFontTable();
  TFontFamily* previous = table ? table->GetCurrentFamily() : nullptr;
  MakeRomanCurrent(context);
  for (const POINT& p : at) context->TextOut(p.x, p.y, ".", 1);
  MakeFamilyCurrent(previous, context);
}

void AxisDotsExtent(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, true);
  // Three advances and the two spaces between them. With w = 5 and s = 3 the width is 21; drawing
  // steps by a pitch of 8, so the third dot starts at 16 and ends at 21.
  node->GetExtent().width = 3 * d.w + 2 * d.s;
  node->GetExtent().height = d.m;
}

void AxisDotsDraw(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, false);
  // y grows upwards and a dot is placed by its baseline, so a baseline at m - h brings the top of
  // the dot to the axis height, which is also the height the extent routine reserves.
  const int x = node->GetX(), y = node->GetY() + d.m - d.h, pitch = d.w + d.s;
  DrawDots(context, {{x, y}, {x + pitch, y}, {x + 2 * pitch, y}});
}

void BaselineDotsExtent(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, true);
  // Height and depth stay those of the full stop, since these dots sit on the baseline.
  node->GetExtent().width = 3 * d.w + 2 * d.s;
}

void BaselineDotsDraw(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, false);
  const int x = node->GetX(), y = node->GetY(), pitch = d.w + d.s;
  DrawDots(context, {{x, y}, {x + pitch, y}, {x + 2 * pitch, y}});
}

void DiagonalDotsExtent(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, true);
  node->GetExtent().width = 3 * d.w + 2 * d.s;
  node->GetExtent().height = 2 * d.m;
}

void DiagonalDotsDraw(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, false);
  const int x = node->GetX(), y = node->GetY(), pitch = d.w + d.s;
  // The dots fall from left to right in equal steps of m - h. With m = 10 and h = 2 the baselines
  // lie 16, 8 and 0 above the node's, and the top of the first dot reaches 18 of the reserved 20.
  DrawDots(context, {{x, y + 2 * d.m - 2 * d.h}, {x + pitch, y + d.m - d.h}, {x + 2 * pitch, y}});
}

void VerticalDotsExtent(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, true);
  // The width stays that of one full stop, because the three dots share one x and are merely
  // stacked.
  node->GetExtent().height = 2 * d.m;
}

void VerticalDotsDraw(TFmtNode* node, int, TFmtContext* context) {
  const DotMeasures d = MeasureDots(node, context, false);
  const int x = node->GetX(), y = node->GetY();
  DrawDots(context, {{x, y}, {x, y + d.m - d.h}, {x, y + 2 * d.m - 2 * d.h}});
}

// ----- Class changers -----

void SpacedArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context, int space) {
  // The group keeps font or colour changes made inside the argument from reaching the material
  // after it.
  TFmtGroupScope group(context);
  CopyFirstArgumentExtent(node, argumentCount, context);
  // Room for the space on both sides, added after the copy because the copy sets the node's
  // extent. The draw routine shifts the argument by one space, so both passes must be given the
  // same value: a width of 20 with a space of 3 becomes 26, drawn from x + 3.
  if (argumentCount > 0) node->GetExtent().width = SaturatedAdd(node->GetExtent().width, 2 * space);
}

void SpacedArgumentDraw(TFmtNode* node, int argumentCount, TFmtContext* context, int space) {
  TFmtGroupScope group(context);
  DrawAt(Arg(node, argumentCount, 0), node->GetX() + space, node->GetY(), context);
}

void BinExtent(TFmtNode* node, int n, TFmtContext* context) {
  SpacedArgumentExtent(node, n, context, context->ThinMathSpace());
}
void BinDraw(TFmtNode* node, int n, TFmtContext* context) {
  SpacedArgumentDraw(node, n, context, context->ThinMathSpace());
}
void RelExtent(TFmtNode* node, int n, TFmtContext* context) {
  SpacedArgumentExtent(node, n, context, context->ThickMathSpace());
}
void RelDraw(TFmtNode* node, int n, TFmtContext* context) {
  SpacedArgumentDraw(node, n, context, context->ThickMathSpace());
}

// Adds no space of its own; it differs from a plain copy of the argument's extent by the group
// around the layout.
void GroupedFirstArgumentExtent(TFmtNode* node, int n, TFmtContext* context) {
  TFmtGroupScope group(context);
  CopyFirstArgumentExtent(node, n, context);
}

void GroupedFirstArgumentDraw(TFmtNode* node, int n, TFmtContext* context) {
  TFmtGroupScope group(context);
  DrawFirstArgument(node, n, context);
}

// \mathchoice{display}{text}{script}{scriptscript}.
TFmtNode* ChosenArgument(TFmtNode* node, int argumentCount) {
  // Style numbers run against the argument order: style 4 picks argument 0 (display) and style 1
  // picks argument 3 (scriptscript). An index past the argument count gives null, and the callers
  // then leave the node unmeasured and undrawn.
  return Arg(node, argumentCount, 4 - GetCurrentMathStyle());
}

void MathChoiceExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* chosen = ChosenArgument(node, argumentCount);
  if (!chosen) return;
  TFmtGroupScope group(context);
  // The node takes over the chosen argument's extent whole. The other three are not laid out here,
  // so their extents must not be relied on.
  node->GetExtent() = LayOut(chosen, node->GetX(), node->GetY(), context);
}

void MathChoiceDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* chosen = ChosenArgument(node, argumentCount);
  if (!chosen) return;
  TFmtGroupScope group(context);
  DrawAt(chosen, node->GetX(), node->GetY(), context);
}

// \operatorname{name}: the name upright with a thin space on each side.
// The name is centred in its box by the box placement, which already puts
// it one thin space in.
void OperatorNameExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (!Arg(node, argumentCount, argumentCount - 1)) return;
  MakeboxExtent(node, argumentCount, context);
  // Widened after the box layout, which has set the width by then. Drawing goes straight to
  // MakeboxDraw, so this is the one place where the side spaces are reserved.
  node->GetExtent().width = SaturatedAdd(node->GetExtent().width, 2 * context->ThinMathSpace());
}

// \stackrel{top}{relation}: the top in the script style over the relation,
// both centred, a thick space on each side.
void StackrelExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount != 2) return;
  TFmtNode* top = Arg(node, 2, 0);
  TFmtNode* relation = Arg(node, 2, 1);
  if (!top || !relation) return;
  TFmtExtent t;
  {
    // The block ends the script style before the relation is laid out; otherwise the relation
    // would be measured at the smaller size as well.
    TFmtMathStyleScope style(context, ScriptStyleOf(GetCurrentMathStyle()));
    t = LayOut(top, node->GetX(), node->GetY(), context);
  }
  // The relation supplies the depth and the base height, so the construct keeps the relation's
  // baseline and the top part merely adds height.
  node->GetExtent() = LayOut(relation, node->GetX(), node->GetY(), context);
  TFmtExtent& extent = node->GetExtent();
  // The top's full height and depth plus a gap of two line thicknesses. A relation of height 10
  // under a top of height 6 and depth 1, with a thickness of 1, gives 10 + 1 + 2 + 6 = 19.
  extent.height = SaturatedAdd(extent.height, t.depth + 2 * LineThickness() + t.height);
  extent.width = std::max(extent.width, t.width) + 2 * context->ThickMathSpace();
}

void StackrelDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount != 2) return;
  TFmtNode* top = Arg(node, 2, 0);
  TFmtNode* relation = Arg(node, 2, 1);
  if (!top || !relation) return;
  // Positions come from the extents the layout pass left in the arguments, so StackrelExtent must
  // have run before.
  const TFmtExtent t = top->GetExtent();
  const TFmtExtent b = relation->GetExtent();
  const int S = context->ThickMathSpace();
  // Half of what the top is wider than the relation; the sign tells which of the two moves. Widths
  // 30 and 20 give d = 5 and the relation shifts right by 5; widths 20 and 30 give d = -5 and the
  // top shifts by 5. The wider one starts right after the thick space.
  const int d = (t.width - b.width) / 2;
  const int x = node->GetX(), y = node->GetY();
  DrawAt(relation, d >= 0 ? x + S + d : x + S, y, context);
  // Opened after the relation is drawn, so that the script style reaches the top alone, as in the
  // layout.
  TFmtMathStyleScope style(context, ScriptStyleOf(GetCurrentMathStyle()));
  DrawAt(top, d >= 0 ? x + S : x + S - d, y + b.height + t.depth + 2 * LineThickness(), context);
}

// A missing property, or one that is not a boolean, fails the cast and counts as false.
bool HasFlag(const char* name, const char* key) {
  auto* flag = dynamic_cast<TBooleanProperty*>(GetSymbolProperty(name, key));
  return flag && flag->m_flag;
}

// \not: a slash through its argument, from half an axis height above its
// upper right to a quarter below its lower left.
void NotExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (!Arg(node, argumentCount, 0)) return;
  CopyFirstArgumentExtent(node, argumentCount, context);
  const int m = MinusHeight(context);
  // Half an axis height is reserved at either end for the slash, which reaches past the argument.
  // The width stays, since the slash runs inside it.
  node->GetExtent().height = SaturatedAdd(node->GetExtent().height, m / 2);
  node->GetExtent().depth = SaturatedAdd(node->GetExtent().depth, m / 2);
}

void NotDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* a = Arg(node, argumentCount, 0);
  if (!a) return;
  const int x = node->GetX(), y = node->GetY();
  DrawAt(a, x, y, context);
  // Taken from the argument and not from the node, whose height and depth already hold the room
  // for the slash; using those would add the overshoot twice.
  const TFmtExtent extent = a->GetExtent();
  int w = extent.width;
  int x0 = x;
  // A symbol node spaces binary operators and relations itself: the slash
  // crosses the glyph, not the spacing.
  auto* symbol = CheckedCast<TFmtControlSequenceNode>(a);
  const char* name = symbol ? symbol->GetName() : nullptr;
  // Only a symbol found in the symbol index is checked for spacing, and the operator flag is
  // tested before the relation flag, so a symbol carrying both is trimmed by the thin space.
  if (name && GetSymbolProperty(name, g_symTEXFONTINDEX)) {
    if (HasFlag(name, g_symBINARYOP)) {
      const int s = context->ThinMathSpace();
      x0 = x + s;
      // The spacing is cut off on both sides. A binary operator of width 30 with a thin space of 3
      // leaves w = 24 starting at x + 3; the slash then runs from x + 18 at the top to x + 9 at
      // the bottom.
      w -= 2 * s;
    } else if (HasFlag(name, g_symRELATION)) {
      const int S = context->ThickMathSpace();
      x0 = x + S;
      w -= 2 * S;
    }
  }
  const int m = MinusHeight(context);
  TFmtPenScope pen(context, LineThickness(), node->GetLineColor());
  // MulDiv forms the product in 64 bits and rounds to the nearest unit, so wide arguments do not
  // overflow on the way.
  context->MoveTo(x0 + MulDiv(w, 5, 8), y + extent.height + m / 2);
  context->LineTo(x0 + MulDiv(w, 1, 4), y - extent.depth - m / 4);
}

// ----- Lines, arrows and brackets over and under -----

int ClearanceAbove() {
  // A factor and not a length: callers multiply it by the line thickness, so the gap grows with
  // the lines. Without font preferences the factor is 2.
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? preferences->GetClearanceAbove() : 2;
}

int ClearanceBelow() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? preferences->GetClearanceBelow() : 2;
}

// The argument's extent grown by the routine's room; only with exactly one
// argument.
template <void (*Grow)(TFmtExtent&, int t)>
void OverUnderExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount != 1) return;
  TFmtGroupScope group(context);
  // The copy must come before Grow, which adds to or compares with the argument's own extent. With
  // another argument count the node's extent is left as it was.
  CopyFirstArgumentExtent(node, argumentCount, context);
  Grow(node->GetExtent(), LineThickness());
}

// The bar is drawn one t below the new top, which leaves 2t between it and the top of the
// argument.
void GrowOverline(TFmtExtent& e, int t) { e.height = SaturatedAdd(e.height, 3 * t); }
// A maximum and not a sum, because the line is drawn at a fixed t below the baseline. With t = 2 a
// depth of 0 becomes 4 while a depth of 7 stays 7, and the line then crosses the descenders.
void GrowUnderline(TFmtExtent& e, int t) { e.depth = std::max(e.depth, 2 * t); }
// The clearance, then 3t for the upper half of the arrow head. With t = 1 and a clearance of 2 the
// height grows by 5: the shaft lies 2 above the argument and the upper barb ends at the new top.
void GrowOverArrow(TFmtExtent& e, int t) { e.height = SaturatedAdd(e.height, ClearanceAbove() * t + 3 * t); }
// The shaft is drawn on the new bottom edge, so the 3t here hold the upper half of the head and
// the clearance separates its barb from the argument.
void GrowUnderArrow(TFmtExtent& e, int t) { e.depth = SaturatedAdd(e.depth, ClearanceBelow() * t + 3 * t); }
// Brackets and braces share this room. With t = 1 and a clearance of 2 the height grows by 8: the
// bracket's bar lies at 7 and its legs end at 1 above the argument, while a wide enough brace
// starts at 1 and has its tip at 7.
void GrowOverBracket(TFmtExtent& e, int t) { e.height = SaturatedAdd(e.height, ClearanceAbove() * t + 6 * t); }
// Both shapes take 6t above the new bottom edge, which leaves the clearance between them and the
// argument's old depth.
void GrowUnderBracket(TFmtExtent& e, int t) { e.depth = SaturatedAdd(e.depth, ClearanceBelow() * t + 6 * t); }

// Draws the argument, then the lines over the node's box in the node's
// line colour.
template <void (*Lines)(TFmtNode* node, TFmtContext* context, int t, int kind), int kind = 0>
void OverUnderDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  // Drawn before the pen is chosen, so the argument is not drawn with the pen meant for the lines.
  DrawFirstArgument(node, argumentCount, context);
  {
    // The inner block puts the pen back while the group is still open. The kind is fixed per table
    // row and matters to the arrow routines; the others ignore it.
    const int t = LineThickness();
    TFmtPenScope pen(context, t, node->GetLineColor());
    Lines(node, context, t, kind);
  }
}

void OverlineLines(TFmtNode* node, TFmtContext* context, int t, int) {
  const TFmtExtent& e = node->GetExtent();
  int left = node->GetX(), right = SaturatedAdd(node->GetX(), e.width);
  // A bar over a letter of text stays within the letter.
  if (!IsMathLayout() && CheckedCast<TFmtCharacterNode>(ArgumentAt(node, 0))) {
    // A tenth is taken off at each end: a letter 20 wide gets a bar of 16, and below a width of 10
    // the integer division cuts nothing.
    left += e.width / 10;
    right -= e.width / 10;
  }
  // One thickness below the top, so the stroke, centred on this y, stays inside the height
  // GrowOverline reserved.
  const int y = SaturatedSubtract(SaturatedAdd(node->GetY(), e.height), t);
  context->MoveTo(left, y);
  context->LineTo(right, y);
}

void UnderlineLines(TFmtNode* node, TFmtContext* context, int t, int) {
  // Measured from the baseline and not from the depth, so underlines of neighbouring words line up
  // whether or not they have descenders. GrowUnderline guarantees a depth of at least 2t for it.
  const int y = node->GetY() - t;
  context->MoveTo(node->GetX(), y);
  context->LineTo(SaturatedAdd(node->GetX(), node->GetExtent().width), y);
}

// Passed as the kind argument of OverUnderDraw; the double arrow sets both heads in ArrowAt.
enum { kArrowLeft = 0, kArrowBoth = 1, kArrowRight = 2 };

// The shaft spans the node's full width at height ya, with the tips exactly at its ends. The barbs
// run back inwards at 45 degrees, 3t in both directions, and the pen returns to the tip before
// each of them.
void ArrowAt(TFmtNode* node, TFmtContext* context, int t, int kind, int ya) {
  const int x = node->GetX(), xe = SaturatedAdd(node->GetX(), node->GetExtent().width);
  context->MoveTo(x, ya);
  context->LineTo(xe, ya);
  const int head = 3 * t;
  if (kind == kArrowLeft || kind == kArrowBoth) {
    context->MoveTo(x, ya);
    context->LineTo(x + head, SaturatedAdd(ya, head));
    context->MoveTo(x, ya);
    context->LineTo(x + head, SaturatedSubtract(ya, head));
  }
  if (kind == kArrowRight || kind == kArrowBoth) {
    context->MoveTo(xe, ya);
    context->LineTo(SaturatedSubtract(xe, head), SaturatedAdd(ya, head));
    context->MoveTo(xe, ya);
    context->LineTo(SaturatedSubtract(xe, head), SaturatedSubtract(ya, head));
  }
}

void OverArrowLines(TFmtNode* node, TFmtContext* context, int t, int kind) {
  // 3t below the top is just where an upper barb of 3t ends at the top of the box; the value must
  // match the 3t of GrowOverArrow and of the head.
  ArrowAt(node, context, t, kind, SaturatedSubtract(SaturatedAdd(node->GetY(), node->GetExtent().height), 3 * t));
}

void UnderArrowLines(TFmtNode* node, TFmtContext* context, int t, int kind) {
  ArrowAt(node, context, t, kind, SaturatedSubtract(node->GetY(), node->GetExtent().depth));
}

// The sign of tip turns the legs: negative lets them hang from the bar, positive lets them rise
// from it. Legs and bar are one continuous path, so the corners join.
void BracketAt(TFmtNode* node, TFmtContext* context, int yEdge, int tip) {
  const int x = node->GetX(), xe = SaturatedAdd(node->GetX(), node->GetExtent().width);
  context->MoveTo(x, SaturatedAdd(yEdge, tip));
  context->LineTo(x, yEdge);
  context->LineTo(xe, yEdge);
  context->LineTo(xe, SaturatedAdd(yEdge, tip));
}

void OverBracketLines(TFmtNode* node, TFmtContext* context, int t, int) {
  // The bar keeps one t below the top, and the legs reach down 6t from it towards the argument.
  BracketAt(node, context, SaturatedSubtract(SaturatedAdd(node->GetY(), node->GetExtent().height), t), -6 * t);
}

void UnderBracketLines(TFmtNode* node, TFmtContext* context, int t, int) {
  // The bar lies on the bottom edge of the box with its legs rising towards the argument.
  BracketAt(node, context, SaturatedSubtract(node->GetY(), node->GetExtent().depth), 6 * t);
}

// A horizontal brace over (tip up) or under (tip down) the node, its
// ends curling towards the base: from the edge at yEdge it spans tip
// units away from the base. Four quarter circles of radius |tip| / 2
// joined by straight runs, stroked with the pen; a formula too narrow for
// the four curls gets curls as wide as it allows.
void BraceAt(TFmtNode* node, TFmtContext* context, int yEdge, int tip) {
  const int x = node->GetX(), xe = SaturatedAdd(node->GetX(), node->GetExtent().width);
  // Held in 64 bits because the difference of two positions near the ends of the int range would
  // overflow an int.
  const int64_t span = int64_t(xe) - x;
  // The brace needs four radii side by side, so a narrow span lowers the radius. With tip = 12 the
  // radius is 6 from a span of 24 on; a span of 20 gives 5. A negative width ends as radius 0,
  // which flattens the brace to a line.
  const int r = int(std::max<int64_t>(0, std::min<int64_t>(std::abs(int64_t(tip)) / 2, span / 4)));
  const int sign = tip < 0 ? -1 : 1;
  // The straight runs lie one radius from the edge and the tip two. When the radius was cut for a
  // narrow span the brace therefore gets lower as well, while its ends stay at yEdge.
  const int yMiddle = SaturatedAdd(yEdge, sign * r), yTip = SaturatedAdd(yMiddle, sign * r);
  const int middle = int(x + span / 2);
  constexpr int kSteps = 6;
  constexpr double kQuarter = 1.5707963267948966;
  // A quarter circle about (cx, cy) from angle a0 to a1 (in quarters).
  auto curl = [&](int cx, int cy, double a0, double a1) {
    // Starts at step 1 because the pen already stands on the point for a0. The curls must
    // therefore be called in drawing order, with each one beginning where the path before it
    // ended; otherwise a stray line joins them.
    for (int i = 1; i <= kSteps; ++i) {
      const double a = (a0 + (a1 - a0) * i / kSteps) * kQuarter;
      // The sign is applied to the vertical part alone, so one set of angles serves for both
      // braces: the lower one is the upper one mirrored about yEdge.
      context->LineTo(SaturatedAdd(cx, int(std::lround(r * std::cos(a)))),
                      SaturatedAdd(cy, int(std::lround(sign * r * std::sin(a)))));
    }
  };
  context->MoveTo(x, yEdge);
  // Two quarters is the point left of the centre, which is the starting point (x, yEdge). The curl
  // ends at one quarter, above the centre and on the middle line.
  curl(SaturatedAdd(x, r), yEdge, 2, 1);  // left end up to the middle line
  context->LineTo(SaturatedSubtract(middle, r), yMiddle);
  // From three quarters, below the centre on the middle line, round to four quarters at the tip;
  // the next curl mirrors this to leave the tip again.
  curl(SaturatedSubtract(middle, r), yTip, 3, 4);  // into the tip
  curl(SaturatedAdd(middle, r), yTip, 2, 3);       // out of the tip
  context->LineTo(SaturatedSubtract(xe, r), yMiddle);
  curl(SaturatedSubtract(xe, r), yEdge, 1, 0);  // right end back to the edge
}

void OverBraceLines(TFmtNode* node, TFmtContext* context, int t, int) {
  // Starting 7t below the top and rising 6t puts the tip one t below the top, at the height of an
  // overbracket's bar.
  BraceAt(node, context, SaturatedSubtract(SaturatedAdd(node->GetY(), node->GetExtent().height), 7 * t), 6 * t);
}

void UnderBraceLines(TFmtNode* node, TFmtContext* context, int t, int) {
  // The ends lie 6t above the bottom edge and the tip points down to that edge. The negative tip
  // is what turns the brace over.
  BraceAt(node, context, SaturatedAdd(SaturatedSubtract(node->GetY(), node->GetExtent().depth), 6 * t), -6 * t);
}

// ----- Sets over and under -----

// \overset{over}{base}, \underset{under}{base}, as LaTeX reads them: the
// part, then the base. (Gathering arguments up to a \to would swallow the
// rest of the document after an ordinary \overset{*}{=}.)
TFmtNode* ParseSet(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  // The smart pointer holds the half-built node, so it is freed if reading an argument throws;
  // release hands it to the caller. The order of the two reads makes argument 0 the part and
  // argument 1 the base, which the extent, draw and MathML rows depend on.
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgument(source, TRUE));
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

// \overset{over}{base} (\underset{under}{base}): the part in the script
// style centred over (under) the base, the clearance above between them.
void SetExtent(TFmtNode* node, int argumentCount, TFmtContext* context, bool over) {
  TFmtNode* part = Arg(node, argumentCount, 0);
  TFmtNode* base = Arg(node, argumentCount, 1);
  if (!part || !base) return;
  TFmtExtent p;
  {
    // A fixed script style, where \stackrel derives its style from the current one. SetDraw must
    // use the same style, or the part would be drawn at a size other than the measured one.
    TFmtMathStyleScope style(context, kStyleScript);
    p = LayOut(part, node->GetX(), node->GetY(), context);
  }
  node->GetExtent() = LayOut(base, node->GetX(), node->GetY(), context);
  TFmtExtent& e = node->GetExtent();
  const int gap = ClearanceAbove() * LineThickness();
  e.width = std::max(e.width, p.width);
  // Only one side grows, so the base keeps its baseline. A part of height 6 and depth 1 with a gap
  // of 2 over a base of height 10 gives 19; drawn at y + 13, the part reaches exactly that top.
  if (over)
    e.height = p.depth + p.height + gap + e.height;
  else
    e.depth = p.depth + p.height + gap + e.depth;
}

void SetDraw(TFmtNode* node, int argumentCount, TFmtContext* context, bool over) {
  TFmtNode* part = Arg(node, argumentCount, 0);
  TFmtNode* base = Arg(node, argumentCount, 1);
  if (!part || !base) return;
  const TFmtExtent p = part->GetExtent();
  const TFmtExtent b = base->GetExtent();
  const int W = node->GetExtent().width;
  const int x = node->GetX(), y = node->GetY();
  int xBase = x, xPart = x;
  // The node's width is the larger of the two, so the one that fills it stays at x and the other
  // is centred. When both are equally wide the first branch shifts the part by 0.
  if (W == b.width)
    xPart = x + (W - p.width) / 2;
  else
    xBase = x + (W - b.width) / 2;
  DrawAt(base, xBase, y, context);
  const int gap = ClearanceAbove() * LineThickness();
  // Over the base, the part's depth must clear the gap; under it, the part's height must. Hence
  // depth is added in one case and height subtracted in the other.
  const int yPart = over ? y + b.height + gap + p.depth : y - p.height - gap - b.depth;
  TFmtMathStyleScope style(context, kStyleScript);
  DrawAt(part, xPart, yPart, context);
}

void OversetExtent(TFmtNode* node, int n, TFmtContext* context) { SetExtent(node, n, context, true); }
void OversetDraw(TFmtNode* node, int n, TFmtContext* context) { SetDraw(node, n, context, true); }
void UndersetExtent(TFmtNode* node, int n, TFmtContext* context) { SetExtent(node, n, context, false); }
void UndersetDraw(TFmtNode* node, int n, TFmtContext* context) { SetDraw(node, n, context, false); }

// ----- Accents -----

struct AccentSymbol {
  const char* command;
  const char* symbol;
};

// Maps a command to the symbol looked up for its mark. Several spellings share a mark: \widehat
// takes that of \hat, and \v that of \check. A command without a row here ends up with the blank
// mark.
constexpr AccentSymbol kAccentSymbols[] = {
    {"_ACUTE", "_acute"}, {"acute", "_acute"}, {"_GRAVE", "_grave"}, {"grave", "_grave"},
    {"dot", "_dot"},      {"ddot", "_ddot"},   {"H", "_H"},          {"hat", "_hat"},
    {"widehat", "_hat"},  {"tilde", "_tilde"}, {"widetilde", "_tilde"}, {"breve", "_breve"},
    {"check", "_check"},  {"v", "_check"},     {"vec", "_vec"},
};

// Without its glyph in the symbol index a háček is made at the first
// layout, as a small v, and a vector arrow is drawn with the pen.
bool MakesItsOwnMark(const char* command) {
  // The null test must come first, since strcmp may not be given a null pointer.
  return command && (std::strcmp(command, "check") == 0 || std::strcmp(command, "v") == 0 ||
                     std::strcmp(command, "vec") == 0);
}

TFmtNode* ParseAccent(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  // Asked before the argument is read, so it is the mode in force at the accent itself that is
  // recorded.
  const BOOL text = !source->IsMath();
  TFmtNode* made = NewAccentNode(node->GetName(), ReadArgument(source, TRUE));
  // The cast holds because NewAccentNode creates a TFmtGenericArgumentedNode on each of its paths.
  static_cast<TFmtGenericArgumentedNode*>(made)->SetReadInText(text);
  return made;
}

// The height of an accent mark's glyph: a character's glyph box, an
// indexed symbol's glyph box in its font; 0 for anything else.
int MarkHeight(TFmtNode* mark, TFmtContext* context) {
  if (auto* character = CheckedCast<TFmtCharacterNode>(mark)) {
    // The slot is the current family, so the caller must already have made the roman family
    // current, as AccentExtent does; otherwise the height would come from another font.
    TSizedFont* font = FontOfSlotAtCurrentSize(kSlotCurrent, context);
    // Without the cast a character code above 127 could turn negative where char is signed and
    // would name a wrong glyph.
    return font ? font->GetGlyphBoxHeight(static_cast<unsigned char>(character->GetCharacter()), context) : 0;
  }
  auto* symbol = CheckedCast<TFmtControlSequenceNode>(mark);
  if (!symbol || !GetSymbolProperty(symbol->GetName(), g_symTEXFONTINDEX)) return 0;
  int code = 0;
  // The call returns the symbol's own family and fills in the glyph code; the height is then asked
  // of that family's font and not of the current one.
  TFontFamily* family = symbol->GetGlyph(&code);
  TSizedFont* font = family ? family->GetFontAtCurrentSize(context) : nullptr;
  return font ? font->GetGlyphBoxHeight(code, context) : 0;
}

void AccentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* base = Arg(node, argumentCount, 0);
  if (!base) return;
  {
    // The base has its own group so that a font change inside it does not carry over to the mark.
    TFmtGroupScope group(context);
    node->GetExtent() = LayOut(base, node->GetX(), node->GetY(), context);
  }
  TFmtNode* mark = Arg(node, argumentCount, 1);
  if (!mark) return;
  {
    TFmtGroupScope group(context);
    MakeRomanCurrent(context);
    const TFmtExtent m = LayOut(mark, node->GetX(), node->GetY(), context);
    TFmtExtent& e = node->GetExtent();
    // A mark wider than its base widens the node; AccentDraw then centres the base under it.
    e.width = std::max(e.width, m.width);
    TFontFamily* table = GetFontTable();
    // Adds the height of the mark's glyph box and not that of its laid-out extent, which also
    // counts the distance from the baseline up to the glyph. Two device line thicknesses are added
    // as a gap. With a base of height 10, a glyph box of 3 and a thickness of 1 the height is 15.
    e.height = SaturatedAdd(e.height, MarkHeight(mark, context) + 2 * (table ? table->GetDeviceLineThickness(context) : 1));
  }
}

void AccentDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* base = Arg(node, argumentCount, 0);
  TFmtNode* mark = Arg(node, argumentCount, 1);
  const TFmtExtent& e = node->GetExtent();
  if (mark) {
    TFmtGroupScope group(context);
    const TFmtExtent m = mark->GetExtent();
    // Hangs the mark from the top of the box: if the node is 15 high and the mark's extent 14, the
    // mark's baseline lies 1 above the node's. Horizontally it is centred in the node's width,
    // which gives 0 when the mark is the wider one.
    mark->SetPosition(SaturatedAdd(node->GetX(), SaturatedSubtract(e.width, m.width) / 2), SaturatedSubtract(SaturatedAdd(node->GetY(), e.height), m.height));
    MakeRomanCurrent(context);
    mark->Draw(context);
  }
  if (base) {
    TFmtGroupScope group(context);
    // Centred by the same formula as the mark, so their middles agree to within the rounding of
    // the halves.
    DrawAt(base, SaturatedAdd(node->GetX(), SaturatedSubtract(e.width, base->GetExtent().width) / 2), node->GetY(), context);
  }
}

// The háček of \check and \v is the symbol fonts' glyph, set as every
// accent is, when the symbol index has it.
bool HasGlyphMark(TFmtNode* node, int argumentCount) {
  // Goes by the type of argument 1: a control sequence node there is the glyph NewAccentNode
  // found. Extent and draw both ask this, so a node is measured and drawn along the same path.
  return CheckedCast<TFmtControlSequenceNode>(Arg(node, argumentCount, 1)) != nullptr;
}

// \check{x} and \v{x} without the glyph: a small sans-serif v set over the
// base. The mark is made at the first layout and kept; the writer leaves
// it out.
void CheckAccentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (HasGlyphMark(node, argumentCount)) {
    AccentExtent(node, argumentCount, context);
    return;
  }
  // A count of 1 means that no mark has been made yet. Once it is added the node has two
  // arguments, so later layouts reuse it and do not add another.
  if (argumentCount == 1) {
    if (auto* generic = CheckedCast<TFmtGenericArgumentedNode>(node)) {
      generic->AddGeneratedArgument(ParseTeXString("{\\tiny\\sf v}", context->GetDocument()));
      // The count passed in dates from before the mark was added; without the update the lookup
      // below would not find it in this first layout.
      argumentCount = generic->GetItemCount();
    }
  }
  TFmtNode* base = Arg(node, argumentCount, 0);
  if (!base) return;
  TFmtNode* mark = Arg(node, argumentCount, 1);
  TFmtExtent m;
  if (mark) m = LayOut(mark, node->GetX(), node->GetY(), context);
  node->GetExtent() = LayOut(base, node->GetX(), node->GetY(), context);
  TFmtExtent& e = node->GetExtent();
  if (!mark) return;
  // The mark's whole extent goes on top of the base with one line thickness between, unlike
  // AccentExtent, which counts just the glyph box.
  e.height = SaturatedAdd(e.height, m.height + LineThickness() + m.depth);
  e.width = std::max(e.width, m.width);
}

void CheckAccentDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (HasGlyphMark(node, argumentCount)) {
    AccentDraw(node, argumentCount, context);
    return;
  }
  TFmtNode* base = Arg(node, argumentCount, 0);
  if (!base) return;
  TFmtNode* mark = Arg(node, argumentCount, 1);
  const TFmtExtent b = base->GetExtent();
  const int x = node->GetX(), y = node->GetY();
  // Without a mark the base is drawn alone, in the place the layout gave it.
  if (!mark) {
    DrawAt(base, x, y, context);
    return;
  }
  const TFmtExtent m = mark->GetExtent();
  // Positive when the mark is the wider one, and then the base moves. Widths 8 and 4 give c = 2
  // and the base shifts by 2; widths 4 and 8 give -2 and the mark shifts by 2.
  const int c = (m.width - b.width) / 2;
  DrawAt(base, c >= 0 ? x + c : x, y, context);
  DrawAt(mark, c >= 0 ? x : x - c, y + b.height + LineThickness() + m.depth, context);
}

// \vec{x}: the symbol fonts' small arrow set as an accent; without that
// glyph, the arrow of \overrightarrow drawn with the pen.
void VectorAccentExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The fallback works because a \vec without its glyph is left with a single argument, the exact
  // count OverUnderExtent asks for.
  if (HasGlyphMark(node, argumentCount))
    AccentExtent(node, argumentCount, context);
  else
    OverUnderExtent<GrowOverArrow>(node, argumentCount, context);
}

void VectorAccentDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // Must make the same choice as the extent routine, since the arrow relies on the room
  // GrowOverArrow reserved.
  if (HasGlyphMark(node, argumentCount))
    AccentDraw(node, argumentCount, context);
  else
    OverUnderDraw<OverArrowLines, kArrowRight>(node, argumentCount, context);
}

}  // namespace

// The mark is the accent's symbol when the symbol index has it, else a
// space; the writer leaves it out.
TFmtNode* NewAccentNode(const char* command, TFmtNode* material) {
  TFmtNodePtr<TFmtGenericArgumentedNode> made(new TFmtGenericArgumentedNode(InternSymbol(command)));
  // The material goes in first: the routines expect the base as argument 0 and the mark as
  // argument 1.
  made->AddArgument(material);
  const char* symbol = nullptr;
  // The loop runs on after a match, which does no harm as no command is listed twice. A null
  // command matches nothing.
  for (const AccentSymbol& row : kAccentSymbols)
    if (command && std::strcmp(command, row.command) == 0) symbol = InternSymbol(row.symbol);
  TFmtNode* mark = nullptr;
  // There are three outcomes: the symbol as mark; no mark at all for \check, \v and \vec, whose
  // own routines deal with that; or a space, which keeps the second argument in place for the
  // remaining commands.
  if (symbol && GetSymbolProperty(symbol, g_symTEXFONTINDEX))
    mark = new TFmtControlSequenceNode(symbol);
  else if (MakesItsOwnMark(command))
    return made.release();
  else
    mark = new TFmtCharacterNode(' ');
  // Added as a generated argument, apart from the material that was read from the source.
  made->AddGeneratedArgument(mark);
  return made.release();
}

// The dots, the class changers, \mathchoice, \operatorname, \stackrel, \not, and the lines, arrows,
// brackets and sets over and under.
const TCommandRow kMathClassCommands[] = {
    CommandRow("cdots", kNoArguments, AxisDotsExtent, AxisDotsDraw),
    CommandRow("dotsb", kNoArguments, AxisDotsExtent, AxisDotsDraw),
    CommandRow("dotsi", kNoArguments, AxisDotsExtent, AxisDotsDraw),
    CommandRow("dotsm", kNoArguments, AxisDotsExtent, AxisDotsDraw),
    CommandRow("ldots", kNoArguments, BaselineDotsExtent, BaselineDotsDraw),
    CommandRow("dotsc", kNoArguments, BaselineDotsExtent, BaselineDotsDraw),
    CommandRow("ddots", kNoArguments, DiagonalDotsExtent, DiagonalDotsDraw),
    CommandRow("vdots", kNoArguments, VerticalDotsExtent, VerticalDotsDraw),
    CommandRow("mathbin", ReadAs("a"), BinExtent, BinDraw, kMathMLMaterial),
    CommandRow("mathrel", ReadAs("a"), RelExtent, RelDraw, kMathMLMaterial),
    CommandRow("mathop", ReadAs("a"), GroupedFirstArgumentExtent, GroupedFirstArgumentDraw, kMathMLMaterial),
    CommandRow("mathord", ReadAs("a"), CopyFirstArgumentExtent, DrawFirstArgument, kMathMLMaterial),
    CommandRow("mathopen", ReadAs("a"), CopyFirstArgumentExtent, DrawFirstArgument, kMathMLMaterial),
    CommandRow("mathclose", ReadAs("a"), CopyFirstArgumentExtent, DrawFirstArgument, kMathMLMaterial),
    CommandRow("mathchoice", ReadAs("aaaa"), MathChoiceExtent, MathChoiceDraw),
    CommandRow("operatorname", ReadAs("a"), OperatorNameExtent, MakeboxDraw, kMathMLOperatorName),
    CommandRow("stackrel", ReadAs("aa"), StackrelExtent, StackrelDraw, MathMLSet("mover")),
    CommandRow("not", ReadAs("a"), NotExtent, NotDraw, kMathMLNegated),
    CommandRow("overline", ReadAs("a"), OverUnderExtent<GrowOverline>, OverUnderDraw<OverlineLines>,
               MathMLAccentOver(0xAF)),
    CommandRow("bar", ReadAs("a"), OverUnderExtent<GrowOverline>, OverUnderDraw<OverlineLines>, MathMLAccentOver(0xAF)),
    CommandRow("_OVERBARACCENT", ReadAs("a"), OverUnderExtent<GrowOverline>, OverUnderDraw<OverlineLines>,
               MathMLAccentOver(0xAF)),
    CommandRow("underline", ReadAs("a"), OverUnderExtent<GrowUnderline>, OverUnderDraw<UnderlineLines>,
               MathMLAccentUnder(0x5F)),
    CommandRow("b", ReadAs("a"), OverUnderExtent<GrowUnderline>, OverUnderDraw<UnderlineLines>,
               MathMLAccentUnder(0x5F)),
    CommandRow("overleftarrow", ReadAs("a"), OverUnderExtent<GrowOverArrow>,
               OverUnderDraw<OverArrowLines, kArrowLeft>, MathMLAccentOver(0x2190)),
    CommandRow("overleftrightarrow", ReadAs("a"), OverUnderExtent<GrowOverArrow>,
               OverUnderDraw<OverArrowLines, kArrowBoth>, MathMLAccentOver(0x2194)),
    CommandRow("overrightarrow", ReadAs("a"), OverUnderExtent<GrowOverArrow>,
               OverUnderDraw<OverArrowLines, kArrowRight>, MathMLAccentOver(0x2192)),
    CommandRow("vec", ReadBy(ParseAccent, "a"), VectorAccentExtent, VectorAccentDraw, MathMLAccentOver(0x2192)),
    CommandRow("underleftarrow", ReadAs("a"), OverUnderExtent<GrowUnderArrow>,
               OverUnderDraw<UnderArrowLines, kArrowLeft>, MathMLAccentUnder(0x2190)),
    CommandRow("underleftrightarrow", ReadAs("a"), OverUnderExtent<GrowUnderArrow>,
               OverUnderDraw<UnderArrowLines, kArrowBoth>, MathMLAccentUnder(0x2194)),
    CommandRow("underrightarrow", ReadAs("a"), OverUnderExtent<GrowUnderArrow>,
               OverUnderDraw<UnderArrowLines, kArrowRight>, MathMLAccentUnder(0x2192)),
    CommandRow("overbracket", ReadAs("a"), OverUnderExtent<GrowOverBracket>, OverUnderDraw<OverBracketLines>,
               MathMLStretchedOver(0x23B4)),
    CommandRow("overbrace", ReadAs("a"), OverUnderExtent<GrowOverBracket>, OverUnderDraw<OverBraceLines>,
               MathMLStretchedOver(0x23DE)),
    CommandRow("underbracket", ReadAs("a"), OverUnderExtent<GrowUnderBracket>, OverUnderDraw<UnderBracketLines>,
               MathMLStretchedUnder(0x23B5)),
    CommandRow("underbrace", ReadAs("a"), OverUnderExtent<GrowUnderBracket>, OverUnderDraw<UnderBraceLines>,
               MathMLStretchedUnder(0x23DF)),
    CommandRow("overset", ReadBy(ParseSet, "aa"), OversetExtent, OversetDraw, MathMLSet("mover")),
    CommandRow("underset", ReadBy(ParseSet, "aa"), UndersetExtent, UndersetDraw, MathMLSet("munder")),
};

// \vec is among these rows although it is read by ParseAccent, so the accent table does not hold
// it.
void RegisterMathClassExtentAndDraw() {
  RegisterCommandRows(kMathClassCommands);
}

// The accents.
const TCommandRow kAccentCommands[] = {
    CommandRow("acute", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0xB4)),
    CommandRow("breve", ReadBy(ParseAccent), AccentExtent, AccentDraw, MathMLAccentOver(0x2D8)),
    CommandRow("ddot", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0xA8)),
    CommandRow("dot", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x2D9)),
    CommandRow("grave", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x60)),
    CommandRow("H", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x2DD)),
    CommandRow("hat", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x5E)),
    CommandRow("tilde", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x7E)),
    CommandRow("widehat", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x5E)),
    CommandRow("widetilde", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x7E)),
    CommandRow("_ACUTE", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0xB4)),
    CommandRow("_GRAVE", ReadBy(ParseAccent, "aa"), AccentExtent, AccentDraw, MathMLAccentOver(0x60)),
    CommandRow("check", ReadBy(ParseAccent, "a"), CheckAccentExtent, CheckAccentDraw, MathMLAccentOver(0x2C7)),
    CommandRow("v", ReadBy(ParseAccent, "a"), CheckAccentExtent, CheckAccentDraw, MathMLAccentOver(0x2C7)),
};

// Apart from \check and \v, which may have to make their own mark, these rows share one extent and
// one draw routine and differ in their command and MathML character.
void RegisterAccentExtentAndDraw() {
  RegisterCommandRows(kAccentCommands);
}
