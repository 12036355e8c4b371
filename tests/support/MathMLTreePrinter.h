// Text forms of a MathML tree for tests and qv_tree.
#pragma once

#include <string>
#include <vector>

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

class TFmtNode;

namespace qvtest {

// For every formula of a formatted tree that no other formula holds
// (inline or displayed mathematics, MathML islands), in tree order:
// "<math>", its WriteMathML at indent 0, "\n</math>" and a line end.
std::string WriteFormulasAsMathML(TFmtNode* root);
// One formula's material (a formula read apart) in the same form.
std::string WriteFormulaAsMathML(TFmtNode* formula);

// The WriteMathMLTree of every island's root, in tree order.
std::string WriteIslandTrees(TFmtNode* root);

// The formulas a tree holds that no other formula holds, in tree order (a
// root that is itself a formula gives itself).
std::vector<TFmtNode*> OutermostFormulas(TFmtNode* root);

}  // namespace qvtest
