// The control-sequence table: most control sequences have no node class of
// their own. They are read into a control-sequence node (no arguments) or a
// generic argumented node (arguments from the name's signature), and both
// lay themselves out and draw through the two routines kept on the name
// ("_EXTENT", "_DRAW", RegisterExtentAndDraw in TFmtControlSequenceNode.h).
// Each such command is registered in one row beside its routines
// (CommandTable.h).
// This file holds what the table shares: the routines many names use, the
// name tables that go with it ("_ALWAYSDRAW", "_SYMBOLIMAGE", the inert
// names), the box gap and the device-pixel offset of bevels and double
// bars. The plug-in's RegisterPrimitives (plugin/Registration.cpp) fills
// the table in its order.
#pragma once

#include "platform/wintypes.h"

class TFmtContext;
class TFmtNode;

// ----- Routines that several names share: (node, argumentCount, context).
// Argument i is the node's child item i; a routine never reads an argument
// the node does not hold.

// The first (last) argument placed at the node's position, laid out, and
// its extent copied into the node's; nothing without arguments.
void CopyFirstArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context);
void CopyLastArgumentExtent(TFmtNode* node, int argumentCount, TFmtContext* context);
// The first (last) argument placed at the node's position and drawn;
// nothing without arguments.
void DrawFirstArgument(TFmtNode* node, int argumentCount, TFmtContext* context);
void DrawLastArgument(TFmtNode* node, int argumentCount, TFmtContext* context);
// PushGroup, PopGroup(0) of the context.
void BeginGroupRoutine(TFmtNode* node, int argumentCount, TFmtContext* context);
void EndGroupRoutine(TFmtNode* node, int argumentCount, TFmtContext* context);
// Lays out to nothing, draws nothing.
void EmptyRoutine(TFmtNode* node, int argumentCount, TFmtContext* context);

// The argument at the index, or null when the node holds none there.
TFmtNode* ArgumentAt(TFmtNode* node, int index);
// The plain text of a node, interned; null when it is empty (colour and
// name arguments are looked up through it).
const char* GetArgumentSymbol(TFmtNode* node);

// The space between the contents of framed, coloured and button boxes and
// their edges: a fifth of the text size, in logical units.
int BoxGap();

// Moves a point (logical units, in place) by at least one device pixel per
// requested step: dx to the right, dy downward on the device. Printing
// moves by the line thickness per step instead. On screen a step that
// lands on the same logical value grows by one pixel until it moves; past
// 1000 pixels the point stays.
void MinimalDeviceOffset(POINT* point, int dx, int dy, TFmtContext* context);

// The resource number of the bitmap shown for a name ("_SYMBOLIMAGE"), 0
// for none.
int GetSymbolImageNumber(const char* name);

// The node that shows a bitmap resource of the plug-in by number (an image
// node of interactive content), made by the routine the library that has
// image nodes sets; null while none is set. The caller deletes the node.
using TSymbolImageMaker = TFmtNode* (*)(int number);
void SetSymbolImageMaker(TSymbolImageMaker maker);
TFmtNode* NewSymbolImageNode(int number);

// The names whose routines are this library's: the phantoms, struts and
// overlaps, the status-line and tooltip actions, the group brackets,
// \nocaret.
void RegisterFormatExtentAndDraw();
// The flag tables and the inert names: "_ALWAYSDRAW" on its 57 names,
// "_SYMBOLIMAGE" with its bitmap on 38 names, the rows of the 66 inert
// names (their arguments and the empty routines), and "_ALWAYSDRAW" on the
// group markers.
void RegisterPrimitiveNameTables();
