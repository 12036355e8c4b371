// Reading TeX text into a formatted tree the way a document's load does:
// a source over the text (or file) with a document scope, the parse-error
// mode set to collect while the whole text is read into a new horizontal
// list, the errors taken as "error LINE: MESSAGE" lines and the mode
// restored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "format/TFmtCompoundNode.h"

class IFmtDocument;
class TTexTokenSource;

namespace qvtest {

struct DeleteFmtNode {
  void operator()(TFmtNode* node) const;
};
using FmtNodePtr = std::unique_ptr<TFmtNode, DeleteFmtNode>;

struct TexTree {
  FmtNodePtr root;  // a TFmtCompoundNode
  std::vector<std::string> errors;

  TFmtCompoundNode* List() const { return static_cast<TFmtCompoundNode*>(root.get()); }
};

// Reads the whole source (with its document set by the caller).
TexTree ReadTexTree(TTexTokenSource& source);
// Reads a text named "STRING" for the document (none: the global scope);
// with math set the text is read as mathematics.
TexTree ReadTexTree(const std::string& text, IFmtDocument* document, bool math = false);

// What a tree writes as LaTeX and as plain text.
std::string LaTeXOf(TFmtNode* node);
std::string PlainTextOf(TFmtNode* node);

}  // namespace qvtest
