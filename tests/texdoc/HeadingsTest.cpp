// Headings, footnotes, line nodes and verbatim text read into a document:
// numbering by the document's counters, fonts and spaces, marks, placement
// in the line, verbatim blocks and included files (with the rule that a
// page from the network reads no local file), write-back and hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/HostServices.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/SmallBlocks.h"
#include "platform/wintypes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TestDocument.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtFootnoteNode.h"
#include "tex/doc/TFmtHeadingNode.h"
#include "tex/doc/TFmtLineNode.h"

namespace qvtest {
namespace {

// A document as the host holds it, read from text.
class DocumentText : public ::testing::Test {
 protected:
  DocumentText() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~DocumentText() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  // Reads the text into the document (its counters stepping) and answers
  // the material read, which the test owns.
  TexTree Read(const std::string& text) { return ReadTexTree(text, node_, false); }
  // Items of the read list of one class, in order.
  template <class T>
  std::vector<T*> All(const TexTree& tree) {
    std::vector<T*> found;
    for (TFmtNode* n = tree.List()->GetFirstItem(); n; n = tree.List()->NextChild(n))
      if (auto* t = CheckedCast<T>(n)) found.push_back(t);
    return found;
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
};

// ----- Headings -----

TEST_F(DocumentText, HeadingsAreWrittenBackWithoutParInTheirBraces) {
  const struct {
    const char* text;
    const char* latex;
  } rows[] = {
      {"\\section{Intro}", "\\section{Intro}%\n"},
      {"\\section[S]{T}", "\\section[S]{T}%\n"},
      {"\\subsection*{Star}", "\\subsection*{Star}%\n"},
      {"\\part{P}", "\\part{P}%\n"},
      {"\\subparagraph{Sp}", "\\subparagraph{Sp}%\n"},
      {"\\head{subsection}{T}{sec:t}", "\\subsection{T}%\n\\label{sec:t}"},
      {"\\head{foo}{Title}{}", "{Title}%\n"},
      {"\\section{A {\\bf b} c}", "\\section{A {\\bf b} c}%\n"},
  };
  for (const auto& row : rows) {
    TexTree tree = Read(row.text);
    auto headings = All<TFmtHeadingNode>(tree);
    ASSERT_EQ(headings.size(), 1u) << row.text;
    EXPECT_EQ(LaTeXOf(headings[0]), row.latex) << row.text;
    EXPECT_EQ(LaTeXOf(headings[0]).find("\\par\n"), std::string::npos) << row.text;
  }
}

TEST_F(DocumentText, HeadingLevelsAndTheirAttribute) {
  TexTree tree = Read("\\head{subsection}{T}{sec:t}\\head{foo}{Title}{}\\chapter{C}");
  auto headings = All<TFmtHeadingNode>(tree);
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(headings[0]->GetLevel(), TFmtHeadingNode::kSubsection);
  EXPECT_STREQ(headings[0]->GetCommandName(), "subsection");
  EXPECT_EQ(headings[1]->GetLevel(), TFmtHeadingNode::kLevelCount);
  EXPECT_EQ(headings[1]->GetCommandName(), nullptr);
  EXPECT_EQ(headings[1]->GetSpaceBelow(), 0);
  EXPECT_STREQ(headings[2]->GetAttributeValue("heading-type"), "chapter");
  headings[2]->SetAttributeValue("heading-type", "section");
  EXPECT_EQ(LaTeXOf(headings[2]), "\\section{C}%\n");
  headings[2]->SetAttributeValue("heading-type", "nonsense");
  EXPECT_EQ(headings[2]->GetLevel(), TFmtHeadingNode::kLevelCount);
}

TEST_F(DocumentText, HeadingsAreNumberedWithinSecnumdepth) {
  // With the default secnumdepth of -2 nothing is numbered.
  {
    TexTree tree = Read("\\section{Intro}");
    auto h = All<TFmtHeadingNode>(tree);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_TRUE(h[0]->GetNumber()->IsEmpty());
    EXPECT_EQ(PlainTextOf(h[0]), "Intro");
  }
  node_->SetCounter("section", 0);
  node_->SetCounter("secnumdepth", 1);
  // The number is \thesection as the document defines it when the heading
  // is read.
  TexTree tree = Read("\\renewcommand{\\thesection}{N}\\section{Intro}\\subsection{Sub}\\section*{X}"
                      "\\renewcommand{\\thesection}{M}\\section{Next}");
  auto h = All<TFmtHeadingNode>(tree);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(PlainTextOf(h[0]->GetNumber()), "N");
  // Number, a quad, title.
  TFmtParagraphNode* display = h[0]->GetDisplay();
  ASSERT_EQ(display->GetItemCount(), 3);
  auto* quad = CheckedCast<TFmtGlueNode>(display->ItemAt(1));
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->GetKind(), kGlueQuad);
  EXPECT_EQ(PlainTextOf(display->ItemAt(2)), "Intro");
  // The quad is a blank of the plain text: number and title stand apart.
  EXPECT_EQ(PlainTextOf(h[0]), "N Intro");
  EXPECT_TRUE(h[1]->GetNumber()->IsEmpty()) << "a subsection is beyond depth 1";
  EXPECT_EQ(h[1]->GetDisplay()->GetItemCount(), 1);
  EXPECT_TRUE(h[2]->IsStarred());
  EXPECT_TRUE(h[2]->GetNumber()->IsEmpty());
  EXPECT_EQ(PlainTextOf(h[3]->GetNumber()), "M");
  EXPECT_EQ(node_->GetCounterValue("section"), 2) << "the starred section did not step the counter";
  EXPECT_EQ(node_->GetCounterValue("subsection"), 0) << "the second section reset it";
  // The number is made again when the text is read: it is not written.
  EXPECT_EQ(LaTeXOf(h[0]), "\\section{Intro}%\n");
}

TEST_F(DocumentText, AChapterResetsTheSectionsButASectionNotTheChapter) {
  Read("\\chapter{A}\\section{x}\\section{y}");
  EXPECT_EQ(node_->GetCounterValue("section"), 2);
  Read("\\chapter{B}");
  EXPECT_EQ(node_->GetCounterValue("chapter"), 2);
  EXPECT_EQ(node_->GetCounterValue("section"), 0);
  Read("\\section{z}");
  EXPECT_EQ(node_->GetCounterValue("chapter"), 2);
}

TEST_F(DocumentText, ASectionIsSetInTheBoldFontOfSizeSevenWithFiveTimesItsSpaceBelowAbove) {
  TexTree tree = Read("\\section{Intro}");
  auto h = All<TFmtHeadingNode>(tree);
  ASSERT_EQ(h.size(), 1u);
  FormatPass pass(600, 200);
  pass.LayOutAndDraw(h[0], 0, 0, false);
  auto* word = CheckedCast<TFmtSequenceNode>(h[0]->GetDisplay()->GetFirstItem());
  ASSERT_NE(word, nullptr);
  auto widthIn = [&](int slot, int size) {
    pass.Begin(nullptr);
    SetCurrentSizeIndex(size);
    GetFontTable()->FontForSlot(slot)->MakeCurrent(&pass.Context());
    return int(pass.Context().GetTextExtent("Intro", 5).cx);
  };
  EXPECT_EQ(word->GetExtent().width, widthIn(kSlotBold, 7));
  EXPECT_NE(word->GetExtent().width, widthIn(kSlotBold, 5));
  EXPECT_NE(word->GetExtent().width, widthIn(kSlotRoman, 7));
  pass.Begin(nullptr);
  const int height = GetCurrentSizedFont()->GetHeight();
  EXPECT_EQ(h[0]->GetSpaceBelow(), MulDiv(height, 1, 3));
  EXPECT_EQ(h[0]->GetSpaceAbove(), 5 * h[0]->GetSpaceBelow());
}

TEST_F(DocumentText, AHeadLabelNamesTheHeadingAfterItsLayout) {
  node_->SetContent(static_cast<TFmtCompoundNode*>(Read("\\head{subsection}{Title}{sec:t} text").root.release()));
  EXPECT_EQ(node_->FindLabel("sec:t"), nullptr);
  FormatPass pass(400, 300);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  TFmtNode* target = node_->FindLabel("sec:t");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetType(), &TFmtHeadingNode::classType);
}

TEST_F(DocumentText, AHeadingCopiesWholeAndItsTitleGroupKeepsItsMarkers) {
  TexTree tree = Read("\\section[short]{{\\it T}}");
  auto h = All<TFmtHeadingNode>(tree);
  ASSERT_EQ(h.size(), 1u);
  std::unique_ptr<TFmtHeadingNode, DeleteFmtNode> copy(h[0]->Duplicate());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(h[0]));
  EXPECT_EQ(h[0]->NextChild(nullptr), h[0]->GetDisplay());
  // The walk holds the label and short title even when empty, so that the
  // DOM's child list does not change when an edit empties one of them.
  EXPECT_EQ(h[0]->NextChild(h[0]->GetDisplay()), h[0]->GetLabel());
  EXPECT_EQ(h[0]->NextChild(h[0]->GetLabel()), h[0]->GetShortTitle());
}

