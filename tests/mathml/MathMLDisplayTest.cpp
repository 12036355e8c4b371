// How presentation MathML shows and is written back: the formatted nodes
// each element builds, the island that carries a MathML tree in the
// formatted tree (its DOM face and its rebuilding after edits), the TeX
// commands that make islands, and the MathML writer of the formatted nodes.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/ParseErrors.h"
#include "core/TXmlScanner.h"
#include "core/DomInterface.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtDisplayMathNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtRootNode.h"
#include "math/TFmtScriptedNode.h"
#include "mathml/MathMLEntities.h"
#include "mathml/MathMLReader.h"
#include "mathml/MathMLSource.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlTokenNodes.h"
#include "tests/mathml/IslandTestSupport.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/RecordingParseErrorUi.h"
#include "tests/support/TestDocument.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

QVDomNode* Child(QVDomNode* n, int i) { return n->table->getChildNodes(n)->table->item(n->table->getChildNodes(n), i); }

// The written MathML of every formula of a TeX text, laid out once.
std::string WrittenOfTeX(const std::string& tex) {
  TexTree tree = ReadTexTree(tex, nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -400, false);
  return WriteFormulasAsMathML(tree.root.get());
}

// The written MathML of every formula of a TeX text, never laid out.
std::string WrittenOfUnlaidTeX(const std::string& tex) {
  TexTree tree = ReadTexTree(tex, nullptr);
  return WriteFormulasAsMathML(tree.root.get());
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\n";
  return out;
}

std::string LaTeX(TFmtNode* node) { return LaTeXOf(node); }

// A TeX text, the MathML trees of the islands it makes (one a line), and
// its plain text.
struct IslandRow {
  const char* tex;
  const char* trees;
  const char* text;
};

// The MathML trees of the islands among a tree's outermost formulas, one a
// line.
std::string IslandTrees(TFmtNode* root) {
  std::string trees;
  for (TFmtNode* formula : OutermostFormulas(root))
    if (auto* island = CheckedCast<TFmtMmlNode>(formula)) trees += BriefMathMLTree(island->GetMathMLRoot()) + "\n";
  return trees;
}

// ----- The writer -----

TEST(MathMLWriter, TeXFormulasWriteTheirElements) {
  struct Row {
    const char* tex;
    std::string mathml;
  } rows[] = {
      {"$\\frac{a+1}{b}$", Lines({"<math>", "  <mfrac>", "    <mrow>", "      <mi>a</mi>", "      <mo>+</mo>",
                                  "      <mn>1</mn>", "    </mrow>", "    <mi>b</mi>", "  </mfrac>", "</math>"})},
      {"$\\left( x \\right]$", Lines({"<math>", "  <mrow>", "    <mo fence=\"true\" stretchy=\"true\">(</mo>",
                                     "    <mi>x</mi>", "    <mo fence=\"true\" stretchy=\"true\">]</mo>", "  </mrow>",
                                     "</math>"})},
      {"$x^2$", Lines({"<math>", "  <msup>", "    <mi>x</mi>", "    <mn>2</mn>", "  </msup>", "</math>"})},
      {"$\\sqrt[n]{x}$", Lines({"<math>", "  <mroot>", "    <mi>x</mi>", "    <mi>n</mi>", "  </mroot>", "</math>"})},
      {"$\\sqrt{x}$", Lines({"<math>", "  <msqrt>", "    <mi>x</mi>", "  </msqrt>", "</math>"})},
      {"$\\sum\\limits_{i}$", Lines({"<math>", "  <munder>", "    <mo>&sum;</mo>", "    <mi>i</mi>", "  </munder>",
                                     "</math>"})},
      {"$a_i^2$", Lines({"<math>", "  <msubsup>", "    <mi>a</mi>", "    <mi>i</mi>", "    <mn>2</mn>",
                         "  </msubsup>", "</math>"})},
      // Escaped specials and braces read back as themselves.
      {"$\\&<\\{$", Lines({"<math>", "  <mi>&amp;</mi>", "  <mo>&lt;</mo>", "  <mo>{</mo>", "</math>"})},
      // Formulas inside others are written with them; two formulas two
      // blocks.
      {"$a$ and $b$", Lines({"<math>", "  <mi>a</mi>", "</math>", "<math>", "  <mi>b</mi>", "</math>"})},
  };
  for (const Row& row : rows) EXPECT_EQ(WrittenOfTeX(row.tex), row.mathml) << row.tex;
}

// Typical formulas write what a MathML reader expects: function names as
// mi with their text, operators and fences as mo, spaces as mspace,
// accents as mover with accent="true", alphabets as mathvariant; no
// placeholder stands for anything that has a MathML form, and what is
// written reads back without a message.
TEST(MathMLWriter, TypicalFormulasWriteTheirMathMLForms) {
  struct Row {
    const char* tex;
    std::vector<const char*> fragments;  // each on a line of its own
  } rows[] = {
      {"$\\sin x + \\cos^2\\theta$", {"<mi>sin</mi>", "<mi>cos</mi>", "<mo>+</mo>", "<mi>&theta;</mi>"}},
      {"$\\lim_{n\\to\\infty} a_n$", {"<munder>", "<mi>lim</mi>", "<mo>&rarr;</mo>", "<mi>&infin;</mi>"}},
      {"$\\log_2 n$", {"<msub>", "<mi>log</mi>"}},
      {"$a-b$", {"<mi>a</mi>", "<mo>-</mo>", "<mi>b</mi>"}},
      {"$a \\leq b \\neq c \\in A$", {"<mo>&le;</mo>", "<mo>&ne;</mo>", "<mo>&in;</mo>"}},
      {"$\\alpha\\partial\\nabla\\infty$", {"<mi>&alpha;</mi>", "<mi>&part;</mi>", "<mi>&nabla;</mi>", "<mi>&infin;</mi>"}},
      {"$\\sum_{i=1}^n \\int_0^1$", {"<mo>&sum;</mo>", "<mo>&int;</mo>"}},
      {"$1,\\ldots,n \\cdots \\vdots \\ddots$", {"<mo>,</mo>", "<mo>&hellip;</mo>", "<mo>&ctdot;</mo>", "<mo>&vellip;</mo>",
                                             "<mo>&dtdot;</mo>"}},
      {"$f'(x)$", {"<msup>", "<mo>&prime;</mo>", "<mo>(</mo>", "<mo>)</mo>"}},
      {"$[a;b]!$", {"<mo>[</mo>", "<mo>;</mo>", "<mo>]</mo>", "<mo>!</mo>"}},
      {"$|x| \\| y \\|$", {"<mo>|</mo>", "<mo>&#x2016;</mo>"}},
      {"$\\vec{v} \\hat{x} \\breve{a} \\check{a} \\bar{z} \\tilde{w} \\dot{x} \\ddot{y}$",
       {"<mover accent=\"true\">", "<mo>&#x2192;</mo>", "<mo>&#x5E;</mo>", "<mo>&#x2D8;</mo>", "<mo>&#x2C7;</mo>",
        "<mo>&#xAF;</mo>", "<mo>&#x7E;</mo>", "<mo>&#x2D9;</mo>", "<mo>&#xA8;</mo>"}},
      {"$\\overline{AB} \\underline{x}$", {"<mover accent=\"true\">", "<munder accentunder=\"true\">", "<mo>&#x5F;</mo>"}},
      {"$\\overbrace{a+b}^{n} \\underbrace{x}_{k}$", {"<mover>", "<mo>&#x23DE;</mo>", "<munder>", "<mo>&#x23DF;</mo>"}},
      {"$\\mathbf{R} \\mathrm{d}x \\mathcal{L} \\mathit{ab}$",
       {"<mi mathvariant=\"bold\">R</mi>", "<mi mathvariant=\"normal\">d</mi>", "<mi mathvariant=\"script\">L</mi>",
        "<mi mathvariant=\"italic\">ab</mi>"}},
      {"${\\bf x} y$", {"<mi mathvariant=\"bold\">x</mi>", "<mi>y</mi>"}},
      {"$a\\,b\\quad c\\qquad d$", {"<mspace width=\"0.2778em\"/>", "<mspace width=\"1em\"/>", "<mspace width=\"2em\"/>"}},
      {"$\\bigl( x \\Bigr]$", {"<mo minsize=\"1.25em\" maxsize=\"1.25em\">(</mo>",
                              "<mo minsize=\"1.875em\" maxsize=\"1.875em\">]</mo>"}},
      {"$\\text{if } x \\operatorname{rank} A$", {"<mtext>if</mtext>", "<mi>rank</mi>"}},
      {"$\\binom{n}{k}$", {"<mo>(</mo>", "<mfrac linethickness=\"0\">", "<mo>)</mo>"}},
      {"${a \\atop b}$", {"<mfrac linethickness=\"0\">"}},
      {"$\\overset{*}{=} \\underset{x}{\\max}$", {"<mover>", "<mo>*</mo>", "<munder>", "<mi>max</mi>"}},
      {"$\\not= \\not\\in$", {"<mo>=&#x338;</mo>", "<mo>&#x2208;&#x338;</mo>"}},
      {"$\\phantom{x}\\boxed{y}$", {"<mphantom>", "<menclose notation=\"box\">"}},
      // Names that are macros or nothing here, made primitives by the
      // document, still write their alphabets and text.
      {"\\newQuorvexPrimitive{mathfrak}{a}\\newQuorvexPrimitive{textnormal}{a}$\\mathfrak{g}\\textnormal{n}$",
       {"<mi mathvariant=\"fraktur\">g</mi>", "<mtext>n</mtext>"}},
      {"$\\frac{\\sqrt{\\pi}}{2}$", {"<mfrac>", "<msqrt>", "<mi>&pi;</mi>"}},
      {"$\\left\\langle x \\right\\rangle$",
       {"<mo fence=\"true\" stretchy=\"true\">&#x27E8;</mo>", "<mo fence=\"true\" stretchy=\"true\">&#x27E9;</mo>"}},
      {"$\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$", {"<mtable>", "<mtd>"}},
      {"$\\forall x \\exists y \\neg p$", {"<mo>&forall;</mo>", "<mo>&exist;</mo>"}},
      {"$a \\times b \\pm c \\cdot d$", {"<mo>&times;</mo>", "<mo>&plusmn;</mo>", "<mo>&sdot;</mo>"}},
      {"$\\displaystyle x$", {"<mi>x</mi>"}},
      {"$\\undefinedcommand$", {"<merror>", "<mtext>\\undefinedcommand</mtext>"}},
  };
  for (const Row& row : rows) {
    const std::string written = WrittenOfTeX(row.tex);
    for (const char* fragment : row.fragments)
      EXPECT_NE(written.find(std::string(fragment) + "\n"), std::string::npos) << row.tex << ": " << fragment << "\n"
                                                                             << written;
    for (const char* placeholder : {"CSEQ", "GENERIC", "UNKNOWN", "CCHAR"})
      EXPECT_EQ(written.find(placeholder), std::string::npos) << row.tex << "\n" << written;
    RecordingParseErrorUi ui;
    const int mode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    Island again(written);
    SetParseErrorMode(mode);
    EXPECT_TRUE(GetCollectedParseErrors().IsEmpty()) << written;
    ClearCollectedParseErrors();
  }
}

