// Code boxes and MathML's toggle action: \algemorLink builds a grey box of
// verbatim lines, what follows and a "Type: " line, written back as the
// command while it has that shape (its built nodes once a DOM edit changed
// it); \lispLink shows its display alone; maction's toggle is an
// alternating link.
#include <gtest/gtest.h>

#include <string>

#include "format/TFmtVerticalListNode.h"
#include "interactive/TFmtAltLinkNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

using CodeBoxes = DocumentTest;

// The built nodes do not read back as the box (the list they stand in, the
// lines' block inside an argument): the box writes the command, its lines
// as \verb pieces, and reads back as the same tree.
TEST_F(CodeBoxes, TheCodeBoxWritesTheCommandThatBuiltIt) {
  const struct Row {
    const char* text;
    const char* latex;  // what the document writes (after "\par\n")
  } rows[] = {
      {"\\algemorLink{a\\\\b\\\\}{after}{int}", "\\algemorLink{\\verb|a|\\\\\\verb|b|}{after}{int}"},
      // No type: no line; options are read and dropped.
      {"\\algemorLink[x][y]{a\\\\b}{}{}", "\\algemorLink{\\verb|a|\\\\\\verb|b|}{}{}"},
      // A single token is one line; an empty group none.
      {"\\algemorLink x{}{}", "\\algemorLink{\\verb|x|}{}{}"},
      {"\\algemorLink{}{}{}", "\\algemorLink{}{}{}"},
      {"\\lispLink{(+ 1 2)}{3}", "3"},
      {"\\lispLink[o]{(car x)}{shown text}", "shown text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    Show();
    const std::string outline = DomOutline(node_);
    std::string latex = LaTeX();
    EXPECT_NE(latex.find(row.latex), std::string::npos) << latex;
    EXPECT_EQ(latex.find("lispLink"), std::string::npos);
    // The last line end would be read back as a blank of its own.
    while (!latex.empty() && latex.back() == '\n') latex.pop_back();
    Load(latex);
    EXPECT_EQ(DomOutline(node_), outline) << latex;
  }
  Load("\\lispLink{(+ 1 2)}{3}");
  EXPECT_EQ(Text(), "3");
}

// A box a DOM edit changed writes the nodes it holds.
TEST_F(CodeBoxes, AnEditedBoxWritesItsNodes) {
  Load("\\algemorLink{a\\\\b}{after}{int}");
  auto lists = All<TFmtVerticalListNode>(node_);
  TFmtVerticalListNode* box = nullptr;
  for (TFmtVerticalListNode* list : lists)
    if (list->GetItemCount() == 5) box = list;
  ASSERT_NE(box, nullptr);
  box->removeChild(box->ItemAt(0)->GetInterface());
  const std::string latex = LaTeX();
  EXPECT_EQ(latex.find("algemorLink"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\colorbox{lightgray}{%\n\\begin{verbatim}\na\nb\n\\end{verbatim}%\n}\\smallskip after"),
            std::string::npos)
      << latex;
}

TEST_F(CodeBoxes, MathMLsToggleIsAnAlternatingLink) {
  const struct Row {
    const char* mathml;
    bool link;
  } rows[] = {
      {"<maction actiontype=\"toggle\"><mi>a</mi><mi>b</mi></maction>", true},
      {"<maction actiontype=\"Toggle\"><mi>a</mi><mi>b</mi></maction>", false},
      {"<maction actiontype=\"toggle\"><mi>a</mi></maction>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mathml);
    TMmlNode* element = ParseInlineMathML(dom_.get(), row.mathml);
    ASSERT_NE(element, nullptr);
    FmtNodePtr display(element->MakeFmtNode());
    auto* link = dynamic_cast<TFmtAltLinkNode*>(display.get());
    EXPECT_EQ(link != nullptr, row.link);
    EXPECT_EQ(PlainTextOf(display.get()), "a");
    if (!link) continue;
    EXPECT_EQ(PlainTextOf(link->GetAlternative()), "b");
    link->Activate(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(PlainTextOf(display.get()), "b");
  }
}

}  // namespace
}  // namespace qvtest
