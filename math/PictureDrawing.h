// The draw routines of the picture commands that draw (\line, \vector,
// \circle, \circle*, \oval, \qbezier, \bezier, \graphpaper) and the
// drawing pass they share with the placing commands.
#pragma once

#include <climits>
#include <cstdint>

class TFmtContext;
class TFmtNode;
class TFmtPointNode;

// The command's argument at the index when it is a point, else null.
TFmtPointNode* PointArgument(TFmtNode* node, int index);

// One drawing of a picture (or of a picture command drawn outside one).
// The outermost pass sets the budget of drawing operations: placing
// commands nest (\multiput inside \matrixput inside \multiput ...), so each
// one's own bound still multiplies; past the budget nothing more of the
// picture is drawn. \qbeziermax is read once per pass.
class TPictureDrawPass {
 public:
  static constexpr int64_t kBudget = 100'000;

  TPictureDrawPass();
  ~TPictureDrawPass();
  TPictureDrawPass(const TPictureDrawPass&) = delete;
  TPictureDrawPass& operator=(const TPictureDrawPass&) = delete;

  // Takes one operation from the budget; false once it is spent.
  static bool Take();
  // The curve's dot count when it names none: \qbeziermax of the context's
  // document, read without reporting anything; 500 below 3 or when it is
  // no number.
  static int QBezierMax(TFmtContext* context);
};


void DrawPictureLine(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawPictureVector(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawPictureCircle(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawPictureDisc(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawPictureOval(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawPictureCurve(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawGraphPaper(TFmtNode* node, int argumentCount, TFmtContext* context);