// ----- Footnotes -----

TEST_F(DocumentText, FootnotesAreNumberedByTheCounterUnlessMarked) {
  // The mark is \thefootnote as the document defines it when the note is read.
  TexTree tree = Read("\\renewcommand{\\thefootnote}{A}a\\footnote{one} \\renewcommand{\\thefootnote}{B}b\\footnote{two} "
                      "c\\footnote[*]{x} \\renewcommand{\\thefootnote}{C}d\\footnote{three}\\thanks{t}");
  auto notes = All<TFmtFootnoteNode>(tree);
  ASSERT_EQ(notes.size(), 5u);
  const char* marks[] = {"A", "B", "*", "C", "C"};
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(PlainTextOf(notes[i]->GetMark()), marks[i]) << i;
  // The plain text of a note is its mark, a blank and its text.
  EXPECT_EQ(PlainTextOf(notes[0]), "A one");
  EXPECT_FALSE(notes[2]->IsAutomatic());
  EXPECT_TRUE(notes[4]->IsAutomatic());
  // \footnote and \thanks step the one counter; a given mark does not.
  EXPECT_EQ(node_->GetCounterValue("footnote"), 4);
  EXPECT_EQ(LaTeXOf(notes[0]), "%%\n\\footnote{one}");
  EXPECT_EQ(LaTeXOf(notes[2]), "%%\n\\footnote[*]{x}");
  EXPECT_EQ(LaTeXOf(notes[4]), "%%\n\\thanks{t}");
  EXPECT_STREQ(notes[4]->GetAttributeValue("footnote-type"), "thanks");
  notes[4]->SetAttributeValue("footnote-type", "standard");
  EXPECT_EQ(LaTeXOf(notes[4]), "%%\n\\footnote{t}");
  // What is written reads back as the same footnotes.
  TexTree again = Read(LaTeXOf(tree.root.get()));
  EXPECT_EQ(All<TFmtFootnoteNode>(again).size(), 5u);
  EXPECT_EQ(node_->GetCounterValue("footnote"), 8);
}

