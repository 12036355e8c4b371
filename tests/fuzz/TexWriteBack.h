// A TeX text read as a document's is (a scope of its own, errors
// collected), laid out and drawn on a page, and written back as LaTeX and
// as plain text: the round of the fuzz targets whose write-back must be a
// fixed point (WriteBackFixedPoint.h).
#pragma once

#include <functional>
#include <string>

#include "core/ParseErrors.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "tests/fuzz/WriteBackFixedPoint.h"
#include "tests/support/FormatPass.h"
#include "tex/TTexTokenSource.h"

namespace qvfuzz {

// The LaTeX written of the text's tree once shown.
inline std::string ReadTexShowAndWrite(const std::string& text) {
  TFmtDocumentScope scope;
  TTexTokenSource source("fuzz", text.c_str());
  source.SetDocument(&scope);
  // The TeX target's budget: inputs that spend it (many do) stay fast, and
  // spending it is a path like any other.
  source.GetLoadState().SetExpansionBudget(kFuzzExpansionBudget);
  auto* list = new TFmtCompoundNode;
  {
    // One load, as a document's read: MathML islands add their errors.
    CParseErrorLoad load;
    list->Parse(&source);
    // The end of the load shows the list of errors in a dialog, which lays
    // out and paints its text: an eighth of the time of an input. One
    // input in eight, chosen by its text so that an input always does the
    // same, shows it; the others write the list and take it back.
    if (std::hash<std::string>{}(text) % 8 != 0) {
      CString errors;
      AppendParseErrorListText(errors, GetCollectedParseErrors());
      ClearCollectedParseErrors();
    }
  }
  {
    // Layout deletes and makes nodes of its own (an item's label), and
    // what is written is what was shown.
    qvtest::FormatPass pass(400, 300);
    pass.Begin(&scope);
    pass.LayOutAndDraw(list, 0, 0, false);
  }
  CString latex, plain;
  int column = 0;
  list->WriteLaTeX(latex, column);
  list->GetText(plain);
  TFmtNode::DeleteNode(list);
  return latex.str();
}

// The round of the textree target: the text read, shown and written; what
// was written read, shown and written again. Answers the finding (empty
// where the LaTeX is a fixed point). No rule leaves a difference of the
// LaTeX write-back out.
inline std::string TexTreeRoundFinding(const std::string& text) {
  const std::string first = ReadTexShowAndWrite(text);
  ClearCollectedParseErrors();
  const std::string second = ReadTexShowAndWrite(first);
  ClearCollectedParseErrors();
  // The reader reads bytes up to a NUL as its text.
  return FixedPointFinding(text.substr(0, text.find('\0')), first, second, {});
}

}  // namespace qvfuzz
