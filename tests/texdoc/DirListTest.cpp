// The directory list: reading the items and options, the column count for a
// line width, the distribution across rows or down columns with fillers
// that are dropped before every redistribution, write-back in reading
// order, DOM edits of the items and hostile input.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtElementNode.h"
#include "math/TFmtGroupNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDirListNode.h"

namespace qvtest {
namespace {

// Each message ends in a newline and an empty list gives "", so comparing the result with ""
// asserts that nothing was reported and prints the messages when something was.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Searches depth first and tests a node before its children, so of nested lists the outermost is
// found, and of several side by side the first. The result still belongs to the tree; it is
// nullptr when there is no list.
TFmtDirListNode* FindDirList(TFmtNode* root) {
  if (auto* list = dynamic_cast<TFmtDirListNode*>(root)) return list;
  for (TFmtNode* child = root->NextChild(nullptr); child; child = root->NextChild(child))
    if (TFmtDirListNode* found = FindDirList(child)) return found;
  return nullptr;
}

// The cell's plain text, "_" for a filler.
std::string CellText(TFmtDirListNode* list, TFmtNode* cell) {
  // A missing cell shows as "-", which keeps it apart from a filler and from an item with empty
  // text.
  if (!cell) return "-";
  if (list->IsFiller(cell)) return "_";
  CString text;
  cell->GetText(text);
  return text.str();
}

// The table as "row|row|...", each row its cells' texts.
std::string Rows(TFmtDirListNode* list) {
  std::string out;
  for (int i = 0; i < list->RowCount(); ++i) {
    if (i > 0) out += "|";
    // Cells are joined without a separator, so the result can only be read back cell by cell while
    // every item is a single letter.
    for (int j = 0; j < list->ColumnCount(); ++j) out += CellText(list, list->CellAt(i, j));
  }
  return out;
}

// The table as "column|column|...".
std::string Columns(TFmtDirListNode* list) {
  std::string out;
  for (int j = 0; j < list->ColumnCount(); ++j) {
    if (j > 0) out += "|";
    for (int i = 0; i < list->RowCount(); ++i) out += CellText(list, list->CellAt(i, j));
  }
  return out;
}

// Walks the node's children as NextChild gives them and runs their texts together. With one-letter
// items the result shows order, losses and duplicates at once, and a child that is no item would
// show up too.
std::string Children(TFmtNode* node) {
  std::string out;
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) {
    CString text;
    child->GetText(text);
    out += text.str();
  }
  return out;
}

constexpr const char* kSeven = "\\begin{dirlist}%s a & b & c & d & e & f & g \\end{dirlist}";

// The options are passed with their brackets, or as "" for none. The fixed text takes 55
// characters, so up to 72 characters of options fit in the buffer with the closing null; snprintf
// cuts off anything longer.
std::string Seven(const char* options) {
  char text[128];
  std::snprintf(text, sizeof text, kSeven, options);
  return text;
}

// An item takes widest + unit, and the count is how many of these fit whole: 350 / 110 gives 3,
// 450 / 110 gives 4, and 109 / 110 gives 0, which is raised to 1. The result is then held between
// 1 and the smaller of the item count and 1000, and it is 1 for no items at all. In the row of
// three INT_MAX values, widest + unit does not fit in an int.
TEST(DirList, ColumnsForTheLineWidth) {
  const struct {
    int width, widest, unit, items, columns;
  } rows[] = {
      {350, 100, 10, 7, 3},    // the items of 110 units each: three fit
      {450, 100, 10, 7, 4},
      {250, 100, 10, 7, 2},
      {109, 100, 10, 7, 1},    // narrower than one item: still one column
      {0, 100, 10, 7, 1},
      {-500, 100, 10, 7, 1},   // a box narrower than zero
      {INT_MIN, 100, 10, 7, 1},
      {INT_MAX, INT_MAX, INT_MAX, 7, 1},
      {1000000, 1, 0, 7, 7},   // never more columns than items
      {INT_MAX, 1, 0, 5000, 1000},  // nor more than a column template holds
      {350, 100, 10, 0, 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TFmtDirListNode::ColumnCountFor(row.width, row.widest, row.unit, row.items), row.columns)
        << row.width << " " << row.widest << " " << row.unit << " " << row.items;
}

// Seven items in three columns need three rows, so nine cells and two fillers. With 'h' item k
// goes to row k / 3 and column k % 3; with 'v' the two are swapped, so "e" (k = 4) is in the
// middle both ways, while "b" (k = 1) moves from the first row to the first column. As the table
// is square, the two cases are each other's transpose.
TEST(DirList, SevenItemsInThreeColumnsEachWay) {
  const struct {
    const char* options;
    const char* rows;
    const char* columns;
  } cases[] = {
      {"[lh]", "abc|def|g__", "adg|be_|cf_"},
      {"[lv]", "adg|be_|cf_", "abc|def|g__"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    TexTree tree = ReadTexTree(Seven(c.options), nullptr);
    EXPECT_EQ(Join(tree.errors), "");
    TFmtDirListNode* list = FindDirList(tree.root.get());
    ASSERT_NE(list, nullptr);
    // As read: one line of all the items.
    EXPECT_EQ(Rows(list), "abcdefg");
    // Sets the column count directly, without a layout, so the expected tables do not depend on
    // font sizes.
    list->Distribute(3);
    EXPECT_EQ(Rows(list), c.rows);
    EXPECT_EQ(Columns(list), c.columns);
    EXPECT_EQ(list->GetFillerCount(), 2);
    // Fillers are neither DOM children nor written; every column aligns
    // by the option.
    EXPECT_EQ(Children(list), "abcdefg");
    // The column template has to follow the distribution: one entry for each column now in the
    // table.
    EXPECT_EQ(list->GetColumnSpec()->GetItemCount(), 3);
  }
}

// The fillers that completed the last line are dropped before the items
// are distributed again: every width writes the same items back.
TEST(DirList, RedistributionKeepsOnlyTheRealItems) {
  for (const char* options : {"[ch]", "[rv]"}) {
    SCOPED_TRACE(options);
    TexTree tree = ReadTexTree(Seven(options), nullptr);
    TFmtDirListNode* list = FindDirList(tree.root.get());
    ASSERT_NE(list, nullptr);
    // Taken before any distribution, while the items still stand in one line, so it can serve as
    // the reference for every width below.
    const std::string written = LaTeXOf(list);
    EXPECT_EQ(written, std::string("\\begin{dirlist}") + options + "\na & b & c & d & e & f & g\n\\end{dirlist}%\n");
    // Laid out for real: the widest item and the unit decide the count.
    FormatPass pass;
    pass.Begin(nullptr);
    TFmtContext& context = pass.Context();
    int unit = 0;
    std::vector<TFmtNode*> items;
    for (int k = 0; k < list->GetDirItemCount(); ++k) items.push_back(list->GetDirItem(k));
    // Measures the items here just as the layout has to, so that the margins below can be computed
    // for a wanted column count whatever the font's sizes are.
    const int widest = LayOutTextCells(items, &context, &unit);
    ASSERT_GT(widest, 0);
    // The fillers are what the last line lacks: 4 columns need 2 rows, 8 cells, so 1 filler; 2
    // columns need 4 rows, again 1; 7 and 1 come out even. The count of 3 comes back after 4 and 2
    // because fillers left over from an earlier pass would then show as more than 2.
    const struct {
      int columns;
      int fillers;
    } widths[] = {{3, 2}, {4, 1}, {2, 1}, {3, 2}, {7, 0}, {1, 0}};
    for (const auto& w : widths) {
      context.SetLeftMargin(0);
      // The extra half unit keeps the width off the exact multiple, and being less than one more
      // item it cannot add a column.
      context.SetRightMargin(w.columns * (widest + unit) + unit / 2);
      list->SetPosition(0, 0);
      list->ComputeExtent(&context);
      EXPECT_EQ(list->ColumnCount(), w.columns);
      EXPECT_EQ(list->GetFillerCount(), w.fillers);
      EXPECT_EQ(LaTeXOf(list), written);
      EXPECT_EQ(Children(list), "abcdefg");
      EXPECT_GT(list->GetExtent().width, 0);
    }
    // A line narrower than nothing still gives one column.
    context.SetLeftMargin(1000);
    // The right margin now lies left of the left one, a line width of -2000; the count must still
    // come out as 1, with the seven items below each other.
    context.SetRightMargin(-1000);
    list->ComputeExtent(&context);
    EXPECT_EQ(list->ColumnCount(), 1);
    EXPECT_EQ(list->RowCount(), 7);
    EXPECT_EQ(LaTeXOf(list), written);
  }
}

TEST(DirList, OptionsAndTheirMessages) {
  const std::string alignment =
      "error 1: Unexpected form found in first optional argument to \\begin{dirlist}. 'l' assumed.\n";
  const std::string direction =
      "error 1: Unexpected form found in second optional argument to \\begin{dirlist}. 'h' assumed.\n";
  // The first character is the alignment and the second the direction; what follows them is
  // ignored, as in "[lvxyz]". Each falls back by itself: "[zv]" loses its alignment but keeps 'v'.
  // Leaving out the direction is no error, while empty brackets count as a bad alignment and are
  // reported once.
  const struct {
    const char* options;
    char alignment;
    char direction;
    std::string errors;
  } rows[] = {
      {"", 'l', 'h', ""},         {"[rx]", 'r', 'h', direction}, {"[]", 'l', 'h', alignment},
      {"[cv]", 'c', 'v', ""},     {"[q]", 'l', 'h', alignment},  {"[lvxyz]", 'l', 'v', ""},
      {"[zv]", 'l', 'v', alignment}, {"[r]", 'r', 'h', ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options);
    TexTree tree = ReadTexTree(Seven(row.options), nullptr);
    EXPECT_EQ(Join(tree.errors), row.errors);
    TFmtDirListNode* list = FindDirList(tree.root.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAlignment(), row.alignment);
    EXPECT_EQ(list->GetDirection(), row.direction);
    EXPECT_EQ(list->GetDirItemCount(), 7);
    // The template is looked at after a distribution, when it has an entry for each of the three
    // columns, and each must carry the alignment, the assumed 'l' included.
    list->Distribute(3);
    for (int j = 0; j < list->GetColumnSpec()->GetItemCount(); ++j)
      EXPECT_TRUE(list->GetColumnSpec()->ItemAt(j)->IsCharacter(row.alignment));
  }
}

TEST(DirList, ItemsAsRead) {
  // An empty item between two separators counts, so "a &  & b" has three, but nothing is made of
  // the blank after a last separator. Braces hide a separator from the list, and an inner list is
  // one single item of the outer one, whose text shows as "[b, c]".
  const struct {
    const char* text;
    const char* items;  // the items' texts joined by "|"
    const char* errors;
  } rows[] = {
      {"\\begin{dirlist} a & b & \\end{dirlist}", "a|b", ""},
      {"\\begin{dirlist} a &  & b\\end{dirlist}", "a||b", ""},
      {"\\begin{dirlist}\\end{dirlist}", "", ""},
      {"\\begin{dirlist} {x & y} & z \\end{dirlist} after", "x & y|z", ""},
      {"\\begin{dirlist} a & \\begin{dirlist} b & c \\end{dirlist} & d \\end{dirlist}", "a|[b, c]|d", ""},
      {"\\begin{dirlist} a & b", "a|b",
       "error 1: Unexpected end of document reached while reading a dirlist environment.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(Join(tree.errors), row.errors);
    TFmtDirListNode* list = FindDirList(tree.root.get());
    ASSERT_NE(list, nullptr);
    std::string items;
    for (int k = 0; k < list->GetDirItemCount(); ++k) {
      if (k > 0) items += "|";
      CString text;
      list->GetDirItem(k)->GetText(text);
      items += text.str();
    }
    EXPECT_EQ(items, row.items);
    // Read back, the list writes the same text (the line end after it
    // reads as a blank, once).
    const std::string written = LaTeXOf(tree.root.get());
    TexTree again = ReadTexTree(written, nullptr);
    // rfind from position 0 tests for a prefix: the second writing may only add something at the
    // end.
    EXPECT_EQ(LaTeXOf(again.root.get()).rfind(written, 0), 0u);
    TexTree third = ReadTexTree(LaTeXOf(again.root.get()), nullptr);
    // From the second writing on the text must stand still, or each load and save would make the
    // document grow.
    EXPECT_EQ(LaTeXOf(third.root.get()), LaTeXOf(again.root.get()));
  }
}

// An environment the input ends in keeps what it read up to the end, the
// paragraphs after its last cell too, and reports the end once.
TEST(DirList, AnUnclosedListKeepsWhatFollows) {
  // The number in the message agrees with the line on which the input ends: the first text has
  // four line ends and reports 5, the second has two and reports 3. The itemize row shows an
  // environment that ends with the input without any message, and the tabular row shows the array
  // environment keeping its text in the same way.
  const struct {
    const char* text;
    const char* plain;
    const char* errors;
  } rows[] = {
      {"x \\begin{dirlist} c & d\n\nmore text\n\nand more", "x [c, d more text and more]",
       "error 5: Unexpected end of document reached while reading a dirlist environment.\n"},
      {"x \\begin{dirlist} c\n\nmore text", "x [c more text]",
       "error 3: Unexpected end of document reached while reading a dirlist environment.\n"},
      {"x \\begin{itemize}\\item c\n\nmore text", "x c more text", ""},
      {"x \\begin{tabular}{ll} c & d\n\nmore text", "x [c, d more text]",
       "error 3: Unexpected end of document reached while reading an array environment.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(Join(tree.errors), row.errors);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
    // Written back, the environment is closed and reads back the same (but
    // for the blank its last line end reads as).
    const std::string written = LaTeXOf(tree.root.get());
    TexTree again = ReadTexTree(written, nullptr);
    EXPECT_EQ(Join(again.errors), "");
    std::string reread = PlainTextOf(again.root.get());
    // Drops one blank at most, so a second one would still fail the comparison.
    if (!reread.empty() && reread.back() == ' ') reread.pop_back();
    EXPECT_EQ(reread, row.plain);
  }
}

// All items empty: nothing to measure, so the line stays as read.
TEST(DirList, EmptyItemsAreNotDistributed) {
  TexTree tree = ReadTexTree("\\begin{dirlist} & & \\end{dirlist}", nullptr);
  TFmtDirListNode* list = FindDirList(tree.root.get());
  ASSERT_NE(list, nullptr);
  // Two separators give two empty items, since the blank after the last one makes none.
  EXPECT_EQ(list->GetDirItemCount(), 2);
  FormatPass pass;
  pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
  EXPECT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->ColumnCount(), 2);
}

TEST(DirList, CopiesKeepItemsAndOptions) {
  TexTree tree = ReadTexTree(Seven("[rv]"), nullptr);
  TFmtDirListNode* list = FindDirList(tree.root.get());
  ASSERT_NE(list, nullptr);
  // Gives the original two fillers first; without them the copy's filler count of 0 would prove
  // nothing.
  list->Distribute(3);
  FmtNodePtr copy(list->Duplicate());
  auto* duplicate = static_cast<TFmtDirListNode*>(copy.get());
  EXPECT_EQ(duplicate->GetDirItemCount(), 7);
  EXPECT_EQ(duplicate->GetFillerCount(), 0);
  EXPECT_EQ(duplicate->GetAlignment(), 'r');
  EXPECT_EQ(duplicate->GetDirection(), 'v');
  EXPECT_EQ(LaTeXOf(duplicate), LaTeXOf(list));
  // Every copied item must point to the copy as its parent; one still pointing to the original
  // would be left with a dangling parent once that is deleted.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(duplicate->GetDirItem(k)->GetParent(), duplicate);
}

// The DOM sees the items in reading order, and edits change the items.
TEST(DirList, DomEditsChangeTheItems) {
  auto* root = new TFmtElementNode("root");
  auto document = std::make_unique<XDocument>(root->GetInterface());
  root->SetParent(document.get());
  {
    TexTree tree = ReadTexTree(Seven("[lv]"), nullptr);
    QVDomNode* r = root->GetInterface();
    // release() gives up the tree's ownership, so the list lives on under root when the tree goes
    // out of scope at the end of this block.
    r->table->appendChild(r, tree.root.release()->GetInterface());
  }
  TFmtDirListNode* list = FindDirList(root);
  ASSERT_NE(list, nullptr);
  list->Distribute(3);
  QVDomNode* node = list->GetInterface();
  // The table has nine cells after the distribution, but the DOM counts only the seven items.
  EXPECT_EQ(XNodeList::FromInterface(node->table->getChildNodes(node))->getLength(), 7);
  EXPECT_EQ(node->table->getFirstChild(node), list->GetDirItem(0)->GetInterface());
  EXPECT_EQ(node->table->getLastChild(node), list->GetDirItem(6)->GetInterface());
  auto makeItem = [&document](char letter) {
    auto* item = new TFmtGroupNode;
    item->AppendItem(new TFmtCharacterNode(letter));
    // A new item has no parent yet, so it is entered in the document as a detached node before an
    // edit puts it into the list.
    document->AddDetachedNode(item->GetInterface());
    return item;
  };
  // Insert a new item before "c", remove "a", replace "g".
  TFmtGroupNode* x = makeItem('x');
  node->table->insertBefore(node, x->GetInterface(), list->GetDirItem(2)->GetInterface());
  EXPECT_EQ(Children(list), "abxcdefg");
  EXPECT_EQ(x->GetParent(), list);
  node->table->removeChild(node, list->GetDirItem(0)->GetInterface());
  EXPECT_EQ(Children(list), "bxcdefg");
  // Indexes are those of the list as already edited: after one insertion and one removal there are
  // seven items again, and 6 is the last, "g".
  node->table->replaceChild(node, makeItem('y')->GetInterface(), list->GetDirItem(6)->GetInterface());
  EXPECT_EQ(Children(list), "bxcdefy");
  EXPECT_EQ(LaTeXOf(list), "\\begin{dirlist}[lv]\nb & x & c & d & e & f & y\n\\end{dirlist}%\n");
  // The table holds exactly the items at once, and after a layout too.
  auto realCells = [list] {
    // Counts over the whole table rather than over the item list, so an item left out of the
    // cells, or standing in two of them, changes the sum.
    int cells = 0;
    for (int i = 0; i < list->RowCount(); ++i)
      for (int j = 0; j < list->ColumnCount(); ++j) cells += list->IsFiller(list->CellAt(i, j)) ? 0 : 1;
    return cells;
  };
  EXPECT_EQ(realCells(), 7);
  FormatPass pass;
  pass.LayOutAndDraw(root, 0, -100, false);
  EXPECT_EQ(realCells(), 7);
  EXPECT_EQ(Children(list), "bxcdefy");
  EXPECT_EQ(Join(SurveyDom(document.get()).faults), "");
  // root has the document as its parent, so it is deleted while the document still exists.
  TFmtNode::DeleteNode(root);
  document.reset();
}

// The environment variable sets how many seeds run. If it is unset, zero, negative or no number
// (atoi then gives 0), 10 are used.
int SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 10;
}

// Every seed starts from a new document and makes up to kSteps edits, with lists, a tabular and
// the general makers as material. The seed is printed on failure, so the same run can be repeated.
TEST(DirList, RandomDomEditsKeepTheTreeSound) {
  constexpr int kSteps = 250;
  for (uint32_t seed = 1; seed <= uint32_t(SeedCount()); ++seed) {
    auto* root = new TFmtElementNode("root");
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      auto addTree = [&editor](const char* name, const char* text) {
        // The maker reads its text anew on each call, so every use gives a separate node. It
        // captures only the pointer to the text, which is why addTree must be given string
        // literals or text that outlives the editor.
        editor.AddMaker(name, [text](TRandomDomEditor& e) -> QVDomNode* {
          TexTree tree = ReadTexTree(text, nullptr);
          TFmtNode* first = tree.List()->GetFirstItem();
          if (!first) return nullptr;
          // Taking the node out of the tree's list keeps it alive when the tree is destroyed on
          // return.
          TFmtNode* node = tree.List()->RemoveItem(first);
          QVDomNode* made = node->GetInterface();
          e.Document()->AddDetachedNode(made);
          return made;
        });
      };
      addTree("dirlist-h", "\\begin{dirlist} a & b & c & {\\bf d} \\end{dirlist}");
      addTree("dirlist-v", "\\begin{dirlist}[rv] a & b & c \\end{dirlist}");
      addTree("dirlist-empty", "\\begin{dirlist}\\end{dirlist}");
      addTree("tabular", "\\begin{tabular}{ll} a & b \\\\ c & d \\end{tabular}");
      failure = RunRandomDomEdits(editor, seed, kSteps);
      // A tree already found faulty is not laid out, so the first failure is the one reported.
      if (failure.empty()) {
        // Whatever the edits left lays out at several widths, draws and
        // writes.
        for (int width : {800, 120, 20}) {
          FormatPass pass(width, 200);
          pass.LayOutAndDraw(root, 0, -100, false);
        }
        // The text itself is not looked at; writing only has to get through whatever tree the
        // edits left.
        LaTeXOf(root);
        const TDomSurvey survey = SurveyDom(document.get());
        failure = Join(survey.faults);
      }
    }
    EXPECT_EQ(failure, "") << "seed " << seed;
    TFmtNode::DeleteNode(root);
    document.reset();
    // Stops at the first failing seed, after the cleanup above has run.
    if (!failure.empty()) return;
  }
}

// Huge and deep lists stay bounded and keep their text.
TEST(DirList, HostileSizesStayBounded) {
  std::string many = "\\begin{dirlist}";
  // Writes ten "x" more than the limit and a "y" after them. The list must stop at
  // kMaxDirListItems items and report it once, with the surplus kept as text in the last one.
  for (int k = 0; k < kMaxDirListItems + 10; ++k) many += "x&";
  many += "y\\end{dirlist}";
  TexTree tree = ReadTexTree(many, nullptr);
  EXPECT_EQ(Join(tree.errors),
            "error 1: An array or its column template is too large (more than 100000 cells or 1000 column "
            "entries): the rest is kept in its last cell or left out of the template.\n");
  TFmtDirListNode* list = FindDirList(tree.root.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetDirItemCount(), kMaxDirListItems);
  for (int width : {800, 100}) {
    FormatPass pass(width, 100);
    pass.LayOutAndDraw(tree.root.get(), 0, -100, false);
    // Fillers count as cells too, so the bound is on the full table. The product is formed in 64
    // bits so that it cannot overflow before it is compared.
    EXPECT_LE(int64_t(list->RowCount()) * list->ColumnCount(), kMaxArrayCells);
  }
  const std::string written = LaTeXOf(tree.root.get());
  size_t xs = 0;
  // Neither "x" nor "y" occurs in the environment's own commands, so the letters found are those
  // of the items, and the count shows that none was lost.
  for (char c : written) xs += c == 'x';
  EXPECT_EQ(xs, size_t(kMaxDirListItems + 10));
  EXPECT_NE(written.find('y'), std::string::npos);

  std::string deep;
  // Each level holds an "a" and the next list, 1100 deep. That the reader objects is required, but
  // not in which words; layout and writing must then cope with the tree it kept, and some of the
  // text must survive.
  for (int k = 0; k < 1100; ++k) deep += "\\begin{dirlist} a & ";
  for (int k = 0; k < 1100; ++k) deep += "\\end{dirlist}";
  TexTree nested = ReadTexTree(deep, nullptr);
  EXPECT_FALSE(nested.errors.empty());
  FormatPass pass;
  pass.LayOutAndDraw(nested.root.get(), 0, -100, false);
  EXPECT_NE(LaTeXOf(nested.root.get()).find('a'), std::string::npos);
}

}  // namespace
}  // namespace qvtest
