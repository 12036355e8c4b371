// Text forms of a MathML tree for tests and qv_tree.
#pragma once

#include <string>

class TMmlNode;

namespace qvtest {

// One node a line, two blanks per level: an element's node name followed
// by ` name="value"` for each attribute after its two defaults; character
// data in double quotes with \\, \", \n and \t escaped.
std::string WriteMathMLTree(TMmlNode* root);

// One line: name[child, child] with attributes after the name as above
// and character data quoted, e.g. merror a="1"[mi["x"]].
std::string BriefMathMLTree(TMmlNode* node);

}  // namespace qvtest
