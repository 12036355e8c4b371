// What live mathematics writes back reads back as itself: a document is
// read, shown and written as LaTeX; the LaTeX is read again and must give
// the same DOM outline, the same plain text and the same LaTeX. The rows
// are the markup commands, expressions with a display of their own and
// islands of content MathML.
#include <gtest/gtest.h>

#include <string>

#include "core/SymbolTable.h"
#include "mathml/MathMLReader.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

struct Row {
  const char* text;
  const char* written;  // a part of the LaTeX written
};

class LiveWriteBack : public DocumentTest {
 protected:
  struct Written {
    std::string latex;
    std::string outline;
    std::string text;
  };
  Written ReadAndWrite(const std::string& text) {
    Load(text);
    Show();
    return {LaTeX(), DomOutline(node_), Text()};
  }
  // Reads the text, writes it, reads what was written: both readings agree.
  // Answers the first LaTeX. (The document's LaTeX ends its last line,
  // which reads back as a blank of its own: it is left out.)
  std::string RoundTrip(const std::string& text) {
    const Written first = ReadAndWrite(text);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    std::string again = first.latex;
    if (!again.empty() && again.back() == '\n') again.pop_back();
    const Written second = ReadAndWrite(again);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(second.outline, first.outline) << first.latex;
    EXPECT_EQ(second.text, first.text) << first.latex;
    EXPECT_EQ(second.latex, first.latex);
    return first.latex;
  }
  template <size_t N>
  void RoundTripRows(const Row (&rows)[N]) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.text);
      const std::string latex = RoundTrip(row.text);
      EXPECT_NE(latex.find(row.written), std::string::npos) << latex;
    }
  }
};

// The markup commands keep their operators (which are control sequences
// with no children, or characters) and the groups of their arguments.
TEST_F(LiveWriteBack, MarkupCommandsKeepTheirOperatorsAndGroups) {
  const Row rows[] = {
      {"$\\Infix{+}{{a}{b}}$", "\\Infix{+}{{a}{b}}"},
      {"$\\Prefix{-}{x}$", "\\Prefix{-}{x}"},
      {"$\\Infix{=}{{a}{b}}$", "\\Infix{=}{{a}{b}}"},
      {"$\\Infix{\\times}{{a}{b}{c}}$", "\\Infix{\\times }{{a}{b}{c}}"},
      {"$\\Suffix{!}{n}$", "\\Suffix{!}{n}"},
      {"$\\Infix{,}{{a+1}{b}}$", "\\Infix{,}{{a+1}{b}}"},
      {"$\\ColVector{{x+y}{z}}$", "\\ColVector{{x+y}{z}}"},
      {"$\\RowVector{{x}{y+1}}$", "\\RowVector{{x}{y+1}}"},
      {"$\\Vector[\\times]{{a}{b}}$", "\\Vector[\\times ]{{a}{b}}"},
      {"$\\Infix{,}{a b}$", "\\Infix{,}{{a}{b}}"},
      // One argument: bare when it is one item, else braced twice so that
      // its items are not split.
      {"$\\Infix{,}{a}$", "\\Infix{,}{a}"},
      {"$\\Infix{,}{{a+1}}$", "\\Infix{,}{{a+1}}"},
      {"$\\Infix{,}{{{a}}}$", "\\Infix{,}{{{a}}}"},
      {"$\\Infix{,}{{{a}}{b}}$", "\\Infix{,}{{{a}}{b}}"},
      {"$\\Infix{,}{}$", "\\Infix{,}{}"},
      {"$\\Infix{}{{a}{b}}$", "\\Infix{}{{a}{b}}"},
      {"$\\Prefix{\\sin}{{a+b}}$", "\\Prefix{\\sin }{a+b}"},
      {"$\\Prefix{-}{{x}}$", "\\Prefix{-}{x}"},
      {"$\\Prefix{-}{{{x}}}$", "\\Prefix{-}{{{x}}}"},
      {"$\\Paren{{{x}}}$", "\\Paren{{{x}}}"},
      {"$\\Fraction{a+b}{{c}}$", "\\Fraction{a+b}{c}"},
      {"$\\Matrix{{1}{2}}$", "\\Matrix{{1}{2}}"},
  };
  RoundTripRows(rows);
}

// An expression with a display of its own writes that display, in braces
// where a "]" of its own cannot end the option.
TEST_F(LiveWriteBack, ExpressionsWriteTheirOwnDisplay) {
  const Row rows[] = {
      {"$\\Apply{f}[\\Fraction{\\Arg[1]}{\\Arg[2]}]{{x}{y}}$", "\\Apply{f}[{\\Fraction{\\Arg[1]}{\\Arg[2]}}]{{x}{y}}"},
      {"$\\Apply{g}[\\Arg[1]!]{x}$", "\\Apply{g}[{\\Arg[1]!}]{x}"},
      {"$\\Apply{g}[{a]b}]{x}$", "\\Apply{g}[{a]b}]{x}"},
      {"$\\Apply{h}[]{x}$", "\\Apply{h}[{}]{x}"},
      {"$\\Apply{+}{{a}{\\Apply{f}[\\Paren{\\Arg[1]}]{b}}}$", "\\Apply{f}[{\\Paren{\\Arg[1]}}]{b}"},
  };
  RoundTripRows(rows);
}

