// Content MathML: the expressions the content elements build (as outlines),
// the repairs Normalize makes (as brief trees), the semantics element's
// evaluation link, and the shipped markup table's heads. The checks read
// the small table of tests/data/contentmathml/checks.xml.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "format/TFmtContentNode.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "interactive/TMmlContentNodes.h"
#include "mathml/MathMLReader.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlElementNode.h"
#include "platform/SmallBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_MEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HEAP_MEASURED 1
#endif
#endif
#if QV_HEAP_MEASURED
// The sanitizer runtime's count of the bytes allocated and not freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/LatexRun.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

// The bytes the program's allocations hold, where the allocator says so.
bool HeapIsMeasured() {
#if QV_HEAP_MEASURED
  return true;
#else
  return false;
#endif
}
size_t HeapBytesInUse() {
#if QV_HEAP_MEASURED
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

constexpr char kChecksTable[] = QV_SOURCE_DIR "/tests/data/contentmathml/checks.xml";

struct TableChoice {
  explicit TableChoice(const char* name) { SetCurrentMarkupTable(InternSymbol(name)); }
  ~TableChoice() { SetCurrentMarkupTable(InternSymbol("MathML")); }
  TableChoice(const TableChoice&) = delete;
  TableChoice& operator=(const TableChoice&) = delete;
};

class ContentMathML : public DocumentTest {
 protected:
  void SetUp() override { ASSERT_EQ(LoadLiveSymbolTable(kChecksTable), 1); }

  // The first child of <math>TEXT</math>, read and normalised; the tree
  // stays with the test's document.
  TMmlNode* Read(const std::string& text) {
    TMmlNode* root = ParseInlineMathML(dom_.get(), ("<math>" + text + "</math>").c_str());
    auto* math = CheckedCast<TMmlElementNode>(root);
    return math ? math->ChildAt(0) : nullptr;
  }
  std::string Outline(const std::string& text) {
    TMmlNode* node = Read(text);
    if (!node) return "(nothing read)";
    std::unique_ptr<CLiveContent> markup(node->MakeMarkup());
    if (!markup || !markup->IsExpression()) return "(no expression)";
    return static_cast<const char*>(LiveExprOutline(static_cast<CLiveExpr*>(markup.get())));
  }
  std::string Tree(const std::string& text) { return BriefMathMLTree(Read(text)); }
};

struct Row {
  const char* table;
  const char* mathml;
  const char* expected;
};

TEST_F(ContentMathML, ApplyChecksTheOperatorAgainstTheTable) {
  const Row rows[] = {
      {"ContentChecks", "<apply><plus/><ci>a</ci><ci>b</ci><ci>c</ci></apply>", "op:plus(a, b, c)"},
      {"ContentChecks", "<apply><sin/><ci>a</ci><ci>b</ci></apply>", "op:sin(a)"},
      {"ContentChecks", "<apply><sin/></apply>", "op:sin(<null/>)"},
      {"ContentChecks", "<reln><eq/><ci>a</ci><ci>b</ci></reln>", "op:eq(a, b)"},
      {"ContentChecks", "<apply><eq/><ci>a</ci><ci>b</ci></apply>", "<invalid op/>(a, b)"},
      {"ContentChecksUnderscore", "<apply><eq/><ci>a</ci><ci>b</ci></apply>", "op:eq(a, b)"},
      {"ContentChecksUnderscore", "<reln><eq/><ci>a</ci><ci>b</ci></reln>", "<invalid op/>(a, b)"},
      // An operator the table does not describe is kept as written.
      {"ContentChecks", "<apply><in/><ci>a</ci><ci>b</ci><ci>c</ci></apply>", "op:in(a, b, c)"},
      {"ContentChecks", "<reln><in/><ci>a</ci><ci>b</ci></reln>", "op:in(a, b)"},
      // No table at all: every head stays.
      {"NoSuchTable", "<apply><plus/><ci>a</ci><ci>b</ci></apply>", "op:plus(a, b)"},
      {"NoSuchTable", "<reln><eq/><ci>a</ci><ci>b</ci></reln>", "op:eq(a, b)"},
      // Heads other than operators.
      {"ContentChecks", "<apply><fn><ci>f</ci></fn><ci>x</ci></apply>", "f(x)"},
      {"ContentChecks", "<reln><fn><ci>f</ci></fn><ci>x</ci></reln>", "<invalid op/>(x)"},
      {"ContentChecks", "<apply><ci>f</ci><ci>x</ci></apply>", "<invalid op/>(x)"},
      {"ContentChecks", "<apply/>", "<null/>()"},
      {"ContentChecks",
       "<apply><lambda><bvar><ci>x</ci></bvar><ci>x</ci></lambda><cn>1</cn></apply>",
       "op:lambda(bvars(x), x)(cn:real(1))"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.table) + ": " + row.mathml);
    TableChoice table(row.table);
    EXPECT_EQ(Outline(row.mathml), row.expected);
  }
}

