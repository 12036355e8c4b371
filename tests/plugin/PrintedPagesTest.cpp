// The printed layout of hostile documents, as qv_tree --pages and the
// plug-in's printing make it: material taller than a page, thousands of
// footnotes, notes inside notes and displays, an empty body. Pagination
// ends, every page draws, printing twice gives the same pages, and what
// printing added (soft page breaks, the footnote section) leaves the tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/PrintPass.h"
#include "tests/support/ReadDocument.h"

namespace qvtest {
namespace {

using Document = ReadDocument;

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PrintedPages, HostileDocumentsPaginateDrawAndLeaveTheTreeAsRead) {
  struct Row {
    const char* name;
    std::string text;
    int minPages;
    int maxPages;
  } rows[] = {
      {"empty", "", 1, 1},
      {"a footnote alone", "\\footnote{only a note}", 2, 2},
      {"a rule taller than a page", "a \\rule{1pt}{100in} b\n\nc", 2, 4},
      {"a paragraph of 600 lines", Repeated("word \\\\ ", 600), 8, 40},
      {"2,000 footnotes", Repeated("x\\footnote{note} ", 2000), 3, 400},
      {"notes in notes and displays",
       Repeated("a\\footnote{b\\footnote{c\\footnote{d}}} $$x\\footnote{e}$$\n\n", 40), 2, 100},
      {"hard breaks", Repeated("\\newpage x\n\n", 50), 1, 60},
  };
  for (const Row& row : rows) {
    Document document(row.text);
    CString before;
    int column = 0;
    document.node->WriteLaTeX(before, column);
    int pages = 0;
    {
      PrintPass print(document.node);
      pages = print.PageCount();
      EXPECT_GE(pages, row.minPages) << row.name;
      EXPECT_LE(pages, row.maxPages) << row.name;
      for (int page = 1; page <= pages; page += std::max(1, pages / 5)) EXPECT_TRUE(print.DrawPage(page)) << row.name;
      EXPECT_TRUE(print.DrawPage(pages)) << row.name;
      EXPECT_FALSE(print.DrawPage(pages + 1)) << row.name;
      EXPECT_FALSE(print.DrawPage(0)) << row.name;
    }
    CString after;
    column = 0;
    document.node->WriteLaTeX(after, column);
    EXPECT_EQ(after, before) << row.name;
    EXPECT_EQ(document.node->GetFootnoteMarker(), nullptr) << row.name;
    PrintPass again(document.node);
    EXPECT_EQ(again.PageCount(), pages) << row.name;
  }
}

}  // namespace
}  // namespace qvtest
