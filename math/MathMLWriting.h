// What the mathematical constructs share when they write MathML: their
// parts as arguments of the element they write (mfrac, msqrt, msub, ...).
#pragma once

#include "platform/CString.h"

class TFmtNode;

// Writes a part as one argument at indent + 2: a plain list of one item
// stands for its item; a node that writes one element (a character, a
// text run, a control sequence, a fraction, a root, a fence, an array, an
// exact group) writes itself; anything else goes into an mrow.
void WriteMathMLArgument(TFmtNode* node, CString& text, int indent);

// The alphabet command (\mathbf, \mathrm, ...) that writes a mathvariant
// ("bold", "normal", ...), the first of the alphabets the writer knows;
// null for a variant no command that shows here writes.
const char* AlphabetCommandOfVariant(const char* variant);

// Installs the MathML forms of the commands without a class of their own
// (accents, lines and braces over and under, alphabets, text, sets over
// and under, phantoms, boxes) for the generic argumented node.
void InstallMathMLCommandWriter();