TEST_F(ContentMathML, QualifiersTakeTheirForms) {
  TableChoice table("ContentChecks");
  const Row rows[] = {
      {"", "<apply><int/><bvar><ci>x</ci></bvar><lowlimit><ci>a</ci></lowlimit><uplimit><ci>b</ci></uplimit><ci>f</ci></apply>",
       "qop:int4(bvars(x), a, b, f)"},
      {"",
       "<apply><sum/><bvar><ci>i</ci></bvar><condition><apply><in/><ci>i</ci><ci>S</ci></apply></condition><ci>i</ci>"
       "</apply>",
       "qop:sum2(op:in(i, S), i)"},
      {"", "<apply><partialdiff/><bvar><ci>x</ci></bvar><bvar><ci>y</ci></bvar><ci>f</ci></apply>",
       "qop:partialdiff2(x, qop:partialdiff2(y, f))"},
      {"", "<apply><forall/><ci>p</ci></apply>", "op:forall(<null/>, p)"},
      {"", "<apply><diff/><ci>f</ci></apply>", "op:diff(<null/>, f)"},
      {"", "<apply><limit/><bvar><ci>x</ci></bvar><lowlimit><ci>a</ci></lowlimit><ci>e</ci></apply>",
       "qop:limit3(bvars(x), a, e)"},
      {"", "<apply><tendsto type=\"below\"/><ci>x</ci><ci>a</ci></apply>", "op:tendsto(x, tendsto:below(a))"},
      {"", "<apply><tendsto/><ci>x</ci><ci>a</ci></apply>", "op:tendsto(x, a)"},
      // A qualifier where an argument belongs is replaced.
      {"", "<apply><int/><bvar><ci>x</ci></bvar><lowlimit><ci>a</ci></lowlimit><uplimit><ci>b</ci></uplimit>"
           "<degree><ci>f</ci></degree></apply>",
       "qop:int4(bvars(x), a, b, <invalid arg/>)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mathml);
    EXPECT_EQ(Outline(row.mathml), row.expected);
  }
  EXPECT_EQ(Tree("<apply><forall/><ci>p</ci></apply>"), "apply[forall, merror[mtext[\"<null/>\"]], ci[\"p\"]]");
}

TEST_F(ContentMathML, ATendstoWithoutItsThirdChildShowsNull) {
  // Only an operator the table leaves open keeps two children.
  TableChoice table("NoSuchTable");
  EXPECT_EQ(Outline("<apply><tendsto type=\"below\"/><ci>x</ci></apply>"), "op:tendsto(x, tendsto:below(<null/>))");
}

TEST_F(ContentMathML, ConstructorsAndTokensBuildTheirHeads) {
  TableChoice table("ContentChecks");
  const Row rows[] = {
      {"", "<interval><ci>a</ci></interval>", "a"},
      {"", "<interval><ci>a</ci><ci>b</ci></interval>", "interval:closed(a, b)"},
      {"", "<interval closure=\"open\"><ci>a</ci><ci>b</ci></interval>", "interval:open(a, b)"},
      {"", "<interval closure=\"bogus\"><ci>a</ci><ci>b</ci></interval>", "interval:closed(a, b)"},
      {"",
       "<set><bvar><ci>x</ci></bvar><condition><apply><in/><ci>x</ci><ci>S</ci></apply></condition><ci>a</ci><ci>b</ci>"
       "</set>",
       "qop:set2(op:in(x, S), a)"},
      {"", "<vector><cn>1</cn><cn>2</cn><cn>3</cn></vector>", "op:vector(cn:real(1), cn:real(2), cn:real(3))"},
      {"", "<cn type=\"integer\" base=\"16\">FF</cn>", "base(cn:integer(FF), 16)"},
      {"", "<cn base=\"1f\">FF</cn>", "cn:real(FF)"},
      {"", "<cn type=\"rational\">1<sep/>2</cn>", "cn:rational(1, 2)"},
      {"", "<ci>v</ci>", "v"},
      {"", "<ci type=\"vector\">v</ci>", "ci:vector(v)"},
      {"", "<declare type=\"fn\"><ci>f</ci><ci>g</ci></declare>", "define(declare(f, fn), g)"},
      {"", "<declare><ci>f</ci></declare>", "f"},
      {"", "<lambda><bvar><ci>x</ci></bvar><bvar><ci>y</ci></bvar><apply><plus/><ci>x</ci><ci>y</ci></apply></lambda>",
       "op:lambda(bvars(x, y), op:plus(x, y))"},
      {"", "<lambda><ci>a</ci><ci>b</ci></lambda>", "op:lambda(bvars(), a)"},
      {"", "<plus/>", "id:plus()"},
      {"", "<annotation>x</annotation>", "()"},
      // Presentation inside content: an opaque atom showing its display.
      {"", "<apply><plus/><mi>x</mi><ci><mi>y</mi></ci></apply>", "op:plus(x, y)"},
      // A first child that is missing: an empty expression.
      {"", "<fn/>", "()"},
      {"", "<declare/>", "()"},
      {"", "<degree/>", "<null/>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mathml);
    EXPECT_EQ(Outline(row.mathml), row.expected);
  }
}

// What a content element shows through the shipped table: the leaves of
// the MathML its display writes, one after the other ("&sum;(i+1)").
class ShippedContentMathML : public ContentMathML {
 protected:
  std::string Shown(const std::string& text) {
    TMmlNode* node = Read(text);
    if (!node) return "(nothing read)";
    FmtNodePtr display(node->MakeFmtNode());
    CString written;
    display->WriteMathML(written, 0);
    return Leaves(written.str());
  }
  // The leaves of written MathML, one after the other.
  static std::string Leaves(const std::string& written) {
    std::string leaves;
    bool inTag = false;
    for (const char c : written) {
      if (c == '<' || c == '>') {
        inTag = c == '<';
      } else if (!inTag && c != '\n' && c != ' ') {
        leaves += c;
      }
    }
    return leaves;
  }
  // A document of the element alone, read and shown, and what it writes.
  struct Written {
    std::string latex;
    std::string mathml;  // its formulas as MathML
  };
  Written ReadAndWrite(const std::string& document) {
    Load(document);
    Show();
    std::string latex = LaTeX();
    // The last line's end reads back as a blank of its own.
    if (!latex.empty() && latex.back() == '\n') latex.pop_back();
    return {latex, WriteFormulasAsMathML(node_)};
  }
  // The MathML block of a written document, "\\beginMathML" to
  // "\\end{MathML}".
  static std::string Block(const std::string& latex) {
    const size_t start = latex.find("\\beginMathML");
    const size_t end = latex.find("\\end{MathML}");
    if (start == std::string::npos || end == std::string::npos || end < start) return "(no block) " + latex;
    return latex.substr(start, end + std::strlen("\\end{MathML}") - start);
  }
  TableChoice table_{"MathML"};
};

// The big operators bind their body between plus and times: a body of
// sums keeps its parentheses, a body of products needs none. Their body
// leaves their right end open: the whole, before an operator that a
// reader would take into the body (a plus, a minus, a times), is put in
// parentheses, before a relation it is not; as a right operand or a body
// it needs none.
TEST_F(ShippedContentMathML, BigOperatorsKeepTheParenthesesOfTheirBodies) {
  const std::string limits = "<bvar><ci>i</ci></bvar><lowlimit><cn>1</cn></lowlimit><uplimit><ci>n</ci></uplimit>";
  const std::string iPlus1 = "<apply><plus/><ci>i</ci><cn>1</cn></apply>";
  const std::string iTimes2 = "<apply><times/><ci>i</ci><cn>2</cn></apply>";
  const auto big = [&](const char* op, const std::string& qualifiers, const std::string& body) {
    return std::string("<apply><") + op + "/>" + qualifiers + body + "</apply>";
  };
  const std::string sumOfI = big("sum", limits, "<ci>i</ci>");
  const std::string integral = "<bvar><ci>x</ci></bvar><lowlimit><cn>0</cn></lowlimit><uplimit><cn>1</cn></uplimit>";
  const std::string xPlus1 = "<apply><plus/><ci>x</ci><cn>1</cn></apply>";
  const std::string toZero = "<bvar><ci>x</ci></bvar><lowlimit><cn>0</cn></lowlimit>";
  const std::string limitOfX = big("limit", toZero, "<ci>x</ci>");
  const struct {
    std::string mathml;
    const char* shown;
  } rows[] = {
      {big("sum", limits, iPlus1), "&sum;i=1n(i+1)"},
      {big("sum", limits, iTimes2), "&sum;i=1ni&times;2"},
      {"<apply><times/>" + sumOfI + "<cn>2</cn></apply>", "(&sum;i=1ni)&times;2"},
      {"<apply><plus/>" + sumOfI + "<cn>1</cn></apply>", "(&sum;i=1ni)+1"},
      {"<apply><minus/>" + sumOfI + "<cn>1</cn></apply>", "(&sum;i=1ni)-1"},
      {"<apply><plus/><cn>1</cn>" + sumOfI + "<cn>2</cn></apply>", "1+(&sum;i=1ni)+2"},
      {"<apply><plus/><cn>1</cn>" + sumOfI + "</apply>", "1+&sum;i=1ni"},
      {"<apply><minus/><cn>1</cn>" + sumOfI + "</apply>", "1-&sum;i=1ni"},
      {"<apply><times/><cn>2</cn>" + sumOfI + "</apply>", "2&times;&sum;i=1ni"},
      {"<apply><minus/>" + sumOfI + "</apply>", "-&sum;i=1ni"},
      {"<apply><eq/>" + sumOfI + "<ci>n</ci></apply>", "&sum;i=1ni=n"},
      {"<apply><power/>" + sumOfI + "<cn>2</cn></apply>", "(&sum;i=1ni)2"},
      {big("sum", limits, sumOfI), "&sum;i=1n&sum;i=1ni"},
      {big("product", limits, sumOfI), "&prod;i=1n&sum;i=1ni"},
      {big("sum", limits, "<apply><plus/>" + sumOfI + "<cn>1</cn></apply>"), "&sum;i=1n((&sum;i=1ni)+1)"},
      {big("sum", limits, "<apply><plus/><cn>1</cn>" + sumOfI + "</apply>"), "&sum;i=1n(1+&sum;i=1ni)"},
      {"<apply><plus/>" + big("product", limits, "<ci>i</ci>") + "<cn>1</cn></apply>", "(&prod;i=1ni)+1"},
      {"<apply><minus/>" + big("product", limits, "<ci>i</ci>") + "<cn>1</cn></apply>", "(&prod;i=1ni)-1"},
      {"<apply><plus/><cn>1</cn>" + big("product", limits, "<ci>i</ci>") + "</apply>", "1+&prod;i=1ni"},
      {big("product", limits, iPlus1), "&prod;i=1n(i+1)"},
      {"<apply><times/>" + big("product", limits, "<ci>i</ci>") + "<cn>2</cn></apply>", "(&prod;i=1ni)&times;2"},
      {big("sum", "<bvar><ci>i</ci></bvar><condition><apply><in/><ci>i</ci><ci>S</ci></apply></condition>", iPlus1),
       "&sum;i&in;S(i+1)"},
      {big("sum", "<bvar><ci>i</ci></bvar>", iPlus1), "&sum;i(i+1)"},
      {big("sum", limits, "<apply><sin/><ci>i</ci></apply>"), "&sum;i=1nsini"},
      {big("int", integral, xPlus1), "&int;01(x+1)dx"},
      {big("int", "<bvar><ci>x</ci></bvar>", xPlus1), "&int;x(x+1)"},
      {big("int", "<bvar><ci>x</ci></bvar><interval><cn>0</cn><cn>1</cn></interval>", xPlus1), "&int;[0,1](x+1)dx"},
      {"<apply><times/>" + big("int", integral, "<ci>x</ci>") + "<cn>2</cn></apply>", "(&int;01xdx)&times;2"},
      {"<apply><plus/>" + big("int", integral, "<ci>x</ci>") + "<cn>1</cn></apply>", "(&int;01xdx)+1"},
      {"<apply><minus/>" + big("int", integral, "<ci>x</ci>") + "<cn>1</cn></apply>", "(&int;01xdx)-1"},
      {"<apply><plus/>" + big("int", "<bvar><ci>x</ci></bvar>", "<ci>x</ci>") + "<cn>1</cn></apply>", "(&int;xx)+1"},
      {"<apply><minus/><cn>1</cn>" + big("int", integral, "<ci>x</ci>") + "</apply>", "1-&int;01xdx"},
      {big("int", integral, sumOfI), "&int;01&sum;i=1nidx"},
      {big("limit", toZero, xPlus1), "limx&rarr;0(x+1)"},
      {big("limit", "<bvar><ci>x</ci></bvar><condition><apply><tendsto/><ci>x</ci><cn>0</cn></apply></condition>",
           xPlus1),
       "limx&rarr;0(x+1)"},
      {"<apply><times/>" + limitOfX + "<cn>2</cn></apply>", "(limx&rarr;0x)&times;2"},
      {"<apply><plus/>" + limitOfX + "<cn>1</cn></apply>", "(limx&rarr;0x)+1"},
      {"<apply><minus/>" + limitOfX + "<cn>1</cn></apply>", "(limx&rarr;0x)-1"},
      {"<apply><plus/><cn>1</cn>" + limitOfX + "</apply>", "1+limx&rarr;0x"},
      {big("limit", toZero, sumOfI), "limx&rarr;0&sum;i=1ni"},
  };
  std::vector<std::string> formulas;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mathml);
    EXPECT_EQ(Shown(row.mathml), row.shown);
    // The document written as LaTeX reads back as itself and shows the
    // same. What it shows, written as MathML, reads back as a formula that
    // shows the same, and that formula's LaTeX, read as TeX, as well.
    const Written content = ReadAndWrite("\\beginMathML <math>" + row.mathml + "</math>\\end{MathML}");
    EXPECT_EQ(Leaves(content.mathml), row.shown);
    const Written again = ReadAndWrite(content.latex);
    EXPECT_EQ(again.latex, content.latex);
    EXPECT_EQ(again.mathml, content.mathml);
    const Written shown = ReadAndWrite("\\beginMathML " + content.mathml + "\\end{MathML}");
    EXPECT_EQ(Leaves(shown.mathml), row.shown) << shown.mathml;
    const Written tex = ReadAndWrite(shown.latex);
    EXPECT_EQ(Leaves(tex.mathml), row.shown) << shown.latex;
    EXPECT_EQ(ReadAndWrite(tex.latex).latex, tex.latex);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    // A limit's name comes back from MathML as the letters of an mi, on
    // which latex takes no limits: only the other rows go to latex.
    if (row.mathml.find("<limit/>") == std::string::npos) formulas.push_back(shown.latex);
  }
  if (!LatexInstalled()) GTEST_SKIP() << "latex is not installed";
  const LatexResult result = RunLatex(formulas);
  EXPECT_TRUE(result.accepted) << result.log;
}