// Notes are numbered in reading order: a note before the notes inside it.
TEST_F(DocumentText, NestedFootnotesAreNumberedInReadingOrder) {
  TexTree tree = Read("a\\footnote{b\\footnote{c}} d\\footnote{e}");
  auto notes = All<TFmtFootnoteNode>(tree);
  ASSERT_EQ(notes.size(), 2u);
  // The inner note stands in the outer one's text.
  TFmtFootnoteNode* inner = nullptr;
  TFmtParagraphNode* text = notes[0]->GetTextParagraph();
  for (TFmtNode* n = text->GetFirstItem(); n && !inner; n = text->NextChild(n)) inner = CheckedCast<TFmtFootnoteNode>(n);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(PlainTextOf(notes[0]->GetMark()), "1");
  EXPECT_EQ(PlainTextOf(inner->GetMark()), "2");
  EXPECT_EQ(PlainTextOf(notes[1]->GetMark()), "3");
}

// A mark may hold a note, whose mark may hold another. Each note keeps its
// whole mark and text; the copies shown on its face, in its pop-up and in
// the notes section show the notes of its mark by their own marks and go no
// deeper, so reading costs the same per note at every depth. Copying each
// mark whole for each face doubled the cost with every level.
TEST_F(DocumentText, NotesInsideMarksCostTheSameAtEveryDepth) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "\\footnote[m";
    for (int i = 0; i < depth; ++i) text += "]{t}";
    return text;
  };
  uint64_t blocks[3] = {};
  const int depths[3] = {4, 8, 12};
  for (int i = 0; i < 3; ++i) {
    const uint64_t before = qv::SmallBlockAllocations();
    TexTree tree = Read(nested(depths[i]));
    auto notes = All<TFmtFootnoteNode>(tree);
    blocks[i] = qv::SmallBlockAllocations() - before;
    ASSERT_EQ(notes.size(), 1u);
    // Every note is written back, inside the mark of the one around it.
    const std::string latex = LaTeXOf(tree.root.get());
    std::string joined = latex;
    for (size_t at; (at = joined.find("%%\n")) != std::string::npos;) joined.erase(at, 3);
    EXPECT_EQ(joined, nested(depths[i]));
    // The outer note's face shows its mark, raised, and the mark of the note
    // in it.
    ASSERT_NE(notes[0]->GetDisplay(), nullptr);
    EXPECT_EQ(PlainTextOf(notes[0]->GetDisplay()), "^mm");
    // A copy of the tree writes the same text.
    std::unique_ptr<TFmtNode, DeleteFmtNode> copy(tree.root->Duplicate());
    EXPECT_EQ(LaTeXOf(copy.get()), latex);
  }
  EXPECT_LE(blocks[1], 3 * blocks[0]) << blocks[0] << " then " << blocks[1];
  EXPECT_LE(blocks[2], 3 * blocks[1]) << blocks[1] << " then " << blocks[2];
}

