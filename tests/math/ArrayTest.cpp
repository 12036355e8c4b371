// Arrays, matrices, equation arrays, tabulars, short stacks and
// spreadsheets: how they are read (and what bad input reports), written
// back and read again, laid out and drawn, edited through the DOM, and how
// hostile sizes and nesting stay within their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/DomInterface.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtEltNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TSizedFont.h"
#include "math/ArrayCommands.h"
#include "math/ArraySpec.h"
#include "math/MathMetrics.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtDisplayMathNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtSpreadSheetNode.h"
#include "math/TFmtTabularNode.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexLoadState.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// A current font whose text-metric height the test chooses.
class FixedHeightFont : public TSizedFont {
 public:
  explicit FixedHeightFont(int height) : m_height(height) {}
  int GetHeight() override { return m_height; }

 private:
  int m_height;
};

// The first array anywhere in a tree, depth first.
TFmtArrayNode* FindArray(TFmtNode* node, int depth = 0) {
  if (!node || depth > 50) return nullptr;
  if (auto* array = CheckedCast<TFmtArrayNode>(node)) return array;
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child))
    if (TFmtArrayNode* found = FindArray(child, depth + 1)) return found;
  return nullptr;
}

// The column template as text: letters and bars as themselves, p-entries as
// "p", @-expressions as "@", a repeat as "*" and its count, then its items
// in braces.
std::string SpecItemsText(TFmtElementNode* spec, int first) {
  std::string out;
  for (int k = first; k < spec->GetItemCount(); ++k) {
    TFmtNode* item = spec->ItemAt(k);
    if (TFmtElementNode* repeat = AsColumnRepeat(item))
      out += "*" + std::to_string(ColumnRepeatCount(repeat)) + "{" + SpecItemsText(repeat, 1) + "}";
    else if (auto* character = CheckedCast<TFmtCharacterNode>(item))
      out += character->GetCharacter();
    else if (CheckedCast<TFmtUnitNode>(item))
      out += 'p';
    else if (CheckedCast<TFmtCompoundNode>(item))
      out += '@';
    else
      out += '?';
  }
  return out;
}

std::string SpecText(TFmtArrayNode* array) { return SpecItemsText(array->GetColumnSpec(), 0); }

// The template as layout reads it, in the same letters.
std::string ExpandedSpecText(TFmtArrayNode* array) {
  std::vector<TArraySpecItem> items;
  CollectSpecItems(array->GetColumnSpec(), items);
  std::string out;
  for (const TArraySpecItem& item : items)
    out += item.kind == TArraySpecItem::kLetter ? item.letter
           : item.kind == TArraySpecItem::kBar  ? '|'
           : item.kind == TArraySpecItem::kAt   ? '@'
           : item.kind == TArraySpecItem::kPEntry ? 'p'
                                                 : '?';
  return out;
}

std::string Attribute(TFmtEltNode* node, const char* name) {
  const char* value = node->GetAttributeValue(name);
  return value ? value : "-";
}

// The DOM child names of a node: elements by name.
std::string ChildNames(TFmtNode* node) {
  std::string out;
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) {
    if (!out.empty()) out += ' ';
    out += child->getNodeName();
  }
  return out;
}

// Reading a written text back adds the writer's blank after its end.
std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string Description(TFmtNode* node) {
  CString text;
  node->GetDescription(text);
  return static_cast<const char*>(text);
}

