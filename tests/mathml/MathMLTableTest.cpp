// MathML tables and the lines of the math element: how mtable, mtr and mtd
// show as arrays (also after DOM edits that leave children of other
// classes in a table or a row), how the arrays of TeX and MathML and the
// line nodes are written back as MathML, and the document's request for a
// node's MathML.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/DomInterface.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "mathml/MathMLEntities.h"
#include "mathml/TFmtMmlNode.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/mathml/IslandTestSupport.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/RecordingParseErrorUi.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtLineNode.h"

namespace qvtest {
namespace {

QVDomNode* Child(QVDomNode* n, int i) { return n->table->getChildNodes(n)->table->item(n->table->getChildNodes(n), i); }

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\n";
  return out;
}

std::string TextOf(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text.str();
}

// The written MathML of every formula of a TeX text, laid out once.
std::string WrittenOfTeX(const std::string& tex) {
  TexTree tree = ReadTexTree(tex, nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -400, false);
  return WriteFormulasAsMathML(tree.root.get());
}

// The written MathML reads back without a parse error.
void ExpectReadsBack(const std::string& written) {
  RecordingParseErrorUi ui;
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  Island again(written);
  SetParseErrorMode(mode);
  EXPECT_TRUE(ui.lists.empty()) << written;
  EXPECT_TRUE(GetCollectedParseErrors().IsEmpty()) << written;
  ClearCollectedParseErrors();
}

// ----- Display -----

TEST(MathMLTables, TablesShowAsArraysOfTheirRows) {
  struct Row {
    const char* mathml;
    int rows;
    int columns;
    const char* text;  // of the array
    const char* tree;  // after normalisation, or null
  } rows[] = {
      {"<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr><mtr><mtd><mi>c</mi></mtd></mtr></mtable>"
       "</math>",
       2, 2, "[a, b], [c, ]", nullptr},
      // Stray children are wrapped: a row of one cell, a cell.
      {"<math><mtable><mi>x</mi></mtable></math>", 1, 1, "[x]", "math[mtable[mtr[mtd[mi[\"x\"]]]]]"},
      {"<math><mtable><mtr><mi>a</mi><mi>b</mi></mtr></mtable></math>", 1, 2, "[a, b]",
       "math[mtable[mtr[mtd[mi[\"a\"]], mtd[mi[\"b\"]]]]]"},
      {"<math><mtable><mtr><mtd><mi>a</mi><mo>+</mo><mi>b</mi></mtd></mtr></mtable></math>", 1, 1, "[a+b]",
       "math[mtable[mtr[mtd[mrow[mi[\"a\"], mo[\"+\"], mi[\"b\"]]]]]]"},
      // Column span 0 ends its row; other spans change nothing.
      {"<math><mtable><mtr><mtd columnspan=\"0\"><mi>a</mi></mtd><mtd><mi>b</mi></mtd><mtd><mi>c</mi></mtd></mtr>"
       "</mtable></math>",
       1, 1, "[a]", nullptr},
      {"<math><mtable><mtr><mtd columnspan=\"3\"><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr></mtable></math>", 1, 2,
       "[a, b]", nullptr},
      {"<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd><mtd><mi>c</mi></mtd>"
       "<mtd><mi>d</mi></mtd></mtr></mtable></math>",
       2, 3, "[a, , ], [b, c, d]", nullptr},
      {"<math><mtable/></math>", 0, 0, "", nullptr},
      {"<math><mtable><mtr/><mtr><mtd><mi>a</mi></mtd></mtr></mtable></math>", 2, 1, "[], [a]", nullptr},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    auto* array = CheckedCast<TFmtArrayNode>(island.Display());
    ASSERT_NE(array, nullptr) << row.mathml;
    EXPECT_EQ(array->RowCount(), row.rows) << row.mathml;
    EXPECT_EQ(array->ColumnCount(), row.columns) << row.mathml;
    EXPECT_EQ(TextOf(array), row.text) << row.mathml;
    // Every column centred.
    CString latex;
    int column = 0;
    array->WriteLaTeX(latex, column);
    EXPECT_NE(latex.str().find("{" + std::string(size_t(row.columns), 'c') + "}"), std::string::npos)
        << row.mathml << ": " << latex.str();
    if (row.tree) {
      EXPECT_EQ(island.Tree(), row.tree);
    }
    EXPECT_GE(island.Node()->GetExtent().width, 0);
  }
}

TEST(MathMLTables, ChildrenOfMathAreOneRow) {
  // The children of math are one inferred row: side by side on one
  // baseline, as "1 - x" is written everywhere; only a table that is the
  // only child shows as that table.
  struct Row {
    const char* mathml;
    bool table;
    const char* text;
  } rows[] = {
      {"<math><mn>1</mn><mo>-</mo><mi>x</mi></math>", false, "1-x"},
      {"<math><mi>a</mi><mrow><mi>w</mi><mi>i</mi><mi>d</mi><mi>e</mi></mrow></math>", false, "awide"},
      {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>", false, "a / 2"},
      {"<math/>", false, ""},
      {"<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable><mi>b</mi></math>", false, "[a]b"},
      {"<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable></math>", true,
       "[a], [b]"},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    EXPECT_EQ(CheckedCast<TFmtArrayNode>(island.Line()) != nullptr, row.table) << row.mathml;
    EXPECT_EQ(TextOf(island.Node()), row.text) << row.mathml;
  }
  // Side by side on one baseline, left to right.
  Island island("<math><mn>1</mn><mo>-</mo><mi>x</mi></math>");
  std::vector<TFmtNode*> items;
  for (TFmtNode* item = island.Node()->NextChild(nullptr); item; item = island.Node()->NextChild(item))
    items.push_back(item);
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 1; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->GetY(), items[0]->GetY());
    EXPECT_GE(items[i]->GetX(), items[i - 1]->GetX() + items[i - 1]->GetExtent().width);
  }
  EXPECT_LT(island.Node()->GetExtent().height, 2 * items[0]->GetExtent().height + 1);
}