// A document that records the footnotes handed to it.
class FootnoteDocument : public TestDocument {
 public:
  FootnoteDocument() : TestDocument("") {}
  void AddFootnote(TFmtNode* footnote) override { notes.push_back(footnote); }
  std::vector<TFmtNode*> notes;
};

TEST(Footnotes, TheReaderHandsEachFootnoteToItsDocument) {
  FootnoteDocument document;
  TexTree tree = ReadTexTree("a\\footnote{x}\\thanks{y}", &document);
  ASSERT_EQ(document.notes.size(), 2u);
  EXPECT_EQ(document.notes[0]->GetType(), &TFmtFootnoteNode::classType);
  // Without a document node there is no counter: the mark is 0.
  EXPECT_EQ(PlainTextOf(static_cast<TFmtFootnoteNode*>(document.notes[0])->GetMark()), "0");
  // Without any document the footnote is in no list.
  TexTree alone = ReadTexTree("\\footnote{x}", nullptr);
  EXPECT_EQ(PlainTextOf(alone.root.get()), "0 x");
}

TEST(Footnotes, ANoteDrawsNothingBeforeItsFirstLayoutThenARaisedMark) {
  TexTree tree = ReadTexTree("\\footnote{text of the note}", nullptr);
  auto* note = CheckedCast<TFmtFootnoteNode>(tree.List()->GetFirstItem());
  ASSERT_NE(note, nullptr);
  FormatPass pass(200, 100);
  pass.Begin(nullptr);
  note->SetPosition(0, 0);
  note->Draw(&pass.Context());
  // The raised mark is made with the note, so that a layout does not add a
  // child the DOM has not listed.
  TFmtNode* display = note->GetDisplay();
  ASSERT_NE(display, nullptr);
  pass.LayOutAndDraw(note, 0, 0, false);
  EXPECT_EQ(note->GetDisplay(), display);
  ASSERT_NE(note->GetDisplay(), nullptr);
  EXPECT_NE(note->GetContentList(), nullptr);
  // The mark stands above the baseline, at least as high as an x.
  pass.Begin(nullptr);
  const int x = GetCurrentSizedFont()->GetGlyphHeight('x', &pass.Context());
  EXPECT_GT(note->GetExtent().height, x);
  EXPECT_GT(note->GetExtent().width, 0);
  // The children: mark, text, display.
  EXPECT_EQ(note->NextChild(nullptr), note->GetMark());
  EXPECT_EQ(note->NextChild(note->GetMark()), note->GetTextParagraph());
  EXPECT_EQ(note->NextChild(note->GetTextParagraph()), note->GetDisplay());
  std::unique_ptr<TFmtFootnoteNode, DeleteFmtNode> copy(note->Duplicate());
  EXPECT_NE(copy->GetDisplay(), nullptr);
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(note));
}