TEST(Array, ReadingWritingAndReadingBack) {
  const struct {
    const char* text;
    bool math;
    int rows, columns;
    const char* form;
    const char* spec;
    const char* plain;  // null: not checked
    const char* latex;  // null: not checked
    const char* errors;
  } rows[] = {
      {"$\\begin{array}{cc} a & b \\\\ c & d \\end{array}$", false, 2, 2, "unknown", "cc", "[a, b], [c, d]",
       "$%\n\\begin{array}{cc}\na & b \\\\\nc & d\n\\end{array}%\n$", ""},
      {"\\matrix{a & b \\cr c & d}", true, 2, 2, "matrix", "cc", "[a, b], [c, d]", nullptr, ""},
      {"\\begin{matrix} a & b \\end{matrix}", true, 1, 2, "unknown", "cc", nullptr, nullptr, ""},
      // A repeat stays in the template as read.
      {"\\begin{array}{*{3}{c|}} a & b & c \\end{array}", true, 1, 3, "unknown", "*3{c|}", nullptr,
       "\\begin{array}{*{3}{c|}}\na & b & c\n\\end{array}%\n", ""},
      // A trailing line end adds no row; two in the middle add an empty one.
      {"\\begin{array}{c} a \\\\ \\end{array}", true, 1, 1, "unknown", "c", nullptr, nullptr, ""},
      {"\\begin{array}{c} a \\\\ \\\\ b \\end{array}", true, 3, 1, "unknown", "c", "[a], [], [b]", nullptr, ""},
      {"\\begin{array}{c} a & b \\end{array}", true, 1, 2, "unknown", "c", nullptr, nullptr, ""},
      {"\\begin{array}{c} a \\newline[2pt] b \\end{array}", true, 2, 1, "unknown", "c", "[a], [b]", nullptr, ""},
      // An empty cell after the last '&' of a row or of the array is a cell:
      // its '&' is written back and the column count kept.
      {"\\begin{array}{cc} a & b & \\\\ c \\end{array}", true, 2, 3, "unknown", "cc", "[a, b, ], [c, , ]",
       nullptr, ""},
      {"\\begin{array}{c} a & \\end{array}", true, 1, 2, "unknown", "c", "[a, ]", nullptr, ""},
      {"\\begin{tabular}{ll} a & \\\\ b & c \\end{tabular}", false, 2, 2, "tabular", "ll", "[a, ], [b, c]",
       "\\begin{tabular}{ll}\na &  \\\\\nb & c\n\\end{tabular}%\n", ""},
      {"\\begin{array}{lp{2cm}@{:}r|} a & b & c \\end{array}", true, 1, 3, "unknown", "lp@r|", nullptr, nullptr, ""},
      {"\\eqalign{a &= b \\cr c &= d}", true, 2, 2, "eqalign", "rl", nullptr, nullptr, ""},
      {"\\displaylines{a \\cr b}", true, 2, 1, "matrix", "c", nullptr, nullptr, ""},
      {"\\begin{array}{c} a", true, 1, 1, "unknown", "c", "[a]", nullptr,
       "error 1: Unexpected end of document reached while reading an array environment.\n"},
      {"\\begin{array}{c\\foo} a \\end{array}", true, 1, 1, "unknown", "c", nullptr, nullptr,
       "error 1: Missing column specification list or unexpected item in array/tabular column specification "
       "list.\n"},
      // A missing column template keeps the body's first token.
      {"\\begin{array} x & y \\end{array}", true, 1, 2, "unknown", "", "[x, y]", nullptr,
       "error 1: Missing column specification list or unexpected item in array/tabular column specification "
       "list.\n"},
      {"\\begin{tabular}{|l|r|} a & b \\\\ c & d \\end{tabular}", false, 2, 2, "tabular", "|l|r|",
       "[a, b], [c, d]", "\\begin{tabular}{|l|r|}\na & b \\\\\nc & d\n\\end{tabular}%\n", ""},
      {"\\begin{tabular}{c} \\hline a \\\\ \\hline \\hline b \\\\ \\hline \\end{tabular}", false, 2, 1, "tabular",
       "c", "[a], [b]",
       "\\begin{tabular}{c}\n\\hline a \\\\\n\\hline \\hline b \\\\\n\\hline \n\\end{tabular}%\n", ""},
      {"\\shortstack{a\\\\b\\\\c}", false, 3, 1, "shortstack", "c", "[a], [b], [c]",
       "\\begin{tabular}{c}\na \\\\\nb \\\\\nc\n\\end{tabular}%\n", ""},
      {"\\shortstack[r]{a\\\\b}", false, 2, 1, "shortstack", "r", nullptr, nullptr, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr, row.math);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    TFmtArrayNode* array = FindArray(tree.root.get());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->RowCount(), row.rows);
    EXPECT_EQ(array->ColumnCount(), row.columns);
    EXPECT_EQ(Attribute(array, "rows"), std::to_string(row.rows));
    EXPECT_EQ(Attribute(array, "columns"), std::to_string(row.columns));
    EXPECT_EQ(Attribute(array, "array-form"), row.form);
    EXPECT_EQ(SpecText(array), row.spec);
    if (row.plain) EXPECT_EQ(PlainTextOf(array), row.plain);
    const std::string written = LaTeXOf(tree.root.get());
    if (row.latex) EXPECT_EQ(written, row.latex);
    // Write, read, write gives the same text.
    const std::string arrayText = LaTeXOf(array);
    TexTree again = ReadTexTree(written, nullptr, row.math);
    TFmtArrayNode* reread = FindArray(again.root.get());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(LaTeXOf(reread), arrayText);
  }
}

// An array without a column template lays its cells out as centred
// columns: as wide as the same array with the template {cc}, each cell in
// its own place.
TEST(Array, AnEmptyTemplateCountsAsCentredColumns) {
  TexTree empty = ReadTexTree("$\\begin{array} x & yy \\end{array}$", nullptr);
  TexTree centred = ReadTexTree("$\\begin{array}{cc} x & yy \\end{array}$", nullptr);
  TFmtArrayNode* a = FindArray(empty.root.get());
  TFmtArrayNode* b = FindArray(centred.root.get());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SpecText(a), "");
  FormatPass pass;
  pass.LayOutAndDraw(empty.root.get(), 0, -100, false);
  pass.LayOutAndDraw(centred.root.get(), 0, -100, false);
  EXPECT_GT(a->GetExtent().width, 0);
  EXPECT_EQ(a->GetExtent().width, b->GetExtent().width);
  EXPECT_EQ(a->CellAt(0, 1)->GetX() - a->GetX(), b->CellAt(0, 1)->GetX() - b->GetX());
  EXPECT_GT(a->CellAt(0, 1)->GetX(), a->CellAt(0, 0)->GetX());
}

TEST(Array, DescriptionsAndRules) {
  TexTree tree = ReadTexTree("\\begin{array}{cc} \\hline a & \\hline b \\\\ c & d \\end{array}", nullptr, true);
  TFmtArrayNode* array = FindArray(tree.root.get());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(Description(array), "array expression: 2 rows by 2 columns");
  // \hline at a row's start is a rule above it; after '&' it stays in the
  // cell.
  EXPECT_EQ(ChildNames(array), "column-info hline array-row array-row");
  EXPECT_EQ(array->RuleCount(0), 1);
  EXPECT_EQ(LaTeXOf(array->CellAt(0, 1)), "$\\hline b$");
  TexTree tabular = ReadTexTree("\\begin{tabular}{c}a\\end{tabular}", nullptr);
  EXPECT_EQ(Description(FindArray(tabular.root.get())), "tabular expression: 1 rows by 1 columns");
}

TEST(Array, CasesAndBinomials) {
  TexTree tree = ReadTexTree("\\cases{x & y \\cr z & w}", nullptr, true);
  auto* leftRight = CheckedCast<TFmtLeftRightNode>(tree.List()->GetFirstItem());
  ASSERT_NE(leftRight, nullptr);
  EXPECT_TRUE(leftRight->GetLeftDelimiter()->IsControlCharacter('{'));
  EXPECT_TRUE(leftRight->GetRightDelimiter()->IsCharacter('.'));
  TFmtArrayNode* array = FindArray(leftRight);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(Attribute(array, "array-form"), "cases");
  EXPECT_EQ(SpecText(array), "ll");
  for (int i = 0; i < 2; ++i) {
    auto* second = CheckedCast<TFmtCompoundNode>(array->CellAt(i, 1));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetItemCount(), 1);
    EXPECT_EQ(std::string(second->GetFirstItem()->getNodeName()), "mbox");
  }
  // \binom is drawn as the \choose of its two arguments.
  TexTree binom = ReadTexTree("$\\binom{n}{k}$", nullptr);
  TexTree choose = ReadTexTree("${n \\choose k}$", nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(binom.root.get(), 0, -100, false);
  const TFmtExtent binomExtent = binom.root->GetExtent();
  pass.LayOutAndDraw(choose.root.get(), 0, -100, false);
  const TFmtExtent chooseExtent = choose.root->GetExtent();
  EXPECT_EQ(binomExtent.width, chooseExtent.width);
  EXPECT_EQ(binomExtent.height, chooseExtent.height);
  EXPECT_EQ(binomExtent.depth, chooseExtent.depth);
  EXPECT_NE(LaTeXOf(binom.root.get()).find("\\choose"), std::string::npos);
}

