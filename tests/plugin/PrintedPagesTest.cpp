// The printed layout of hostile documents, as qv_tree --pages and the
// plug-in's printing make it: material taller than a page, thousands of
// footnotes, notes inside notes and displays, an empty body. Pagination
// ends, every page draws, printing twice gives the same pages, and what
// printing added (soft page breaks, the footnote section) leaves the tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "format/TFmtContext.h"
#include "format/TFmtCompoundNode.h"
#include "tests/support/PrintPass.h"
#include "tests/support/ReadDocument.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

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

// Printing keeps the state at every place a page can begin (each line of a
// paragraph). Open groups, lists and quotations deep under many lines must
// not be copied per line: the group states and list records made while a
// document is printed grow with its size, not with lines times depth.
TEST(PrintedPages, StateKeptForPageStartsGrowsLinearly) {
  struct Row {
    const char* name;
    std::string (*make)(int n);
  } rows[] = {
      {"unclosed groups before words",
       [](int n) { return Repeated("\\bgroup ", n) + Repeated("word ", 5 * n); }},
      {"nested itemize items",
       [](int n) { return Repeated("\\begin{itemize}\\item x ", n) + Repeated("\\end{itemize}", n); }},
      {"nested quotations before words",
       [](int n) { return Repeated("\\begin{quote}", n) + Repeated("word ", 5 * n) + Repeated("\\end{quote}", n); }},
      {"an environment that opens itself",
       [](int n) {
         return "\\newenvironment{s}{\\begin{s}\\begin{s}}{\\end{s}\\end{s}}" + Repeated("\\begin{s}y\\end{s} ", n);
       }},
  };
  for (const Row& row : rows) {
    long long made[2] = {};
    const int sizes[2] = {50, 200};
    for (int i = 0; i < 2; ++i) {
      Document document(row.make(sizes[i]));
      const long long before = TFmtContext::StateRecordsMade();
      PrintPass print(document.node);
      print.DrawPage(print.PageCount());
      made[i] = TFmtContext::StateRecordsMade() - before;
    }
    EXPECT_GT(made[0], 0) << row.name;
    // Four times the document: four times the records, with some room.
    EXPECT_LE(made[1], 5 * made[0]) << row.name << ": " << made[0] << " then " << made[1];
  }
}

// A picture as wide as the coordinates go: the line's width saturates
// instead of wrapping to a negative width (the sanitizers catch the
// overflow), and the page prints.
TEST(PrintedPages, ALineAsWideAsTheCoordinatesGoSaturates) {
  Document document("A \\begin{picture}(2147483647,1)\\end{picture} B\n\nC");
  PrintPass print(document.node);
  ASSERT_GE(print.PageCount(), 1);
  EXPECT_GT(document.node->GetExtent().width, 0);
  for (int page = 1; page <= print.PageCount(); ++page) EXPECT_TRUE(print.DrawPage(page));
}

// Boxes whose width or margins lie at the ends of the coordinate range: a
// binary operator placed after a skip that reaches the range's end, a
// centred or right-aligned line in a box of a negative width, a minipage or
// a paragraph box as wide as the range, delimiters around content as wide,
// as tall or as deep as the range. Layout and drawing saturate instead
// of wrapping (the sanitizers catch the overflow), and the pages print.
TEST(PrintedPages, BoxesAtTheEndsOfTheCoordinatesSaturate) {
  const char* const texts[] = {
      "$\\hspace{99999999999pt}\\times b$",
      "\\begin{minipage}{-99999999999pt}\\centerline{x}\\end{minipage}",
      "\\parbox{-99999999999pt}{\\rightline{x}}",
      "\\begin{minipage}{99999999999pt}\\centerline{x}\\end{minipage}",
      "\\parbox{99999999999pt}{x y}",
      "$\\left(\\hspace{99999999999pt}\\right)$",
      "$\\left(\\rule{1pt}{99999999999pt}\\right)$ $\\left(\\rule[-99999999999pt]{1pt}{1pt}\\right)$",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Document document(text);
    PrintPass print(document.node);
    ASSERT_GE(print.PageCount(), 1);
    for (int page = 1; page <= print.PageCount(); ++page) EXPECT_TRUE(print.DrawPage(page));
  }
}

