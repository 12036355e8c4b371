// The plain text of a document (what copying as text and Find use): what a
// person sees, in reading order, blocks a line each. Nothing shown is left
// out (notes, floats, lists of figures, equation numbers, escaped
// characters) and nothing unseen goes in (labels, counters, colours, the
// document class).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

// The body's plain text after the text was read into a document and laid
// out once (lists of figures are built by the layout).
std::string ShownText(const std::string& source) {
  auto* node = new TFmtDocumentNode;
  auto dom = std::make_unique<XDocument>(node->GetInterface());
  node->SetParent(dom.get());
  TexTree tree = ReadTexTree(source, node, false);
  node->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  {
    FormatPass pass(800, 600);
    pass.Begin(node);
    pass.LayOutAndDraw(node, 0, 0, false);
  }
  std::string text = PlainTextOf(node->GetBody());
  TFmtNode::DeleteNode(node);
  dom.reset();
  return text;
}

TEST(PlainText, IsWhatAPersonSeesBlockByBlock) {
  const struct {
    const char* source;
    const char* text;
  } rows[] = {
      // Headings and paragraphs are blocks of their own.
      {"\\section{Intro}world", "Intro\nworld"},
      {"one\\par two", "one\ntwo"},
      // A note's text follows its mark.
      {"x\\footnote{note}", "x1 note"},
      // Figures show their material and captions; a list of figures its
      // title and entries.
      {"\\begin{figure}body\\caption{Cap}\\end{figure}", "body\nFigure 1: Cap"},
      {"\\listoffigures\\begin{figure}a\\caption{One}\\end{figure}\\begin{figure}b\\caption{Two}\\end{figure}",
       "List of Figures\n1. One\n2. Two\na\nFigure 1: One\nb\nFigure 2: Two"},
      // Annotations show their content as a tooltip.
      {"a\\note{hidden words} b", "ahidden words b"},
      // Equation numbers are seen.
      {"$$ a+b \\eqno (1) $$", "a+b (1)"},
      {"$$ a \\leqno 2 $$", "2 a"},
      // Escaped characters print themselves.
      {"\\{x\\} a\\_b \\& \\%", "{x} a_b & %"},
      // Set-up commands show nothing of their arguments.
      {"a\\label{sec:x}b", "ab"},
      {"\\newcounter{cnt}\\setcounter{cnt}{3}\\addtocounter{cnt}{1}\\stepcounter{cnt}c", "c"},
      {"\\documentclass{article}\\usepackage{color}d", "d"},
      {"\\colorbox{red}{boxed} \\fcolorbox{red}{blue}{framed} \\color{green}e", "boxed framed e"},
  };
  for (const auto& row : rows) EXPECT_EQ(ShownText(row.source), row.text) << row.source;
}

}  // namespace
}  // namespace qvtest
