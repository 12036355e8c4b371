// How a word is written depends on whether it stands in a formula, where
// TeX drops white space: the formula classes, which know, install the test
// the word writer asks.
#pragma once

#include "platform/CString.h"

class TFmtNode;

using TFormulaWordTest = bool (*)(TFmtNode*);
// Installs the test; none installed: no word stands in a formula.
void SetFormulaWordTest(TFormulaWordTest test);
// Whether the word NODE is written inside a formula.
bool IsFormulaWord(TFmtNode* node);
// TeXTextArgument for an argument of NODE: in a formula, where the reader
// drops white space, every blank is written by its code too.
CString TeXTextArgumentWhere(TFmtNode* node, const char* text, bool bracketed = false);
// Installs the formula classes' test (math/TFmtGroupNode.cpp).
void InstallFormulaWordTest();

// While it lives, the material under ROOT, a node with no parent that is
// read and written as a formula's (the node an expression's atom is named
// by), is formula material where nothing inside it decides otherwise.
class FormulaMaterialRoot {
 public:
  explicit FormulaMaterialRoot(TFmtNode* root);
  ~FormulaMaterialRoot();
  FormulaMaterialRoot(const FormulaMaterialRoot&) = delete;
  FormulaMaterialRoot& operator=(const FormulaMaterialRoot&) = delete;

 private:
  friend bool IsFormulaMaterialRoot(TFmtNode* node);
  TFmtNode* root_;
  FormulaMaterialRoot* outer_;
};
// Whether NODE, a node with no parent, is the root of such material.
bool IsFormulaMaterialRoot(TFmtNode* node);
