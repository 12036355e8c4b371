// The document node: its scope, counters, labels and page starts across
// reloads, its recompose mode, and a read laid out and drawn with ink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "format/IFmtFootnote.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TMacroProperty.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

// A document as the host holds it: a document node whose DOM parent is an
// XDocument.
class DocumentNode : public ::testing::Test {
 protected:
  DocumentNode() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~DocumentNode() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  // Reads the text with the document as the reader's document and makes
  // it the content.
  void Load(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
};

// A footnote as the document sees one: a mark in the text and the note's
// paragraph, both its own.
class TTestFootnote : public TFmtCompoundNode, public IFmtFootnote {
 public:
  TTestFootnote(const char* mark, const char* text)
      : marker_(new TFmtSequenceNode(mark)), text_(new TFmtSequenceNode(text)) {}
  ~TTestFootnote() override {
    TFmtNode::DeleteNode(marker_);
    TFmtNode::DeleteNode(text_);
  }
  TFmtNode* GetFootnoteMarker() override { return marker_; }
  TFmtNode* GetFootnoteText() override { return text_; }

 private:
  TFmtNode* marker_;
  TFmtNode* text_;
};

int ItemCount(TFmtCompoundNode* list) {
  int n = 0;
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) ++n;
  return n;
}

std::string TextOf(TFmtNode* node) {
  CString text;
  node->GetText(text);
  return text.str();
}

TEST_F(DocumentNode, TheFootnoteSectionGathersTheNotesOfTheTreeThatStands) {
  Load("First paragraph.\\par Second paragraph.");
  TFmtVerticalListNode* body = node_->GetBody();
  const int items = ItemCount(body);
  // No notes, no section.
  node_->AppendFootnotesSection();
  EXPECT_EQ(node_->GetFootnoteMarker(), nullptr);
  EXPECT_EQ(ItemCount(body), items);

  auto* paragraph = static_cast<TFmtCompoundNode*>(body->GetFirstItem());
  auto* first = new TTestFootnote("1", "The first note.");
  auto* second = new TTestFootnote("2", "The second note.");
  paragraph->AppendItem(first);
  paragraph->AppendItem(second);
  node_->AppendFootnotesSection();
  ASSERT_NE(node_->GetFootnoteMarker(), nullptr);
  EXPECT_TRUE(static_cast<TFmtPageBreakNode*>(node_->GetFootnoteMarker())->IsHard());
  EXPECT_EQ(node_->GetFootnotes(), (std::vector<TFmtNode*>{first, second}));
  const int withSection = ItemCount(body);
  EXPECT_GT(withSection, items + 1);
  const std::string text = TextOf(body);
  const size_t heading = text.find("Footnotes");
  ASSERT_NE(heading, std::string::npos) << text;
  EXPECT_LT(heading, text.find("The first note."));
  EXPECT_LT(text.find("The first note."), text.find("The second note."));
  // The section is appended once.
  node_->AppendFootnotesSection();
  EXPECT_EQ(ItemCount(body), withSection);
  node_->RemoveFootnotes();
  EXPECT_EQ(node_->GetFootnoteMarker(), nullptr);
  EXPECT_EQ(ItemCount(body), items);

  // A note deleted after it was read has no entry in the next section.
  TFmtNode::DeleteNode(paragraph->RemoveItem(first));
  node_->RemoveFootnote(first);
  node_->AppendFootnotesSection();
  EXPECT_EQ(node_->GetFootnotes(), (std::vector<TFmtNode*>{second}));
  EXPECT_EQ(TextOf(body).find("The first note."), std::string::npos);
  node_->RemoveFootnotes();

  // A reload forgets the notes of the body it replaces.
  Load("No notes.");
  EXPECT_TRUE(node_->GetFootnotes().empty());
}

// Taking the section off stops at its marker, and stops without deleting
// anything when the marker has left the body or the body is empty.
TEST_F(DocumentNode, RemovingTheFootnoteSectionStopsWhereItsMarkerIsMissing) {
  Load("Text.\\par More text.");
  TFmtVerticalListNode* body = node_->GetBody();
  auto* paragraph = static_cast<TFmtCompoundNode*>(body->GetFirstItem());
  paragraph->AppendItem(new TTestFootnote("*", "A note."));
  const int items = ItemCount(body);
  node_->AppendFootnotesSection();
  TFmtNode* marker = node_->GetFootnoteMarker();
  ASSERT_NE(marker, nullptr);
  // A DOM edit takes the marker out: nothing of the body is deleted.
  TFmtNode::DeleteNode(body->RemoveItem(marker));
  const int left = ItemCount(body);
  node_->RemoveFootnotes();
  EXPECT_EQ(node_->GetFootnoteMarker(), nullptr);
  EXPECT_EQ(ItemCount(body), left);
  EXPECT_GT(left, items);
  // An emptied body ends the removal too.
  node_->SetContent(nullptr);
  paragraph = nullptr;
  Load("Again.");
  static_cast<TFmtCompoundNode*>(body->GetFirstItem())->AppendItem(new TTestFootnote("*", "Note."));
  node_->AppendFootnotesSection();
  ASSERT_NE(node_->GetFootnoteMarker(), nullptr);
  body->DeleteItems();
  node_->RemoveFootnotes();
  EXPECT_EQ(node_->GetFootnoteMarker(), nullptr);
}