TEST(MathMLTables, EditedTablesShowStrayChildrenAsRowsAndCells) {
  // After reading, DOM edits can put any node into a table or a row; the
  // display is rebuilt without normalising: a stray child of the table is
  // a row of one cell, a stray child of a row a cell.
  Island island(
      "<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr><mtr><mtd><mi>c</mi></mtd></mtr>"
      "</mtable></math>");
  QVDomNode* table = Child(Child(island.Interface(), 0), 0);
  QVDomNode* first = Child(table, 0);
  QVDomNode* second = Child(table, 1);
  QVDomNode* b = Child(Child(first, 1), 0);
  struct Step {
    const char* what;
    std::function<void()> edit;
    int rows;
    int columns;
    const char* text;
  } steps[] = {
      {"mi into the table", [&] { table->table->appendChild(table, b->table->cloneNode(b, TRUE)); }, 3, 2,
       "[a, b], [c, ], [b, ]"},
      {"mi into a row", [&] { second->table->appendChild(second, b->table->cloneNode(b, TRUE)); }, 3, 2,
       "[a, b], [c, b], [b, ]"},
      {"mtd into the table", [&] { table->table->appendChild(table, Child(first, 0)->table->cloneNode(Child(first, 0), TRUE)); },
       4, 2, "[a, b], [c, b], [b, ], [a, ]"},
      {"row into a row", [&] { second->table->appendChild(second, first->table->cloneNode(first, TRUE)); }, 4, 3,
       "[a, b, ], [c, b, ab], [b, , ], [a, , ]"},
      {"cell replaced by an mi", [&] { first->table->replaceChild(first, b->table->cloneNode(b, TRUE), Child(first, 0)); },
       4, 3, "[b, b, ], [c, b, ab], [b, , ], [a, , ]"},
      {"row removed", [&] { table->table->removeChild(table, Child(table, 0)); }, 3, 3,
       "[c, b, ab], [b, , ], [a, , ]"},
      {"span 0 set after reading", [&] {
         QVDomNode* cell = Child(Child(table, 0), 0);
         reinterpret_cast<const QVDomElementTable*>(cell->table)->setAttribute(cell, "columnspan", "0");
       },
       3, 3, "[c, b, ab], [b, , ], [a, , ]"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(DomErrorOf(step.edit), 0) << step.what;
    island.LayOut();
    auto* array = CheckedCast<TFmtArrayNode>(island.Display());
    ASSERT_NE(array, nullptr) << step.what;
    EXPECT_EQ(array->RowCount(), step.rows) << step.what;
    EXPECT_EQ(array->ColumnCount(), step.columns) << step.what;
    EXPECT_EQ(TextOf(array), step.text) << step.what;
    ExpectReadsBack(island.Written());
  }
}

TEST(MathMLTables, TablesPastTheArrayBoundKeepEveryCell) {
  // A first row of 1,000 cells makes every row 1,000 wide: the array holds
  // 100 rows; the cells of later rows join its last cell.
  std::string text = "<math><mtable><mtr>";
  for (int i = 0; i < 1000; ++i) text += "<mtd><mi>q</mi></mtd>";
  text += "</mtr>";
  for (int i = 0; i < 150; ++i) text += "<mtr><mtd><mi>q</mi></mtd></mtr>";
  text += "</mtable></math>";
  TFmtMmlNode* island = CreateInlineMathMLNode(nullptr, text.c_str());
  auto* array = CheckedCast<TFmtArrayNode>(island->GetFirstItem());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->ColumnCount(), 1000);
  EXPECT_EQ(array->RowCount(), kMaxArrayCells / 1000);
  const std::string shown = TextOf(array);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 'q'), 1150);
  TFmtNode::DeleteNode(island);
}