// ----- Lines and verbatim text -----

TEST(Lines, PlacedInTheLineByKind) {
  FormatPass pass(400, 100);
  const int width = pass.WidthUnits();
  const struct {
    const char* text;
    int kind;
  } rows[] = {{"\\centerline{abc}", TFmtLineNode::kCenter},
              {"\\leftline{abc}", TFmtLineNode::kLeft},
              {"\\rightline{abc}", TFmtLineNode::kRight}};
  for (const auto& row : rows) {
    TexTree tree = ReadTexTree(row.text, nullptr);
    auto* line = CheckedCast<TFmtLineNode>(tree.List()->GetFirstItem());
    ASSERT_NE(line, nullptr) << row.text;
    EXPECT_EQ(line->GetKind(), row.kind);
    pass.LayOutAndDraw(line, 0, 0, false);
    const int content = line->GetContentWidth();
    ASSERT_GT(content, 0);
    const int offsets[] = {(width - content) / 2, 0, width - content};
    EXPECT_EQ(line->GetOffset(), offsets[row.kind]) << row.text;
    EXPECT_EQ(line->GetExtent().width, content + line->GetOffset()) << row.text;
    EXPECT_EQ(LaTeXOf(line), std::string(row.text) + "%\n");
  }
}

TEST(Lines, ACentredLineOfAHundredInThreeHundredStandsAtAHundred) {
  FormatPass pass(400, 100);
  pass.Begin(nullptr);
  TFmtContext& context = pass.Context();
  context.SetLeftMargin(0);
  context.SetRightMargin(300);
  // A hundred units of content, whatever the units per point.
  const std::string content = "\\hspace{" + std::to_string(100.0 / UnitsPerPoint()) + "pt}";
  TexTree tree = ReadTexTree("\\centerline{" + content + "}", nullptr);
  auto* line = CheckedCast<TFmtLineNode>(tree.List()->GetFirstItem());
  ASSERT_NE(line, nullptr);
  line->SetPosition(0, 0);
  line->ComputeExtent(&context);
  ASSERT_EQ(line->GetContentWidth(), 100);
  EXPECT_EQ(line->GetOffset(), 100);
  EXPECT_EQ(line->GetExtent().width, 200);
  // Set flush right through the attribute, it ends at the margin.
  line->SetAttributeValue("line-type", "right");
  line->ComputeExtent(&context);
  EXPECT_EQ(line->GetOffset(), 200);
  EXPECT_STREQ(line->GetAttributeValue("horz-offset"), "200");
  // A content wider than the line stands at the margin.
  TexTree wide = ReadTexTree("\\centerline{\\hspace{" + std::to_string(400.0 / UnitsPerPoint()) + "pt}}", nullptr);
  auto* wideLine = CheckedCast<TFmtLineNode>(wide.List()->GetFirstItem());
  ASSERT_NE(wideLine, nullptr);
  wideLine->ComputeExtent(&context);
  EXPECT_EQ(wideLine->GetOffset(), 0);
  // An empty line has no extent at all.
  TexTree empty = ReadTexTree("\\centerline{}", nullptr);
  auto* none = CheckedCast<TFmtLineNode>(empty.List()->GetFirstItem());
  ASSERT_NE(none, nullptr);
  none->ComputeExtent(&context);
  EXPECT_EQ(none->GetExtent().height + none->GetExtent().depth + none->GetExtent().width, 0);
}

