/*
 * Sizes, draws and reads the box commands, which the tables near the end bind to their routines. A
 * node's last argument is the content: an extent routine lays it out and writes the node's own
 * extent, and a draw routine later places it from the extents layout left behind, so layout has to
 * come first. The argument count tells the forms of a command apart, so reader, extent and draw
 * routine must agree on it. The gaps added to an extent must likewise match the offsets used in
 * drawing. Heights count upwards from the baseline y, depths downwards.
 */
#include "math/BoxRoutines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/FmtColors.h"
#include "format/LayoutMode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtExtent.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "math/BoxRoutinesInternal.h"
#include "math/MathMLWriting.h"
#include "math/TFmtPointNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace boxes {

// Gives null for an index outside the node's arguments, which lets callers ask for argumentCount -
// 1 even when the count is 0 and test the result once.
TFmtNode* Arg(TFmtNode* node, int argumentCount, int index) {
  if (index < 0 || index >= argumentCount) return nullptr;
  return ArgumentAt(node, index);
}

// Without font preferences a line is 1 thick, so frames, shadows and insets derived from it do not
// vanish.
int LineThickness() {
  TFontPreferences* preferences = GetFontPreferences();
  return preferences ? preferences->GetLineThickness() : 1;
}

// An argument that is missing or no length counts as 0. Callers that must tell a zero length from
// no length at all ask IsUnit first.
int UnitValue(TFmtNode* argument, TFmtContext* context) {
  auto* unit = argument ? CheckedCast<TFmtUnitNode>(argument) : nullptr;
  return unit ? TFmtUnitNode::DeviceValue(unit, context) : 0;
}

bool IsUnit(TFmtNode* argument) { return argument && CheckedCast<TFmtUnitNode>(argument); }

bool IsPoint(TFmtNode* argument) { return argument && CheckedCast<TFmtPointNode>(argument); }

// The argument must not be null; callers test it before. They copy the returned extent into their
// own node and then change that copy, so gaps and shifts leave the content's extent as it was.
const TFmtExtent& LayOut(TFmtNode* argument, int x, int y, TFmtContext* context) {
  argument->SetPosition(x, y);
  return *argument->ComputeExtent(context);
}

// Accepts null, so draw routines can pass an argument that was never given. The position is set
// anew here because the one from layout holds no shift or gap.
void DrawAt(TFmtNode* argument, int x, int y, TFmtContext* context) {
  if (!argument) return;
  argument->SetPosition(x, y);
  argument->Draw(context);
}

void MakeFamilyCurrent(TFontFamily* family, TFmtContext* context) {
  if (family) family->MakeCurrent(context);
}

void MakeRomanCurrent(TFmtContext* context) {
  TFontFamily* table = GetFontTable();
  MakeFamilyCurrent(table ? table->GetRomanFamily() : nullptr, context);
}

// The roman family is chosen only when coming from a formula; inside text the current face goes
// on. The mode is saved in the initialiser, before SetLayoutMode replaces it.
TextMode::TextMode(TFmtContext* context) : m_previous(GetLayoutMode()) {
  if (IsMathLayout()) MakeRomanCurrent(context);
  SetLayoutMode(kLayoutBoxText);
}

// Only the layout mode comes back here, not the font family. That is why the routines in this file
// open a TFmtGroupScope before they make a TextMode.
TextMode::~TextMode() { SetLayoutMode(m_previous); }

}  // namespace boxes

using namespace boxes;

// On failure the caller's colour is left untouched: ArgumentColour and ColourButtonBoxDraw put
// their fallback in it first and rely on this. With the colour switch off every lookup fails.
bool LookUpArgumentColour(TFmtNode* argument, TFmtContext* context, COLORREF* colour) {
  if (!GetColorSwitch() || !argument || !context) return false;
  const char* name = GetArgumentSymbol(argument);
  auto* property = name ? dynamic_cast<TColorProperty*>(context->GetProperty(name, g_symCOLOR)) : nullptr;
  if (!property) return false;
  *colour = property->m_color;
  return true;
}

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr COLORREF kDarkGrey = 0x404040;

// ----- Text boxes -----

// \hbox{x}, \hbox to d{x}, \hbox spread d{x}: the content set as text; the
// two keyword forms give the box a width and stretch the content's
// infinite glue to it.
void HboxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  {
    TFmtGroupScope group(context);
    TextMode text(context);
    // An earlier pass may have stretched the glue and overwritten the content's width at the end
    // of this routine, so the natural width has to be measured afresh.
    content->ResetLayout();
    node->GetExtent() = LayOut(content, node->GetX(), node->GetY(), context);
  }
  // ParseHbox makes one argument for the plain form and three for keyword, dimension and content.
  // Only the latter has a width to set.
  if (argumentCount != 3) return;
  CString keyword;
  Arg(node, argumentCount, 0)->GetText(keyword);
  const int natural = node->GetExtent().width;
  const int target = UnitValue(Arg(node, argumentCount, 1), context);
  int width = natural;
  if (keyword == "to")
    width = target;
  else if (keyword == "spread")
    width = SaturatedAdd(target, natural);
  else
    return;
  // With a natural width of 300, "to" 500 gives width 500 and hands 200 to the glue, while
  // "spread" 50 gives width 350 and hands on 50. A "to" below the natural width hands on a
  // negative amount.
  node->GetExtent().width = width;
  if (auto* list = CheckedCast<TFmtCompoundNode>(content)) DistributeFillGlue(list, SaturatedSubtract(width, natural), context);
  // The content takes the box's width too, so that both agree when the content is drawn. This also
  // happens when it is no compound node and has no glue to stretch.
  content->GetExtent().width = width;
}

void HboxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  // The node may have been moved since layout, so the content follows it before drawing.
  content->SetPosition(node->GetX(), node->GetY());
  TFmtGroupScope group(context);
  {
    TextMode text(context);
    content->Draw(context);
  }
}

}  // namespace

void MakeboxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  {
    TFmtGroupScope group(context);
    TextMode text(context);
    // Height and depth come from the content here; the size argument below replaces the width
    // alone, or the whole extent in the picture form.
    if (argumentCount > 0) CopyLastArgumentExtent(node, argumentCount, context);
  }
  // One argument means content only, as for \mbox and \text, and the natural extent stands.
  if (argumentCount < 2) return;
  TFmtNode* size = Arg(node, argumentCount, 0);
  if (IsUnit(size)) {
    node->GetExtent().width = UnitValue(size, context);
  } else if (auto* point = CheckedCast<TFmtPointNode>(size)) {
    // The order is height, depth, width, so the point's y comes first. A picture box has no depth:
    // its y is the bottom edge, which PlaceBoxContent relies on.
    node->GetExtent().Set(context->ScaleByLength("unitlength", point->GetPointY()), 0,
                          context->ScaleByLength("unitlength", point->GetPointX()));
    // The size comes from the point and not from the content, so the content may reach beyond this
    // extent.
    node->SetFlag(TFmtNode::kFlagAlwaysDraw, TRUE);
  }
}

namespace boxes {

// Sets the content's position inside the node's finished extent without drawing. Both extents must
// be computed already, and a frame's gap must be included in the node's.
void PlaceBoxContent(TFmtNode* node, int argumentCount, TFmtContext* context, bool framed) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  TFmtNode* first = Arg(node, argumentCount, 0);
  const bool isUnit = IsUnit(first);
  const bool isPoint = IsPoint(first);
  TFmtNode* position = nullptr;
  // With three arguments the middle one is the position. With two, the first is a position only if
  // it is neither a length nor a point, since those are the size.
  if (argumentCount == 3)
    position = Arg(node, argumentCount, 1);
  else if (argumentCount == 2 && !isUnit && !isPoint)
    position = first;
  const TFmtExtent& box = node->GetExtent();
  const TFmtExtent& inner = content->GetExtent();
  int x = node->GetX();
  int y = node->GetY();
  if (position) {
    // In a framed text box the frame lies one gap inside the extent and the content another gap
    // inside the frame, hence twice the gap: 60 for a gap of 30. The picture frame has no gap, so
    // the content only keeps clear of the line.
    const int inset = !framed ? 0 : isPoint ? LineThickness() : 2 * BoxGap();
    CString text;
    position->GetText(text);
    const bool left = text.Find('l') >= 0, right = text.Find('r') >= 0;
    const bool bottom = text.Find('b') >= 0, top = text.Find('t') >= 0;
    // Left wins over right when both letters are given, and neither means centred. For a box 1000
    // wide, content 400 and inset 60, the offsets are 60 for left, 540 for right and 300 for
    // centred.
    if (left)
      x = SaturatedAdd(x, inset);
    else if (right)
      x = SaturatedAdd(x, SaturatedSubtract(SaturatedSubtract(box.width, inner.width), inset));
    else
      x = SaturatedAdd(x, SaturatedSubtract(box.width, inner.width) / 2);
    // Bottom wins over top. In the picture form y is the bottom edge, so the content's depth is
    // added to bring its lowest point onto that edge. With neither letter, a picture box 500 high
    // and content 200 high give an offset of 150.
    if (bottom)
      y = SaturatedAdd(y, SaturatedAdd(inset, inner.depth));
    else if (top)
      y = SaturatedAdd(y, SaturatedSubtract(SaturatedSubtract(box.height, inner.height), inset));
    else if (isPoint)
      y = SaturatedAdd(y, SaturatedSubtract(box.height, inner.height) / 2);
    else
      // A text box centres the content's middle on the box's middle, so a
      // frame's equal gaps above and below keep the text on the baseline.
      y = SaturatedAdd(y, SaturatedSubtract(SaturatedSubtract(box.height, box.depth),
                                            SaturatedSubtract(inner.height, inner.depth)) / 2);
  } else {
    // Without a position the content is centred across. A one-argument frame is 4 gaps wider than
    // its content, so this yields the 2 gaps wanted on the left. Only a picture box is centred
    // vertically as well; text stays on the baseline.
    x = SaturatedAdd(x, SaturatedSubtract(box.width, inner.width) / 2);
    if (isPoint) y = SaturatedAdd(y, SaturatedSubtract(box.height, inner.height) / 2);
  }
  content->SetPosition(x, y);
}