// ----- Writer -----

TEST(MathMLWriter, ArraysWriteTables) {
  struct Row {
    const char* source;  // TeX, or MathML when it starts with "<"
    std::string mathml;
  } rows[] = {
      {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>",
       Lines({"<math>", "  <mfrac>", "    <mi>a</mi>", "    <mn>2</mn>", "  </mfrac>", "</math>"})},
      // An empty cell stays empty, as a cell that fills a short row does.
      {"<math><mtable><mtr><mtd><mi>a</mi><mi>b</mi></mtd><mtd/></mtr></mtable></math>",
       Lines({"<math>", "  <mtable>", "    <mtr>", "      <mtd>", "      <mrow>", "        <mi>a</mi>",
              "        <mi>b</mi>", "      </mrow>", "      </mtd>", "      <mtd>", "      </mtd>", "    </mtr>",
              "  </mtable>", "</math>"})},
      {"<math><mtable/></math>", Lines({"<math>", "  <mtable>", "  </mtable>", "</math>"})},
      // TeX arrays: cells are their items; rules and the column template
      // are not written.
      {"$\\begin{array}{|c|l|}\\hline a & 1 \\\\ b+c \\\\ \\hline\\end{array}$",
       Lines({"<math>", "  <mtable>", "    <mtr>", "      <mtd>", "      <mi>a</mi>", "      </mtd>", "      <mtd>",
              "      <mn>1</mn>", "      </mtd>", "    </mtr>", "    <mtr>", "      <mtd>", "      <mi>b</mi>",
              "      <mo>+</mo>", "      <mi>c</mi>", "      </mtd>", "      <mtd>", "      </mtd>", "    </mtr>",
              "  </mtable>", "</math>"})},
      // An array is one argument by itself.
      {"$x^{\\begin{array}{c}1\\end{array}}$",
       Lines({"<math>", "  <msup>", "    <mi>x</mi>", "    <mtable>", "      <mtr>", "        <mtd>",
              "        <mn>1</mn>", "        </mtd>", "      </mtr>", "    </mtable>", "  </msup>", "</math>"})},
      // Derived arrays write as arrays.
      {"\\begin{eqnarray}a&=&b\\end{eqnarray}",
       Lines({"<math>", "  <mtable>", "    <mtr>", "      <mtd>", "      <mi>a</mi>", "      </mtd>", "      <mtd>",
              "      <mo>=</mo>", "      </mtd>", "      <mtd>", "      <mi>b</mi>", "      </mtd>", "    </mtr>",
              "  </mtable>", "</math>"})},
  };
  for (const Row& row : rows) {
    const bool mathml = row.source[0] == '<';
    const std::string written = mathml ? Island(row.source).Written() : WrittenOfTeX(row.source);
    EXPECT_EQ(written, row.mathml) << row.source;
    ExpectReadsBack(written);
  }
  // The island's LaTeX is the formula of its row.
  Island frac("<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>");
  EXPECT_EQ(LaTeXOf(frac.Node()), "$\\frac{a}{2}$");
}