TEST(Verbatim, AnEnvironmentIsAListOfLinesWrittenBackAsOneEnvironment) {
  const char* text = "\\begin{verbatim}\nfirst $x$ \\y {\n  second%\n\\end{verbatim} after";
  TexTree tree = ReadTexTree(text, nullptr);
  auto* list = CheckedCast<TFmtVerticalListNode>(tree.List()->GetFirstItem());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  auto* first = CheckedCast<TFmtLineNode>(list->ItemAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetKind(), TFmtLineNode::kVerbatim);
  EXPECT_EQ(PlainTextOf(first), "first $x$ \\y {\r\n");
  const std::string latex = LaTeXOf(list);
  EXPECT_EQ(latex, "\\begin{verbatim}\nfirst $x$ \\y {\n  second%\n\\end{verbatim}%\n");
  // Read back, the same two lines.
  TexTree again = ReadTexTree(latex, nullptr);
  auto* list2 = CheckedCast<TFmtVerticalListNode>(again.List()->GetFirstItem());
  ASSERT_NE(list2, nullptr);
  EXPECT_EQ(LaTeXOf(list2), latex);
  // A line by itself writes an environment of its own.
  EXPECT_EQ(LaTeXOf(first), "\\begin{verbatim}\nfirst $x$ \\y {\n\\end{verbatim}%\n");
  EXPECT_NE(PlainTextOf(tree.root.get()).find("after"), std::string::npos);
}

TEST(Verbatim, AnUnclosedEnvironmentKeepsItsLinesAndALongLineStaysWhole) {
  std::string text = "\\begin{verbatim}\none\n" + std::string(5000, 'v');
  TexTree tree = ReadTexTree(text, nullptr);
  auto* list = CheckedCast<TFmtVerticalListNode>(tree.List()->GetFirstItem());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(PlainTextOf(list->ItemAt(1)).size(), 5002u);
  FormatPass pass(200, 100);
  pass.LayOutAndDraw(tree.root.get(), 0, 0, false);
}

class IncludeVerbatim : public ::testing::Test {
 protected:
  IncludeVerbatim() : dir_(MakeTempDir("includeverbatim")) {
    local_ = host_.AddDocument(PathToFileUrl((dir_ + "/main.tex").c_str()));
  }
  void Write(const char* name, const std::string& content) {
    FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  // The plain texts of the lines \includeverbatim made.
  std::vector<std::string> Lines(const std::string& text, IFmtDocument* document) {
    TTexTokenSource source("main", text.c_str());
    source.SetDocument(document);
    TexTree tree = ReadTexTree(source);
    std::vector<std::string> lines;
    auto* list = CheckedCast<TFmtVerticalListNode>(tree.List()->GetFirstItem());
    if (!list) return lines;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      CString line;
      static_cast<TFmtCompoundNode*>(list->ItemAt(i))->TFmtCompoundNode::GetText(line);
      lines.emplace_back(static_cast<const char*>(line), size_t(line.GetLength()));
    }
    return lines;
  }

  TestHost host_;
  std::string dir_;
  IFmtDocument* local_ = nullptr;
};

TEST_F(IncludeVerbatim, ALocalDocumentReadsAFileBesideIt) {
  Write("code.txt", "int a;\r\n\r\n\tb();\nlast");
  EXPECT_EQ(Lines("\\includeverbatim{code.txt}", local_), (std::vector<std::string>{"int a;", " ", "\tb();", "last"}));
  Write("long.txt", std::string(5000, 'q') + "\n" + std::string(4095, 'r') + "\n");
  auto lines = Lines("\\includeverbatim{long.txt}", local_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 4095u);
  EXPECT_EQ(lines[1].size(), 905u);
  EXPECT_EQ(lines[2].size(), 4095u);
  // Bytes of a binary file stand as they are, without NULs.
  Write("binary.bin", std::string("\x01\x00\xff\x7f\n\x00", 6));
  EXPECT_EQ(Lines("\\includeverbatim{binary.bin}", local_), (std::vector<std::string>{"\x01\xff\x7f"}));
}

TEST_F(IncludeVerbatim, FailuresAreShownInTheDocument) {
  EXPECT_EQ(Lines("\\includeverbatim{}", local_),
            (std::vector<std::string>{"Could not identify file name in \\includeverbatim."}));
  EXPECT_EQ(Lines("\\includeverbatim{nosuch.txt}", local_),
            (std::vector<std::string>{"Could not open nosuch.txt for \\includeverbatim."}));
  const std::string longName(3000, 'n');
  EXPECT_EQ(Lines("\\includeverbatim{" + longName + "}", local_),
            (std::vector<std::string>{"Could not open " + longName + " for \\includeverbatim."}));
}

