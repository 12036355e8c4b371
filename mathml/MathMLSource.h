// A MathML tree written back as the XML text it was read from: what a
// \beginMathML block holds, so that a TeX document's write-back keeps an
// island whose display alone does not say what it means (content MathML,
// whose look comes from a markup table).
//
// An error element a repair put in place of an element writes that
// element, so the text is what was read and reads back to the same repair.
// The text reads back through the MathML reader to the same tree: the same
// elements with the same names and attributes (the two every element
// answers by default left out), the same character data. It holds no
// backslash, so no end marker of the block can stand in it, and no byte
// the XML reader would refuse: a character that XML cannot carry is
// written as U+FFFD, as the reader would have read it. Each element a
// non-token element holds starts a line of its own; nothing is indented,
// so the text grows with the tree and not with its depth.
#pragma once

#include <string>

class TMmlNode;

void AppendMathMLSource(TMmlNode* root, std::string& out);

// Whether the tree holds an element of content MathML.
bool HoldsContentMathML(TMmlNode* root);
