// The general LaTeX primitives that belong to no node class of their own:
// the double-quote accent, counter output and counter changes, colour
// definitions, the title fields, citations, \ensuremath, \errmessage,
// labels and references, \let, theorem-like environments, feature
// versions, \symbol, \char, \today, \windowTitle, \looseness, menu
// definitions and the text shadow. Each is a parse routine that builds a
// generic argumented node (or the node that stands in its place) and,
// where the command has an effect on the document, makes it on the
// document the source reads: definitions of colours, menus and features go
// to that document's table, so one page never changes another's names.
#pragma once

#include <string>

#include "platform/wintypes.h"

class TFmtControlSequenceNode;
class TFmtNode;
class TTexTokenSource;

// The Roman numeral of a value: "" below 1; one "M" per thousand up to
// kLargestRomanNumeral, past which the value is written in decimal (a
// counter near the int range would otherwise make a text of megabytes).
constexpr int kLargestRomanNumeral = 9999;
std::string RomanNumeral(int value, bool upper);

// A colour component written as a decimal fraction ("0.5", "1", ",25"),
// scaled to 0..255: blanks first are skipped, digits after "." or ","
// are decimals, the first other character ends the number. At most nine
// significant digits are taken; what the fraction gives past 255 is 255.
int ColourComponent(const char* text);
// The colour that \definecolor's model and values give (R in the low
// byte); false when the model is unknown or values are missing.
bool DefinedColour(const char* model, const char* values, COLORREF* colour);

// Readers of commands whose rows stand beside their routines
// (DocumentCommandRoutines.cpp): \title[short]{x}, \windowTitle{x}, \label{x}
// and \linkTarget{x}, \cite[note]{keys}, \newmenu{name}{menu}.
TFmtNode* ParseTitle(TFmtControlSequenceNode* node, TTexTokenSource* source);
TFmtNode* ParseWindowTitle(TFmtControlSequenceNode* node, TTexTokenSource* source);
TFmtNode* ParseLabel(TFmtControlSequenceNode* node, TTexTokenSource* source);
TFmtNode* ParseCite(TFmtControlSequenceNode* node, TTexTokenSource* source);
TFmtNode* ParseNewMenu(TFmtControlSequenceNode* node, TTexTokenSource* source);

void RegisterGeneralPrimitives();