// A host whose downloads all fail, as a browser's do for a name the
// server does not have.
class FailingHost : public THostServices {
 public:
  FailingHost() : previous_(GetHostServices()) { SetHostServices(this); }
  ~FailingHost() override { SetHostServices(previous_); }
  bool RequestUrl(IFmtDocument*, const CString&, TUrlRequest*, void*) override { return false; }
  void CancelUrlRequest(TUrlRequest*) override {}
  TInputText ReadUrlText(IFmtDocument*, const CString& url, CString& text) override {
    asked.push_back(url.str());
    text.Empty();
    return TInputText::kMissing;
  }
  std::vector<std::string> asked;

 private:
  THostServices* previous_;
};

// A page from the network reads only what it could \input: a name
// resolves against the page's address and is downloaded, never read from
// the machine's files, and a file: address is refused.
TEST_F(IncludeVerbatim, APageFromTheNetworkReadsNoLocalFile) {
  Write("secret.txt", "SECRET");
  TestDocument web("http://w.org/d/page.html");
  FailingHost failing;
  const std::string names[] = {dir_ + "/secret.txt", "file://" + dir_ + "/secret.txt", "/etc/hostname",
                               "../../../../../../etc/hostname"};
  for (const std::string& name : names) {
    auto lines = Lines("\\includeverbatim{" + name + "}", &web);
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0], "Could not open " + name + " for \\includeverbatim.");
  }
  // Every name was asked of the host as an address on the page's server.
  ASSERT_EQ(failing.asked.size(), 3u) << "the file: address is refused without asking";
  for (const std::string& url : failing.asked) EXPECT_EQ(url.rfind("http://w.org/", 0), 0u) << url;
  // A local document reads the file beside it.
  EXPECT_EQ(Lines("\\includeverbatim{secret.txt}", local_), (std::vector<std::string>{"SECRET"}));
}

// A relative name is fetched beside the page, as \input would fetch it:
// the reading waits for the download and comes back with its text.
TEST_F(IncludeVerbatim, APageFromTheNetworkWaitsForItsDownload) {
  IFmtDocument* web = host_.AddDocument("http://w.org/d/page.html");
  host_.Serve("http://w.org/d/notes.txt", "remote line\n");
  TTexTokenSource source("main", "\\includeverbatim{notes.txt}");
  source.SetDocument(web);
  TexTree waiting = ReadTexTree(source);
  EXPECT_TRUE(source.IsWaitingForInput());
  host_.DeliverPending();
  EXPECT_EQ(Lines("\\includeverbatim{notes.txt}", web), (std::vector<std::string>{"remote line"}));
}

TEST_F(IncludeVerbatim, AnUnfinishedDownloadLeavesTheReaderOutOfVerbatimAndMathematics) {
  IFmtDocument* web = host_.AddDocument("http://w.org/d/page.html");
  TTexTokenSource source("main", "$$ x \\includeverbatim{later.txt} $$ \\begin{verbatim}\nv\\input{later}\n");
  source.SetDocument(web);
  TexTree tree = ReadTexTree(source);
  EXPECT_FALSE(source.IsMath());
  EXPECT_EQ(source.GetRawMode(), TTexRawLineMode::kNone);
}

// ----- Hostile input -----

TEST(HostileStructure, ManyHeadingsNotesInDisplaysAndUnclosedBlocksLoadLayOutAndFree) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "\\section{S}\\subsection*{T}";
  std::string nested;
  for (int i = 0; i < 500; ++i) nested += "\\footnote{\\section{$$ \\footnote{";
  std::string notes;
  for (int i = 0; i < 2000; ++i) notes += "\\footnote{";
  const std::string texts[] = {many, nested, notes, "\\begin{verbatim}\n" + std::string(5000, 'x'),
                               "\\head{\\head}{\\footnote}{\\includeverbatim}", "\\centerline{\\begin{verbatim}"};
  for (const std::string& text : texts) {
    auto node = std::make_unique<TFmtDocumentNode>();
    TexTree tree = ReadTexTree(text, node.get(), false);
    node->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    FormatPass pass(400, 300);
    pass.Begin(node.get());
    pass.LayOutAndDraw(node.get(), 0, 0, false);
    CString latex;
    int column = 0;
    node->WriteLaTeX(latex, column);
    EXPECT_GT(latex.GetLength(), 0);
    TFmtNode::DeleteNode(node.release());
  }
}

}  // namespace
}  // namespace qvtest