// Draws the content where it already stands, so PlaceBoxContent has to run before. The text mode
// must match the one MakeboxExtent measured in, or the glyphs would not fit the extent.
void DrawBoxContent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  TFmtGroupScope group(context);
  {
    TextMode text(context);
    content->Draw(context);
  }
}

}  // namespace boxes

void MakeboxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  PlaceBoxContent(node, argumentCount, context, false);
  DrawBoxContent(node, argumentCount, context);
}

namespace {

// \multicolumn{n}{spec}{x}: x itself; the table sets the column span.
void MulticolumnExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // Count and template are not looked at here. With fewer than three arguments the extent is left
  // alone.
  TFmtNode* content = Arg(node, argumentCount, 2);
  if (content) node->GetExtent() = LayOut(content, node->GetX(), node->GetY(), context);
}

void MulticolumnDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DrawAt(Arg(node, argumentCount, 2), node->GetX(), node->GetY(), context);
}

// ----- Shifted boxes -----

// Moves the extent up by lift. A box moved up keeps no negative depth, a
// box moved down no negative height.
void ShiftExtent(TFmtExtent& extent, int lift) {
  // For height 200 and depth 50, a lift of 80 gives 280 and -30, and the depth is clamped to 0. A
  // lift of -250 gives -50 and 300, and the height is clamped to 0. A zero lift falls in the first
  // clamp.
  extent.height = SaturatedAdd(extent.height, lift);
  extent.depth = SaturatedSubtract(extent.depth, lift);
  if (lift <= 0 && extent.height < 0) extent.height = 0;
  if (lift > 0 && extent.depth < 0) extent.depth = 0;
}

// Shared by \raise and \lower, with sign telling them apart. The content is laid out unshifted at
// the node's position; only the extent moves here, and the draw routines apply the same amount to
// y.
void ShiftedBoxExtent(TFmtNode* node, int argumentCount, TFmtContext* context, int sign) {
  TFmtNode* box = Arg(node, argumentCount, 1);
  if (!box) return;
  const int amount = UnitValue(Arg(node, argumentCount, 0), context);
  node->GetExtent() = LayOut(box, node->GetX(), node->GetY(), context);
  if (sign > 0) {
    ShiftExtent(node->GetExtent(), amount);
  } else {
    // \lower: the clamps follow the amount's own sign.
    TFmtExtent& extent = node->GetExtent();
    // For height 200 and depth 50, an amount of 80 gives 120 and 130. ShiftExtent with the negated
    // amount would differ at zero, where it clamps the height and this branch clamps the depth.
    extent.height = SaturatedSubtract(extent.height, amount);
    extent.depth = SaturatedAdd(extent.depth, amount);
    if (amount > 0 && extent.height < 0) extent.height = 0;
    if (amount <= 0 && extent.depth < 0) extent.depth = 0;
  }
}

void RaiseExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  ShiftedBoxExtent(node, argumentCount, context, 1);
}

void LowerExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  ShiftedBoxExtent(node, argumentCount, context, -1);
}

void RaiseDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  // The amount is worked out again from the argument, as nothing is kept from layout. It must be
  // the one used in the extent, or the ink would leave the measured area.
  const int amount = UnitValue(Arg(node, argumentCount, 0), context);
  DrawAt(Arg(node, argumentCount, 1), node->GetX(), SaturatedAdd(node->GetY(), amount), context);
}

void LowerDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  const int amount = UnitValue(Arg(node, argumentCount, 0), context);
  DrawAt(Arg(node, argumentCount, 1), node->GetX(), SaturatedSubtract(node->GetY(), amount), context);
}

// \raisebox{lift}[height][depth]{x}.
void RaiseboxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  // The lift is the first argument and the content the last, whatever stands between them.
  const int lift = UnitValue(Arg(node, argumentCount, 0), context);
  node->GetExtent() = LayOut(content, node->GetX(), node->GetY(), context);
  ShiftExtent(node->GetExtent(), lift);
  // The given sizes are written after the shift and so replace the shifted values instead of
  // adding to them. ParseRaisebox yields two, three or four arguments: lift and content, then a
  // height, then a depth before the content.
  if (argumentCount > 2) node->GetExtent().height = UnitValue(Arg(node, argumentCount, 1), context);
  if (argumentCount >= 4) node->GetExtent().depth = UnitValue(Arg(node, argumentCount, 2), context);
}

void RaiseboxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount < 1) return;
  const int lift = UnitValue(Arg(node, argumentCount, 0), context);
  DrawAt(Arg(node, argumentCount, argumentCount - 1), node->GetX(), SaturatedAdd(node->GetY(), lift), context);
}

// ----- Frames -----

// The space between a frame and its contents: none in the picture form.
int FrameGap(TFmtNode* node, int argumentCount) { return IsPoint(Arg(node, argumentCount, 0)) ? 0 : BoxGap(); }

void AddFrameGap(TFmtNode* node, int argumentCount, bool shadow) {
  // A frame without contents (its arguments removed) lays out empty.
  if (!Arg(node, argumentCount, argumentCount - 1)) return;
  // For a gap of 30, content 400 wide and 200 high becomes 520 wide and 260 high: on each side one
  // gap lies outside the frame and one inside.
  const int p = FrameGap(node, argumentCount);
  TFmtExtent& extent = node->GetExtent();
  extent.height = SaturatedAdd(extent.height, 2 * p);
  extent.depth = SaturatedAdd(extent.depth, 2 * p);
  // Only a frame that fits its content grows in width. A width given as an argument already is the
  // whole width, gaps included.
  if (argumentCount == 1) extent.width = SaturatedAdd(extent.width, 4 * p);
  if (shadow) {
    // The shadow needs room below and to the right only. DrawFrame takes the same 4 line
    // thicknesses off again to find the frame's edges.
    const int s = 4 * LineThickness();
    extent.depth = SaturatedAdd(extent.depth, s);
    extent.width = SaturatedAdd(extent.width, s);
  }
}

void PlaceFramedContent(TFmtNode* node, int argumentCount) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  // The offset is half of the 4 gaps AddFrameGap put into the width, so both sides get the same
  // space.
  if (content) content->SetPosition(node->GetX() + 2 * FrameGap(node, argumentCount), node->GetY());
}

// Keeps the boxed flag of the context set while it lives.
class BoxedScope {
 public:
  // The old value is put back rather than 0, so a box within a box leaves the outer one's flag
  // set.
  explicit BoxedScope(TFmtContext* context) : m_context(context), m_previous(context->GetBoxed()) {
    context->SetBoxed(1);
  }
  ~BoxedScope() { m_context->SetBoxed(m_previous); }

 private:
  TFmtContext* m_context;
  int m_previous;
};

// A hollow brush selected while it lives: a frame outlines and never
// paints over what lies inside it.
class HollowBrushScope {
 public:
  explicit HollowBrushScope(TFmtContext* context) : m_context(context) {
    LOGBRUSH hollow{BS_NULL, 0, 0};
    m_brush.CreateBrushIndirect(&hollow);
    // The brush is a member because it has to exist for as long as it is selected.
    m_previous = context->SelectBrush(&m_brush);
  }
  // The old brush is selected again before m_brush is destroyed, since members go after the
  // destructor's body. A GDI object must not be deleted while a device context holds it.
  ~HollowBrushScope() { m_context->SelectBrush(m_previous); }

 private:
  TFmtContext* m_context;
  CBrush m_brush;
  CBrush* m_previous = nullptr;
};

void DrawFrame(TFmtNode* node, int argumentCount, TFmtContext* context, bool shadow) {
  const int t = LineThickness();
  const int s = shadow ? 4 * t : 0;
  const int p = FrameGap(node, argumentCount);
  const TFmtExtent& box = node->GetExtent();
  const int left = SaturatedAdd(node->GetX(), p);
  const int right = SaturatedSubtract(SaturatedAdd(node->GetX(), box.width), s + p);
  const int top = SaturatedSubtract(SaturatedAdd(node->GetY(), box.height), p);
  const int bottom = SaturatedAdd(SaturatedSubtract(node->GetY(), box.depth), p + s);
  {
    HollowBrushScope hollow(context);
    // The picture form takes the pen scope's defaults; the others draw with the preferred
    // thickness in the node's line colour.
    if (IsPoint(Arg(node, argumentCount, 0))) {
      TFmtPenScope pen(context);
      context->Rectangle(left, top, right, bottom);
    } else {
      TFmtPenScope pen(context, t, node->GetLineColor());
      context->Rectangle(left, top, right, bottom);
    }
  }
  if (shadow) {
    TFmtPenScope pen(context, s, node->GetLineColor());
    // The shadow is one thick stroke centred on the bottom and right edges. It starts s in from
    // the left and stops s below the top, which makes it look offset from the frame.
    context->MoveTo(left + s, bottom);
    context->LineTo(right, bottom);
    context->LineTo(right, top - s);
  }
}

void FrameBoxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  // The size of the unframed box comes first, because AddFrameGap adds to the extent it finds. In
  // the picture form the gap is 0 and the given size stands.
  MakeboxExtent(node, argumentCount, context);
  AddFrameGap(node, argumentCount, false);
}

void FrameBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    // Passing true makes l, r, t and b keep clear of the frame; \makebox passes false and lets the
    // content touch the edges.
    PlaceBoxContent(node, argumentCount, context, true);
    DrawFrame(node, argumentCount, context, false);
    DrawBoxContent(node, argumentCount, context);
  }
}

// \boxed{x}: x set as a formula in text style inside a frame.
void EnterBoxedFormula(TFmtContext* context) {
  // Shared by BoxedExtent and BoxedDraw, so that the formula is drawn in the style and font it was
  // measured in. It changes the context, so both callers open a group first.
  context->SetCaseMode(kCaseNone);
  context->SetMathStyle(kStyleText);
  TFontFamily* table = GetFontTable();
  MakeFamilyCurrent(table ? table->FontForSlot(kSlotMathItalic) : nullptr, context);
}

void BoxedExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    TLayoutModeScope mode(kLayoutInlineMath);
    EnterBoxedFormula(context);
    // The formula must be measured after the mode, style and font are set, and the gap added only
    // once its extent is in the node.
    CopyFirstArgumentExtent(node, argumentCount, context);
    AddFrameGap(node, argumentCount, false);
  }
}

void BoxedDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    TLayoutModeScope mode(kLayoutInlineMath);
    EnterBoxedFormula(context);
    PlaceFramedContent(node, argumentCount);
    DrawFrame(node, argumentCount, context, false);
    if (TFmtNode* content = Arg(node, argumentCount, 0)) content->Draw(context);
  }
}

void ShadowBoxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  // Unlike \fbox, this sets no text mode: the content is measured in the mode around the box, and
  // ShadowBoxDraw draws it in that mode too.
  CopyFirstArgumentExtent(node, argumentCount, context);
  AddFrameGap(node, argumentCount, true);
}

void ShadowBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    PlaceFramedContent(node, argumentCount);
    DrawFrame(node, argumentCount, context, true);
    if (TFmtNode* content = Arg(node, argumentCount, 0)) content->Draw(context);
  }
}

// ----- Coloured boxes -----

// The colour an argument names (which marks the background as set), or
// the fallback.
COLORREF ArgumentColour(TFmtNode* argument, TFmtContext* context, COLORREF fallback, bool background) {
  COLORREF colour = fallback;
  // The background is marked as set only when the name was found, so a box filled with the
  // fallback leaves the mark as it was.
  if (LookUpArgumentColour(argument, context, &colour) && background) context->SetBackgroundSet(1);
  return colour;
}

void ColourBoxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  const int g = BoxGap();
  const int left = context->GetLeftMargin();
  const int right = context->GetRightMargin();
  TFmtGroupScope group(context);
  // The content gets narrower margins during its layout, to leave room for the gaps added to the
  // extent afterwards.
  context->SetLeftMargin(left + g);
  context->SetRightMargin(right - 2 * g);
  node->GetExtent() = LayOut(content, context->GetLeftMargin(), node->GetY(), context);
  TFmtExtent& extent = node->GetExtent();
  extent.height = SaturatedAdd(extent.height, 2 * g);
  extent.depth = SaturatedAdd(extent.depth, 2 * g);
  extent.width = SaturatedAdd(extent.width, 4 * g);
  // The values read before the group opened are written back, so what follows the box is laid out
  // between the outer margins again.
  context->SetLeftMargin(left);
  context->SetRightMargin(right);
}

void DrawColouredContent(TFmtNode* node, TFmtNode* content, TFmtContext* context) {
  // The 2 gaps are half of the 4 added to the width by ColourBoxExtent and ButtonBoxExtent, which
  // centres the content.
  DrawAt(content, node->GetX() + 2 * BoxGap(), node->GetY(), context);
}

void ColourBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    if (GetColorSwitch()) {
      // An unknown colour name still fills the box, in white. With the colour switch off nothing
      // is painted and only the content is drawn.
      const COLORREF colour = ArgumentColour(Arg(node, argumentCount, 0), context, kWhite, true);
      RECT rect;
      node->GetBoundingRect(&rect);
      // The fill has to come before the content, which it would otherwise cover.
      context->FillSolidRect(rect, colour);
    }
    DrawColouredContent(node, Arg(node, argumentCount, 1), context);
  }
}

void FramedColourBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    if (GetColorSwitch()) {
      // The arguments are frame colour, background colour, content. An unknown frame colour falls
      // back to 0, black, and does not touch the background mark.
      const COLORREF background = ArgumentColour(Arg(node, argumentCount, 1), context, kWhite, true);
      const COLORREF frame = ArgumentColour(Arg(node, argumentCount, 0), context, 0, false);
      CBrush brush(background);
      CBrush* previousBrush = context->SelectBrush(&brush);
      {
        TFmtPenScope pen(context, LineThickness(), frame);
        RECT rect;
        node->GetBoundingRect(&rect);
        // One call both fills with the selected brush and outlines with the pen, so the frame lies
        // on the edge of the node's rectangle, not one gap inside as for \fbox.
        context->RectangleRect(rect);
      }
      // The local brush must be deselected before it goes out of scope and is deleted.
      context->SelectBrush(previousBrush);
    }
    DrawColouredContent(node, Arg(node, argumentCount, 2), context);
  }
}