// A TeX minus and MathML's own <mo>-</mo> are the same operator, written
// as <mo> and read back as the same.
TEST(MathMLWriter, MinusRoundTripsAsAnOperator) {
  EXPECT_NE(WrittenOfTeX("$a-b$").find("<mo>-</mo>"), std::string::npos);
  Island island("<math><mi>a</mi><mo>-</mo><mi>b</mi></math>");
  const std::string once = island.Written();
  EXPECT_NE(once.find("<mo>-</mo>"), std::string::npos) << once;
  EXPECT_EQ(once.find("<mi>"), once.find("<mi>a</mi>")) << once;
  Island again(once);
  EXPECT_EQ(again.Written(), once);
}

TEST(MathMLWriter, ScriptElementsDependOnPlacementNotOnLayout) {
  // \limits and \nolimits decide by themselves; automatic placement by the
  // last layout (none yet: scripts beside).
  struct Row {
    const char* tex;
    const char* unlaid;
    const char* laid;
  } rows[] = {
      {"$\\sum\\limits_i$", "munder", "munder"},
      {"$\\sum\\nolimits_i$", "msub", "msub"},
      {"$x\\limits^i$", "mover", "mover"},
      {"$x_i$", "msub", "msub"},
  };
  for (const Row& row : rows) {
    EXPECT_NE(WrittenOfUnlaidTeX(row.tex).find(std::string("<") + row.unlaid + ">"), std::string::npos) << row.tex;
    EXPECT_NE(WrittenOfTeX(row.tex).find(std::string("<") + row.laid + ">"), std::string::npos) << row.tex;
  }
}

TEST(MathMLWriter, LeafTextAndAttributesReadBack) {
  // Leaves write "&", "<", ">" beside other characters as character
  // references, which read back as text of the one token, and
  // Windows-1252 bytes as character references; attributes escape their
  // quote.
  TFmtSequenceNode run("a&b\xE9<");
  CString text;
  run.WriteMathML(text, 0);
  EXPECT_EQ(text.str(), "\n<mi>a&#x26;b&#xE9;&#x3C;</mi>");
  TFmtCharacterNode euro('\x80');
  text.Empty();
  euro.WriteMathML(text, 2);
  EXPECT_EQ(text.str(), "\n  <mi>&#x20AC;</mi>");
  // Fences are operators of a row; the empty delimiter an empty one.
  const std::string fence = "<mo fence=\"true\" stretchy=\"true\">";
  EXPECT_EQ(WrittenOfTeX("$\\left. x \\right.$"),
            Lines({"<math>", "  <mrow>", ("    " + fence + "</mo>").c_str(), "    <mi>x</mi>",
                   ("    " + fence + "</mo>").c_str(), "  </mrow>", "</math>"}));
  EXPECT_NE(WrittenOfTeX("$\\left< x \\right>$").find(fence + "&lt;</mo>"), std::string::npos);
  EXPECT_NE(WrittenOfTeX("$\\left< x \\right>$").find(fence + "&gt;</mo>"), std::string::npos);
  EXPECT_NE(WrittenOfTeX("$\\left\\{ x \\right\\|$").find(fence + "{</mo>"), std::string::npos);
  EXPECT_NE(WrittenOfTeX("$\\left\\{ x \\right\\|$").find(fence + "&#x2016;</mo>"), std::string::npos);
}

// A text box writes the characters its control sequences stand for, not
// their names: nothing of the text is lost.
TEST(MathMLWriter, TextBoxWritesTheCharactersOfItsControlSequences) {
  Island island("<math><mtext>a&#x3B1;b&#xBD;c&#x2200;d&#xBF;</mtext></math>");
  const std::string written = island.Written();
  EXPECT_NE(written.find("<mtext>a&#x3B1;b&#xBD;c&#x2200;d&#xBF;</mtext>"), std::string::npos) << written;
  EXPECT_NE(WrittenOfTeX("$\\text{x \\alpha y}$").find("<mtext>x &#x3B1;y</mtext>"), std::string::npos);
}