TEST(MathMLWriter, WrittenTablesReadBackAsTheSameTables) {
  // What the writer makes of a math element reads back into a display that
  // writes the same text: no further table level at each read.
  for (const char* text : {"<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>", "<math><mi>a</mi><mi>b</mi></math>",
                           "<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr></mtable></math>",
                           "<math><mtable><mtr><mtd><mtable><mtr><mtd><mi>x</mi></mtd></mtr></mtable></mtd></mtr>"
                           "</mtable></math>"}) {
    Island first(text);
    const std::string once = first.Written();
    Island second(once);
    const std::string twice = second.Written();
    EXPECT_EQ(twice, once) << text;
    Island third(twice);
    EXPECT_EQ(third.Written(), once) << text;
  }
}

// Every line node of a tree, in tree order.
void CollectLines(TFmtNode* node, std::vector<TFmtLineNode*>& lines) {
  if (!node) return;
  if (auto* line = CheckedCast<TFmtLineNode>(node)) lines.push_back(line);
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) CollectLines(child, lines);
}

TEST(MathMLWriter, LineNodesWriteRows) {
  struct Row {
    const char* tex;
    const char* mathml;  // of the first line node
  } rows[] = {
      {"\\centerline{ab}", "\n<mrow>\n  <mi>ab</mi>\n</mrow>"},
      {"\\rightline{$x$}", "\n<mrow>\n    <mi>x</mi>\n</mrow>"},
      {"\\begin{verbatim}\nx<&y\n\\end{verbatim}", "\n<mrow>\n  <mi>x&#x3C;&#x26;y</mi>\n</mrow>"},
  };
  for (const Row& row : rows) {
    TexTree tree = ReadTexTree(row.tex, nullptr);
    std::vector<TFmtLineNode*> lines;
    CollectLines(tree.root.get(), lines);
    ASSERT_FALSE(lines.empty()) << row.tex;
    CString text;
    lines.front()->WriteMathML(text, 0);
    EXPECT_EQ(text.str(), row.mathml) << row.tex;
  }
}

TEST(MathMLWriter, FencesReadBackWithTheirDelimiters) {
  // The empty delimiter writes an empty text, which reads back as no
  // delimiter; a missing attribute is the parenthesis.
  struct Row {
    const char* mathml;
    char left;   // character of the left delimiter
    char right;  // of the right one
  } rows[] = {
      {"<math><mfenced><mi>x</mi></mfenced></math>", '(', ')'},
      {"<math><mfenced open=\"\" close=\"|\"><mi>x</mi></mfenced></math>", '.', '|'},
      {"<math><mfenced open=\"[\" close=\"\"><mi>x</mi></mfenced></math>", '[', '.'},
  };
  for (const Row& row : rows) {
    Island island(row.mathml);
    auto* fence = CheckedCast<TFmtLeftRightNode>(island.Line());
    ASSERT_NE(fence, nullptr) << row.mathml;
    auto* left = CheckedCast<TFmtCharacterNode>(fence->GetLeftDelimiter());
    auto* right = CheckedCast<TFmtCharacterNode>(fence->GetRightDelimiter());
    ASSERT_TRUE(left && right) << row.mathml;
    EXPECT_EQ(left->GetCharacter(), row.left) << row.mathml;
    EXPECT_EQ(right->GetCharacter(), row.right) << row.mathml;
    Island again(island.Written());
    EXPECT_EQ(again.Written(), island.Written());
  }
  // \left. writes an empty fence operator and reads back as \left.; a row
  // between fence operators reads back as the fenced expression.
  const std::string written = WrittenOfTeX("$\\left. x \\right|$");
  EXPECT_NE(written.find("<mo fence=\"true\" stretchy=\"true\"></mo>"), std::string::npos) << written;
  Island island(written);
  EXPECT_NE(LaTeXOf(island.Node()).find("\\left."), std::string::npos) << LaTeXOf(island.Node());
  EXPECT_NE(CheckedCast<TFmtLeftRightNode>(island.Line()), nullptr) << written;
  EXPECT_EQ(Island(island.Written()).Written(), island.Written());
  // Without the fence attribute a row stays a group.
  Island plain("<math><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow></math>");
  EXPECT_EQ(CheckedCast<TFmtLeftRightNode>(plain.Line()), nullptr);
}

