// Helpers the box, class and over-and-under routines share.
#pragma once

#include "platform/CDC.h"

class TFmtContext;
class TFmtExtent;
class TFmtNode;
class TFontFamily;

namespace boxes {

// Argument i when the count holds it and the node has it, else null.
TFmtNode* Arg(TFmtNode* node, int argumentCount, int index);
// The line thickness t of the font preferences.
int LineThickness();
// A unit node's value in logical units; 0 for anything else.
int UnitValue(TFmtNode* argument, TFmtContext* context);
bool IsUnit(TFmtNode* argument);
bool IsPoint(TFmtNode* argument);
// Places the argument at (x, y) and lays it out.
const TFmtExtent& LayOut(TFmtNode* argument, int x, int y, TFmtContext* context);
// Places the argument at (x, y) and draws it; nothing for null.
void DrawAt(TFmtNode* argument, int x, int y, TFmtContext* context);
void MakeFamilyCurrent(TFontFamily* family, TFmtContext* context);
void MakeRomanCurrent(TFmtContext* context);
// \makebox's placement of its content (framed: the position keeps off the
// frame) and the content drawn as text.
void PlaceBoxContent(TFmtNode* node, int argumentCount, TFmtContext* context, bool framed);
void DrawBoxContent(TFmtNode* node, int argumentCount, TFmtContext* context);

// Text set inside a box: in mathematics the roman family becomes current;
// the layout mode is text until the scope ends.
class TextMode {
 public:
  explicit TextMode(TFmtContext* context);
  ~TextMode();
  TextMode(const TextMode&) = delete;
  TextMode& operator=(const TextMode&) = delete;

 private:
  int m_previous;
};

// A raised (or sunk) button face: filled, outlined in black, with a lit
// and a shadowed edge one device pixel inside the outline.
void DrawBevelledRect(TFmtContext* context, const RECT& rect, COLORREF fill, COLORREF lit, COLORREF shadow, int t);

}  // namespace boxes