TEST(Array, MatrixMacros) {
  for (const char* text : {"\\pmatrix{a & b \\cr c & d}", "\\bmatrix{a}", "\\vmatrix{a}", "\\Bmatrix{a}",
                           "\\Vmatrix{a}", "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
                           "\\begin{bmatrix} a \\end{bmatrix}", "\\begin{vmatrix} a \\end{vmatrix}"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr, true);
    EXPECT_EQ(JoinLines(tree.errors), "");
    ASSERT_NE(FindArray(tree.root.get()), nullptr);
    // The matrix stands between stretched delimiters.
    bool delimited = false;
    for (int k = 0; k < tree.List()->GetItemCount(); ++k) {
      TFmtNode* item = tree.List()->ItemAt(k);
      if (CheckedCast<TFmtLeftRightNode>(item)) delimited = true;
      if (auto* group = CheckedCast<TFmtCompoundNode>(item))
        for (int j = 0; j < group->GetItemCount(); ++j)
          if (CheckedCast<TFmtLeftRightNode>(group->ItemAt(j))) delimited = true;
    }
    EXPECT_TRUE(delimited);
  }
}

// Layout with a current font of height 21: u = 14, c = 7, t = 2.
class ArrayLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pass_.Begin(nullptr);
    previous_ = GetCurrentSizedFont();
    SetCurrentSizedFont(&font_);
  }
  void TearDown() override { SetCurrentSizedFont(previous_); }

  // An array of the column template with rows of fixed boxes (height 8, depth 2).
  static std::unique_ptr<TFmtArrayNode, void (*)(TFmtNode*)> Make(int form, const char* columns,
                                                                    std::vector<std::vector<int>> widths) {
    std::unique_ptr<TFmtArrayNode, void (*)(TFmtNode*)> array(new TFmtArrayNode(form), &TFmtNode::DeleteNode);
    for (const char* p = columns; *p; ++p) array->AppendColumnSpecChar(*p);
    for (const auto& row : widths) {
      TFmtElementNode* element = CreateArrayRow();
      for (int w : row) element->AppendItem(new TFixedBox(8, 2, w));
      array->AppendRow(element);
    }
    return array;
  }

  FormatPass pass_;
  FixedHeightFont font_{21};
  TSizedFont* previous_ = nullptr;
};

TEST_F(ArrayLayoutTest, SeparationsWidthsAndHeights) {
  TFmtContext* context = &pass_.Context();
  EXPECT_EQ(ArrayUnit(context), 14);
  {
    auto array = Make(TFmtArrayNode::kFormUnknown, "|c|c|", {{10, 10}});
    const TFmtExtent extent = *array->ComputeExtent(context);
    EXPECT_EQ(array->Separation(0), 7);
    EXPECT_EQ(array->Separation(1), 14);
    EXPECT_EQ(array->Separation(2), 7);
    EXPECT_EQ(extent.width, 48);
    // No rules: no room beyond the cells; the middle lies on the axis.
    EXPECT_EQ(extent.height + extent.depth, 10);
  }
  const int step = 4 * GetMathMetrics().t;
  {
    auto array = Make(TFmtArrayNode::kFormUnknown, "||c", {{10}});
    array->ComputeExtent(context);
    EXPECT_EQ(array->Separation(0), 7 + step);
  }
  {
    // Two rules at the top add c + 4t; a row boundary always 2c.
    auto array = Make(TFmtArrayNode::kFormUnknown, "c", {{10}, {10}});
    const int plain = array->ComputeExtent(context)->height + array->GetExtent().depth;
    EXPECT_EQ(plain, 20 + 14);
    array->EnsureRuleSlots();
    array->AddRuleToSlot(0, new TFmtArrayRuleNode);
    array->AddRuleToSlot(0, new TFmtArrayRuleNode);
    const TFmtExtent ruled = *array->ComputeExtent(context);
    EXPECT_EQ(ruled.height + ruled.depth, plain + 7 + step);
  }
  {
    // The shortstack: a quarter unit as its half gap, standing on the
    // baseline.
    auto stack = Make(TFmtArrayNode::kFormShortstack, "c", {{10}, {10}, {10}});
    const TFmtExtent extent = *stack->ComputeExtent(context);
    EXPECT_EQ(stack->Separation(0), 3);
    EXPECT_EQ(extent.depth, 0);
    EXPECT_EQ(extent.height, 30 + 2 * 6);
  }
  {
    // Columns beyond the column template's entries keep zero width.
    auto array = Make(TFmtArrayNode::kFormUnknown, "c", {{10, 30}});
    array->ComputeExtent(context);
    EXPECT_EQ(array->ColumnWidth(0), 10);
    EXPECT_EQ(array->ColumnWidth(1), 0);
  }
}

