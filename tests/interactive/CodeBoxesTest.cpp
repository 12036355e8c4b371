// Code boxes and MathML's toggle action: \algemorLink builds a grey box of
// verbatim lines, what follows and a "Type: " line, written back as those
// nodes; \lispLink shows its display alone; maction's toggle is an
// alternating link.
#include <gtest/gtest.h>

#include <string>

#include "interactive/TFmtAltLinkNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/TMmlNode.h"
#include "tests/interactive/InteractiveTestSupport.h"

namespace qvtest {
namespace {

using CodeBoxes = DocumentTest;

TEST_F(CodeBoxes, TheCodeBoxWritesWhatItBuilt) {
  const struct Row {
    const char* text;
    const char* latex;  // what the document writes (after "\par\n")
  } rows[] = {
      {"\\algemorLink{a\\\\b\\\\}{after}{int}",
       "\\smallskip \\colorbox{lightgray}{\n\\begin{verbatim}\na\nb\n\\end{verbatim}\n}\\smallskip after%\n"
       "\\rightline{{Type: \\sf int}}"},
      // No type: no line; options are read and dropped.
      {"\\algemorLink[x][y]{a\\\\b}{}{}",
       "\\smallskip \\colorbox{lightgray}{\n\\begin{verbatim}\na\nb\n\\end{verbatim}\n}\\smallskip"},
      // A single token is one line; an empty group none.
      {"\\algemorLink x{}{}", "\\colorbox{lightgray}{\n\\begin{verbatim}\nx\n\\end{verbatim}\n}"},
      {"\\algemorLink{}{}{}", "\\colorbox{lightgray}{}"},
      {"\\lispLink{(+ 1 2)}{3}", "3"},
      {"\\lispLink[o]{(car x)}{shown text}", "shown text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    Show();
    const std::string latex = LaTeX();
    EXPECT_NE(latex.find(row.latex), std::string::npos) << latex;
    EXPECT_EQ(latex.find("algemorLink"), std::string::npos);
    EXPECT_EQ(latex.find("lispLink"), std::string::npos);
  }
  Load("\\lispLink{(+ 1 2)}{3}");
  EXPECT_EQ(Text(), "3");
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
