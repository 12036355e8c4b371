// How a word is written depends on whether it stands in a formula, where
// TeX drops white space: the formula classes, which know, install the test
// the word writer asks.
#pragma once

class TFmtNode;

using TFormulaWordTest = bool (*)(TFmtNode*);
// Installs the test; none installed: no word stands in a formula.
void SetFormulaWordTest(TFormulaWordTest test);
// Whether the word NODE is written inside a formula.
bool IsFormulaWord(TFmtNode* node);
// Installs the formula classes' test (math/TFmtGroupNode.cpp).
void InstallFormulaWordTest();