// An island of content MathML writes its MathML, which reads back to the
// same tree; one of presentation MathML alone writes the formula it shows.
TEST_F(LiveWriteBack, ContentMathMLIslandsWriteTheirMathML) {
  const char* const islands[] = {
      "<math><apply><eq/><apply><plus/><ci>a</ci><cn>2</cn></apply><apply><sin/><ci>x</ci></apply></apply></math>",
      "<math><mrow><mi>y</mi><mo>=</mo><apply><plus/><ci>&alpha;</ci><cn type=\"integer\" base=\"16\">1F</cn>"
      "</apply></mrow></math>",
      "<math><apply><minus/><ci>\xc3\xa9</ci><ci>a&#60;b</ci><ci>&lt;</ci></apply></math>",
      "<math><semantics><apply><plus/><ci>a</ci><ci>b</ci></apply><annotation encoding=\"Maple\">a+b</annotation>"
      "</semantics></math>",
      "<math><apply><int/><bvar><ci>x</ci></bvar><lowlimit><cn>0</cn></lowlimit><uplimit><cn>1</cn></uplimit>"
      "<ci>f</ci></apply></math>",
      "<math><set><ci mathvariant='bold' title='a &quot;b&quot; &amp; c'>S</ci></set></math>",
      // Repaired on reading: the repair reads back as itself.
      "<math><apply><sin/></apply><apply><forall/><ci>p</ci></apply></math>",
  };
  for (const char* island : islands) {
    SCOPED_TRACE(island);
    const std::string latex = RoundTrip(std::string("A \\beginMathML") + island + "\\end{MathML} and more.");
    EXPECT_NE(latex.find("\\beginMathML<math>"), std::string::npos) << latex;
    EXPECT_NE(latex.find("</math>\\end{MathML}"), std::string::npos) << latex;
    EXPECT_EQ(latex.find("\\Apply"), std::string::npos) << latex;
  }
  const Written presentation = ReadAndWrite("\\beginMathML<math><mi>x</mi><mo>+</mo><mn>1</mn></math>\\end{MathML}");
  EXPECT_NE(presentation.latex.find("$x+1$"), std::string::npos) << presentation.latex;
}

// What a DOM client puts into a content island is written so that it
// reads back: no text can end the block, no attribute its quotes, whatever
// bytes they hold. Text that XML carries reads back as it stands (white
// space next to an escaped character aside, which the reader trims); a
// byte it cannot carry reads back as U+FFFD.
TEST_F(LiveWriteBack, WhatTheDomPutsInAnIslandCannotEndItsBlock) {
  const struct {
    const char* data;
    bool exact;
  } rows[] = {
      {"x\\end{MathML}y", true}, {"\\endMathML", true},  {"a\\endMathMLb", true}, {"<![CDATA[", true},
      {"]]>", true},              {"\"'&amp;&", true},     {"tab\there", true},      {"%comment", true},
      {"&alpha;", true},          {"a\r\nb", false},       {"\x01\x7f", false},      {"\xff\xfe", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QuotedText(row.data));
    TFmtMmlNode* island = CreateInlineMathMLNode(dom_.get(), "<math><apply><plus/><ci>a</ci><ci>b</ci></apply></math>");
    auto* apply = CheckedCast<TMmlElementNode>(CheckedCast<TMmlElementNode>(island->GetMathMLRoot())->ChildAt(0));
    auto* ci = CheckedCast<TMmlElementNode>(apply->ChildAt(1));
    CheckedCast<TMmlPCDataNode>(ci->ChildAt(0))->setData(row.data);
    ci->setAttribute("title", row.data);
    CString written("\\par\n");
    int column = 0;
    island->WriteLaTeX(written, column);
    TFmtNode::DeleteNode(island);
    std::string latex = written.str() + " END";
    EXPECT_EQ(latex.find('\\', 6), latex.find("\\end{MathML} END")) << latex;
    Load(latex);
    ASSERT_TRUE(errors_.empty()) << errors_.front() << "\n" << latex;
    std::vector<TFmtMmlNode*> read = All<TFmtMmlNode>(node_);
    ASSERT_EQ(read.size(), 1u) << latex;
    EXPECT_NE(Text().find("END"), std::string::npos) << Text();
    auto* readApply = CheckedCast<TMmlElementNode>(CheckedCast<TMmlElementNode>(read[0]->GetMathMLRoot())->ChildAt(0));
    ASSERT_NE(readApply, nullptr) << latex;
    auto* readCi = CheckedCast<TMmlElementNode>(readApply->ChildAt(1));
    ASSERT_NE(readCi, nullptr) << latex;
    std::string readData;
    for (int i = 0; i < readCi->ChildCount(); ++i)
      if (auto* data = CheckedCast<TMmlPCDataNode>(readCi->ChildAt(i))) readData += data->getData();
    if (row.exact) {
      EXPECT_EQ(readData, row.data);
    }
    if (row.exact || std::string(row.data) == "a\r\nb") {
      EXPECT_STREQ(readCi->getAttribute("title"), row.data);
    }
    EXPECT_EQ(BriefMathMLTree(readApply->ChildAt(2)), "ci[\"b\"]");
  }
}

}  // namespace
}  // namespace qvtest