TEST_F(ArrayLayoutTest, MulticolumnWidensItsColumns) {
  TFmtContext* context = &pass_.Context();
  auto array = Make(TFmtArrayNode::kFormUnknown, "ccc", {{10, 10, 10}});
  // Row 2: a \multicolumn{2}{c}{...} 100 wide, then a cell of its own.
  auto* multicolumn = new TFmtGenericArgumentedNode(InternSymbol("multicolumn"));
  multicolumn->AddArgument(new TFmtCharacterNode('2'));
  multicolumn->AddArgument(new TFmtCharacterNode('c'));
  multicolumn->AddArgument(new TFixedBox(8, 2, 100));
  TFmtElementNode* row = CreateArrayRow();
  row->AppendItem(multicolumn);
  row->AppendItem(new TFixedBox(8, 2, 10));
  array->AppendRow(row);
  array->ComputeExtent(context);
  // W = 7 + 10 + 14 + 10 + 14 = 55 against 100 + the own gaps 7 + 14.
  const int deficit = 100 + 21 - 55;
  EXPECT_EQ(array->ColumnWidth(0), 10 + deficit / 2 + deficit % 2);
  EXPECT_EQ(array->ColumnWidth(1), 10 + deficit / 2);
  EXPECT_EQ(array->ColumnWidth(2), 10);
  array->Draw(context);
  // The cell after it stands in the third column, as the first row's.
  EXPECT_EQ(array->CellAt(1, 1)->GetX(), array->CellAt(0, 2)->GetX());
  // A span past the last column ends there.
  auto wide = Make(TFmtArrayNode::kFormUnknown, "cc", {});
  auto* past = new TFmtGenericArgumentedNode(InternSymbol("multicolumn"));
  past->AddArgument(new TFmtCharacterNode('9'));
  past->AddArgument(new TFmtCharacterNode('c'));
  past->AddArgument(new TFixedBox(8, 2, 40));
  TFmtElementNode* only = CreateArrayRow();
  only->AppendItem(past);
  wide->AppendRow(only);
  wide->ComputeExtent(context);
  wide->Draw(context);
  EXPECT_EQ(wide->ColumnCount(), 2);
  EXPECT_GE(wide->GetExtent().width, 40);
}

TEST_F(ArrayLayoutTest, ParagraphColumnsShareTheFreeWidth) {
  TFmtContext* context = &pass_.Context();
  auto array = Make(TFmtArrayNode::kFormTabular, "", {{10, 10, 10}, {10, 10, 10}});
  for (int k = 0; k < 3; ++k) array->AppendColumnSpecItem(new TFmtUnitNode(0, 1, 0));
  array->SetX(0);
  const int left = context->GetLeftMargin();
  array->ComputeExtent(context);
  std::vector<int> widths;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      auto* paragraph = CheckedCast<TFmtParagraphNode>(array->CellAt(i, j));
      ASSERT_NE(paragraph, nullptr);
      ASSERT_NE(paragraph->GetWidth(), nullptr);
      widths.push_back(paragraph->GetWidth()->GetNumerator());
    }
  const int free = context->GetRightMargin() - left - 7 - 14 - 14 - 7;
  for (size_t k = 0; k < widths.size(); ++k)
    EXPECT_EQ(widths[k], free / 3 + (int(k) < free % 3 ? 1 : 0)) << k;
  // The cells are wrapped once, and written back as the cells they hold.
  array->ComputeExtent(context);
  EXPECT_EQ(CheckedCast<TFmtParagraphNode>(array->CellAt(0, 0)->GetParent()), nullptr);
  // An array wider than the line gives its paragraphs width 0.
  context->SetRightMargin(left + 10);
  array->ComputeExtent(context);
  auto* paragraph = CheckedCast<TFmtParagraphNode>(array->CellAt(0, 0));
  EXPECT_EQ(paragraph->GetWidth()->GetNumerator(), 0);
}

TEST(Array, ParagraphColumnsWriteTheirCells) {
  TexTree tree = ReadTexTree("\\begin{tabular}{p{2cm}p{0pt}} one two & three \\end{tabular}", nullptr);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 10, -100, false);
  TFmtArrayNode* array = FindArray(tree.root.get());
  ASSERT_NE(array, nullptr);
  EXPECT_NE(CheckedCast<TFmtParagraphNode>(array->CellAt(0, 0)), nullptr);
  const std::string written = LaTeXOf(tree.root.get());
  EXPECT_EQ(written, "\\begin{tabular}{p{2cm}p{0pt}}\none two & three\n\\end{tabular}%\n");
}

TEST(Array, EquationArray) {
  TexTree tree = ReadTexTree("\\begin{eqnarray} a &=& b \\end{eqnarray}", nullptr);
  EXPECT_EQ(JoinLines(tree.errors), "");
  TFmtArrayNode* array = FindArray(tree.root.get());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(std::string(array->getNodeName()), "equation-array");
  EXPECT_EQ(SpecText(array), "rcl");
  EXPECT_EQ(Description(array), "eqnarray environment");
  const std::string written = LaTeXOf(array);
  // The reader starts a new line after the end: the line end is hidden.
  EXPECT_EQ(written, "\\begin{eqnarray}\na & = & b\n\\end{eqnarray}%\n");
  // It stands in a display of its own, which writes no delimiters.
  auto* display = CheckedCast<TFmtDisplayMathNode>(tree.List()->GetFirstItem());
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetKind(), TFmtDisplayMathNode::kEqnArray);
  EXPECT_FALSE(display->IsInline());
  EXPECT_EQ(LaTeXOf(tree.root.get()), written);
  TexTree starred = ReadTexTree("\\begin{eqnarray*} a \\\\ b \\end{eqnarray*}", nullptr);
  TFmtArrayNode* star = FindArray(starred.root.get());
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(Description(star), "eqnarray* environment");
  EXPECT_EQ(star->RowCount(), 2);
  EXPECT_EQ(LaTeXOf(star), "\\begin{eqnarray*}\na \\\\\nb\n\\end{eqnarray*}%\n");
  // The reader's math flag is off again after an equation array in text.
  TTexTokenSource source("STRING", "\\begin{eqnarray} a \\end{eqnarray} b");
  FmtNodePtr list(new TFmtCompoundNode);
  list->Parse(&source);
  EXPECT_FALSE(source.IsMath());
  EXPECT_EQ(GetArrayEndMarker(), nullptr);
}

