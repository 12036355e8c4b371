#include "math/DisplayMathWrapper.h"

#include "format/TFmtNode.h"

// The display-math node is not in this library yet: an equation array
// stands as itself, and there is no displayed formula to mark.
TFmtNode* WrapInDisplayWithoutDelimiters(TFmtNode* node) { return node; }

void MarkDisplayMathInline(TFmtNode*) {}
