/*
 * Parses TeX text into a tree and turns trees back into LaTeX or plain text. The overload for a
 * string builds a source and passes it to the one that parses.
 */
#include "tests/support/TexTreeReader.h"

#include "core/ParseErrors.h"
#include "format/TFmtNode.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {

void DeleteFmtNode::operator()(TFmtNode* node) const { TFmtNode::DeleteNode(node); }

TexTree ReadTexTree(TTexTokenSource& source) {
  // One load: MathML islands read inside it add their errors to its own.
  CParseErrorLoad load(kParseErrorsCollect);
  ClearCollectedParseErrors();
  TexTree tree;
  auto* list = new TFmtCompoundNode;
  // The tree owns the list before parsing starts, so an exception from Parse still frees it.
  tree.root.reset(list);
  list->Parse(&source);
  const TObList& errors = GetCollectedParseErrors();
  for (int i = 0; i < errors.GetCount(); ++i)
    tree.errors.push_back(ErrorLine(*static_cast<const TParseError*>(errors.GetAt(i))));
  // The errors are copied as strings first. Emptying the collection before the load ends leaves it
  // no errors to show.
  ClearCollectedParseErrors();
  return tree;
}

TexTree ReadTexTree(const std::string& text, IFmtDocument* document, bool math) {
  TTexTokenSource source("STRING", text.c_str());
  source.SetDocument(document);
  source.SetMath(math);
  return ReadTexTree(source);
}

std::string LaTeXOf(TFmtNode* node) {
  CString text;
  int column = 0;
  // A null node gives an empty string.
  if (node) node->WriteLaTeX(text, column);
  return text.str();
}

std::string PlainTextOf(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text.str();
}

}  // namespace qvtest