TEST(Array, DisplaysInCellsAreInline) {
  for (const char* text : {"\\begin{tabular}{c} \\[ x \\] & $$y$$ \\end{tabular}",
                           "\\begin{spreadsheet}{c}[A][1] \\begin{tabular}{c}\\[x\\]\\end{tabular} \\end{spreadsheet}"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    int displays = 0, inlined = 0;
    struct Count {
      int* displays;
      int* inlined;
    } count{&displays, &inlined};
    tree.root->ForEachNode(
        [](TFmtNode* node, void* data) {
          auto* counts = static_cast<Count*>(data);
          if (auto* display = CheckedCast<TFmtDisplayMathNode>(node)) {
            ++*counts->displays;
            if (display->IsInline()) ++*counts->inlined;
          }
        },
        &count);
    EXPECT_GT(displays, 0);
    EXPECT_EQ(inlined, displays);
  }
}

TEST(Array, Spreadsheet) {
  const char* text = "\\begin{spreadsheet}[S]{cc}[A][1] 1 & 2 \\\\ 3 & 4 \\end{spreadsheet}";
  TexTree tree = ReadTexTree(text, nullptr);
  EXPECT_EQ(JoinLines(tree.errors), "");
  auto* sheet = CheckedCast<TFmtSpreadSheetNode>(FindArray(tree.root.get()));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(std::string(sheet->GetName()), "S");
  EXPECT_EQ(sheet->RowCount(), 3);
  EXPECT_EQ(sheet->ColumnCount(), 3);
  EXPECT_EQ(SpecText(sheet), "|c|c|c|");
  EXPECT_EQ(sheet->RuleCount(0), 1);
  EXPECT_EQ(sheet->RuleCount(1), 1);
  EXPECT_EQ(PlainTextOf(sheet), "[, A, B], [1, 1, 2], [2, 3, 4]");
  EXPECT_EQ(Description(sheet), "spreadsheet expression: 3 rows by 3 columns");
  const std::string written = LaTeXOf(tree.root.get());
  EXPECT_EQ(written, "\\begin{spreadsheet}[S]{cc}[A][1]\n1 & 2 \\\\\n3 & 4\n\\end{spreadsheet}%\n");
  TexTree again = ReadTexTree(written, nullptr);
  EXPECT_EQ(LaTeXOf(FindArray(again.root.get())), LaTeXOf(sheet));
  EXPECT_EQ(PlainTextOf(FindArray(again.root.get())), PlainTextOf(sheet));
  // Labels count round the alphabet and up from their number.
  const struct {
    const char* labels;
    const char* plain;
  } labels[] = {
      {"[y][8]", "[, y, z, a], [8, 1, 2, 3], [9, 4, 5, 6]"},
      {"[x12][12a]", "[, x, y, z], [12, 1, 2, 3], [13, 4, 5, 6]"},
      {"[-][-]", "[, ?, ?, ?], [?, 1, 2, 3], [?, 4, 5, 6]"},
      // A missing label counts as "A" or "1".
      {"", "[, A, B, C], [1, 1, 2, 3], [2, 4, 5, 6]"},
  };
  for (const auto& row : labels) {
    SCOPED_TRACE(row.labels);
    const std::string source =
        std::string("\\begin{spreadsheet}{ccc}") + row.labels + " 1 & 2 & 3 \\\\ 4 & 5 & 6 \\end{spreadsheet}";
    TexTree labelled = ReadTexTree(source, nullptr);
    EXPECT_EQ(PlainTextOf(FindArray(labelled.root.get())), row.plain);
  }
  // The button cell.
  TFmtButtonCellNode* button = MakeButtonCell(new TFmtCharacterNode('x'));
  EXPECT_EQ(Description(button), "Spreadsheet button cell");
  EXPECT_EQ(LaTeXOf(button), "\\buttoncell{{\\sf x}}");
  TFmtNode::DeleteNode(button);
  // Laid out and drawn, every header button covers its column and gaps.
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 10, -100, false);
  auto* corner = CheckedCast<TFmtButtonCellNode>(sheet->CellAt(0, 0));
  auto* a = CheckedCast<TFmtButtonCellNode>(sheet->CellAt(0, 1));
  ASSERT_NE(corner, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->GetBox().width, a->GetExtent().width);
  EXPECT_EQ(a->GetX() - a->GetXOffset() + a->GetBox().width, sheet->CellAt(0, 2)->GetX() - CheckedCast<TFmtButtonCellNode>(sheet->CellAt(0, 2))->GetXOffset());
}

// ----- The node's own operations -----

class ArrayNodeTest : public FmtDocumentFixture {
 protected:
  TFmtArrayNode* NewArray(int rows, int columns) {
    auto* array = new TFmtArrayNode;
    for (int i = 0; i < rows; ++i) {
      TFmtElementNode* row = CreateArrayRow();
      for (int j = 0; j < columns; ++j) row->AppendItem(new TTestLeaf(char('a' + i * columns + j)));
      array->AppendRow(row);
    }
    root_->AppendItem(array);
    return array;
  }
};

