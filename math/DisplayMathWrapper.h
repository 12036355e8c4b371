// The two services arrays ask of displayed formulas: a display without
// delimiters around an equation array, and displays inside table cells set
// inline.
#pragma once

class TFmtNode;

// The node as the only item of a new display of kind 2 (no delimiters).
TFmtNode* WrapInDisplayWithoutDelimiters(TFmtNode* node);
// Sets the inline flag of every displayed formula in the subtree.
void MarkDisplayMathInline(TFmtNode* root);
