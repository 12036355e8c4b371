// The readers and the extent and draw routines of the control sequences
// that put material into a box of their own and of the boxes drawn around
// their contents:
// \hbox, \makebox, \mbox, \text, \multicolumn, \raise, \lower, \raisebox,
// the fixed vertical skips; the frames \fbox, \framebox, \boxed,
// \shadowbox, the coloured boxes and the push buttons. The routines of the
// mathematical constructs (dots, class changers, \not, lines, arrows,
// brackets and accents over and under) are registered here too. They live
// beside the mathematics because the picture form of \makebox and
// \framebox takes a picture point.
#pragma once

#include "platform/wintypes.h"

class TFmtContext;
class TFmtNode;

// The colour a colour argument names: the "_COLOR" property of its plain
// text. False (and the colour untouched) when the colour switch is off or
// the text names no colour.
bool LookUpArgumentColour(TFmtNode* argument, TFmtContext* context, COLORREF* colour);

// \makebox's layout and drawing, shared with \framebox and \operatorname.
void MakeboxExtent(TFmtNode* node, int argumentCount, TFmtContext* context);
void MakeboxDraw(TFmtNode* node, int argumentCount, TFmtContext* context);

// The routines of the text boxes, shifted boxes, skips, frames, coloured
// and button boxes.
void RegisterBoxExtentAndDraw();
// The routines of the dots, the class changers, \mathchoice,
// \operatorname, \stackrel, \not, and of the lines, arrows, brackets and
// sets over and under.
void RegisterMathClassExtentAndDraw();
// The accents (registered last of the table).
void RegisterAccentExtentAndDraw();

// A new accent node of the command ("acute", "ddot", ...): the material
// (taken over; an empty list for null), then the accent's mark.
TFmtNode* NewAccentNode(const char* command, TFmtNode* material);