// Hostile sizes: thousands of notes make one section and leave none behind;
// reloads in a loop keep no entry of an earlier body.
TEST_F(DocumentNode, ThousandsOfNotesAndReloadsInALoopLeaveNothingBehind) {
  for (int round = 0; round < 100; ++round) {
    Load("Paragraph one.\\par Paragraph two.");
    EXPECT_TRUE(node_->GetFootnotes().empty());
    auto* paragraph = static_cast<TFmtCompoundNode*>(node_->GetBody()->GetFirstItem());
    paragraph->AppendItem(new TTestFootnote("*", "note"));
    node_->AppendFootnotesSection();
    EXPECT_EQ(node_->GetFootnotes().size(), 1u);
  }
  TFmtVerticalListNode* body = node_->GetBody();
  node_->RemoveFootnotes();
  const int items = ItemCount(body);
  auto* paragraph = static_cast<TFmtCompoundNode*>(body->GetFirstItem());
  for (int i = 0; i < 3000; ++i) paragraph->AppendItem(new TTestFootnote("*", "note"));
  node_->AppendFootnotesSection();
  EXPECT_EQ(node_->GetFootnotes().size(), 3001u);
  node_->RemoveFootnotes();
  EXPECT_EQ(ItemCount(body), items);
}

TEST_F(DocumentNode, AFreshDocumentHasTheStandardCountersAndTheirFormats) {
  EXPECT_EQ(node_->GetCounterValue("secnumdepth"), -2);
  EXPECT_EQ(node_->GetCounterValue("tocdepth"), 2);
  for (const char* name : {"part", "chapter", "section", "subsubsection", "page", "footnote", "enumiv"})
    EXPECT_EQ(node_->GetCounterValue(name), 0) << name;
  // \thesection is the document's own macro, unknown to the process.
  EXPECT_NE(dynamic_cast<TMacroProperty*>(node_->GetSymbolProperty("thesection", g_symMACRO)), nullptr);
  EXPECT_EQ(GetSymbolProperty("thesection", g_symMACRO), nullptr);
  EXPECT_NE(dynamic_cast<TMacroProperty*>(node_->GetSymbolProperty("thefootnote", g_symMACRO)), nullptr);
  EXPECT_EQ(node_->GetRecomposeMode(), 3);
  EXPECT_EQ(node_->NextChild(nullptr), node_->GetBody());
  EXPECT_EQ(node_->GetDocumentNode(), node_);
}

TEST_F(DocumentNode, SteppingACounterResetsItsChainButNotOthers) {
  node_->SetCounter("section", 4);
  node_->SetCounter("subsection", 2);
  node_->SetCounter("subsubsection", 7);
  node_->SetCounter("figure", 3);
  node_->AddToCounter("chapter", 1);  // resets nothing
  EXPECT_EQ(node_->GetCounterValue("section"), 4);
  node_->StepCounter("chapter");
  EXPECT_EQ(node_->GetCounterValue("chapter"), 2);
  EXPECT_EQ(node_->GetCounterValue("section"), 0);
  EXPECT_EQ(node_->GetCounterValue("subsection"), 0);
  EXPECT_EQ(node_->GetCounterValue("subsubsection"), 0);
  EXPECT_EQ(node_->GetCounterValue("figure"), 3);
  // Names without a counter do nothing.
  node_->StepCounter("nosuch");
  node_->SetCounter("nosuch", 5);
  EXPECT_EQ(node_->GetCounterValue("nosuch"), 0);
}

TEST_F(DocumentNode, CyclicWithinRelationsEnd) {
  EXPECT_EQ(node_->NewCounter("a"), 1);
  EXPECT_EQ(node_->NewCounter("b"), 1);
  node_->LinkCounterWithin("a", "b");
  node_->LinkCounterWithin("b", "a");
  node_->SetCounter("b", 5);
  node_->StepCounter("a");
  EXPECT_EQ(node_->GetCounterValue("a"), 1);
  EXPECT_EQ(node_->GetCounterValue("b"), 0);
  node_->StepCounter("b");
  EXPECT_EQ(node_->GetCounterValue("a"), 0);
  EXPECT_EQ(node_->GetCounterValue("b"), 1);
}