// Material as tall or deep as the coordinates go (rules and skips of 10^20
// points): the paragraph's lines, the vertical list's stack and the page
// test saturate instead of wrapping (the sanitizers catch the overflow),
// and the pages print.
TEST(PrintedPages, MaterialAsTallAsTheCoordinatesGoSaturates) {
  const char* const texts[] = {
      "a\\rule[-99999999999999999999pt]{1pt}{199999999999999999999pt}b\n\n"
      "\\rule{1pt}{99999999999999999999pt}\n\n\\vspace{99999999999999999999pt}c\n",
      "a \\rule{1pt}{99999999999999999999pt} b \\\\ c \\rule[-99999999999999999999pt]{1pt}{1pt} d \\\\ e",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Document document(text);
    PrintPass print(document.node);
    ASSERT_GE(print.PageCount(), 1);
    EXPECT_TRUE(print.DrawPage(1));
    EXPECT_TRUE(print.DrawPage(print.PageCount()));
  }
}

// Material a document places above the page frame (a negative skip before
// a rule, a picture's circle) is cut at the frame's top: the header band
// keeps only the header's ink, and what lies inside the frame draws.
TEST(PrintedPages, DrawingStaysBelowTheTopOfThePage) {
  const char* const plain = "x";
  const char* const rows[] = {
      "\\vspace*{-0.6in}\\rule{6in}{1in}",
      "\\setlength{\\unitlength}{1pt}\\begin{picture}(10,10)\\put(0,0){\\circle*{200}}\\end{picture}",
  };
  // The frame's top lies three quarters of an inch below the sheet's edge;
  // the header stands above it.
  auto inkOfPageOne = [](const char* text, double top, double bottom) {
    Document document(text);
    PrintPass print(document.node, 1);
    EXPECT_EQ(print.PageCount(), 1) << text;
    EXPECT_TRUE(print.DrawPage(1)) << text;
    return print.InkBetween(top, bottom);
  };
  const double header = inkOfPageOne(plain, 0, 0.7);
  EXPECT_GT(header, 0);
  for (const char* text : rows) {
    EXPECT_LE(inkOfPageOne(text, 0, 0.7), header * 1.2) << text;
    EXPECT_GT(inkOfPageOne(text, 0.8, 1.0), 0.2) << text;
  }
}

// The printed footnote section gives each note an entry with its text; the
// notes nested in that text show their marks there, and their texts only in
// their own entries, so the section grows with the notes' total text.
TEST(PrintedPages, NestedNotesEachHaveTheirTextOnceInTheSection) {
  size_t written[2] = {};
  const int depths[2] = {100, 400};
  for (int i = 0; i < 2; ++i) {
    Document document(Repeated("a\\footnote{b", depths[i]) + Repeated("}", depths[i]));
    CString before;
    int column = 0;
    document.node->WriteLaTeX(before, column);
    PrintPass print(document.node);
    ASSERT_NE(document.node->GetFootnoteMarker(), nullptr);
    CString after;
    column = 0;
    document.node->WriteLaTeX(after, column);
    written[i] = size_t(after.GetLength() - before.GetLength());
  }
  EXPECT_GT(written[0], 0u);
  EXPECT_LE(written[1], 5 * written[0]) << written[0] << " then " << written[1];
}

// The printed notes section is built by the printer, not read from the
// document: it reports nothing, one note or notes inside notes, and its
// list holds the entries.
TEST(PrintedPages, TheNotesSectionReportsNoMessage) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const char* text : {"a\\footnote{b} c", "a\\footnote{b\\footnote{c}} d\\footnote{e}"}) {
    Document document(text);
    ClearCollectedParseErrors();
    {
      PrintPass print(document.node);
      ASSERT_NE(document.node->GetFootnoteMarker(), nullptr) << text;
      for (int page = 1; page <= print.PageCount(); ++page) EXPECT_TRUE(print.DrawPage(page)) << text;
    }
    std::string reported;
    const TObList& errors = GetCollectedParseErrors();
    for (POSITION pos = errors.GetHeadPosition(); pos;) {
      const auto* error = static_cast<const TParseError*>(errors.GetNext(pos));
      reported += std::to_string(error->m_messageId) + " " + error->m_message.str() + "\n";
    }
    EXPECT_EQ(reported, "") << text;
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

}  // namespace
}  // namespace qvtest
