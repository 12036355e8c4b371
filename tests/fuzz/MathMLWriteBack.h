// The round of the mmldisplay fuzz target: a text read into a MathML
// island (errors collected), laid out and drawn on a small page, written
// back as LaTeX and as MathML, its tree copied, and freed. The MathML the
// writer made of the laid-out island must read back without a parse error
// (the writer makes only well-formed text), and the write-back is a fixed
// point (WriteBackFixedPoint.h): the MathML, shown in an island and
// written again, is the same text (for content MathML the second time, see
// below); the LaTeX, read as TeX, shown and written, then read and written
// once more, is the same text the second time, and the first time too
// unless a rule below says why not.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "core/ObLists.h"
#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/MathMLSource.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlNode.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/fuzz/WriteBackFixedPoint.h"
#include "tests/support/FormatPass.h"

namespace qvfuzz {

struct Written {
  std::string latex;
  std::string mathml;
};

// Shows the text in an island of a document of its own, lays it out and
// draws it, and answers its LaTeX and its MathML.
inline Written ShowAndWrite(const std::string& text) {
  XDocument document;
  TFmtMmlNode* island = CreateInlineMathMLNode(&document, text.c_str());
  if (!island) __builtin_trap();
  {
    qvtest::FormatPass pass(200, 100);
    pass.LayOutAndDraw(island, 0, 0, false);
  }
  CString latex, mathml;
  int column = 0;
  island->WriteLaTeX(latex, column);
  island->WriteMathML(mathml, 0);
  // The tree is copied once laid out and written. Copying the island would
  // also show the copy anew, which is the display made above.
  TMmlNode::DeleteNode(island->GetMathMLRoot()->Duplicate());
  TFmtNode::DeleteNode(island);
  return {latex.str(), "<math>" + mathml.str() + "\n</math>"};
}

inline bool IsContentLaTeX(const std::string& latex) { return latex.rfind("\\beginMathML", 0) == 0; }

// An island of presentation MathML writes its LaTeX as TeX's mathematics;
// read as TeX, that text is no island but TeX's own formula, whose nodes
// write with TeX's forms (a MathML token's variant as a font command, an
// operator's spacing as TeX's). What that formula writes is then a fixed
// point of its own, checked apart. An island that holds content MathML
// writes its source, which reads back as an island.
inline bool IslandLaTeXReadAsTeX(const std::string&, const std::string& first, const std::string&) {
  return !IsContentLaTeX(first);
}

inline const std::vector<TWriteBackRule> kIslandLaTeXRules = {
    {"kIslandLaTeXReadAsTeX", &IslandLaTeXReadAsTeX},
};
// An element the reader does not know is shown as its content in a red,
// bold box, written \mbox{{\color{red}\bf ...}}: 24 bytes for an element of
// three when its end tag is missing (<a>, closed by the end of the text),
// one box in another to MathML's nesting bound. Read as TeX, the boxes
// past TeX's own grouping bound are text, each written by its characters'
// codes in some 70 bytes. The island's LaTeX, and the TeX read from it,
// keep to this factor.
inline constexpr size_t kIslandLaTeXGrowth = 16;
// An island of content MathML writes its MathML as the presentation its
// display shows (an application as its operator and parenthesised
// arguments in rows, a bound variable as a subscript); read back, that is
// presentation MathML, which writes by the presentation forms (rows of
// one element dropped, operators as the reader's entities). What that
// writes is then a fixed point of its own, checked apart.
inline bool ContentWrittenAsPresentation(const std::string& input, const std::string&, const std::string&) {
  XDocument document;
  TMmlNode* root = ParseInlineMathML(&document, input.c_str());
  const bool content = root && HoldsContentMathML(root);
  if (root) TMmlNode::DeleteNode(root);
  return content;
}

// A token whose text is blanks only (a reader made it of an entity, or of
// a blank the display stands for) writes them as they are; MathML's
// readers take the blanks at the ends of a token's text away, so it reads
// back empty. No text of blanks reads back as blanks.
inline bool BlankTokenTrimmed(const std::string&, const std::string& first, const std::string&) {
  static const std::regex blankToken("<(mi|mn|mo|mtext|ms)( [^>]*)?>[ \t\n]+</");
  return std::regex_search(first, blankToken);
}

// Content MathML written as its presentation: every element, however
// short, writes the form its display shows, and one a repair marks writes
// its message too (an empty bound variable, seven bytes, shows as a
// partial derivative over "<invalid bound variable/>": some 150 bytes).
// That stays within a constant per element, larger than the factor of a
// text written in the form it was read in; the source the island writes
// as LaTeX keeps to that factor.
inline constexpr size_t kContentPresentationGrowth = 32;

inline const std::vector<TWriteBackRule> kMathMLRules = {
    {"kContentWrittenAsPresentation", &ContentWrittenAsPresentation},
    {"kBlankTokenTrimmed", &BlankTokenTrimmed},
};
inline const std::vector<TWriteBackRule> kPresentationRules = {
    {"kBlankTokenTrimmed", &BlankTokenTrimmed},
};
inline const std::vector<TWriteBackRule> kTexRules = {};


// The whole round for the text of an input (read up to a NUL): empty
// where it holds, else the finding.
inline std::string MathMLDisplayRoundFinding(const std::string& text) {
  const std::string input = text.substr(0, text.find('\0'));
  const Written first = ShowAndWrite(text);
  ClearCollectedParseErrors();
  {
    XDocument document;
    TMmlNode* root = ParseInlineMathML(&document, first.mathml.c_str());
    const bool read = root && GetCollectedParseErrors().IsEmpty();
    if (root) TMmlNode::DeleteNode(root);
    if (!read) {
      ClearCollectedParseErrors();
      return "write-back: the written MathML does not read without an error\n  [" + Excerpt(first.mathml, 0) + "]\n";
    }
  }
  ClearCollectedParseErrors();
  const Written second = ShowAndWrite(first.mathml);
  ClearCollectedParseErrors();
  const bool content = ContentWrittenAsPresentation(input, first.mathml, second.mathml);
  const size_t growth = content ? kContentPresentationGrowth : kGrowthFactor;
  if (std::string finding = FixedPointFinding(input, first.mathml, second.mathml, kMathMLRules, growth);
      !finding.empty())
    return finding;
  if (second.mathml != first.mathml) {
    const Written third = ShowAndWrite(second.mathml);
    ClearCollectedParseErrors();
    if (std::string finding = FixedPointFinding(input, second.mathml, third.mathml, kPresentationRules, growth);
      !finding.empty())
    return finding;
  }
  const std::string tex = ReadTexShowAndWrite(first.latex);
  ClearCollectedParseErrors();
  if (std::string finding = FixedPointFinding(input, first.latex, tex, kIslandLaTeXRules, kIslandLaTeXGrowth);
      !finding.empty())
    return finding;
  const std::string again = ReadTexShowAndWrite(tex);
  ClearCollectedParseErrors();
  if (std::string finding = FixedPointFinding(input, tex, again, kTexRules, kIslandLaTeXGrowth); !finding.empty())
    return finding;
  return {};
}

}  // namespace qvfuzz