TEST_F(DocumentNode, ANewCounterForAnExistingOneKeepsItsValueAndLeavesItsParents) {
  node_->NewCounter("x");
  node_->NewCounter("y");
  node_->LinkCounterWithin("x", "section");
  node_->SetCounter("x", 9);
  EXPECT_EQ(node_->NewCounter("x"), 0);
  node_->LinkCounterWithin("x", "y");
  EXPECT_EQ(node_->GetCounterValue("x"), 9);
  node_->StepCounter("section");
  EXPECT_EQ(node_->GetCounterValue("x"), 9);
  node_->StepCounter("y");
  EXPECT_EQ(node_->GetCounterValue("x"), 0);
}

// A '%' in a counter's name is part of the name, not a list separator.
TEST_F(DocumentNode, CounterNamesWithPercentSignsKeepTheListsWhole) {
  EXPECT_EQ(SplitCounterList(JoinCounterList({"a%b", "c\\", "", "d"}).c_str()),
            (std::vector<std::string>{"a%b", "c\\", "", "d"}));
  node_->NewCounter("a%b");
  node_->NewCounter("a");
  node_->NewCounter("b");
  node_->LinkCounterWithin("a%b", "section");
  node_->LinkCounterWithin("b", "section");
  node_->SetCounter("a%b", 3);
  node_->SetCounter("a", 3);
  node_->SetCounter("b", 3);
  node_->StepCounter("section");
  EXPECT_EQ(node_->GetCounterValue("a%b"), 0);
  EXPECT_EQ(node_->GetCounterValue("a"), 3);
  EXPECT_EQ(node_->GetCounterValue("b"), 0);
  // Leaving the parent removes exactly that name.
  node_->NewCounter("a%b");
  node_->SetCounter("a%b", 3);
  node_->SetCounter("b", 3);
  node_->StepCounter("section");
  EXPECT_EQ(node_->GetCounterValue("a%b"), 3);
  EXPECT_EQ(node_->GetCounterValue("b"), 0);
}

TEST_F(DocumentNode, TheRecomposeModeMergesRequests) {
  struct Row {
    int current, request, expected;
  } rows[] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 1}, {1, 2, 3}, {2, 1, 3}, {3, 1, 3}, {3, 2, 3}, {1, 0, 0}, {2, 3, 3}, {3, 0, 0}};
  for (const Row& row : rows) {
    node_->SetRecomposeMode(0);
    node_->SetRecomposeMode(row.current);
    EXPECT_EQ(node_->SetRecomposeMode(row.request), row.current);
    EXPECT_EQ(node_->GetRecomposeMode(), row.expected) << row.current << " " << row.request;
  }
}

// A reload forgets the labels and page starts that pointed into the body
// it replaced, and resets the counters; its macros stay.
TEST_F(DocumentNode, AReloadForgetsLabelsAndPageStartsOfTheOldBody) {
  for (int i = 0; i < 100; ++i) {
    Load("\\def\\kept{k} One paragraph.\\par Another.");
    TFmtNode* target = node_->GetBody()->NextChild(nullptr);
    ASSERT_NE(target, nullptr);
    TFmtSequenceNode label("intro");
    node_->DefineLabel(&label, target, target);
    node_->AddPageStart(target);
    node_->StepCounter("section");
    EXPECT_EQ(node_->FindLabel("intro"), target);
    EXPECT_EQ(node_->GetPageCount(), 1);
  }
  Load("Fresh.");
  EXPECT_EQ(node_->FindLabel("intro"), nullptr);
  EXPECT_EQ(node_->GetSymbolProperty("intro", g_symNUMBER), nullptr);
  EXPECT_EQ(node_->GetPageCount(), 0);
  EXPECT_EQ(node_->GetCounterValue("section"), 0);
  EXPECT_NE(node_->GetSymbolProperty("kept", g_symMACRO), nullptr);
}

// Counts the device pixels darker than mid grey in the pass's picture.
int DarkPixels(FormatPass& pass, int width, int height) {
  int dark = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      POINT p{x, y};
      pass.DC().DPtoLP(&p, 1);
      if ((pass.DC().GetPixel(p.x, p.y) & 0xFF) < 0x80) ++dark;
    }
  return dark;
}

TEST_F(DocumentNode, ALoadedDocumentIsLaidOutAtTheWidthAndDrawsInk) {
  Load("Words enough to break into lines at a narrow width, so that the body of the document holds "
       "a paragraph of several lines.\\par A second paragraph.");
  EXPECT_FALSE(node_->IsEmpty());
  FormatPass pass(200, 300);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  const TFmtExtent& extent = node_->GetExtent();
  EXPECT_LE(extent.width, pass.WidthUnits());
  EXPECT_GT(extent.depth, 3 * pass.UnitsOf(16));
  EXPECT_EQ(node_->GetRecomposeMode(), 0);
  EXPECT_GT(DarkPixels(pass, 200, 300), 200);
  // Laid out for printing, a screen pass changes and draws nothing.
  node_->SetDocumentFlag(TFmtDocumentNode::kPrintLayout, true);
  FormatPass screen(200, 300);
  screen.Begin(node_);
  screen.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_EQ(DarkPixels(screen, 200, 300), 0);
}

}  // namespace
}  // namespace qvtest