// Mixes one 8-bit channel, j running from 0 to 255. From 0 to 255, j = 0 gives 0, j = 128 gives
// 127 and j = 255 gives 254: the first colour is met exactly, the second only approached, and
// equal channels stay equal.
int Blend(COLORREF c1, COLORREF c2, int shift, int j) {
  const int a = int((c1 >> shift) & 0xFF);
  const int b = int((c2 >> shift) & 0xFF);
  return (a * (256 - j) + b * j) / 256;
}

// 256 bands from the first colour to the second: left to right, or top to
// bottom with the optional argument.
void GradientBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount < 3) return;
  // The optional argument comes first and counts only by being there; its contents are not read.
  // Colours and content are therefore indexed from the end.
  const bool horizontal = argumentCount == 3;
  TFmtGroupScope group(context);
  {
    BoxedScope boxed(context);
    if (GetColorSwitch()) {
      const COLORREF c1 = ArgumentColour(Arg(node, argumentCount, argumentCount - 3), context, kWhite, true);
      const COLORREF c2 = ArgumentColour(Arg(node, argumentCount, argumentCount - 2), context, kWhite, true);
      RECT box;
      node->GetBoundingRect(&box);
      const int edge = horizontal ? box.left : box.top;
      // The step is fractional, so that the 256 bands fill a box of any size, and signed, so that
      // it also works when bottom is less than top.
      const float step = float(horizontal ? box.right - box.left : box.bottom - box.top) / 256.0f;
      for (int i = 1; i <= 256; ++i) {
        const int j = i - 1;
        // Each band starts where the one before ended, because both edges come from the same
        // formula, so rounding leaves no gaps. In a box 100 wide the step is about 0.39: the first
        // two bands are empty and the third covers 0 to 1.
        const int from = edge + int(step * float(i - 1));
        const int to = edge + int(step * float(i));
        RECT band = box;
        if (horizontal) {
          band.left = from;
          band.right = to;
        } else {
          band.top = from;
          band.bottom = to;
        }
        // The shifts 0, 8 and 16 pick red, green and blue, the byte order of a COLORREF.
        const COLORREF colour = RGB(Blend(c1, c2, 0, j), Blend(c1, c2, 8, j), Blend(c1, c2, 16, j));
        context->FillSolidRect(band, colour);
      }
    }
    DrawColouredContent(node, Arg(node, argumentCount, argumentCount - 1), context);
  }
}

// ----- Push buttons -----

void ButtonBoxExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* content = Arg(node, argumentCount, argumentCount - 1);
  if (!content) return;
  const int g = BoxGap();
  TFmtGroupScope group(context);
  // The margins stay as they are, unlike in ColourBoxExtent; the gaps are simply added around the
  // content.
  node->GetExtent() = LayOut(content, node->GetX(), node->GetY(), context);
  TFmtExtent& extent = node->GetExtent();
  extent.height = SaturatedAdd(extent.height, 2 * g);
  extent.depth = SaturatedAdd(extent.depth, 2 * g);
  extent.width = SaturatedAdd(extent.width, 4 * g);
}

// Draws an open run of lines through the points. A closed outline has to repeat its first point at
// the end.
void PolyLine(TFmtContext* context, std::initializer_list<POINT> points) {
  bool first = true;
  for (const POINT& p : points) {
    if (first)
      context->MoveTo(p.x, p.y);
    else
      context->LineTo(p.x, p.y);
    first = false;
  }
}

// A button face with a black outline and a bevel one device pixel inside
// it: light above and to the left when raised, dark when pressed.
void DrawButton(TFmtNode* node, TFmtNode* content, TFmtContext* context, COLORREF colour, bool raised) {
  TFmtGroupScope group(context);
  {
    // The button face is painted whatever the colour switch says, so the background mark is set
    // without a condition. It is set inside the group.
    context->SetBackgroundSet(1);
    BoxedScope boxed(context);
    const int g = BoxGap();
    const int t = LineThickness();
    const TFmtExtent& box = node->GetExtent();
    // The face lies one gap inside the extent on each side, and the content one gap further in.
    const int left = SaturatedAdd(node->GetX(), g), right = SaturatedSubtract(SaturatedAdd(node->GetX(), box.width), g);
    const int top = SaturatedSubtract(SaturatedAdd(node->GetY(), box.height), g);
    const int bottom = SaturatedAdd(SaturatedSubtract(node->GetY(), box.depth), g);
    // Swapping the light and dark colours is all that makes the button look pressed.
    DrawBevelledRect(context, RECT{left, top, right, bottom}, colour, raised ? kWhite : kDarkGrey,
                     raised ? kDarkGrey : kWhite, t);
    DrawColouredContent(node, content, context);
  }
}

void ButtonBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount < 1) return;
  // The mere presence of the optional argument makes the button look pressed, whatever it holds.
  DrawButton(node, Arg(node, argumentCount, argumentCount - 1), context, kLightGrey, argumentCount == 1);
}

void ColourButtonBoxDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (argumentCount < 2) return;
  COLORREF colour = kLightGrey;
  // The result is ignored on purpose: on failure the colour keeps its light grey.
  LookUpArgumentColour(Arg(node, argumentCount, argumentCount - 2), context, &colour);
  DrawButton(node, Arg(node, argumentCount, argumentCount - 1), context, colour, argumentCount == 2);
}

// ----- Reading -----

TFmtNodePtr<TFmtGenericArgumentedNode> NewGeneric(TFmtControlSequenceNode* node) {
  // The node stays in an owning pointer until its reader calls release(), so that reading which
  // unwinds halfway does not leave it behind.
  return TFmtNodePtr<TFmtGenericArgumentedNode>(new TFmtGenericArgumentedNode(node->GetName()));
}

// One argument read with the math flag set as asked, then restored.
TFmtNode* ReadArgumentAs(TTexTokenSource* source, BOOL math) {
  // The mode comes back also when an \input that has not arrived unwinds
  // the reading.
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() { source->SetMath(previous); }
  } restore{source, source->IsMath()};
  source->SetMath(math);
  // The argument is read completely before the destructor of restore runs, so all of it sees the
  // requested mode.
  return ReadArgument(source, TRUE);
}

// The keyword a run of letters begins with ("to", "spread"), followed by
// no further letter; null for none.
const char* LeadingKeyword(const char* text) {
  // The result points to a literal, not into the text, so it stays valid after the token is gone.
  if (!text) return nullptr;
  for (const char* keyword : {"to", "spread"}) {
    const size_t n = std::strlen(keyword);
    // "to" followed by a blank or a digit matches, while "total" does not, because a letter
    // follows. Reading text[n] stays within the string, as n characters have matched. The cast
    // matters because isalpha is undefined for negative values.
    if (std::strncmp(text, keyword, n) == 0 && !std::isalpha(static_cast<unsigned char>(text[n]))) return keyword;
  }
  return nullptr;
}

// \hbox{x}, \hbox to d{x}, \hbox spread d{x}: the keyword and the
// dimension come before the content.
TFmtNode* ParseHbox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  // The token is only looked at to choose the form. If it begins with no keyword it goes back and
  // is read as the start of the content.
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  const char* text = token ? token->GetSequenceText() : nullptr;
  if (const char* keyword = LeadingKeyword(text)) {
    // The run goes on past the keyword («to 100pt»): the rest is read again.
    const std::string rest(text + std::strlen(keyword) - 1);
    // The token is let go only after rest has been copied, since text was obtained from it. The
    // keyword is still needed below and does not depend on the token.
    token.reset();
    source->PushBackRest(rest.c_str());
    made->AddArgument(new TFmtSequenceNode(keyword));
    made->AddArgument(ReadDimension(source));
  } else {
    source->PushBackToken(std::move(token));
  }
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \makebox and \framebox: [width][position]{x}, or in a picture
// (x,y)[position]{x}.
TFmtNode* ParseMakebox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* size = nullptr;
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  const bool picture = token && token->IsCharacter('(');
  // The parenthesis goes back in either case, because the point's own parser or the optional
  // reader has to see the input from its start.
  source->PushBackToken(std::move(token));
  if (picture) {
    TFmtNodePtr<TFmtPointNode> point(new TFmtPointNode);
    point->Parse(source);
    size = point.release();
  } else {
    // The size was given in brackets and is written back so.
    size = ReadOptionalDimension(source);
    if (size) size->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
  }
  // A position is looked for only after a size. The node thus has one argument, two (size,
  // content) or three (size, position, content), the shapes MakeboxExtent and PlaceBoxContent tell
  // apart.
  if (size) {
    made->AddArgument(size);
    if (TFmtNode* position = ReadOptionalArgument(source, TRUE)) made->AddArgument(position);
  }
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \mbox{x}, \text{x}: x read as text.
TFmtNode* ParseTextBox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \boxed{x}: x read as mathematics.
TFmtNode* ParseBoxed(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgumentAs(source, TRUE));
  return made.release();
}

// \raisebox{lift}[height][depth]{x}: the depth only after a height.
TFmtNode* ParseRaisebox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadDimension(source));
  // The brackets are taken in order, so a single one is always the height. This gives the two to
  // four arguments by which RaiseboxExtent knows what was given.
  if (TFmtUnitNode* height = ReadOptionalDimension(source)) {
    height->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
    made->AddArgument(height);
    if (TFmtUnitNode* depth = ReadOptionalDimension(source)) {
      depth->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
      made->AddArgument(depth);
    }
  }
  // The content is read in the source's current mode, not forced to text as in \makebox.
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

}  // namespace