TEST_F(ArrayNodeTest, BuildingKeepsRowsAndColumnsAligned) {
  auto* array = new TFmtArrayNode;
  root_->AppendItem(array);
  EXPECT_TRUE(array->IsEmpty());
  EXPECT_EQ(array->RuleSlotCount(), 1);
  EXPECT_EQ(array->BarSlotCount(), 1);
  EXPECT_EQ(ChildNames(array), "column-info");
  TFmtElementNode* row = CreateArrayRow();
  for (char c : {'a', 'b'}) row->AppendItem(new TTestLeaf(c));
  array->AppendRow(row);
  TFmtElementNode* longer = CreateArrayRow();
  for (char c : {'c', 'd', 'e'}) longer->AppendItem(new TTestLeaf(c));
  array->AppendRow(longer);
  EXPECT_EQ(array->ColumnCount(), 3);
  EXPECT_EQ(std::string(array->CellAt(0, 2)->getNodeName()), "compound");
  TFmtElementNode* shorter = CreateArrayRow();
  shorter->AppendItem(new TTestLeaf('f'));
  array->AppendRow(shorter);
  EXPECT_EQ(array->RowAt(2)->GetItemCount(), 3);
  for (int i = 0; i < array->RowCount(); ++i)
    for (int j = 0; j < array->ColumnCount(); ++j) EXPECT_EQ(array->CellAt(i, j), array->ColumnAt(j)->ItemAt(i));
  // Two single-cell rows: 2 rows, 1 column, 3 rule slots.
  auto single = std::make_unique<TFmtArrayNode>();
  single->AppendSingleCellRow(new TTestLeaf('x'));
  single->AppendSingleCellRow(new TTestLeaf('y'));
  EXPECT_EQ(single->RowCount(), 2);
  EXPECT_EQ(single->ColumnCount(), 1);
  EXPECT_EQ(single->RuleSlotCount(), 3);
  // Filling the column template counts every item.
  array->AppendColumnSpecChar('|');
  array->AppendColumnSpecChar('c');
  array->AppendColumnSpecChar('|');
  array->FillColumnSpec('c');
  EXPECT_EQ(SpecText(array), "|c|");
  // A copy is deep and equal.
  std::unique_ptr<TFmtArrayNode, void (*)(TFmtNode*)> copy(array->Duplicate(), &TFmtNode::DeleteNode);
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(array));
  EXPECT_NE(copy->CellAt(0, 0), array->CellAt(0, 0));
  // The rule below the last row comes last in the DOM.
  array->AppendHorizontalRule();
  EXPECT_EQ(ChildNames(array), "column-info array-row array-row array-row hline");
  EXPECT_EQ(Attribute(array, "mod-type"), "read-write");
  array->SetAttributeValue("array-form", "matrix");
  EXPECT_EQ(Attribute(array, "array-form"), "matrix");
  array->SetAttributeValue("array-form", "nonsense");
  EXPECT_EQ(Attribute(array, "array-form"), "-");
  // "rows" and "columns" are the array's to say.
  try {
    array->SetAttributeValue("rows", "9");
  } catch (DOMException* e) {
    e->Delete();
  }
  EXPECT_EQ(Attribute(array, "rows"), "3");
}

TEST_F(ArrayNodeTest, DomEditsMoveRowsAndRules) {
  TFmtArrayNode* array = NewArray(3, 1);
  array->AddRuleToSlot(1, new TFmtArrayRuleNode);
  array->AddRuleToSlot(2, new TFmtArrayRuleNode);
  EXPECT_EQ(ChildNames(array), "column-info array-row hline array-row hline array-row");
  // Removing row 1 moves the rules below it to the end of those above.
  QVDomNode* row1 = array->RowAt(1)->GetInterface();
  QVDomNode* arrayDom = array->GetInterface();
  QVDomNode* removed = arrayDom->table->removeChild(arrayDom, row1);
  ASSERT_EQ(removed, row1);
  EXPECT_EQ(array->RowCount(), 2);
  EXPECT_EQ(array->RuleSlotCount(), 3);
  EXPECT_EQ(array->RuleCount(1), 2);
  EXPECT_EQ(ChildNames(array), "column-info array-row hline hline array-row");
  // A row inserted before the second rule stands between the two rules.
  TFmtNode* secondRule = array->RuleAt(1, 1);
  arrayDom->table->insertBefore(arrayDom, row1, secondRule->GetInterface());
  EXPECT_EQ(ChildNames(array), "column-info array-row hline array-row hline array-row");
  for (int i = 0; i < array->RowCount(); ++i) EXPECT_EQ(array->CellAt(i, 0), array->ColumnAt(0)->ItemAt(i));
  // The column template cannot be removed or doubled; replacing swaps it.
  QVDomNode* spec = array->GetColumnSpec()->GetInterface();
  EXPECT_EQ(arrayDom->table->removeChild(arrayDom, spec), nullptr);
  QVDomNode* other = NewElement("column-info")->GetInterface();
  EXPECT_EQ(arrayDom->table->appendChild(arrayDom, other), nullptr);
  EXPECT_EQ(arrayDom->table->replaceChild(arrayDom, other, spec), spec);
  EXPECT_EQ(array->GetColumnSpec()->GetInterface(), other);
  // Anything but rows and rules is refused, a plain element too: its cell
  // edits would not reach the columns.
  QVDomNode* text = document_->createTextNode("x");
  EXPECT_EQ(arrayDom->table->appendChild(arrayDom, text), nullptr);
  QVDomNode* plain = NewElement("element")->GetInterface();
  int code = 0;
  try {
    arrayDom->table->appendChild(arrayDom, plain);
  } catch (DOMException* e) {
    code = e->GetCode();
    e->Delete();
  }
  EXPECT_EQ(code, DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(array->RowCount(), 3);
  // A row made by its element name is a row: it takes a cell and joins
  // the array as its fourth row, the cell in the column too.
  TFmtElementNode* named = NewElement("array-row");
  ASSERT_NE(CheckedCast<TFmtArrayRowNode>(named), nullptr);
  QVDomNode* namedDom = named->GetInterface();
  namedDom->table->appendChild(namedDom, (new TTestLeaf('z'))->GetInterface());
  EXPECT_EQ(arrayDom->table->appendChild(arrayDom, namedDom), namedDom);
  ASSERT_EQ(array->RowCount(), 4);
  EXPECT_EQ(array->CellAt(3, 0), array->ColumnAt(0)->ItemAt(3));
}

TEST(Array, HostileSizesStayBounded) {
  std::string wide = "\\begin{array}{c}";
  for (int k = 0; k < 100010; ++k) wide += "x&";
  for (int k = 0; k < 1000; ++k) wide += "\\\\ a & b";
  wide += "\\end{array}";
  const struct {
    std::string text;
    const char* errors;
  } rows[] = {
      {"\\begin{array}{*{1000000}{*{1000000}{c}}} a \\end{array}",
       "error 1: An array or its column template is too large (more than 100000 cells or 1000 column entries): "
       "the rest is kept in its last cell or left out of the template.\n"},
      {wide,
       "error 1: An array or its column template is too large (more than 100000 cells or 1000 column entries): "
       "the rest is kept in its last cell or left out of the template.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 60));
    TexTree tree = ReadTexTree(row.text, nullptr, true);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    TFmtArrayNode* array = FindArray(tree.root.get());
    ASSERT_NE(array, nullptr);
    EXPECT_LE(int64_t(array->RowCount()) * array->ColumnCount(), kMaxArrayCells);
    EXPECT_LE(array->GetColumnSpec()->GetItemCount(), kMaxColumnSpecItems);
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -100, true);
    const std::string written = LaTeXOf(tree.root.get());
    if (row.text == wide) {
      // Nothing is lost: every cell's text is written.
      size_t xs = 0, bs = 0;
      for (char c : written) xs += c == 'x', bs += c == 'b';
      EXPECT_EQ(xs, 100010u);
      EXPECT_EQ(bs, 1000u + 1);  // and the b of \\begin
    }
  }
}

// A template's @{...} may hold an array whose template repeats again: each
// level would multiply the columns of the level inside it. A repeat stays
// in the template as read and layout reads the items it repeats, the same
// nodes each time: six levels of *{40} (four billion columns of x) build a
// tree of the size of the text, every level keeps its whole template, and
// nothing is reported.
TEST(Array, TemplatesRepeatedInsideTemplatesStayAsRead) {
  std::string text = "x";
  for (int level = 0; level < 6; ++level) text = "$\\begin{array}{*{40}{c@{" + text + "}}} a \\end{array}$";
  text += " after";
  TexTree tree = ReadTexTree(text, nullptr, true);
  EXPECT_EQ(JoinLines(tree.errors), "");
  size_t nodes = 0, arrays = 0;
  tree.root->WalkSubtree([&](TFmtNode* node, int) {
    ++nodes;
    if (auto* array = CheckedCast<TFmtArrayNode>(node)) {
      ++arrays;
      EXPECT_EQ(SpecText(array), "*40{c@}");
      EXPECT_EQ(ExpandedSpecText(array).size(), 80u);
    }
  });
  EXPECT_EQ(arrays, 6u);
  EXPECT_LT(nodes, 200u);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, true);
  EXPECT_NE(PlainTextOf(tree.root.get()).find("after"), std::string::npos);
  const std::string written = LaTeXOf(tree.root.get());
  // Each array's rows padded to its forty columns, and no copies.
  EXPECT_LT(written.size(), 4096u);
  EXPECT_EQ(LaTeXOf(ReadTexTree(written, nullptr, true).root.get()), written);
}