// A character that neither the fonts nor a control sequence show is shown
// by its code in red; written as MathML it is the character again, in a
// text, an identifier or an operator, alone or beside others. The
// replacement character a broken byte was read as stays that character.
// A reference to no character is shown in red as it stands and written as
// that text, also as a script.
TEST(MathMLWriter, CharactersShownByTheirCodesAreWrittenAsTheCharacters) {
  const struct {
    const char* read;
    const char* written;
  } rows[] = {
      {"<math><mtext>a\xE4\xB8\x80" "b</mtext></math>", "<mtext>a&#x4E00;b</mtext>"},
      {"<math><mtext>&#x4E00;&#x4E01; x</mtext></math>", "<mtext>&#x4E00;&#x4E01; x</mtext>"},
      {"<math><mi>&#x4E01;</mi></math>", "<mi>&#x4E01;</mi>"},
      {"<math><mi>&#x4E01;&#x10348;</mi></math>", "<mi>&#x4E01;&#x10348;</mi>"},
      {"<math><mo>&#x4E03;</mo></math>", "<mi>&#x4E03;</mi>"},
      {"<math><mtext>a&#xFFFD;b</mtext></math>", "<mtext>a&#xFFFD;b</mtext>"},
      {"<math><mtext>a\xE2\x82</mtext></math>", "<mtext>a&#xFFFD;</mtext>"},
      {"<math><mi>&foo;</mi></math>", "<mtext>&amp;foo;</mtext>"},
      {"<math><msubsup><mi>x</mi><mi>&foo;</mi><mi>&#x4E00;</mi></msubsup></math>",
       "<msubsup>\n    <mi>x</mi>\n    <mtext>&amp;foo;</mtext>\n    <mi>&#x4E00;</mi>\n  </msubsup>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.read);
    const std::string written = Island(row.read).Written();
    EXPECT_NE(written.find(row.written), std::string::npos) << written;
    EXPECT_EQ(written.find("0x"), std::string::npos) << written;
    EXPECT_EQ(written.find("GENERIC"), std::string::npos) << written;
    EXPECT_EQ(Island(written).Written(), written);
  }
}

TEST(MathMLWriter, ReadBackGivesTheSameMathML) {
  // What the writer makes from a MathML text reads back into an island
  // that writes the same.
  for (const char* text :
       {"<math><mfrac><mrow><mi>x</mi><mo>+</mo><mi>a</mi></mrow><mn>2</mn></mfrac></math>",
        "<math><mrow><mi>&amp;</mi><mo>&lt;</mo></mrow></math>", "<math><msqrt><mi>x</mi></msqrt></math>",
        "<math><munder><mi>x</mi><mi>y</mi></munder></math>", "<math><mi>\xC3\xA9</mi></math>"}) {
    Island first(text);
    const std::string written = first.Written();
    Island second(written);
    EXPECT_EQ(second.Written(), written) << text;
  }
}

// Write-back is a fixed point: a MathML text shown in an island and
// written, read again and written, gives the same MathML; an island of
// content MathML writes its presentation, which is then a fixed point of
// its own, and its LaTeX (its source in a block), read as TeX and written,
// is the same text. Each row is a text whose second write once differed.
TEST(MathMLWriter, WriteBackIsAFixedPoint) {
  const char* const texts[] = {
      // A table's empty cell, and a cell that fills a short row.
      "<math><mtable><mtr><mtd/><mtd><mi>a</mi></mtd></mtr></mtable></math>",
      "<math><mtable><mi>x</mi><mtr><mtd><mi>a</mi></mtd><mtd/></mtr></mtable></math>",
      // A blank between a reference and the text after it.
      "<math><mtext>(R, R) -&gt; R</mtext></math>",
      "<math><mi>a &lt; b</mi><mo> &amp; </mo></math>",
      // Text of a content island split where references or CDATA stood.
      "<math><ci><![CDATA[a<b\\endMathML ]]&gt;]]></ci></math>",
      "<math><list><ci>&alpha;&#60;&#x00E9;\\</ci><ci>a&#60;b</ci></list></math>",
      // Repairs of content: a child the element lacks is no part of what
      // was read.
      "<math><apply/></math>",
      "<math><apply><partialdiff/><bvar/><bvar/><ci>f</ci></apply></math>",
      "<math><apply><forall/><ci>x</ci></apply></math>",
      // Markup kept as text of a token.
      "<math><mi><![CDATA[a<b>c&d]]></mi><mtext><![CDATA[<x>]]></mtext></math>",
      // Bytes that are no UTF-8 in a token.
      "<math><mi>\xC3\x28\xED\xA0\x80\xF4\x90\x80\x80\xFF</mi><mtext>\xE2\x82</mtext></math>",
      // A repaired element shows its text in a text box: a character shown
      // by a control sequence (a Greek letter, a sign, an inverted
      // question mark) is written as its character, and no blank is left
      // at the end of the text or doubled beside a reference.
      "<h>&#x3B1",
      "<m>&amp;\xFF",
      "<h>a  &amp;alpha; &#xBF;&#xBD;&#x2200; </h>",
      // White space beside references and inside CDATA sections: runs,
      // tabs, line ends and an empty line read back as written.
      "<math><ci><![CDATA[a  &x\t<\\end \n  b]]></ci></math>",
      "<math><ci><![CDATA[h>\n\n>]]></ci><ci><![CDATA[<\n\n\t\n]]>&amp;\n\nb</ci></math>",
      // A table held by a token is repaired as any table: its cell of two
      // items is one row, written as it reads back.
      "<math><mi><mtable><mtd><mi>a</mi><mi>b</mi></mtd></mtable></mi></math>",
      "<mi><mtable><mtd><r<>",
      // A character only its code shows, from an unclosed CDATA section.
      "<math><mi>x</mi><mtext><![CDATA[a\x02" "b",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Island first(text);
    const std::string written = first.Written();
    Island second(written);
    const bool content = HoldsContentMathML(first.Node()->GetMathMLRoot());
    if (content) {
      const std::string presentation = second.Written();
      EXPECT_EQ(Island(presentation).Written(), presentation);
      const std::string latex = LaTeX(first.Node());
      // The source holds what was read, no element a repair added.
      EXPECT_EQ(latex.find("<merror"), std::string::npos) << latex;
      TexTree tree = ReadTexTree(latex, nullptr);
      EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
      // and shows what the island showed.
      FormatPass pass;
      pass.LayOutAndDraw(tree.root.get(), 0, -400, false);
      EXPECT_EQ(WriteFormulasAsMathML(tree.root.get()), written);
    } else {
      EXPECT_EQ(second.Written(), written);
    }
  }
}

// A control character XML cannot carry, in the text of a content island,
// is written in the island's source as U+FFFD the way that character is
// written once read back: the source reads as TeX and writes the same.
// The form of the text (as it stands, a CDATA section, references) is the
// one U+FFFD's text is written in, so the next write chooses the same.
TEST(MathMLWriter, AControlCharacterOfContentWritesAsItsReplacementReadsBack) {
  for (const char* text : {"<ci><![CDATA[a\x1A", "<ci><![CDATA[<a>\x15", "<ci><![CDATA[\x01&\x86\x15"}) {
    SCOPED_TRACE(text);
    Island first(text);
    ASSERT_TRUE(HoldsContentMathML(first.Node()->GetMathMLRoot()));
    const std::string latex = LaTeX(first.Node());
    EXPECT_EQ(latex.find("&#65533;"), std::string::npos) << latex;
    TexTree tree = ReadTexTree(latex, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
  }
}

// What reads within the reader's depth bound writes within it: an element
// that infers a row of its children (msqrt) writes them side by side, not
// in an mrow that would read one level deeper, so a chain of such elements
// that would read past the bound keeps its innermost token when read back.
// The writer wraps what it writes in a math root, which the reader does not
// count against its bound: a chain read whole without that root (one
// level under the bound) reads back whole with it.
TEST(MathMLWriter, TheMathRootIsNotCountedAgainstTheDepthBound) {
  const int chain = TXmlScanner::kMaxDepth - 1;
  std::string text;
  for (int i = 0; i < chain; ++i) text += "<msqrt>";
  text += "<mi>x</mi>";
  for (int i = 0; i < chain; ++i) text += "</msqrt>";
  Island first(text);
  const std::string written = first.Written();
  ASSERT_NE(written.find("<mi>x</mi>"), std::string::npos);
  Island second(written);
  EXPECT_EQ(second.Written(), written);
  // Only the root is free: a math element inside counts.
  Island inner("<math><math><math><mi>y</mi></math></math></math>");
  EXPECT_NE(inner.Written().find("<mi>y</mi>"), std::string::npos);
}

// A math root over a chain of LENGTH elements NAME, each holding FIRST and
// the next, the last FIRST and INNERMOST.
std::string ChainOfTwoChildren(const std::string& name, const std::string& first, const std::string& innermost,
                               int length) {
  std::string text = "<math>";
  for (int i = 0; i < length; ++i) text += "<" + name + ">" + first;
  text += innermost;
  for (int i = 0; i < length; ++i) text += "</" + name + ">";
  return text + "</math>";
}

// The source an island of content MathML writes gives the row an element
// inferred of its children (msqrt, merror ...) as those children, which
// read back into the same row: a chain of such elements read within the
// depth bound is written within it and reads back whole.
TEST(MathMLWriter, TheSourceWritesAnInferredRowAsItsChildren) {
  Island small("<math><ci>a</ci><msqrt><ci>x</ci><ci>y</ci></msqrt><merror/><msqrt><mrow><ci>z</ci></mrow></msqrt></math>");
  const std::string source = LaTeX(small.Node());
  EXPECT_NE(source.find("<msqrt>\n<ci>x</ci>\n<ci>y</ci></msqrt>\n<merror/>"), std::string::npos) << source;
  // A row of one child was written as a row: it is kept.
  EXPECT_NE(source.find("<mrow>\n<ci>z</ci></mrow>"), std::string::npos) << source;
  Island deep(ChainOfTwoChildren("merror", "<ci>a</ci>", "<ci>x</ci>", TXmlScanner::kMaxDepth - 1));
  const std::string latex = LaTeX(deep.Node());
  ASSERT_NE(latex.find("<ci>x</ci>"), std::string::npos);
  TexTree tree = ReadTexTree(latex, nullptr);
  EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
}

// Text among elements reads as an error element holding it; the source an
// island writes gives that text where the element stands, each piece apart
// from the one before (a reference, a CDATA section, a comment between them
// made pieces of their own), so what reads back is the same errors at the
// same depth. Written as its error element, text at the depth bound would
// write two levels past it and be lost at the next reading.
TEST(MathMLWriter, TheSourceWritesStrayTextAsTheText) {
  for (const char* text : {
           "<math><apply><plus/>a<ci>x</ci>b&#60;c</apply></math>",
           "<math><ci>y</ci><mrow>a<!-- -->b<![CDATA[c]]>&alpha;d</mrow></math>",
           "<math><ci>y</ci><mrow>&amp;<![CDATA[<p>]]>q</mrow></math>",
       }) {
    SCOPED_TRACE(text);
    Island island(text);
    ASSERT_TRUE(HoldsContentMathML(island.Node()->GetMathMLRoot()));
    const std::string latex = LaTeX(island.Node());
    EXPECT_EQ(latex.find("<merror"), std::string::npos) << latex;
    TexTree tree = ReadTexTree(latex, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
  }
  const std::string plain = LaTeX(Island("<math><ci>y</ci><mrow>a<!-- -->b</mrow></math>").Node());
  EXPECT_NE(plain.find("<mrow>a<![CDATA[b]]></mrow>"), std::string::npos) << plain;
  // Stray text inside the deepest element the reader keeps.
  Island deep(ChainOfTwoChildren("merror", "", "x", TXmlScanner::kMaxDepth - 1).insert(6, "<ci>y</ci>"));
  const std::string latex = LaTeX(deep.Node());
  TexTree tree = ReadTexTree(latex, nullptr);
  EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
  EXPECT_NE(latex.find("<merror>x</merror>"), std::string::npos);
}

TEST(MathMLWriter, AChainUnderTheDepthBoundWritesWithinIt) {
  // Each msqrt of two children is two levels of the tree (its inferred
  // row), so the display shows a chain of half the reader's bound whole;
  // with an mrow written at each level the text would nest past the bound.
  Island first(ChainOfTwoChildren("msqrt", "<mi>a</mi>", "<mi>x</mi>", TXmlScanner::kMaxDepth / 2 + 5));
  const std::string written = first.Written();
  ASSERT_NE(written.find("<mi>x</mi>"), std::string::npos);
  EXPECT_EQ(written.find("<mrow>"), std::string::npos);
  Island second(written);
  EXPECT_EQ(second.Written(), written);
}

// Every row of the writer's own symbol table (the dots, the primes, the
// backslash ...) is written by its entity name and reads back as the
// control sequence its code reads as (a synonym as the code's first name),
// never as its code in red; a second write equals the first.
TEST(MathMLWriter, OwnSymbolsReadBackAsTheirControlSequences) {
  ASSERT_FALSE(MathMLOwnSymbols().empty());
  for (const TMathMLOwnSymbol& row : MathMLOwnSymbols()) {
    const std::string tex = std::string("$\\") + row.name + "$";
    const char* canonical = FindTexEntityOfCode(row.code);
    ASSERT_NE(canonical, nullptr) << row.name;
    EXPECT_EQ(FindMathMLEntityCodeOfControlSequence(canonical), row.code) << row.name << " " << canonical;
    const std::string written = WrittenOfTeX(tex);
    EXPECT_EQ(written.find("&#x"), std::string::npos) << tex << "\n" << written;
    EXPECT_EQ(written.find("merror"), std::string::npos) << tex << "\n" << written;
    Island back(written);
    EXPECT_EQ(LaTeX(back.Node()), IslandLaTeX(std::string("\\") + canonical + " ")) << tex << "\n" << written;
    EXPECT_EQ(back.Written(), written) << tex;
  }
}

// The errors another program's XML parser (libxml2, no document type, no
// network) finds in a text; empty when it reads it as well-formed XML.
std::string XmlParseErrors(const std::string& text) {
  std::string errors;
  xmlSetStructuredErrorFunc(&errors, [](void* context, auto* error) {
    *static_cast<std::string*>(context) += error && error->message ? error->message : "?\n";
  });
  xmlDocPtr document = xmlReadMemory(text.data(), int(text.size()), "written.xml", nullptr, XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!document && errors.empty()) errors = "no document\n";
  xmlFreeDoc(document);
  return errors;
}

// What is handed to other programs (the clipboard, the applet, the
// add-ins) is well-formed XML for any parser: the entity names become
// character references, and so does every character outside ASCII; this
// project's reader reads it as it reads the named form, and the written
// form of that reading is the same.
TEST(MathMLWriter, WithCharacterReferencesAnyXmlParserReadsIt) {
  const char* formulas[] = {
      "$\\alpha \\le \\sum$",
      "$\\sum_{i=1}^n x_i \\int_0^1 f \\prod_k \\lim_{n\\to\\infty} a_n$",
      "$\\cdots \\vdots \\ddots \\ldots x' \\backprime \\dotsb \\smallint$",
      "$a \\times b \\pm c \\cdot d \\neq e \\in A \\subseteq B \\to C$",
      "$\\Gamma \\Delta \\theta \\varphi \\partial \\nabla \\infty \\emptyset \\aleph$",
      "$\\left\\langle x \\right\\rangle \\| y \\| \\lfloor z \\rfloor$",
      "$\\hat{x} \\vec{v} \\overbrace{a+b}^{n} \\not= \\not\\in$",
      "$\\text{caf\xE9 \x80 } \\mathbf{R} \\&<>$",
      "$\\forall x \\exists y \\neg p \\Rightarrow q \\leftrightarrow r$",
      "$\\begin{pmatrix} \\alpha & \\beta \\\\ \\gamma & \\delta \\end{pmatrix}$",
      "\\beginMathML <math><mi>&alpha;</mi><mo>&le;</mo><mi>\xC3\xA9</mi><mo>&#x2211;</mo></math>\\end{MathML}",
  };
  for (const char* tex : formulas) {
    const std::string named = WrittenOfTeX(tex);
    const std::string references = MathMLWithCharacterReferences(named.c_str()).str();
    const std::string document = "<formulas>" + references + "</formulas>";
    EXPECT_EQ(XmlParseErrors(document), "") << tex << "\n" << references;
    for (const char c : references) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << tex << "\n" << references;
    Island fromNamed("<math>" + named + "</math>");
    Island fromReferences("<math>" + references + "</math>");
    EXPECT_EQ(LaTeX(fromReferences.Node()), LaTeX(fromNamed.Node())) << tex;
    EXPECT_EQ(MathMLWithCharacterReferences(fromReferences.Written().c_str()).str(),
              MathMLWithCharacterReferences(fromNamed.Written().c_str()).str())
        << tex;
  }
  // An ASCII character has no other reference than the character itself:
  // \backslash and \vert, whose entity names only the named form keeps,
  // read back from the references as the characters they draw.
  const std::string ascii = MathMLWithCharacterReferences(WrittenOfTeX("$\\backslash \\vert$").c_str()).str();
  EXPECT_NE(ascii.find("<mo>&#x5C;</mo>"), std::string::npos) << ascii;
  EXPECT_NE(ascii.find("<mo>&#x7C;</mo>"), std::string::npos) << ascii;
  EXPECT_EQ(XmlParseErrors(ascii), "") << ascii;
  // The named form needs a document type: the parser in the test refuses
  // it, so the test above does not pass by accident.
  EXPECT_NE(XmlParseErrors("<math>" + WrittenOfTeX("$\\alpha$") + "</math>"), "");
}

// The characters a control sequence stands for are marked in a token's
// text by control bytes; the same bytes in a document's own text are never
// taken for such a mark (a hostile text would show other characters, or
// refer to no character at all): each such byte is written as the
// replacement character.
TEST(MathMLWriter, ControlBytesOfATextAreNeverTakenForMarks) {
  const char* texts[] = {"$\\text{a\x01" "41\x02" "b}$", "$\\text{q\x01" "110000\x02" "r}$",
                         "$\\mbox{\x01" "3B1\x02" "}\\alpha$", "$\\text{\x01" "\x02\x01" "}$"};
  for (const char* tex : texts) {
    const std::string written = WrittenOfTeX(tex);
    EXPECT_EQ(written.find("&#x41;"), std::string::npos) << written;
    EXPECT_EQ(written.find("&#x110000;"), std::string::npos) << written;
    EXPECT_EQ(written.find("<mtext>&#x3B1;</mtext>"), std::string::npos) << written;
    EXPECT_NE(written.find("&#xFFFD;"), std::string::npos) << written;
    for (const char c : written) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') << written;
    const std::string references = MathMLWithCharacterReferences(written.c_str()).str();
    EXPECT_EQ(XmlParseErrors("<formulas>" + references + "</formulas>"), "") << references;
  }
  // No other control character is written into the XML either: a reader
  // drops it, so a text that holds one reads back as the text written.
  const std::string controls = WrittenOfTeX("$\\text{c\x03" "d\x1F" "e}$");
  EXPECT_NE(controls.find("<mtext>cde</mtext>"), std::string::npos) << controls;
  // The control sequence itself is still written as its character.
  EXPECT_NE(WrittenOfTeX("$\\text{\\alpha}$").find("&#x3B1;"), std::string::npos);
}

// References the table does not know, and ampersands that start none, are
// written as text; the XML names and character references stay.
TEST(MathMLWriter, WithCharacterReferencesKeepsWhatXmlDefines) {
  struct Row {
    const char* written;
    const char* expected;
  } rows[] = {
      {"<mi>&alpha;</mi>", "<mi>&#x3B1;</mi>"},
      {"<mo>&lt;&gt;&amp;&quot;&apos;</mo>", "<mo>&lt;&gt;&amp;&quot;&apos;</mo>"},
      {"<mi>&#x3B1;&#945;</mi>", "<mi>&#x3B1;&#945;</mi>"},
      {"<mi>\xCE\xB1</mi>", "<mi>&#x3B1;</mi>"},
      {"<mi>&nosuchname;</mi>", "<mi>&amp;nosuchname;</mi>"},
      {"<mi>&#x0;&#xZZ;&#;& a</mi>", "<mi>&amp;#x0;&amp;#xZZ;&amp;#;&amp; a</mi>"},
      {"<mi>&", "<mi>&amp;"},
      {"<mo stretchy=\"&alpha;\"/>", "<mo stretchy=\"&#x3B1;\"/>"},
  };
  for (const Row& row : rows) EXPECT_EQ(MathMLWithCharacterReferences(row.written).str(), row.expected) << row.written;
}

// ----- The displays of the elements -----

TEST(MathMLDisplay, ElementsBuildTheirNodes) {
  struct Row {
    const char* mathml;
    const XType* type;  // of the display, unwrapped from lists of one item
    const char* latex;  // of the island's only line, or null
  } rows[] = {
      {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>", &TFmtOverNode::classType, "\\frac{a}{2}"},
      {"<math><mfrac><mi>x</mi><mn>2</mn></mfrac><mo>+</mo></math>", nullptr, nullptr},
      {"<math><msqrt><mi>a</mi><mi>b</mi></msqrt></math>", &TFmtRootNode::classType, "\\sqrt{ab}"},
      {"<math><msqrt><mi>a</mi></msqrt></math>", &TFmtRootNode::classType, "\\sqrt{a}"},
      {"<math><msqrt><mrow><mi>a</mi><mi>b</mi></mrow></msqrt></math>", &TFmtRootNode::classType, "\\sqrt{ab}"},
      {"<math><msqrt><mo>+</mo></msqrt></math>", &TFmtRootNode::classType, "\\sqrt{+}"},
      {"<math><msqrt/></math>", &TFmtRootNode::classType, "\\sqrt{}"},
      {"<math><mroot><mi>a</mi><mn>3</mn></mroot></math>", &TFmtRootNode::classType, nullptr},
      {"<math><mfenced><mi>a</mi><mi>b</mi></mfenced></math>", &TFmtLeftRightNode::classType,
       "\\left( ab \\right)"},
      {"<math><msub><mi>x</mi><mi>i</mi></msub></math>", &TFmtScriptedNode::classType, "x_{i}"},
      {"<math><mo>+</mo></math>", &TFmtControlSequenceNode::classType, "+"},
      {"<math><mo>(</mo></math>", &TFmtCharacterNode::classType, "("},
      {"<math><mo>{</mo></math>", &TFmtControlCharacterNode::classType, "\\{"},
      {"<math><mi>{</mi></math>", &TFmtControlCharacterNode::classType, nullptr},
      {"<math><mo>sin</mo></math>", &TFmtSequenceNode::classType, nullptr},
      {"<math><mspace width=\"100000em\"/></math>", &TFmtCharacterNode::classType, nullptr},
      {"<math><mtext>a b</mtext></math>", &TFmtGenericArgumentedNode::classType, nullptr},
      {"<math><mrow><mi>a</mi></mrow></math>", &TFmtGroupNode::classType, "{a}"},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    TFmtNode* shown = island.Line();
    if (row.type) {
      ASSERT_NE(shown, nullptr) << row.mathml;
      EXPECT_TRUE(CastToType(row.type, shown)) << row.mathml << ": " << shown->GetType()->GetClassName();
    }
    if (row.latex) {
      EXPECT_EQ(LaTeX(island.Node()), IslandLaTeX(row.latex)) << row.mathml;
    }
  }
}

TEST(MathMLDisplay, OperatorsAreTheNodesTeXMakes) {
  // mo "+" is the node $+$ makes: the same class and name, laid out alike.
  Island island("<math><mrow><mi>a</mi><mo>+</mo><mi>b</mi><mo>=</mo><mi>c</mi></mrow></math>");
  TexTree tree = ReadTexTree("${a+b=c}$", nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -400, false);
  auto* formula = CheckedCast<TFmtCompoundNode>(tree.List()->GetFirstItem());
  ASSERT_NE(formula, nullptr);
  auto* texGroup = CheckedCast<TFmtGroupNode>(formula->GetFirstItem());
  auto* mmlGroup = CheckedCast<TFmtGroupNode>(island.Line());
  ASSERT_NE(texGroup, nullptr);
  ASSERT_NE(mmlGroup, nullptr);
  ASSERT_EQ(mmlGroup->GetItemCount(), texGroup->GetItemCount());
  for (int i = 0; i < texGroup->GetItemCount(); ++i) {
    EXPECT_EQ(Unwrapped(mmlGroup->ItemAt(i))->GetType(), texGroup->ItemAt(i)->GetType()) << i;
    EXPECT_EQ(mmlGroup->ItemAt(i)->GetExtent().width, texGroup->ItemAt(i)->GetExtent().width) << i;
  }
  EXPECT_EQ(mmlGroup->GetExtent().width, texGroup->GetExtent().width);
}

TEST(MathMLDisplay, UnderAndOverCentreTheScript) {
  Island under("<math><munder><mi>x</mi><mi>y</mi></munder></math>");
  auto* limits = CheckedCast<TFmtScriptedNode>(under.Line());
  ASSERT_NE(limits, nullptr);
  EXPECT_TRUE(limits->HasLimits());
  TFmtNode* base = limits->GetNucleus();
  TFmtNode* script = limits->GetSubscript();
  const int baseCentre = base->GetX() + base->GetExtent().width / 2;
  const int scriptCentre = script->GetX() + script->GetExtent().width / 2;
  EXPECT_LE(std::abs(baseCentre - scriptCentre), 1);
  EXPECT_LT(script->GetY(), base->GetY());
  // Laid out again, still below.
  under.LayOut();
  EXPECT_TRUE(limits->HasLimits());
  EXPECT_NE(under.Written().find("<munder>"), std::string::npos);

  Island sub("<math><msub><mi>x</mi><mi>y</mi></msub></math>");
  auto* beside = CheckedCast<TFmtScriptedNode>(sub.Line());
  ASSERT_NE(beside, nullptr);
  EXPECT_FALSE(beside->HasLimits());
  EXPECT_GE(beside->GetSubscript()->GetX(), beside->GetNucleus()->GetX() + beside->GetNucleus()->GetExtent().width);
}

TEST(MathMLDisplay, PhantomAndEmptyElementsTakeNoWidth) {
  for (const char* text : {"<math><mphantom><mi>wide</mi><mi>text</mi></mphantom></math>",
                           "<math><maction actiontype=\"statusline\"/></math>", "<math><maligngroup/></math>"}) {
    Island island(text);
    EXPECT_EQ(PlainTextOf(island.Node()), "") << text;
    // The island is as wide as an empty row.
    Island empty("<math><mrow/></math>");
    EXPECT_EQ(island.Node()->GetExtent().width, empty.Node()->GetExtent().width) << text;
  }
}

TEST(MathMLDisplay, ActionsShowTheirFirstChild) {
  struct Row {
    const char* mathml;
    const char* text;  // of the island
  } rows[] = {
      {"<math><maction actiontype=\"toggle\"><mi>a</mi><mi>b</mi></maction></math>", "a"},
      {"<math><maction actiontype=\"Toggle\"><mi>a</mi><mi>b</mi></maction></math>", "a"},
      {"<math><maction><mi>a</mi><mi>b</mi></maction></math>", "a"},
      {"<math><maction actiontype=\"statusline\"><mi>a</mi></maction></math>", "a"},
      {"<math><maction actiontype=\"toggle\" selection=\"99\"><mi>a</mi><mi>b</mi></maction></math>", "a"},
      {"<math><maction actiontype=\"statusline\"/></math>", ""},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    EXPECT_EQ(PlainTextOf(island.Node()), row.text) << row.mathml;
  }
  // statusline: the message is the first argument, the expression the
  // second, as \statusLineAction reads them.
  Island status("<math><maction actiontype=\"statusline\"><mi>x</mi><mtext>m</mtext></maction></math>");
  auto* action = CheckedCast<TFmtGenericArgumentedNode>(status.Line());
  ASSERT_NE(action, nullptr);
  EXPECT_STREQ(action->GetCommandName(), "statusLineAction");
  ASSERT_EQ(action->GetItemCount(), 2);
  CString shown;
  action->ItemAt(1)->GetText(shown);
  EXPECT_EQ(shown.str(), "x");
}

TEST(MathMLDisplay, MultiScriptsPairTheirScripts) {
  struct Row {
    const char* children;
    const char* latex;
  } rows[] = {
      // The LaTeX of the math element's line: a post-script pair follows
      // its base, pre-scripts stand before it.
      {"<mi>x</mi>", "x"},
      {"<mi>x</mi><mi>a</mi><mi>b</mi>", "{x}_{a}^{b}"},
      {"<mi>x</mi><mprescripts/><mi>c</mi><mi>d</mi>", "_{c}^{d}x"},
      {"<mi>x</mi><none/><mi>b</mi>", "{x}^{b}"},
      // A second mprescripts is ignored: the base stays.
      {"<mi>x</mi><mprescripts/><mi>c</mi><mi>d</mi><mprescripts/><mi>e</mi><mi>f</mi>", "_{c}^{d}_{e}^{f}x"},
  };
  for (const Row& row : rows) {
    Island island(std::string("<math><mmultiscripts>") + row.children + "</mmultiscripts></math>");
    EXPECT_EQ(LaTeX(island.Node()), IslandLaTeX(row.latex)) << row.children;
  }
  // An odd post-script before mprescripts is paired with "<null/>" when
  // shown; the tree keeps what it read.
  Island odd("<math><mmultiscripts><mi>x</mi><mi>a</mi><mprescripts/><mi>c</mi><mi>d</mi></mmultiscripts></math>");
  EXPECT_NE(PlainTextOf(odd.Node()).find("<null/>"), std::string::npos);
  EXPECT_EQ(odd.Tree(), "math[mmultiscripts[mi[\"x\"], mi[\"a\"], mprescripts, mi[\"c\"], mi[\"d\"]]]");
}

TEST(MathMLDisplay, MissingChildrenShowNull) {
  // Normalisation fills missing arguments; a DOM edit after reading can
  // take them away again, and the display shows "<null/>" for each.
  struct Row {
    const char* mathml;
    int removed;  // children of the element to remove, from the end
  } rows[] = {
      {"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", 2},
      {"<math><mroot><mi>a</mi><mi>b</mi></mroot></math>", 1},
      {"<math><msubsup><mi>a</mi><mi>b</mi><mi>c</mi></msubsup></math>", 3},
      {"<math><munderover><mi>a</mi><mi>b</mi><mi>c</mi></munderover></math>", 2},
      {"<math><mmultiscripts><mi>a</mi><mi>b</mi><mi>c</mi></mmultiscripts></math>", 1},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    QVDomNode* element = Child(Child(island.Interface(), 0), 0);
    for (int k = 0; k < row.removed; ++k) {
      QVDomNode* last = element->table->getLastChild(element);
      EXPECT_EQ(DomErrorOf([&] { element->table->removeChild(element, last); }), 0);
    }
    island.LayOut();
    EXPECT_NE(PlainTextOf(island.Node()).find("<null/>"), std::string::npos) << row.mathml;
    EXPECT_FALSE(island.Written().empty());
  }
  // The file of the issue: mfrac with one child.
  Island one("<math><mfrac><mi>a</mi></mfrac></math>");
  EXPECT_NE(PlainTextOf(one.Node()).find("<null/>"), std::string::npos);
}

TEST(MathMLDisplay, FencedUsesARowAsItsContent) {
  Island fenced("<math><mfenced open=\"{\" close=\"\"><mrow><mi>a</mi><mi>b</mi></mrow></mfenced></math>");
  auto* node = CheckedCast<TFmtLeftRightNode>(fenced.Line());
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(CastToExactType(&TFmtGroupNode::classType, node->GetContent()));
  EXPECT_EQ(CheckedCast<TFmtCompoundNode>(node->GetContent())->GetItemCount(), 2);
  auto* left = CheckedCast<TFmtControlCharacterNode>(node->GetLeftDelimiter());
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetCharacter(), '{');
  // close="" is no delimiter (TeX's "."), as the writer writes one.
  auto* right = CheckedCast<TFmtCharacterNode>(node->GetRightDelimiter());
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->GetCharacter(), '.');
}

TEST(MathMLDisplay, TokensShowTheAlphabetOfTheirMathVariant) {
  // A token's mathvariant shows as the alphabet command whose MathML
  // carries it, so the display is drawn in that alphabet and written back
  // as it was read; a variant no alphabet here draws shows plain.
  struct Row {
    const char* token;
    const char* latex;    // of the island's only line
    const char* written;  // the token as the writer writes it
  } rows[] = {
      {"<mi mathvariant=\"bold\">x</mi>", "\\mathbf{x}", "<mi mathvariant=\"bold\">x</mi>"},
      {"<mn mathvariant=\"bold\">2</mn>", "\\mathbf{2}", "<mn mathvariant=\"bold\">2</mn>"},
      {"<mo mathvariant=\"bold\">+</mo>", "\\mathbf{+}", "<mo mathvariant=\"bold\">+</mo>"},
      {"<mi mathvariant=\"normal\">d</mi>", "\\mathrm{d}", "<mi mathvariant=\"normal\">d</mi>"},
      {"<mi mathvariant=\"italic\">sin</mi>", "\\mathit{sin}", "<mi mathvariant=\"italic\">sin</mi>"},
      {"<mi mathvariant=\"sans-serif\">x</mi>", "\\mathsf{x}", "<mi mathvariant=\"sans-serif\">x</mi>"},
      {"<mi mathvariant=\"monospace\">x</mi>", "\\mathtt{x}", "<mi mathvariant=\"monospace\">x</mi>"},
      {"<mi mathvariant=\"script\">L</mi>", "\\mathcal{L}", "<mi mathvariant=\"script\">L</mi>"},
      {"<mi mathvariant=\"double-struck\">R</mi>", "\\Bbb{R}", "<mi mathvariant=\"double-struck\">R</mi>"},
      {"<mi mathvariant=\"fraktur\">g</mi>", "g", "<mi>g</mi>"},
      {"<mi mathvariant=\"no-such\">x</mi>", "x", "<mi>x</mi>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    Island island(std::string("<math>") + row.token + "</math>");
    EXPECT_EQ(LaTeX(island.Node()), IslandLaTeX(row.latex));
    const std::string written = island.Written();
    EXPECT_NE(written.find(row.written), std::string::npos) << written;
    // The MathML written reads back to the same display and MathML.
    Island again(written);
    EXPECT_EQ(LaTeX(again.Node()), IslandLaTeX(row.latex));
    EXPECT_EQ(again.Written(), written);
    // The TeX written reads back to the same MathML, and the island is as
    // wide as TeX's formula: the same glyphs.
    EXPECT_EQ(WrittenOfTeX(LaTeX(island.Node())), written);
    TexTree tex = ReadTexTree(IslandLaTeX(row.latex), nullptr);
    FormatPass pass;
    pass.LayOutAndDraw(tex.root.get(), 0, -400, false);
    const auto formulas = OutermostFormulas(tex.root.get());
    ASSERT_EQ(formulas.size(), 1u);
    EXPECT_EQ(island.Node()->GetExtent().width, formulas[0]->GetExtent().width);
  }
  // Drawn in its alphabet: the bold x is not the plain one's width.
  Island bold("<math><mi mathvariant=\"bold\">W</mi></math>");
  Island plain("<math><mi>W</mi></math>");
  EXPECT_NE(bold.Display()->GetExtent().width, plain.Display()->GetExtent().width);
}

TEST(MathMLDisplay, FenceOperatorsMayBeEntityReferences) {
  // A fence operator holding an entity reference is the character the
  // reference stands for: the row is a fenced expression, as with the
  // character itself; a reference to no known character leaves a group.
  const std::string fence = "<mo fence=\"true\">";
  struct Row {
    const char* open;
    const char* close;
    bool fenced;
  } rows[] = {
      {"&lang;", "&rang;", true},    {"(", "&rang;", true},           {"&#x27E8;", "&#x27E9;", true},
      {"&lfloor;", "&rfloor;", true}, {"&lt;", "&gt;", true},          {"&lang;", "&nosuchentity;", false},
      {"&nosuchentity;", ")", false},
  };
  for (const Row& row : rows) {
    const std::string mathml =
        "<math><mrow>" + fence + row.open + "</mo><mi>x</mi>" + fence + row.close + "</mo></mrow></math>";
    SCOPED_TRACE(mathml);
    Island island(mathml);
    EXPECT_EQ(CastToType(&TFmtLeftRightNode::classType, island.Line()) != nullptr, row.fenced);
    if (!row.fenced) continue;
    // The same delimiters as the characters themselves give.
    const std::string written = island.Written();
    Island again(written);
    EXPECT_TRUE(CastToType(&TFmtLeftRightNode::classType, again.Line())) << written;
    EXPECT_EQ(again.Written(), written);
  }
  // The display is the one the character makes.
  Island entity("<math><mrow>" + fence + "&lang;</mo><mi>x</mi>" + fence + "&rang;</mo></mrow></math>");
  Island character("<math><mrow>" + fence + "\xE2\x9F\xA8</mo><mi>x</mi>" + fence + "\xE2\x9F\xA9</mo></mrow></math>");
  EXPECT_EQ(LaTeX(entity.Node()), LaTeX(character.Node()));
  EXPECT_EQ(entity.Written(), character.Written());
}

TEST(MathMLDisplay, BoxesWriteTheirText) {
  Island text("<math><mrow><ms>abc</ms><mtext>t&amp;u</mtext></mrow></math>");
  const std::string written = text.Written();
  EXPECT_NE(written.find("<mtext>\"abc\"</mtext>"), std::string::npos) << written;
  EXPECT_NE(written.find("<mtext>t&amp;u</mtext>"), std::string::npos) << written;
  EXPECT_EQ(written.find("GENERIC"), std::string::npos) << written;
}

// Text holding TeX's special characters is written as LaTeX that reads back
// without a message to the same text and the same LaTeX: $ % & # _ and the
// braces escaped, a backslash and a caret as \char and their codes (the
// text, not the command \endMathMLx, nor a comment, a formula's end or a
// script).
TEST(MathMLDisplay, TeXSpecialCharactersWriteBackAsTheirText) {
  for (const char* mathml : {"<math><mtext>\\endMathMLx a$b%c&amp;d#e_f^g~h{i}j</mtext></math>",
                             "<math><mi>\\</mi><mo>$</mo><mo>%</mo><mi>#</mi><mo>&amp;</mo><mi>a{b</mi>"
                             "<mo>^</mo><mi>_</mi><mo>}</mo></math>"}) {
    SCOPED_TRACE(mathml);
    Island island(mathml);
    const std::string latex = LaTeX(island.Node());
    CString shown;
    island.Node()->GetText(shown);
    TexTree tree = ReadTexTree(latex, nullptr);
    EXPECT_TRUE(tree.errors.empty()) << tree.errors.front() << "\n" << latex;
    CString again;
    tree.root->GetText(again);
    EXPECT_EQ(again.str(), shown.str()) << latex;
    EXPECT_NE(LaTeX(tree.root.get()).find(latex), std::string::npos) << latex;
  }
}

// The dark pixels a node draws, laid out and drawn at (20, -60) as a
// formula's material (pixels read at logical positions around it).
int InkOf(TFmtNode* node) {
  FormatPass pass;
  pass.LayOutAndDraw(node, 20, -60, true);
  int ink = 0;
  for (int y = -200; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      const COLORREF pixel = pass.DC().GetPixel(x, y);
      if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 160) ++ink;
    }
  return ink;
}

// A tilde of MathML (and the one \char126 makes) is the character, drawn
// and in the plain text; only TeX's tie "~" is a blank.
TEST(MathMLDisplay, ATildeIsDrawnAsItself) {
  for (const char* mathml : {"<math><mo>~</mo></math>", "<math><mi>~</mi></math>"}) {
    SCOPED_TRACE(mathml);
    Island island(mathml);
    EXPECT_GT(InkOf(island.Node()), 0);
    CString shown;
    island.Node()->GetText(shown);
    EXPECT_EQ(shown.str(), "~");
  }
  TexTree coded = ReadTexTree("a\\char126 b", nullptr, true);
  EXPECT_EQ(PlainTextOf(coded.root.get()), "a~b");
  TexTree tie = ReadTexTree("a~b", nullptr, true);
  EXPECT_EQ(PlainTextOf(tie.root.get()), "a b");
  TexTree blank = ReadTexTree("\\char126", nullptr, true);
  EXPECT_GT(InkOf(blank.root.get()), 0);
}

// A formula nested deeply writes MathML linear in its size: lines of
// elements nested past a few dozen levels stand at one column (the
// indentation grew with the depth: the text was quadratic in it). The text
// reads back as the same formula.
TEST(MathMLWriter, DeepNestingWritesTextLinearInTheFormula) {
  auto nested = [](int depth) {
    std::string text = "<math>";
    for (int i = 0; i < depth; ++i) text += "<msqrt>";
    text += "<mi>x</mi>";
    for (int i = 0; i < depth; ++i) text += "</msqrt>";
    return text + "</math>";
  };
  Island shallow(nested(100));
  Island deep(nested(400));
  const std::string written = deep.Written();
  EXPECT_LE(written.size(), 5 * shallow.Written().size());
  size_t longest = 0;
  for (size_t start = 0; start < written.size();) {
    const size_t end = std::min(written.find('\n', start), written.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  EXPECT_LE(longest, size_t(kMaxMathMLIndent) + 20);
  Island again("<math>" + written + "</math>");
  EXPECT_EQ(again.Written(), written);
  // A chain of start tags alone, as deep as the reader reads, writes its
  // end tags too, within a small multiple of what was read.
  std::string open;
  for (int i = 0; i < TXmlScanner::kMaxDepth; ++i) open += "<msqrt>";
  const std::string closed = Island(open).Written();
  EXPECT_LE(closed.size(), 8 * open.size());
  EXPECT_EQ(Island(closed).Written(), closed);
}

TEST(MathMLDisplay, WithoutAnEntityTableLeavesStillReadBack) {
  ResetMathMLEntityTable();
  Island island("<math><mrow><mi>&amp;</mi><mo>&lt;</mo></mrow></math>");
  const std::string written = island.Written();
  EXPECT_NE(written.find("<mi>&amp;</mi>"), std::string::npos) << written;
  EXPECT_NE(written.find("<mo>&lt;</mo>"), std::string::npos) << written;
}

// ----- The island -----

TEST(MathMLIsland, DomFaceIsTheRoot) {
  Island island("<math><mrow><mi>a</mi><mi>b</mi></mrow></math>");
  QVDomNode* iface = island.Interface();
  QVDomNode* root = iface->table->getFirstChild(iface);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, island.Node()->GetMathMLRoot()->GetInterface());
  EXPECT_EQ(iface->table->getLastChild(iface), root);
  EXPECT_EQ(iface->table->getChildNodes(iface)->table->getLength(iface->table->getChildNodes(iface)), 1);
  EXPECT_EQ(root->table->getParentNode(root), iface);
  EXPECT_STREQ(island.Node()->GetAttributeValue("mod-type"), "replace-only");
  // appendChild and insertBefore raise -3.
  QVDomNode* mi = Child(Child(root, 0), 0);
  EXPECT_EQ(DomErrorOf([&] { iface->table->appendChild(iface, mi); }), -3);
  EXPECT_EQ(DomErrorOf([&] { iface->table->insertBefore(iface, mi, root); }), -3);
  EXPECT_EQ(island.Tree(), "math[mrow[mi[\"a\"], mi[\"b\"]]]");
}

TEST(MathMLIsland, EditsRebuildTheDisplay) {
  Island island("<math><mrow><mi>a</mi><mi>b</mi></mrow></math>");
  QVDomNode* row = Child(Child(island.Interface(), 0), 0);
  // Replacing an mi changes the written MathML.
  EXPECT_EQ(DomErrorOf([&] { row->table->replaceChild(row, Child(row, 1), Child(row, 0)); }), 0);
  island.LayOut();
  EXPECT_EQ(island.Written().find("<mi>a</mi>"), std::string::npos) << island.Written();
  EXPECT_NE(island.Written().find("<mi>b</mi>"), std::string::npos);
  EXPECT_EQ(PlainTextOf(island.Node()), "b");
  // Removing the root leaves an empty math element.
  QVDomNode* iface = island.Interface();
  EXPECT_EQ(DomErrorOf([&] { iface->table->removeChild(iface, iface->table->getFirstChild(iface)); }), 0);
  EXPECT_EQ(island.Tree(), "math");
  EXPECT_EQ(PlainTextOf(island.Node()), "");
}

TEST(MathMLIsland, ANodeOfTheTreeCanBecomeItsRoot) {
  Island island("<math><mrow><mi>a</mi><mi>b</mi></mrow></math>");
  QVDomNode* iface = island.Interface();
  QVDomNode* root = iface->table->getFirstChild(iface);
  QVDomNode* row = Child(root, 0);
  EXPECT_EQ(DomErrorOf([&] { iface->table->replaceChild(iface, row, root); }), 0);
  EXPECT_EQ(island.Tree(), "mrow[mi[\"a\"], mi[\"b\"]]");
  EXPECT_EQ(row->table->getParentNode(row), iface);
  // The old root left without its row.
  EXPECT_EQ(root->table->getFirstChild(root), nullptr);
  island.LayOut();
  EXPECT_EQ(PlainTextOf(island.Node()), "ab");
}

TEST(MathMLIsland, CopiesCarryTheirOwnTree) {
  Island island("<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>");
  std::unique_ptr<TFmtMmlNode, void (*)(TFmtMmlNode*)> copy(island.Node()->Duplicate(),
                                                             [](TFmtMmlNode* n) { TFmtNode::DeleteNode(n); });
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetMathMLRoot(), island.Node()->GetMathMLRoot());
  EXPECT_EQ(WriteFormulasAsMathML(copy.get()), island.Written());
  EXPECT_EQ(LaTeX(copy.get()), LaTeX(island.Node()));
  EXPECT_EQ(copy->GetItemCount(), 1);
}

TEST(MathMLIsland, PageDataShowsAsADisplayedFormula) {
  std::unique_ptr<TFmtNode, void (*)(TFmtNode*)> display(
      CreateInlineMathMLDisplay("<math><munder><mo>&sum;</mo><mi>i</mi></munder></math>"),
      [](TFmtNode* n) { TFmtNode::DeleteNode(n); });
  ASSERT_TRUE(CheckedCast<TFmtDisplayMathNode>(display.get()));
  FormatPass pass;
  pass.LayOutAndDraw(display.get(), 0, -400, false);
  EXPECT_GT(display->GetExtent().width, 0);
  const std::string written = WriteFormulasAsMathML(display.get());
  EXPECT_NE(written.find("<munder>"), std::string::npos) << written;
}

TEST(MathMLIsland, CreateElementMakesAnEmptyIsland) {
  auto* island = CheckedCast<TFmtMmlNode>(CreateFmtNodeByClass("TFmtMmlNode"));
  ASSERT_NE(island, nullptr);
  EXPECT_EQ(BriefMathMLTree(island->GetMathMLRoot()), "math");
  EXPECT_STREQ(island->NodeNameImpl(), "mathml");
  TFmtNode::DeleteNode(island);
}

TEST(MathMLIsland, TeXCommandsMakeIslands) {
  const IslandRow rows[] = {
      {"a\\beginMathML <math><mi>x</mi></math>\\end{MathML} b", "math[mi[\"x\"]]\n", "axb"},
      {"a\\beginMathML\n<math>\n<mi>x</mi>\n</math>\n\\end{MathML}b", "math[mi[\"x\"]]\n", "axb"},
      {"\\begin{MathML}<math><mn>1</mn></math>\\endMathML", "math[mn[\"1\"]]\n", "1"},
      {"\\beginMathML\\end{MathML}", "merror[mtext[\"Missing MathML root element\"]]\n",
       "Missing MathML root element"},
      // Without an end marker the block runs to the end of the input.
      {"\\beginMathML <math><mi>y</mi></math>", "math[mi[\"y\"]]\n", "y"},
      {"\\includeMathML{nofile.mml}", "", "Could not open nofile.mml for \\includeMathML."},
      {"\\includeMathML{frac.mml}", "math[mfrac[mi[\"a\"], mn[\"2\"]]]\n", "a/2"},
  };
  const std::string dir = MakeTempDir("qvisland");
  std::ofstream(dir + "/frac.mml") << "<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>";
  TestDocument document(("file://" + dir + "/doc.tex").c_str());
  for (const IslandRow& row : rows) {
    TexTree tree = ReadTexTree(row.tex, &document);
    const std::string trees = IslandTrees(tree.root.get());
    EXPECT_EQ(trees, row.trees) << row.tex;
    std::string text = PlainTextOf(tree.root.get());
    std::erase(text, ' ');
    std::string expected = row.text;
    std::erase(expected, ' ');
    EXPECT_EQ(text, expected) << row.tex;
  }
  RemoveTree(dir);
}

// \endMathML ends a block wherever it stands, as \end{MathML} does: before
// a closing brace, before text on its line, in a skipped conditional
// branch. A longer control word that begins with its name is MathML text.
TEST(MathMLIsland, TheEndCommandEndsTheBlockWhereverItStands) {
  const IslandRow rows[] = {
      {"\\hbox{\\beginMathML <math><mi>x</mi></math>\\endMathML}y", "math[mi[\"x\"]]\n", "xy"},
      {"a\\beginMathML <math><mn>1</mn></math>\\endMathML z", "math[mn[\"1\"]]\n", "a1 z"},
      {"\\fbox{\\beginMathML\n<math><mi>x</mi></math>\\endMathML}\\fbox{\\beginMathML <math><mi>y</mi></math>\\endMathML}z",
       "math[mi[\"x\"]]\nmath[mi[\"y\"]]\n", "xyz"},
      {"\\iffalse\\beginMathML <math><mi>x</mi></math>\\endMathML\\fi z", "", "z"},
      {"\\beginMathML <math><mi>a</mi><!--\\endMathMLx--></math>\\endMathML.", "math[mi[\"a\"]]\n", "a."},
  };
  TestDocument document("file:///nonexistent/doc.tex");
  for (const IslandRow& row : rows) {
    SCOPED_TRACE(row.tex);
    TexTree tree = ReadTexTree(row.tex, &document);
    EXPECT_TRUE(tree.errors.empty()) << tree.errors.front();
    const std::string trees = IslandTrees(tree.root.get());
    EXPECT_EQ(trees, row.trees);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.text);
    // The write-back reads again to the same text.
    const std::string latex = LaTeXOf(tree.root.get());
    TexTree reread = ReadTexTree(latex, &document);
    EXPECT_TRUE(reread.errors.empty()) << latex;
    EXPECT_EQ(PlainTextOf(reread.root.get()), row.text) << latex;
  }
}

// An island inside a formula writes as a subformula: its own "$" would end
// the enclosing formula, and what follows would be read as text.
TEST(MathMLIsland, AnIslandInsideAFormulaStaysInsideItWhenReadAgain) {
  TestDocument document("file:///nonexistent/doc.tex");
  for (const char* tex : {"$x \\beginMathML <math><mi>z</mi></math>\\endMathML\\ y$",
                          "$\\frac{\\beginMathML <math><mi>z</mi></math>\\endMathML}{y}$"}) {
    SCOPED_TRACE(tex);
    TexTree tree = ReadTexTree(tex, &document);
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_EQ(latex.find('$', 1), latex.size() - 1) << latex;
    TexTree reread = ReadTexTree(latex, &document);
    EXPECT_EQ(OutermostFormulas(reread.root.get()).size(), 1u) << latex;
    EXPECT_TRUE(reread.errors.empty()) << latex;
  }
  // In a text box inside the formula the island is a formula of its own.
  TexTree boxed = ReadTexTree("$x\\hbox{\\beginMathML <math><mi>z</mi></math>\\end{MathML}}y$", &document);
  EXPECT_EQ(LaTeXOf(boxed.root.get()), "$x\\hbox{" + IslandLaTeX("z") + "}y$");
}

TEST(MathMLIsland, IncludedFilesAreReadAsInputIs) {
  // Long names make the whole message.
  TestDocument local("file:///nonexistent/doc.tex");
  const std::string name(5000, 'n');
  TexTree tree = ReadTexTree("\\includeMathML{" + name + "}", &local);
  EXPECT_NE(PlainTextOf(tree.root.get()).find("Could not open " + name + " for"), std::string::npos);
  // A document from the network reads no local file.
  TestDocument remote("http://example.invalid/doc.tex");
  TexTree fromRemote = ReadTexTree("\\includeMathML{file:///etc/hostname}", &remote);
  EXPECT_TRUE(OutermostFormulas(fromRemote.root.get()).empty());
  EXPECT_NE(PlainTextOf(fromRemote.root.get()).find("Could not open file:///etc/hostname"), std::string::npos);
}

// A file \includeMathML cannot open shows the message in the view, but
// the write-back keeps the command: read again it tries the file again and
// shows the same, and the second write equals the first.
TEST(MathMLIsland, AFailedIncludeWritesBackTheCommand) {
  TestDocument document("file:///nonexistent/doc.tex");
  const struct {
    const char* tex;
    const char* written;
    const char* shown;
  } rows[] = {
      {"a \\includeMathML{missing.mml} b", "a \\includeMathML{missing.mml} b",
       "a Could not open missing.mml for \\includeMathML. b"},
      {"\\includeMathML{x\\%y\\{z\\}.mml}", "\\includeMathML{x\\%y\\{z\\}.mml}",
       "Could not open x%y{z}.mml for \\includeMathML."},
      {"\\includeMathML{{a}b c}", "", "Could not open ab c for \\includeMathML."},
      {"\\includeMathML", "\\includeMathML{}", "Could not open  for \\includeMathML."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tex);
    TexTree tree = ReadTexTree(row.tex, &document);
    const std::string first = LaTeXOf(tree.root.get());
    if (*row.written) EXPECT_EQ(first, row.written);
    EXPECT_EQ(first.find("Could not open"), std::string::npos) << first;
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.shown);
    TexTree again = ReadTexTree(first, &document);
    EXPECT_EQ(LaTeXOf(again.root.get()), first);
    EXPECT_EQ(PlainTextOf(again.root.get()), row.shown);
    // Copies write the command too.
    FmtNodePtr copy(again.root->Duplicate());
    EXPECT_EQ(LaTeXOf(copy.get()), first);
  }
}