// The text, shifted, framed, coloured and button boxes.
const TCommandRow kBoxCommands[] = {
    CommandRow("hbox", ReadBy(ParseHbox, "oa"), HboxExtent, HboxDraw, MathMLText()),
    CommandRow("makebox", ReadBy(ParseMakebox, "oa"), MakeboxExtent, MakeboxDraw),
    CommandRow("mbox", ReadBy(ParseTextBox, "a"), MakeboxExtent, MakeboxDraw, MathMLText()),
    CommandRow("text", ReadBy(ParseTextBox, "a"), MakeboxExtent, MakeboxDraw, MathMLText()),
    CommandRow("multicolumn", ReadAs("aaa"), MulticolumnExtent, MulticolumnDraw),
    CommandRow("raise", ReadAs("ma"), RaiseExtent, RaiseDraw),
    CommandRow("lower", ReadAs("ma"), LowerExtent, LowerDraw),
    CommandRow("raisebox", ReadBy(ParseRaisebox, "oaa"), RaiseboxExtent, RaiseboxDraw),
    CommandRow("fbox", ReadAs("a"), FrameBoxExtent, FrameBoxDraw, kMathMLBoxed),
    CommandRow("framebox", ReadBy(ParseMakebox, "oa"), FrameBoxExtent, FrameBoxDraw),
    CommandRow("boxed", ReadBy(ParseBoxed, "a"), BoxedExtent, BoxedDraw, kMathMLBoxed),
    CommandRow("shadowbox", ReadAs("a"), ShadowBoxExtent, ShadowBoxDraw),
    CommandRow("colorbox", ReadAs("aa"), ColourBoxExtent, ColourBoxDraw),
    CommandRow("fcolorbox", ReadAs("aaa"), ColourBoxExtent, FramedColourBoxDraw),
    CommandRow("gradientbox", ReadAs("oaaa"), ColourBoxExtent, GradientBoxDraw),
    CommandRow("buttonbox", ReadAs("oa"), ButtonBoxExtent, ButtonBoxDraw),
    CommandRow("dialogbox", ReadAs("oa"), ButtonBoxExtent, ButtonBoxDraw),
    CommandRow("colorbuttonbox", ReadAs("oaa"), ButtonBoxExtent, ColourButtonBoxDraw),
};

// The text faces are macros (\textbf is {\bf #1}) or nothing, so only a
// document that makes one of the names a primitive of its own has nodes of
// them; in MathML they are text as \text is, in their face.
const TCommandRow kTextFaceForms[] = {
    CommandRow("textrm", kNoArguments, nullptr, nullptr, MathMLText()),
    CommandRow("textnormal", kNoArguments, nullptr, nullptr, MathMLText()),
    CommandRow("textup", kNoArguments, nullptr, nullptr, MathMLText()),
    CommandRow("textbf", kNoArguments, nullptr, nullptr, MathMLText("bold")),
    CommandRow("textit", kNoArguments, nullptr, nullptr, MathMLText("italic")),
    CommandRow("textsf", kNoArguments, nullptr, nullptr, MathMLText("sans-serif")),
    CommandRow("texttt", kNoArguments, nullptr, nullptr, MathMLText("monospace")),
};

// The text-face rows have null extent and draw routines, so they add only a MathML form; the box
// rows bring layout and drawing.
void RegisterBoxExtentAndDraw() {
  RegisterCommandRows(kBoxCommands);
  RegisterCommandRows(kTextFaceForms);
}

void boxes::DrawBevelledRect(TFmtContext* context, const RECT& rect, COLORREF fill, COLORREF lit, COLORREF shadow, int t) {
  const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  // The order matters: fill, black outline, then the bevel, each painted over the one before. The
  // callers pass top and bottom in the node's upward coordinates, so top is the larger.
  context->FillSolidRect(rect, fill);
  {
    TFmtPenScope outline(context, t, 0);
    PolyLine(context, {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
  }
  POINT topLeft{left, top}, topRight{right, top}, bottomRight{right, bottom}, bottomLeft{left, bottom};
  // The corners move one device pixel inwards. The vertical offsets count down the page, so a
  // positive one leads inwards from the top edge and a negative one from the bottom edge.
  MinimalDeviceOffset(&topLeft, 1, 1, context);
  MinimalDeviceOffset(&topRight, -1, 1, context);
  MinimalDeviceOffset(&bottomRight, -1, -1, context);
  MinimalDeviceOffset(&bottomLeft, 1, -1, context);
  {
    TFmtPenScope pen(context, t, lit);
    // This run covers the left and top sides. The run below it covers the right and bottom sides
    // and, coming second, is painted over it where they meet at the top right and bottom left
    // corners.
    PolyLine(context, {bottomLeft, topLeft, topRight});
  }
  {
    TFmtPenScope pen(context, t, shadow);
    PolyLine(context, {topRight, bottomRight, bottomLeft});
  }
}