TEST(MathMLWriter, DelimitersOfControlSequencesAreTheirCharacters) {
  // \langle and \rfloor write the characters their entities stand for and
  // read back as the same control sequences. The entity table is a product
  // of the build: without it the build is broken, and so is this test.
  ASSERT_TRUE(FindMathMLEntityName("langle")) << "the build made no MathML entity table";
  const std::string written = WrittenOfTeX("$\\left\\langle x \\right\\rfloor$");
  EXPECT_NE(written.find("<mo fence=\"true\" stretchy=\"true\">&#x27E8;</mo>"), std::string::npos) << written;
  EXPECT_NE(written.find("<mo fence=\"true\" stretchy=\"true\">&#x230B;</mo>"), std::string::npos) << written;
  Island island(written);
  auto* fence = CheckedCast<TFmtLeftRightNode>(island.Line());
  ASSERT_NE(fence, nullptr) << written;
  auto* left = CheckedCast<TFmtControlSequenceNode>(fence->GetLeftDelimiter());
  auto* right = CheckedCast<TFmtControlSequenceNode>(fence->GetRightDelimiter());
  ASSERT_TRUE(left && right) << written;
  EXPECT_STREQ(left->GetName(), "langle");
  EXPECT_STREQ(right->GetName(), "rfloor");
  Island again(island.Written());
  EXPECT_EQ(again.Written(), island.Written());
}

// ----- The document's MathML of a node -----

TEST(DocumentExport, NodesAnswerTheirMathMLOnlyToTheirDocument) {
  // The entries' core, given its caller's document; the handles are those
  // the bridge would have handed out.
  Island island("<math><mfrac><mi>&alpha;</mi><mn>2</mn></mfrac></math>");
  QVDomNode* document = island.Document()->GetInterface();
  QVDomNode* node = island.Interface();
  TBridgeCaller caller;
  caller.domDocument = document;
  auto exported = [](const char* entry, const TBridgeCaller& from, QVDomNode* of) {
    const intptr_t values[2] = {0, reinterpret_cast<intptr_t>(of)};
    return FindBridgeEntry(entry)->core(from, values);
  };
  RegisterHandle(node, THandleKind::kNode);
  const intptr_t text = exported("QVDocument_getMmlString", caller, node);
  ASSERT_GT(text, 0);
  // Add-ins hand it to XML parsers of their own: character references,
  // no entity names.
  CString written;
  island.Node()->WriteMathML(written, 0);
  ASSERT_NE(written.str().find("&alpha;"), std::string::npos) << written.str();
  EXPECT_STREQ(reinterpret_cast<const char*>(text), MathMLWithCharacterReferences(written).c_str());
  EXPECT_NE(std::string(reinterpret_cast<const char*>(text)).find("<mi>&#x3B1;</mi>"), std::string::npos);
  // The same interned text every time, and from the XML form.
  EXPECT_EQ(exported("QVDocument_getMmlString", caller, node), text);
  EXPECT_EQ(exported("QVDocument_getXmlString", caller, node), text);
  // A node of the MathML tree is no formatted node: no text.
  QVDomNode* root = Child(node, 0);
  RegisterHandle(root, THandleKind::kNode);
  EXPECT_EQ(exported("QVDocument_getMmlString", caller, root), 0);
  // A node of another document, or none: -4.
  Island other("<math><mi>x</mi></math>");
  RegisterHandle(other.Interface(), THandleKind::kNode);
  EXPECT_EQ(exported("QVDocument_getMmlString", caller, other.Interface()), DOM_WRONG_DOCUMENT_ERR);
  TBridgeCaller otherCaller;
  otherCaller.domDocument = other.Document()->GetInterface();
  EXPECT_EQ(exported("QVDocument_getMmlString", otherCaller, node), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(exported("QVDocument_getMmlString", caller, nullptr), DOM_WRONG_DOCUMENT_ERR);
  EXPECT_EQ(exported("QVDocument_getMmlString", TBridgeCaller{}, node), DOM_WRONG_DOCUMENT_ERR);
}

}  // namespace
}  // namespace qvtest
