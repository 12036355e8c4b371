// The document node: its scope, counters, labels and page starts across
// reloads, the players of its media and its input boxes, its recompose
// mode, and a read laid out and drawn with ink.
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

// A media node as the document sees one: registered while it has a player;
// it logs when its player is discarded and when it is deleted.
class TTestMediaNode : public TFmtCompoundNode {
 public:
  TTestMediaNode(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~TTestMediaNode() override { log_->push_back("delete " + name_); }
  void DiscardPlayer() override { log_->push_back("discard " + name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Where an entry stands in the log; -1 when it is not there.
int LogIndex(const std::vector<std::string>& log, const std::string& entry) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == entry) return int(i);
  return -1;
}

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
  node_->NewCounter("c\\");
  node_->LinkCounterWithin("c\\", "section");
  node_->SetCounter("c\\", 3);
  node_->StepCounter("section");
  EXPECT_EQ(node_->GetCounterValue("c\\"), 0);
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

// Thousands of counters within one parent, and a chain of thousands each
// within the one before: each link extends the one list of its parent (the
// list is not made anew per link), and a step resets the whole chain.
TEST_F(DocumentNode, ManyCounterLinksExtendOneListAndResetWholeChains) {
  constexpr int kCount = 2000;
  const TProperty* list = nullptr;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "c" + std::to_string(i);
    node_->NewCounter(name.c_str());
    node_->LinkCounterWithin(name.c_str(), "section");
    node_->SetCounter(name.c_str(), 7);
    const TProperty* now = node_->GetSymbolTable()->GetProperty("section", g_symSUBSIDIARYCOUNTERS);
    ASSERT_NE(now, nullptr);
    if (i == 0) list = now;
    ASSERT_EQ(now, list) << i;
  }
  node_->StepCounter("section");
  for (int i = 0; i < kCount; i += 97) EXPECT_EQ(node_->GetCounterValue(("c" + std::to_string(i)).c_str()), 0) << i;
  node_->NewCounter("k0");
  for (int i = 1; i < kCount; ++i) {
    const std::string name = "k" + std::to_string(i);
    node_->NewCounter(name.c_str());
    node_->LinkCounterWithin(name.c_str(), ("k" + std::to_string(i - 1)).c_str());
    node_->SetCounter(name.c_str(), 5);
  }
  node_->StepCounter("k0");
  EXPECT_EQ(node_->GetCounterValue("k1"), 0);
  EXPECT_EQ(node_->GetCounterValue(("k" + std::to_string(kCount - 1)).c_str()), 0);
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

// The players of a content's media stop before the material that holds
// them is deleted, on a reload, on Clear and when the document goes; a
// registered node that was deleted without unregistering is never touched
// (the sanitizers fail the run if it is), and an unregistered one is left
// alone.
TEST_F(DocumentNode, MediaPlayersAreDiscardedBeforeTheirMaterialIsDeleted) {
  std::vector<std::string> log;
  Load("One.\\par Two.");
  auto* first = static_cast<TFmtCompoundNode*>(node_->GetBody()->GetFirstItem());
  auto* second = static_cast<TFmtCompoundNode*>(node_->GetBody()->NextChild(first));
  ASSERT_NE(second, nullptr);
  auto add = [&](TFmtCompoundNode* list, const char* name) {
    auto* media = new TTestMediaNode(&log, name);
    list->AppendItem(media);
    return media;
  };
  TFmtNode* a = add(first, "a");
  TFmtNode* b = add(second, "b");
  TFmtNode* gone = add(second, "gone");
  TFmtNode* closed = add(first, "closed");
  for (TFmtNode* media : {a, b, gone, closed}) node_->RegisterMediaNode(media);
  node_->RegisterMediaNode(a);
  EXPECT_EQ(node_->GetMediaNodes().size(), 4u) << "a node registers once";
  node_->UnregisterMediaNode(closed);
  TFmtNode::DeleteNode(second->RemoveItem(gone));

  Load("Fresh.");
  EXPECT_TRUE(node_->GetMediaNodes().empty());
  for (const char* name : {"a", "b"}) {
    const int discarded = LogIndex(log, std::string("discard ") + name);
    ASSERT_GE(discarded, 0) << name;
    EXPECT_LT(discarded, LogIndex(log, std::string("delete ") + name)) << name;
  }
  EXPECT_LT(LogIndex(log, "discard b"), LogIndex(log, "discard a")) << "the last registered first";
  EXPECT_EQ(LogIndex(log, "discard gone"), -1);
  EXPECT_EQ(LogIndex(log, "discard closed"), -1);
  EXPECT_GE(LogIndex(log, "delete closed"), 0);

  // Clear empties the document in the same order and leaves it usable.
  log.clear();
  auto* paragraph = static_cast<TFmtCompoundNode*>(node_->GetBody()->GetFirstItem());
  node_->RegisterMediaNode(add(paragraph, "c"));
  node_->Clear();
  EXPECT_EQ(log, (std::vector<std::string>{"discard c", "delete c"}));
  EXPECT_TRUE(node_->IsEmpty());
  Load("Again.");
  EXPECT_FALSE(node_->IsEmpty());

  // And so does the document's end.
  log.clear();
  paragraph = static_cast<TFmtCompoundNode*>(node_->GetBody()->GetFirstItem());
  node_->RegisterMediaNode(add(paragraph, "d"));
  TFmtNode::DeleteNode(node_);
  node_ = new TFmtDocumentNode;
  node_->SetParent(dom_.get());
  EXPECT_EQ(log, (std::vector<std::string>{"discard d", "delete d"}));
}

// Input boxes are kept higher on the page first and, on one line, from the
// left; a box laid out again moves to its new place and stays once; a
// layout of the document starts the list afresh, so a box deleted since
// leaves nothing behind.
TEST_F(DocumentNode, InputBoxesAreKeptInPositionOrder) {
  struct Box {
    const char* name;
    int x, y;
  };
  struct Case {
    std::vector<Box> added;
    std::string order;
  } cases[] = {
      {{{"a", 0, 100}, {"b", 0, 200}}, "ba"},
      {{{"a", 50, 100}, {"b", 10, 100}, {"c", 30, 100}}, "bca"},
      {{{"a", 0, 100}, {"b", 0, 300}, {"c", 0, 200}, {"d", 5, 200}}, "bcda"},
      {{{"a", 0, 100}, {"a", 0, 100}}, "a"},
      {{{"a", 0, 100}, {"b", 0, 200}, {"a", 0, 300}}, "ab"},
      {{{"a", 0, -50}, {"b", 0, 0}, {"c", 0, -100}}, "bac"},
  };
  for (const Case& c : cases) {
    node_->SetContent(nullptr);
    std::vector<FmtNodePtr> boxes;
    std::string names;
    auto nameOf = [&](TFmtNode* box) {
      for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].get() == box) return names[i];
      return '?';
    };
    for (const Box& box : c.added) {
      const size_t at = names.find(box.name[0]);
      if (at == std::string::npos) {
        boxes.emplace_back(new TFmtCompoundNode);
        names += box.name[0];
      }
      TFmtNode* node = boxes[at == std::string::npos ? boxes.size() - 1 : at].get();
      node->SetPosition(box.x, box.y);
      node_->AddInputBoxNode(node);
    }
    std::string order;
    for (TFmtNode* box : node_->GetInputBoxNodes()) order += nameOf(box);
    EXPECT_EQ(order, c.order) << c.added.size() << " boxes, first " << c.added[0].name;
  }
  Load("Text.");
  TFmtCompoundNode box;
  node_->AddInputBoxNode(&box);
  FormatPass pass(200, 100);
  pass.Begin(node_);
  pass.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_TRUE(node_->GetInputBoxNodes().empty());
}