// A ci of a type the table has no template for shows as a plain ci (and
// ci type="function", MathML 2's name for functions, is listed); a
// csymbol shows its text as an operator name, also as the head of an
// apply.
TEST_F(ShippedContentMathML, UnlistedIdentifierTypesAndSymbolsShowTheirNames) {
  const struct {
    const char* mathml;
    const char* shown;
  } rows[] = {
      {"<ci type=\"function\">f</ci>", "f"},
      {"<ci type=\"nosuchtype\">g</ci>", "g"},
      {"<apply><ci type=\"function\">f</ci><ci>x</ci></apply>", "f(x)"},
      {"<apply><csymbol>F</csymbol><ci>x</ci></apply>", "F(x)"},
      {"<csymbol>F</csymbol>", "F"},
      {"<apply><plus/><csymbol>c</csymbol><ci>x</ci></apply>", "c+x"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Shown(row.mathml), row.shown) << row.mathml;
    EXPECT_EQ(Tree(row.mathml).find("merror"), std::string::npos) << row.mathml << ": " << Tree(row.mathml);
  }
}

// What a repair replaced is kept for the write-back: the document written
// as LaTeX holds the elements as read, reads back to the same repairs and
// writes the same text again.
TEST_F(ShippedContentMathML, RepairsWriteBackWhatWasRead) {
  const struct {
    const char* mathml;
    const char* kept;
  } rows[] = {
      {"<apply><cn>7</cn><ci>x</ci></apply>", "<cn>7</cn>"},
      {"<apply><mrow><mi>F</mi></mrow><ci>x</ci></apply>", "<mi>F</mi>"},
      {"<apply><sum/><bvar><ci>i</ci></bvar><uplimit><ci>n</ci></uplimit></apply>", "<uplimit>"},
      {"<bvar><cn>1</cn></bvar>", "<cn>1</cn>"},
      {"<bvar><ci>x</ci><cn>2</cn></bvar>", "<cn>2</cn>"},
      {"<condition><ci>x</ci></condition>", "<ci>x</ci>"},
      {"<reln><csymbol>R</csymbol><ci>a</ci><ci>b</ci></reln>", "<csymbol>R</csymbol>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mathml);
    Load(std::string("\\beginMathML <math>") + row.mathml + "</math>\\end{MathML}");
    const std::string first = Block(LaTeX());
    EXPECT_NE(first.find(row.kept), std::string::npos) << first;
    EXPECT_EQ(first.find("merror"), std::string::npos) << first;
    Load(first);
    EXPECT_EQ(Block(LaTeX()), first);
  }
}

// A chain of repairs, each replacing an element that holds the next, is
// written back whole and freed with constant stack.
TEST_F(ShippedContentMathML, AChainOfRepairsIsWrittenBackWhole) {
  constexpr int kLevels = 450;
  std::string chain;
  for (int i = 0; i < kLevels; ++i) chain += "<apply><mrow>";
  chain += "<mi>F</mi>";
  for (int i = 0; i < kLevels; ++i) chain += "</mrow><ci>x</ci></apply>";
  Load("\\beginMathML <math>" + chain + "</math>\\end{MathML}");
  Show();
  const std::string first = Block(LaTeX());
  size_t rows = 0;
  for (size_t at = first.find("<mrow>"); at != std::string::npos; at = first.find("<mrow>", at + 1)) ++rows;
  EXPECT_EQ(rows, size_t(kLevels));
  EXPECT_NE(first.find("<mi>F</mi>"), std::string::npos);
  Load(first);
  EXPECT_EQ(Block(LaTeX()), first);
  // Copies carry their own replaced elements.
  FmtNodePtr copy(node_->Duplicate());
  EXPECT_EQ(Block(LaTeXOf(copy.get())), first);
}

TEST_F(ContentMathML, NormalizeRepairsMalformedContent) {
  TableChoice table("ContentChecks");
  const Row rows[] = {
      {"", "<bvar><cn>1</cn></bvar>", "bvar[merror[mtext[\"<invalid bound variable/>\"]]]"},
      {"", "<bvar/>", "bvar[merror[mtext[\"<invalid bound variable/>\"]]]"},
      {"", "<bvar><ci>x</ci><cn>2</cn></bvar>", "bvar[ci[\"x\"], merror[mtext[\"<invalid degree/>\"]]]"},
      {"", "<bvar><ci>x</ci><degree><cn>2</cn></degree><ci>z</ci></bvar>", "bvar[ci[\"x\"], degree[cn[\"2\"]]]"},
      {"", "<condition><ci>x</ci></condition>", "condition[merror[mtext[\"<invalid condition/>\"]]]"},
      {"", "<sep><ci>x</ci></sep>", "sep"},
      {"", "<plus><ci>x</ci></plus>", "plus"},
      {"", "<apply><sin/><ci>a</ci><ci>b</ci></apply>", "apply[sin, ci[\"a\"]]"},
      {"", "<apply><plus/><ci>a</ci><ci>b</ci></apply>", "apply[plus, ci[\"a\"], ci[\"b\"]]"},
      {"", "<lambda><bvar><ci>x</ci></bvar></lambda>", "lambda[bvar[ci[\"x\"]], merror[mtext[\"<null/>\"]]]"},
      {"", "<set><bvar><ci>x</ci></bvar><ci>a</ci><bvar><ci>y</ci></bvar></set>",
       "set[bvar[ci[\"x\"]], ci[\"a\"]]"},
      {"", "<set><bvar><ci>x</ci></bvar><condition><apply><in/><ci>x</ci><ci>S</ci></apply></condition></set>",
       "set[bvar[ci[\"x\"]], condition[apply[in, ci[\"x\"], ci[\"S\"]]], merror[mtext[\"<null/>\"]]]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mathml);
    EXPECT_EQ(Tree(row.mathml), row.expected);
  }
  TableChoice none("NoSuchTable");
  EXPECT_EQ(Tree("<apply><plus/><ci>a</ci><ci>b</ci></apply>"), "apply[plus, ci[\"a\"], ci[\"b\"]]");
}

// Records whether any link asked the host for an add-in instance.
class RecordingEvalHost : public IEvalLinkHost {
 public:
  std::unique_ptr<IEvalLinkInstance> NewInstance(TFmtEvalLinkNode*) override {
    ++instances;
    return nullptr;
  }
  int instances = 0;
};

TEST_F(ContentMathML, AMapleAnnotationIsAnEvaluationLinkThatBuildingNeverRuns) {
  RecordingEvalHost host;
  IEvalLinkHost* before = GetEvalLinkHost();
  SetEvalLinkHost(&host);
  const struct {
    const char* mathml;
    bool link;
  } rows[] = {
      {"<semantics><mi>x</mi><annotation encoding=\"maple\">x</annotation></semantics>", false},
      {"<semantics><mi>x</mi><annotation encoding=\"Maple\"/></semantics>", false},
      {"<semantics><mi>x</mi><annotation>x</annotation><annotation encoding=\"Maple\">x+1</annotation></semantics>",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mathml);
    TMmlNode* node = Read(row.mathml);
    ASSERT_NE(node, nullptr);
    FmtNodePtr display(node->MakeFmtNode());
    auto* link = dynamic_cast<TFmtEvalLinkNode*>(display.get());
    EXPECT_EQ(link != nullptr, row.link);
    EXPECT_EQ(PlainTextOf(display.get()), "x");
    if (!link) continue;
    EXPECT_EQ(std::string(link->GetName()), "a MathML Maple command semantics node");
    EXPECT_EQ(std::string(link->GetCommand()), "x+1");
    EXPECT_EQ(std::string(link->GetMimeType()), "application/maple");
    CString status;
    link->GetStatusText(status);
    EXPECT_NE(std::string(status).find("a MathML Maple command semantics node"), std::string::npos);
  }
  // Read, laid out and drawn in a document: nothing asks for an engine.
  Load("\\begin{MathML}\n<math><semantics><apply><plus/><ci>a</ci><ci>b</ci></apply>"
       "<annotation encoding=\"Maple\">a+b</annotation></semantics></math>\n\\end{MathML}\n",
       true);
  Show();
  EXPECT_EQ(All<TFmtEvalLinkNode>(node_).size(), 1u);
  EXPECT_EQ(host.instances, 0);
  // An empty semantics shows nothing.
  FmtNodePtr empty(Read("<semantics/>")->MakeFmtNode());
  EXPECT_EQ(PlainTextOf(empty.get()), "");
  SetEvalLinkHost(before);
}

TEST_F(ContentMathML, ContentShowsAsAContentNodeOwningItsExpression) {
  TMmlNode* node = Read("<apply><plus/><ci>a</ci><ci>b</ci></apply>");
  FmtNodePtr display(node->MakeFmtNode());
  auto* content = dynamic_cast<TFmtContentNode*>(display.get());
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(content->OwnsSource());
  ASSERT_NE(LiveExprOf(content), nullptr);
  EXPECT_EQ(std::string(LiveExprOutline(LiveExprOf(content))), "op:plus(a, b)");
  // Written as MathML, it is what it shows.
  Load("\\begin{MathML}\n<math><apply><divide/><ci>a</ci><ci>b</ci></apply><semantics><ci>c</ci>"
       "<annotation encoding=\"Maple\">c</annotation></semantics></math>\n\\end{MathML}\n", true);
  Show();
  const std::string written = WriteFormulasAsMathML(node_);
  EXPECT_EQ(written.find("UNKNOWN"), std::string::npos) << written;
  EXPECT_NE(written.find("<mfrac>"), std::string::npos) << written;
  EXPECT_NE(written.find("<mi>c</mi>"), std::string::npos) << written;
}

TEST_F(ContentMathML, MarkupStaysWithinTheDisplayDepth) {
  // Built in code, past the depth a document can reach: the levels below
  // the bound show "<null/>", as for presentation elements.
  TableChoice table("NoSuchTable");
  auto* top = new TMmlApplyNode;
  TMmlElementNode* open = top;
  for (int i = 0; i < 1100; ++i) {
    auto* inner = new TMmlApplyNode;
    open->AddChild(inner);
    open = inner;
  }
  open->AddChild(ParseInlineMathML(nullptr, "<ci>x</ci>"));
  std::unique_ptr<CLiveContent> markup(top->MakeMarkup());
  const std::string outline(LiveExprOutline(static_cast<CLiveExpr*>(markup.get())));
  EXPECT_NE(outline.find("<null/>"), std::string::npos);
  EXPECT_EQ(outline.find("x"), std::string::npos);
  TMmlNode::DeleteNode(top);
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_F(ContentMathML, ADerivativeInThousandsOfVariablesIsWalkedInConstantStack) {
  // Each bound variable of a partial derivative is one level of its
  // expression: siblings nest as deep as there are of them. Copying,
  // writing, counting, typing and freeing take no frame per level, and the
  // display and the linear text show the levels past the content nesting
  // bound as their LaTeX. (The sanitizers' frames overflowed the stack
  // from some 5,000 levels.)
  constexpr int kLevels = 20000;
  constexpr int kBound = TFmtContentNode::kMaxContentNesting;
  // The island has no document: its atoms, and the type "_" its typing
  // reads, are made in the process's scope and taken out again at the end.
  const TLiveSymbolMark mark = MarkProcessLiveSymbols();
  auto derivative = [](int levels) {
    std::string text = "<math><apply><partialdiff/>";
    for (int i = 0; i < levels; ++i) text += "<bvar><ci>x</ci></bvar>";
    return text + "<ci>f</ci></apply></math>";
  };
  auto expressionOf = [](TFmtNode* island) {
    CLiveExpr* found = nullptr;
    island->WalkSubtree([&](TFmtNode* node, int) {
      if (!(found = LiveExprOf(node))) return TFmtWalk::kEnter;
      return TFmtWalk::kStop;
    });
    return found;
  };
  auto innermost = [](CLiveExpr* expression) {
    while (expression->GetArgumentCount() == 2) expression = expression->GetArguments().back().get();
    return expression;
  };
  TFmtMmlNode* island = CreateInlineMathMLNode(dom_.get(), derivative(kLevels).c_str());
  CLiveExpr* expression = expressionOf(island);
  ASSERT_NE(expression, nullptr);
  const std::string level = "\\Apply{qop:partialdiff2}{{\\Apply{internal}[{x}]{}}{";

  CString latex;
  int column = 0;
  expression->WriteLaTeX(latex, column);
  EXPECT_EQ(column, latex.GetLength());
  EXPECT_EQ(Occurrences(latex.str(), level), kLevels);
  EXPECT_EQ(Occurrences(LiveExprOutline(expression).str(), "qop:partialdiff2("), kLevels);
  EXPECT_GT(expression->CountNodes(LLONG_MAX), 2LL * kLevels);

  // The innermost level asks its way up for its type, which is the one it
  // has one level down.
  TFmtMmlNode* shallow = CreateInlineMathMLNode(dom_.get(), derivative(1).c_str());
  CString deep, near;
  innermost(expression)->GetDescription(deep);
  innermost(expressionOf(shallow))->GetDescription(near);
  EXPECT_EQ(deep.str(), near.str());
  TFmtNode::DeleteNode(shallow);

  std::unique_ptr<CLiveExpr> copy(expression->Clone());
  CString copied;
  copy->WriteLaTeX(copied, column);
  EXPECT_EQ(copied.str(), latex.str());
  copy.reset();

  CString linear;
  island->GetText(linear);
  EXPECT_EQ(Occurrences(linear.str(), "diff("), kBound);
  EXPECT_EQ(Occurrences(linear.str(), level), kLevels - kBound);

  pass_.LayOutAndDraw(island, 0, 0, false);
  TFmtNode::DeleteNode(island->Duplicate());
  TFmtNode::DeleteNode(island);
  ForgetProcessLiveSymbolsSince(mark);
}

// The heap an island of COUNT repeated pieces holds once it is read, laid
// out and drawn, and the blocks taken on the way (what freed ones
// included), in one sample.
struct IslandCost {
  double bytes = 0;
  double blocks = 0;
};

IslandCost CostToShow(FormatPass& pass, XDocument* dom, const std::string& open, const std::string& piece,
                      int count, const std::string& close) {
  std::string text = "<math>" + open;
  for (int i = 0; i < count; ++i) text += piece;
  text += close + "</math>";
  IslandCost cost;
  const size_t heap = HeapBytesInUse();
  const uint64_t blocks = qv::SmallBlockAllocations();
  TFmtMmlNode* island = CreateInlineMathMLNode(dom, text.c_str());
  pass.LayOutAndDraw(island, 0, 0, false);
  cost.bytes = double(HeapBytesInUse()) - double(heap);
  cost.blocks = double(qv::SmallBlockAllocations() - blocks);
  TFmtNode::DeleteNode(island);
  return cost;
}

TEST_F(ContentMathML, ContentCostsPerElementWhatPresentationOfItsDisplayCosts) {
  if (!HeapIsMeasured()) GTEST_SKIP() << "the heap in use is measured under AddressSanitizer";
  // Each row: content, and the presentation elements that show the same
  // (an operator no table knows shows "<invalid op/>", an empty application
  // "<null/>"), as the markup around the pieces and the piece repeated.
  const struct {
    const char* what;
    const char* contentOpen;
    const char* content;
    const char* contentClose;
    const char* shownOpen;
    const char* shown;
    const char* shownClose;
    double overPresentation;
  } rows[] = {
      {"empty applications", "", "<apply/>", "", "",
       "<mrow><merror><mtext>&lt;null/&gt;</mtext></merror><mo>(</mo><mo>)</mo></mrow>", "", 2.2},
      {"unknown operators", "", "<apply><frob/><ci>a</ci><ci>b</ci></apply>", "", "",
       "<mrow><merror><mtext>&lt;invalid op/&gt;</mtext></merror><mo>(</mo><mi>a</mi><mo>,</mo><mi>b</mi>"
       "<mo>)</mo></mrow>",
       "", 1.9},
      {"arguments of one sum", "<apply><plus/>", "<ci>x</ci>", "</apply>", "<mrow>", "<mi>x</mi><mo>+</mo>",
       "</mrow>", 1.15},
  };
  // Past a fixed part, each piece costs the same however many there are;
  // a piece of content costs what its display does in presentation
  // elements plus its expression and the template that shows it. An empty
  // application holds its operator's error display twice (kept by the
  // expression, copied into what shows) and takes some 2.1 times its
  // presentation, an unknown operator 1.75 times, an argument of a sum
  // about as much (1.25 times while each argument shown made a node of its
  // own to be copied, 1.7 while every expression made one).
  constexpr int kSmall = 200;
  for (const auto& row : rows) {
    auto content = [&](int n) {
      return CostToShow(pass_, dom_.get(), row.contentOpen, row.content, n, row.contentClose);
    };
    auto shown = [&](int n) { return CostToShow(pass_, dom_.get(), row.shownOpen, row.shown, n, row.shownClose); };
    const IslandCost small = content(kSmall), tenfold = content(10 * kSmall);
    const IslandCost shownSmall = shown(kSmall), shownTenfold = shown(10 * kSmall);
    EXPECT_LE(tenfold.bytes, 10.5 * small.bytes) << row.what;
    EXPECT_LE(tenfold.blocks, 10.5 * small.blocks) << row.what;
    const double perPiece = (tenfold.bytes - small.bytes) / (9 * kSmall);
    const double perShown = (shownTenfold.bytes - shownSmall.bytes) / (9 * kSmall);
    EXPECT_LE(perPiece, row.overPresentation * perShown) << row.what << ": " << perPiece << " bytes a piece, "
                                                      << perShown << " in presentation";
  }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Every head an expression uses, with "internal" (a display of its own)
// left out.
void CollectHeads(CLiveExpr* expression, std::vector<std::string>& heads) {
  if (!expression) return;
  if (CLiveExpr* op = expression->GetOperator()) {
    if (CLiveSymbol* symbol = op->GetSymbol()) {
      if (std::string(symbol->GetName()) != "internal") heads.emplace_back(symbol->GetName());
    } else {
      CollectHeads(op, heads);
    }
  }
  for (const auto& argument : expression->GetArguments()) CollectHeads(argument.get(), heads);
}

TEST_F(ContentMathML, TheShippedTableHasATemplateForEveryHead) {
  ASSERT_NE(FindLiveSymbol(InternSymbol("op:plus"), InternSymbol("MathML")), nullptr);
  TableChoice table("MathML");
  const char* const operators[] = {
      "abs",       "and",       "arccos",   "arcsin",  "arctan",      "compose",   "conjugate", "cos",    "cosh",
      "cot",       "coth",      "csc",      "csch",    "determinant", "diff",      "divide",    "eq",     "exists",
      "exp",       "factorial", "forall",   "gcd",     "geq",         "gt",        "ident",     "implies", "in",
      "int",       "intersect", "inverse",  "leq",     "limit",       "ln",        "log",       "lt",     "max",
      "mean",      "median",    "min",      "minus",   "mode",        "moment",    "neq",       "not",    "notin",
      "notprsubset", "notsubset", "or",     "partialdiff", "plus",    "power",     "product",   "prsubset", "quotient",
      "rem",       "root",      "sdev",     "sec",     "sech",        "select",    "selector",  "setdiff", "sin",
      "sinh",      "subset",    "sum",      "tan",     "tanh",        "tendsto",   "times",     "transpose", "union",
      "var",       "variance",  "xor"};
  ASSERT_EQ(sizeof operators / sizeof operators[0], 75u);
  std::vector<std::string> documents;
  for (const char* name : operators) {
    documents.push_back(std::string("<apply><") + name + "/><ci>a</ci><ci>b</ci></apply>");
    documents.push_back(std::string("<") + name + "/>");
  }
  for (const char* relation : {"eq", "neq", "lt", "gt", "leq", "geq", "in", "notin", "subset", "prsubset", "notsubset",
                               "notprsubset"})
    documents.push_back(std::string("<reln><") + relation + "/><ci>a</ci><ci>b</ci></reln>");
  const char* const qualified[] = {
      "<apply><int/><bvar><ci>x</ci></bvar><lowlimit><ci>a</ci></lowlimit><uplimit><ci>b</ci></uplimit><ci>f</ci>"
      "</apply>",
      "<apply><int/><bvar><ci>x</ci></bvar><interval><ci>a</ci><ci>b</ci></interval><ci>f</ci></apply>",
      "<apply><int/><bvar><ci>x</ci></bvar><ci>f</ci></apply>",
      "<apply><sum/><bvar><ci>i</ci></bvar><lowlimit><cn>1</cn></lowlimit><uplimit><ci>n</ci></uplimit><ci>i</ci>"
      "</apply>",
      "<apply><sum/><bvar><ci>i</ci></bvar><condition><apply><in/><ci>i</ci><ci>S</ci></apply></condition><ci>i</ci>"
      "</apply>",
      "<apply><product/><bvar><ci>i</ci></bvar><lowlimit><cn>1</cn></lowlimit><uplimit><ci>n</ci></uplimit>"
      "<ci>i</ci></apply>",
      "<apply><limit/><bvar><ci>x</ci></bvar><lowlimit><cn>0</cn></lowlimit><ci>e</ci></apply>",
      "<apply><limit/><bvar><ci>x</ci></bvar><condition><apply><tendsto type=\"above\"/><ci>x</ci><cn>0</cn></apply>"
      "</condition><ci>e</ci></apply>",
      "<apply><diff/><bvar><ci>x</ci></bvar><ci>f</ci></apply>",
      "<apply><diff/><bvar><ci>x</ci><degree><cn>2</cn></degree></bvar><ci>f</ci></apply>",
      "<apply><partialdiff/><bvar><ci>x</ci></bvar><bvar><ci>y</ci></bvar><ci>f</ci></apply>",
      "<apply><forall/><bvar><ci>x</ci></bvar><ci>p</ci></apply>",
      "<apply><exists/><bvar><ci>x</ci></bvar><condition><apply><in/><ci>x</ci><ci>S</ci></apply></condition>"
      "<ci>p</ci></apply>",
      "<apply><max/><bvar><ci>x</ci></bvar><ci>f</ci></apply>",
      "<apply><min/><bvar><ci>x</ci></bvar><condition><apply><in/><ci>x</ci><ci>S</ci></apply></condition>"
      "<ci>f</ci></apply>",
      "<apply><root/><degree><cn>3</cn></degree><ci>x</ci></apply>",
      "<apply><log/><logbase><cn>2</cn></logbase><ci>x</ci></apply>",
      "<apply><moment/><degree><cn>3</cn></degree><ci>x</ci></apply>",
      "<apply><tendsto type=\"two-sided\"/><ci>x</ci><ci>a</ci></apply>",
      "<apply><tendsto type=\"below\"/><ci>x</ci><ci>a</ci></apply>",
      "<set><bvar><ci>x</ci></bvar><condition><apply><in/><ci>x</ci><ci>S</ci></apply></condition><ci>x</ci></set>",
      "<list><ci>a</ci><ci>b</ci></list>",
      "<matrix><matrixrow><cn>1</cn><cn>2</cn></matrixrow><matrixrow><cn>3</cn><cn>4</cn></matrixrow></matrix>",
      "<vector><cn>1</cn><cn>2</cn></vector>",
      "<lambda><bvar><ci>x</ci></bvar><ci>x</ci></lambda>",
      "<interval closure=\"open-closed\"><ci>a</ci><ci>b</ci></interval>",
      "<interval closure=\"closed-open\"><ci>a</ci><ci>b</ci></interval>",
      "<declare type=\"fn\"><ci>f</ci><ci>g</ci></declare>",
      "<cn type=\"integer\" base=\"16\">FF</cn>",
      "<cn type=\"complex-polar\">1<sep/>2</cn>",
      "<ci type=\"vector\">v</ci>",
  };
  documents.insert(documents.end(), std::begin(qualified), std::end(qualified));
  // (Operators that bind a variable show "<null/>" where it is missing.)
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    TMmlNode* node = Read(text);
    ASSERT_NE(node, nullptr);
    std::unique_ptr<CLiveContent> markup(node->MakeMarkup());
    auto* expression = static_cast<CLiveExpr*>(markup.get());
    const std::string outline(LiveExprOutline(expression));
    EXPECT_EQ(outline.find("<invalid"), std::string::npos) << outline;
    std::vector<std::string> heads;
    CollectHeads(expression, heads);
    EXPECT_FALSE(heads.empty());
    for (const std::string& head : heads) {
      CLiveSymbol* symbol = FindLiveSymbol(InternSymbol(head.c_str()), InternSymbol("MathML"));
      EXPECT_TRUE(symbol && !symbol->m_markup.IsEmpty()) << head << " in " << outline;
    }
  }
}

}  // namespace
}  // namespace qvtest