// ----- Depth -----

std::string Nested(const char* open, const char* close, const char* inner, int depth) {
  std::string text = "<math>";
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text + "</math>";
}

TEST(MathMLIsland, DeepTreesStayWithinTheStack) {
  struct Row {
    const char* open;
    const char* close;
    const char* inner;
    bool bounded;  // deeper than the display shows: "<null/>" at the bound
  } rows[] = {
      {"<msqrt>", "</msqrt>", "<mi>x</mi>", false},
      {"<mfrac><mi>a</mi>", "</mfrac>", "<mi>x</mi>", false},
      {"<mrow>", "</mrow>", "<mi>x</mi>", false},
      {"<msub><mi>a</mi>", "</msub>", "<mi>x</mi>", false},
      // Each table gains a row and a cell: three levels a table.
      {"<mtable>", "</mtable>", "<mi>x</mi>", true},
  };
  for (const Row& row : rows) {
    Island island(Nested(row.open, row.close, row.inner, 998));
    const std::string written = island.Written();
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find("&lt;null/&gt;") != std::string::npos, row.bounded) << row.open;
    EXPECT_EQ(written.find("<mi>x</mi>") != std::string::npos, !row.bounded) << row.open;
    int column = 0;
    CString latex;
    island.Node()->WriteLaTeX(latex, column);
    EXPECT_GT(latex.GetLength(), 998);
    std::unique_ptr<TFmtMmlNode, void (*)(TFmtMmlNode*)> copy(island.Node()->Duplicate(),
                                                               [](TFmtMmlNode* n) { TFmtNode::DeleteNode(n); });
    EXPECT_EQ(copy->GetMathMLRoot()->GetType(), island.Node()->GetMathMLRoot()->GetType());
  }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST(MathMLIsland, HostileDocumentsLayOutAndDraw) {
  const std::string odd =
      "<math><mfrac/><mfrac><mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi><mi>e</mi></mfrac><mroot/>"
      "<msubsup><mi>a</mi></msubsup><mspace width=\"99999999999999999999em\" height=\"-1e308pt\"/>"
      "<mmultiscripts><mi>x</mi><mi>a</mi><mprescripts/><mi>c</mi><mprescripts/><mprescripts/></mmultiscripts>"
      "<mmultiscripts/><mmultiscripts><mprescripts/><mi>c</mi></mmultiscripts>"
      "<maction actiontype=\"toggle\" selection=\"-2147483648\"><mi>a</mi></maction>"
      "<maction actiontype=\"statusline\" selection=\"99999999999\"/>"
      "<mfenced open=\"&lt;&lt;&lt;\" close=\"&#x0;\"><mi>x</mi></mfenced><ms lquote=\"&amp;\">&quot;</ms>"
      "<mtable><mi>x</mi><mtr><mi>y</mi><mtd columnspan=\"0\"/><mtd/></mtr></mtable></math>";
  std::string flood = "<math><mi>";
  for (int i = 0; i < 300; ++i) flood += "&alpha;&#x2211;&nosuch;";
  flood += "</mi></math>";
  for (const std::string& text : {odd, flood, std::string("<math><mrow><mi>x</math></mrow>"), std::string("")}) {
    Island island(text);
    EXPECT_GE(island.Node()->GetExtent().width, 0);
    // The writer's output is well-formed: it reads back without errors.
    const std::string written = island.Written();
    ASSERT_FALSE(written.empty());
    RecordingParseErrorUi ui;
    const int mode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    Island again(written);
    SetParseErrorMode(mode);
    EXPECT_TRUE(ui.lists.empty()) << text.substr(0, 200);
    EXPECT_GT(again.Node()->GetExtent().width, 0);
  }
}

}  // namespace
}  // namespace qvtest