// Boxes drawn in reading order, and drawn again at the places they hold,
// cost a constant number of comparisons each; a box out of order still
// finds its place.
TEST_F(DocumentNode, AddingInputBoxesInReadingOrderCostsAConstantPerBox) {
  constexpr int kBoxes = 4000;
  std::vector<FmtNodePtr> boxes;
  for (int i = 0; i < kBoxes; ++i) {
    boxes.emplace_back(new TFmtCompoundNode);
    boxes.back()->SetPosition((i % 4) * 100, -(i / 4) * 50);
  }
  node_->SetContent(nullptr);
  const size_t before = node_->GetInputBoxOrderSteps();
  for (int pass = 0; pass < 3; ++pass)
    for (FmtNodePtr& box : boxes) node_->AddInputBoxNode(box.get());
  EXPECT_LE(node_->GetInputBoxOrderSteps() - before, size_t(3 * 4 * kBoxes));
  std::vector<TFmtNode*> order = node_->GetInputBoxNodes();
  ASSERT_EQ(order.size(), size_t(kBoxes));
  for (int i = 0; i < kBoxes; ++i) ASSERT_EQ(order[size_t(i)], boxes[size_t(i)].get()) << i;
  // The last box moves to the top of the page, the first to the end.
  boxes.back()->SetPosition(0, 100);
  node_->AddInputBoxNode(boxes.back().get());
  boxes.front()->SetPosition(0, -1000000);
  node_->AddInputBoxNode(boxes.front().get());
  order = node_->GetInputBoxNodes();
  ASSERT_EQ(order.size(), size_t(kBoxes));
  EXPECT_EQ(order.front(), boxes.back().get());
  EXPECT_EQ(order.back(), boxes.front().get());
  EXPECT_EQ(order[1], boxes[1].get());
}

// A document with labels, references, footnotes and a captioned figure,
// reloaded and laid out a hundred times, keeps one entry per note, float and
// label of the content that stands.
TEST_F(DocumentNode, AHundredReloadsWithLabelsAndFootnotesKeepTheListsAsTheyAre) {
  const std::string text =
      "\\setcounter{secnumdepth}{3}\\section{Intro}\\label{intro} See \\ref{intro}\\footnote{A note.} and "
      "\\ref{fig}.\\begin{figure}x\\caption{Cap}\\label{fig}\\end{figure}\\par More\\footnote{B note.}.";
  FormatPass pass(300, 200);
  for (int round = 0; round < 100; ++round) {
    Load(text);
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
    ASSERT_EQ(node_->GetFootnotes().size(), 2u) << round;
    ASSERT_EQ(node_->GetFigures().size(), 1u) << round;
    ASSERT_TRUE(node_->GetTables().empty());
    ASSERT_NE(node_->FindLabel("intro"), nullptr) << round;
    ASSERT_NE(node_->FindLabel("fig"), nullptr) << round;
    ASSERT_EQ(node_->GetPageCount(), 0) << "a screen layout makes no pages";
    ASSERT_EQ(node_->GetCounterValue("section"), 0) << "counters start afresh";
  }
  Load("Plain.");
  EXPECT_TRUE(node_->GetFootnotes().empty());
  EXPECT_TRUE(node_->GetFigures().empty());
  EXPECT_EQ(node_->FindLabel("intro"), nullptr);
}

}  // namespace
}  // namespace qvtest
