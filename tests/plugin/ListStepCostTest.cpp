// The cost of walking the document's lists, counted rather than timed: the
// list searches (every element a Find or FindIndex of any list visits) that
// reading, laying out, drawing and printing long documents take stay
// within a constant per item of the document. A walk that looks each child
// up in the list it walks would count the square of the list's length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/XDomNode.h"
#include "platform/CList.h"
#include "tests/support/FormatPass.h"
#include "tests/support/PrintPass.h"
#include "tests/support/ReadDocument.h"

namespace qvtest {
namespace {

constexpr int kItems = 20000;

// Search steps allowed per item; a quadratic walk of kItems items takes
// thousands per item.
constexpr uint64_t kStepsPerItem = 8;

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * size_t(times));
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

uint64_t SearchSteps() { return qv::g_listSearchSteps.load(std::memory_order_relaxed); }

// Children and grandchildren of the node, counted forward by NextChild and
// through the DOM by getFirstChild and getNextSibling, and less those
// counted backward by PreviousChild and by getLastChild and
// getPreviousSibling: zero when the walks agree.
int WalkTwoLevels(TFmtNode* node) {
  int count = 0;
  for (TFmtNode* part = node->NextChild(nullptr); part; part = node->NextChild(part))
    for (TFmtNode* child = part->NextChild(nullptr); child; child = part->NextChild(child)) ++count;
  for (TFmtNode* part = node->PreviousChild(nullptr); part; part = node->PreviousChild(part))
    for (TFmtNode* child = part->PreviousChild(nullptr); child; child = part->PreviousChild(child)) --count;
  auto* dom = static_cast<XDomNode*>(node->GetImplementation());
  for (QVDomNode* part = dom->getFirstChild(); part; part = part->table->getNextSibling(part))
    for (QVDomNode* child = part->table->getFirstChild(part); child; child = child->table->getNextSibling(child))
      ++count;
  for (QVDomNode* part = dom->getLastChild(); part; part = part->table->getPreviousSibling(part))
    for (QVDomNode* child = part->table->getLastChild(part); child; child = child->table->getPreviousSibling(child))
      --count;
  return count;
}

// Reads the document, lays it out and draws its first page on screen, then
// walks two levels of the tree from the document node.
uint64_t StepsToShow(const std::string& text) {
  const uint64_t start = SearchSteps();
  ReadDocument document(text);
  FormatPass window(800, 600);
  window.Begin(document.node);
  window.LayOutAndDraw(document.node, 0, -window.UnitsOf(15), false);
  EXPECT_EQ(WalkTwoLevels(document.node), 0);
  return SearchSteps() - start;
}

// Reads the document, lays it out for printing and draws its first and last
// printed pages.
uint64_t StepsToPrint(const std::string& text, int* pages) {
  const uint64_t start = SearchSteps();
  ReadDocument document(text);
  {
    PrintPass print(document.node);
    *pages = print.PageCount();
    EXPECT_TRUE(print.DrawPage(1));
    EXPECT_TRUE(print.DrawPage(*pages));
  }
  return SearchSteps() - start;
}

TEST(ListStepCost, LongDocumentsTakeAConstantNumberOfSearchStepsPerItem) {
  const std::string words = "one two three four five six seven eight nine ten";
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"paragraphs", Repeated(words + "\n\n", kItems)},
      {"paragraphs with a formula each", Repeated("a $x^2$ b\n\n", kItems / 4)},
      {"picture commands",
       "\\begin{picture}(100,100)" + Repeated("\\put(1,2){\\line(1,0){5}}", kItems) + "\\end{picture}"},
  };
  for (const Row& row : rows) {
    const uint64_t steps = StepsToShow(row.text);
    EXPECT_LE(steps, kStepsPerItem * kItems) << row.name;
  }
}

TEST(ListStepCost, PrintingLongDocumentsTakesAConstantNumberOfSearchStepsPerItem) {
  struct Row {
    const char* name;
    std::string text;
    int minPages;
  } rows[] = {
      {"paragraphs", Repeated("one two three\n\n", kItems / 4), 40},
      {"one long paragraph", Repeated("word ", kItems), 20},
  };
  for (const Row& row : rows) {
    int pages = 0;
    const uint64_t steps = StepsToPrint(row.text, &pages);
    EXPECT_GE(pages, row.minPages) << row.name;
    EXPECT_LE(steps, kStepsPerItem * kItems) << row.name;
  }
}

}  // namespace
}  // namespace qvtest
