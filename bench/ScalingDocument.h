// An ordinary generated LaTeX article of a given size: sections, paragraphs
// of prose with inline formulas, displayed formulas, itemized and
// enumerated lists and a small table, repeated with numbered sections until
// the text has its size; it ends as a document does.
#pragma once

#include <cstddef>
#include <string>

inline std::string ScalingDocument(size_t bytes) {
  static const char* const kProse =
      "The quick analysis of a system begins with its equations, and the reader who follows the argument "
      "will find that the terms $a_i x^i$ combine into $\\sum_{i=0}^n a_i x^i$ without loss. We write "
      "$f(x) = \\frac{1}{1+x^2}$ and note that its integral over the line is $\\pi$. Further remarks "
      "follow in the next paragraph, where the constants are chosen with care.\n\n";
  static const char* const kDisplay = "$$\\int_0^\\infty e^{-t^2}\\,dt = \\frac{\\sqrt{\\pi}}{2}$$\n\n";
  static const char* const kList =
      "\\begin{itemize}\n\\item First, the bound $|x| < \\epsilon$ holds.\n\\item Second, the sequence "
      "converges.\n\\end{itemize}\n\\begin{enumerate}\n\\item One case.\n\\item Another case with "
      "$\\alpha + \\beta$.\n\\end{enumerate}\n";
  static const char* const kTable =
      "\\begin{tabular}{|l|c|r|}\n\\hline\nName & Value & Error \\\\\n\\hline\nalpha & 1.5 & 0.1 \\\\\n"
      "beta & 2.25 & 0.05 \\\\\n\\hline\n\\end{tabular}\n\n";
  const std::string end = "\\end{document}\n";
  std::string text = "\\documentclass{article}\n\\title{A Generated Article}\n\\author{Bench}\n\\begin{document}\n"
                     "\\maketitle\n";
  text.reserve(bytes + 4096);
  for (int section = 1; text.size() + end.size() < bytes; ++section) {
    text += "\\section{Section " + std::to_string(section) + "}\n";
    for (int k = 0; k < 4; ++k) text += kProse;
    text += kDisplay;
    text += kProse;
    text += kList;
    if (section % 4 == 0) text += kTable;
  }
  return text + end;
}

// A document of plain paragraphs of prose, without formulas, lists or
// tables, of a given size: what a page of running text costs.
inline std::string PlainParagraphs(size_t bytes) {
  static const char* const kParagraph =
      "The quick analysis of a system begins with its equations, and the reader who follows the argument "
      "will find that the terms combine without loss. Further remarks follow in the next paragraph, where "
      "the constants are chosen with care and the bounds are stated once.\n\n";
  const std::string end = "\\end{document}\n";
  std::string text = "\\documentclass{article}\n\\begin{document}\n";
  text.reserve(bytes + 1024);
  while (text.size() + end.size() < bytes) text += kParagraph;
  return text + end;
}
