// A TeX text read as a document's is (a scope of its own, errors
// collected), laid out and drawn on a page, and written back as LaTeX and
// as plain text: the round of the fuzz targets whose write-back must be a
// fixed point (WriteBackFixedPoint.h).
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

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

// A heading of a level no name of the level table gives
// (\head{foo}{Title}{}, or \head with no level group at all, as at a
// group's end) writes nothing for its command word, only its title: read
// back, the title is a group of the paragraph after it, which writes with
// that paragraph's line ends. Where the input holds such a \head, the
// text that reading writes is then checked on the next round.
inline bool HeadingOfUnnamedLevel(const std::string& input, const std::string&, const std::string&) {
  static const std::regex unnamed(
      R"(\\head(?![A-Za-z@])(?!\s*\{(part|chapter|section|subsection|subsubsection|paragraph|subparagraph)\}))");
  return std::regex_search(input, unnamed);
}

// The round of the textree target: the text read, shown and written; what
// was written read, shown and written again. Answers the finding (empty
// where the LaTeX is a fixed point, or where a rule explains the
// difference and the next round is one).
inline std::string TexTreeRoundFinding(const std::string& text) {
  static const std::vector<TWriteBackRule> kRules = {
      {"kHeadingOfUnnamedLevel", &HeadingOfUnnamedLevel},
  };
  // The reader reads bytes up to a NUL as its text.
  const std::string input = text.substr(0, text.find('\0'));
  const std::string first = ReadTexShowAndWrite(text);
  ClearCollectedParseErrors();
  const std::string second = ReadTexShowAndWrite(first);
  ClearCollectedParseErrors();
  if (std::string finding = FixedPointFinding(input, first, second, kRules); !finding.empty()) return finding;
  if (second == first) return {};
  const std::string third = ReadTexShowAndWrite(second);
  ClearCollectedParseErrors();
  return FixedPointFinding(input, second, third, {});
}

}  // namespace qvfuzz