// Arrays left open in the @-expressions of templates that repeat them: the
// write-back keeps each *{40} as it was read, so 797 bytes write back as
// under 2 KB, and writing what that reads gives the same text.
TEST(Array, TheWriteBackOfRepeatedTemplatesIsAFixedPoint) {
  std::string text = "x";
  for (int level = 0; level < 6; ++level) text = "\\begin{array}{*{40}{c@{" + text + "}}} a ";
  text = "$" + text + "$ after";
  while (text.size() < 797) text += " word";
  text.resize(797);
  TexTree tree = ReadTexTree(text, nullptr, true);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, true);
  const std::string once = LaTeXOf(tree.root.get());
  EXPECT_LT(once.size(), 2048u);
  TexTree again = ReadTexTree(once, nullptr, true);
  const std::string twice = LaTeXOf(again.root.get());
  EXPECT_EQ(twice, once);
  // The empty cells layout padded the rows with are not written: laid out,
  // what was read has them again.
  FormatPass againPass;
  againPass.LayOutAndDraw(again.root.get(), 0, -100, true);
  EXPECT_EQ(PlainTextOf(again.root.get()), PlainTextOf(tree.root.get()));
}

// Layout reads at most kMaxColumnSpecItems items of a template; a repeat of
// nothing, however often, gives none; the template keeps what it read.
TEST(Array, RepeatsAreReadUpToTheBound) {
  const struct {
    const char* text;
    const char* spec;
    size_t expanded;
    const char* errors;
  } rows[] = {
      {"\\begin{array}{*{2}{l*{3}{|c}}r} a \\end{array}", "*2{l*3{|c}}r", 15, ""},
      {"\\begin{array}{*{1000000}{}c} a \\end{array}", "*1000000{}c", 1, ""},
      {"\\begin{array}{*{2000000000}{*{2000000000}{}}c} a \\end{array}", "*2000000000{*2000000000{}}c", 1, ""},
      {"\\begin{array}{*{0}{c}*{-5}{c}l} a \\end{array}", "*0{c}*-5{c}l", 1, ""},
      {"\\begin{array}{*{600}{cc}} a \\end{array}", "*600{cc}", 1000,
       "error 1: An array or its column template is too large (more than 100000 cells or 1000 column entries): "
       "the rest is kept in its last cell or left out of the template.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr, true);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    TFmtArrayNode* array = FindArray(tree.root.get());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SpecText(array), row.spec);
    EXPECT_EQ(ExpandedSpecText(array).size(), row.expanded);
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -100, true);
    const std::string written = LaTeXOf(array);
    TexTree reread = ReadTexTree(written, nullptr, true);
    ASSERT_NE(FindArray(reread.root.get()), nullptr);
    EXPECT_EQ(LaTeXOf(FindArray(reread.root.get())), written);
  }
}

// Past the bound every '&' joins the last cell: a run of them joins as a few
// words of '&' instead of a node each (a flood of millions took gigabytes),
// and the write-back keeps every one, in order with the cells and line ends
// between them.
TEST(Array, SeparatorsPastTheBoundJoinTheLastCellAsFewNodes) {
  // The bound is reached in the first row; past it come runs of '&', cells
  // with material, an empty cell before a line end and one at the end.
  const std::string past =
      std::string(3001, '&') + "x&y&&z" + std::string(2050, '&') + "\\\\" + std::string(1500, '&');
  const std::string text = "$\\begin{array}{c}" + std::string(size_t(kMaxArrayCells) - 1, '&') + past + "\\end{array}$";
  TexTree tree = ReadTexTree(text, nullptr, true);
  TFmtArrayNode* array = FindArray(tree.root.get());
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->RowCount(), 1);
  auto* last = CheckedCast<TFmtCompoundNode>(array->CellAt(0, array->ColumnCount() - 1));
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->GetItemCount(), 16);
  const std::string written = LaTeXOf(tree.root.get());
  auto count = [](const std::string& s, char c) { return std::count(s.begin(), s.end(), c); };
  EXPECT_EQ(count(written, '&'), count(text, '&'));
  std::string joined = written;
  for (size_t at; (at = joined.find("%\n")) != std::string::npos;) joined.erase(at, 2);
  EXPECT_NE(joined.find("x&y&&z"), std::string::npos);
  // The write-back reads back as itself (the texts are long: the first
  // difference is shown).
  TexTree again = ReadTexTree(written, nullptr, true);
  const std::string rewritten = LaTeXOf(again.root.get());
  const auto at = std::mismatch(written.begin(), written.end(), rewritten.begin(), rewritten.end());
  EXPECT_EQ(std::string(at.first, std::min(at.first + 80, written.end())),
            std::string(at.second, std::min(at.second + 80, rewritten.end())));
}

TEST(Array, DeepNestingEndsWithAnError) {
  std::string text;
  for (int k = 0; k < 1100; ++k) text += "\\begin{array}{c}";
  text += "x";
  for (int k = 0; k < 1100; ++k) text += "\\end{array}";
  TexTree tree = ReadTexTree(text, nullptr, true);
  EXPECT_FALSE(tree.errors.empty());
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, true);
  EXPECT_NE(LaTeXOf(tree.root.get()).find('x'), std::string::npos);
}

TEST(Array, StrayAlignmentCharactersAndLineEnds) {
  for (const char* text : {"a & b \\\\ c", "$a & b \\\\ c$", "\\\\ & \\cr", "\\multicolumn{3}{c}{x}",
                           "$\\begin{array}{c} \\multicolumn{9}{|c|}{x} & y \\\\ \\multicolumn{0}{c}{z} \\end{array}$",
                           "\\begin{tabular}{c} a & b & c \\\\ d \\\\ e & f & g & h & i \\end{tabular}",
                           "$\\begin{array}{c} a $ b", "{\\begin{tabular}{c} a } b", "\\begin{tabular}}"}) {
    SCOPED_TRACE(text);
    TexTree tree = ReadTexTree(text, nullptr);
    FormatPass pass;
    pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
    // After one reading the text is stable.
    TexTree again = ReadTexTree(LaTeXOf(tree.root.get()), nullptr);
    const std::string written = LaTeXOf(again.root.get());
    TexTree third = ReadTexTree(written, nullptr);
    EXPECT_EQ(TrimEnd(LaTeXOf(third.root.get())), TrimEnd(written));
  }
}

// QV_RANDOM_DOM_SEEDS runs more seeds for a longer search, from
// QV_RANDOM_DOM_FIRST_SEED (1 when unset); such a search names each seed on
// stderr as it starts, so a seed that stops the program under the
// sanitizers is known.
int SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 10;
}

uint32_t FirstSeed() {
  const char* first = std::getenv("QV_RANDOM_DOM_FIRST_SEED");
  return first && std::atoi(first) > 0 ? uint32_t(std::atoi(first)) : 1;
}

// Runs random DOM edits from each seed on a fresh document whose makers read
// arrays, tabulars, matrices and spreadsheets and make rows and rules.
void RunArraySeeds(const std::vector<uint32_t>& seeds) {
  constexpr int kSteps = 250;
  const bool search = std::getenv("QV_RANDOM_DOM_SEEDS") != nullptr;
  for (uint32_t seed : seeds) {
    if (search) std::fprintf(stderr, "array seed %u\n", seed);
    auto* root = new TFmtElementNode("root");
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      auto addTree = [&editor](const char* name, const char* text) {
        editor.AddMaker(name, [text](TRandomDomEditor& e) -> QVDomNode* {
          TexTree tree = ReadTexTree(text, nullptr, true);
          TFmtNode* first = tree.List()->GetFirstItem();
          if (!first) return nullptr;
          TFmtNode* node = tree.List()->RemoveItem(first);
          QVDomNode* made = node->GetInterface();
          e.Document()->AddDetachedNode(made);
          return made;
        });
      };
      addTree("array", "\\begin{array}{|c|c|} \\hline a & b \\\\ c & \\multicolumn{2}{c}{d} \\\\ \\hline \\end{array}");
      addTree("tabular", "\\begin{tabular}{lp{1cm}} a & b \\\\ c & d \\end{tabular}");
      addTree("matrix", "\\matrix{a \\cr b}");
      addTree("spreadsheet", "\\begin{spreadsheet}{cc}[A][1] 1 & 2 \\end{spreadsheet}");
      editor.AddMaker("array-row", [](TRandomDomEditor& e) -> QVDomNode* {
        TFmtElementNode* row = CreateArrayRow();
        row->AppendItem(new TFmtCharacterNode('r'));
        e.Document()->AddDetachedNode(row->GetInterface());
        return row->GetInterface();
      });
      editor.AddMaker("hline", [](TRandomDomEditor& e) -> QVDomNode* {
        auto* rule = new TFmtArrayRuleNode;
        e.Document()->AddDetachedNode(rule->GetInterface());
        return rule->GetInterface();
      });
      failure = RunRandomDomEdits(editor, seed, kSteps);
      if (failure.empty()) {
        // Whatever the edits left lays out, draws and writes.
        FormatPass pass;
        pass.LayOutAndDraw(root, 0, -100, true);
        LaTeXOf(root);
      }
    }
    EXPECT_EQ(failure, "");
    TFmtNode::DeleteNode(root);
    document.reset();
    if (!failure.empty()) return;
  }
}

TEST(Array, RandomDomEditsKeepTheTreeSound) {
  std::vector<uint32_t> seeds;
  for (uint32_t seed = FirstSeed(); seed < FirstSeed() + uint32_t(SeedCount()); ++seed) seeds.push_back(seed);
  RunArraySeeds(seeds);
}

// Seeds that found faults in longer searches, kept as they are:
// 120: a copy of a cell that held a CDATA section after a character made the
// character's run take the section in. 242 and 359: a plain element taken
// as a row did not tell the array when a text edit remade a cell, and a
// column kept the deleted cell.
TEST(Array, RandomDomEditsOfSeedsThatFoundFaults) { RunArraySeeds({120, 242, 359}); }

}  // namespace
}  // namespace qvtest
