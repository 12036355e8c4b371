// \listoffigures and \listoftables: built at the first layout from the
// document's captioned floats, the title after the skip, entries numbered
// and linked to the captions, the labels the layout defines, captions cut
// for the entries, and what neither a macro nor a DOM edit can break.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/FindNodes.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtFigureNode.h"
#include "tex/doc/TFmtIndexlistNode.h"

namespace qvtest {
namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class IndexLists : public ::testing::Test {
 protected:
  IndexLists() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~IndexLists() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  // Reads the text into the document and answers the messages.
  std::string Load(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    return Join(tree.errors);
  }
  // Lays the document out and draws it; answers the number of messages
  // the pass reported (building a list reports none).
  int LayOut(int width = 800) {
    const int mode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    ClearCollectedParseErrors();
    {
      FormatPass pass(width, 600);
      pass.Begin(node_);
      pass.LayOutAndDraw(node_, 0, 0, false);
    }
    const int reported = int(GetCollectedParseErrors().GetCount());
    ClearCollectedParseErrors();
    SetParseErrorMode(mode);
    return reported;
  }
  TFmtIndexlistNode* List(int k = 0) {
    auto lists = All<TFmtIndexlistNode>(node_);
    return k < int(lists.size()) ? lists[size_t(k)] : nullptr;
  }
  // The entries as "label:text" lines: each link's label and what it
  // shows, the pieces of one entry joined.
  static std::string Entries(TFmtIndexlistNode* list) {
    std::string out;
    std::string label;
    for (TFmtSimpleLabelLinkNode* link : All<TFmtSimpleLabelLinkNode>(list->GetList())) {
      const std::string name = link->GetLabelName().str();
      CString shown;
      link->GetText(shown);
      if (name != label) {
        if (!label.empty()) out += "\n";
        out += name + ":";
        label = name;
      } else {
        out += " ";
      }
      out += shown.str();
    }
    return out;
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
};

TEST_F(IndexLists, TwoFiguresGiveATitledListLinkedToTheirCaptions) {
  EXPECT_EQ(Load("\\listoffigures\n"
                 "\\begin{figure}[h] x \\caption{A plot} \\end{figure}\n"
                 "\\begin{figure} y \\caption{Second one} \\end{figure}\n"
                 "\\begin{table} z \\caption{Not a figure} \\end{table}"),
            "");
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetKind(), TFmtIndexlistNode::kFigures);
  // Nothing is built before the first layout.
  EXPECT_TRUE(list->GetList()->IsEmpty());
  EXPECT_EQ(list->NextChild(nullptr), nullptr);
  EXPECT_EQ(LayOut(), 0);
  auto figures = All<TFmtFigureNode>(node_->GetBody());
  ASSERT_EQ(figures.size(), 3u);
  // The title: the half-inch skip, then the starred subsection.
  const std::string title = LaTeXOf(list->GetTitle());
  EXPECT_EQ(title.rfind("\\vskip 0.5", 0), 0u) << title;
  EXPECT_NE(title.find("in \n\\subsection*{List of Figures}%\n"), std::string::npos) << title;
  const std::string entries = LaTeXOf(list->GetList());
  EXPECT_NE(entries.find("\\item[1.]"), std::string::npos) << entries;
  EXPECT_NE(entries.find("\\item[2.]"), std::string::npos) << entries;
  EXPECT_EQ(entries.find("\\item[3.]"), std::string::npos) << entries;
  // Each word of a caption links to the label made for its figure.
  EXPECT_EQ(Entries(list), "figure 1:A plot\nfigure 2:Second one");
  for (TFmtSimpleLabelLinkNode* piece : All<TFmtSimpleLabelLinkNode>(list->GetList()))
    EXPECT_TRUE(piece->IsAlwaysDraw());
  EXPECT_EQ(node_->FindLabel("figure 1"), figures[0]->GetCaptionParagraph());
  EXPECT_EQ(node_->FindLabel("figure 2"), figures[1]->GetCaptionParagraph());
  EXPECT_EQ(node_->FindLabel("figure 3"), nullptr);
  EXPECT_EQ(node_->FindLabel("table 1"), nullptr);
  EXPECT_GT(list->GetExtent().depth + list->GetExtent().height, 0);
  // DOM children: the title and the entries; written back as the command.
  EXPECT_EQ(list->NextChild(nullptr), list->GetTitle());
  EXPECT_EQ(list->NextChild(list->GetTitle()), list->GetList());
  EXPECT_EQ(list->GetTitle()->GetParent(), list);
  EXPECT_EQ(LaTeXOf(list), "\\listoffigures\n");
  EXPECT_STREQ(list->GetAttributeValue("figure-type"), "figure");
  CString description;
  EXPECT_STREQ(list->GetDescription(description), "list of figures");
}

// The entries stand inside one list: it opens with an empty label before
// the first entry and closes after the last, so nothing of it reaches the
// text after the list.
TEST_F(IndexLists, TheEntriesStandInsideAnOpenedList) {
  Load("\\begin{figure} \\caption{One} \\end{figure}\\begin{figure} \\caption{Two} \\end{figure}"
       "\\listoffigures after");
  LayOut();
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  // The list's commands in the order they stand.
  std::vector<std::string> order;
  for (TFmtNode* node : All<TFmtNode>(list->GetList())) {
    const std::string name = node->GetCommandName() ? node->GetCommandName() : "";
    if (name != "beginlist" && name != "item" && name != "endlist") continue;
    order.push_back(name);
    auto* begin = name == "beginlist" ? CheckedCast<TFmtGenericArgumentedNode>(node) : nullptr;
    if (!begin) continue;
    ASSERT_EQ(begin->GetItemCount(), 2);
    EXPECT_TRUE(begin->ItemAt(0)->IsEmpty()) << LaTeXOf(begin->ItemAt(0));
    EXPECT_TRUE(begin->ItemAt(1)->IsEmpty());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"beginlist", "item", "item", "endlist"}));
}

TEST_F(IndexLists, ListOfTablesUsesTheTablesAndTheirLabels) {
  Load("\\begin{table*} \\caption{First} \\caption{Second} \\end{table*}"
       "\\begin{figure} \\caption{F} \\end{figure} text \\listoftables");
  LayOut();
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetKind(), TFmtIndexlistNode::kTables);
  EXPECT_NE(LaTeXOf(list->GetTitle()).find("\\subsection*{List of Tables}%\n"), std::string::npos);
  EXPECT_EQ(Entries(list), "table 1:First\ntable 2:Second");
  auto tables = All<TFmtFigureNode>(node_->GetBody());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(node_->FindLabel("table 2"), tables[0]->GetCaptionParagraph());
  EXPECT_EQ(LaTeXOf(list), "\\listoftables\n");
}

TEST_F(IndexLists, WithoutCaptionedFloatsNothingShows) {
  Load("\\begin{figure} no caption \\end{figure} \\listoffigures \\listoftables");
  LayOut();
  for (int k = 0; k < 2; ++k) {
    TFmtIndexlistNode* list = List(k);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetExtent().width, 0);
    EXPECT_EQ(list->GetExtent().height + list->GetExtent().depth, 0);
    EXPECT_EQ(list->NextChild(nullptr), nullptr);
  }
  // Outside a document nothing is built either.
  TFmtIndexlistNode loose(TFmtIndexlistNode::kFigures);
  FormatPass pass;
  pass.LayOutAndDraw(&loose, 0, 0, false);
  EXPECT_TRUE(loose.GetList()->IsEmpty());
}

TEST(IndexListText, LongCaptionsAreCut) {
  const std::string x74 = std::string(74, 'x');
  const struct {
    std::string text;
    std::string cut;
  } rows[] = {
      {"Short.", "Short."},
      {std::string(80, 'y'), std::string(80, 'y')},
      // 100 characters: after the last ".", ";" or blank before position 80.
      {x74 + "." + std::string(25, 'y'), x74 + ". ...."},
      {x74 + ";b c." + std::string(21, 'z'), x74 + ";b c. ...."},
      {x74 + " " + std::string(25, 'y'), x74 + "  ...."},
      {std::string(79, 'a') + "." + std::string(20, 'b'), std::string(79, 'a') + ". ...."},
      // A separator at position 80 is too late: the one before it counts,
      // and without one the text is cut at 80.
      {"a;" + std::string(78, 'a') + "." + std::string(19, 'b'), "a; ...."},
      {std::string(80, 'a') + "." + std::string(19, 'b'), std::string(80, 'a') + " ...."},
      {std::string(100, 'x'), std::string(80, 'x') + " ...."},
  };
  for (const auto& row : rows) EXPECT_EQ(CutCaptionText(row.text.c_str()).str(), row.cut) << row.text;
}

TEST_F(IndexLists, EntriesShowCaptionsCutAndAsTheyStand) {
  const std::string hundred = std::string(70, 'a') + "; " + std::string(28, 'b');
  ASSERT_EQ(hundred.size(), 100u);
  Load("\\begin{figure}\\caption{" + hundred + "}\\end{figure}"
       "\\begin{figure}\\caption{50\\% of $x$ \\& y [z]}\\end{figure}\\listoffigures");
  EXPECT_EQ(LayOut(), 0);
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Entries(list), "figure 1:" + std::string(70, 'a') + " ; ....\nfigure 2:50 % of x & y [ z ]");
  // Characters TeX gives a meaning show as they stand: nothing after the
  // % is lost, the blanks stay and no message is reported at layout.
  auto figures = All<TFmtFigureNode>(node_->GetBody());
  ASSERT_EQ(figures.size(), 2u);
  const std::string caption = figures[1]->GetCaptions()[0].text.str();
  EXPECT_EQ(caption, "50% of x & y [z]");
  CString text;
  list->GetList()->GetText(text);
  EXPECT_NE(text.str().find("2. " + caption), std::string::npos) << text.str();
}

// Built once: later layouts, at other widths and places, keep the entries
// and lay them out where the node stands.
TEST_F(IndexLists, BuiltOnceAndLaidOutWhereItStands) {
  Load("\\begin{figure}\\caption{One}\\end{figure}\\listoffigures");
  LayOut();
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  TFmtNode* title = list->GetTitle();
  TFmtNode* entries = list->GetList();
  const int titleOffset = title->GetY() - list->GetY();
  EXPECT_EQ(list->GetListFlags() & TFmtIndexlistNode::kMustBuild, 0);
  FormatPass pass(300, 600);
  pass.Begin(node_);
  list->SetPosition(40, list->GetY() - 5000);
  list->ComputeExtent(&pass.Context());
  EXPECT_EQ(list->GetTitle(), title);
  EXPECT_EQ(list->GetList(), entries);
  EXPECT_EQ(title->GetY() - list->GetY(), titleOffset);
  EXPECT_EQ(title->GetX(), 40);
  EXPECT_EQ(Entries(list), "figure 1:One");
}

// A copy shows what the list shows but is never built; a list a macro
// makes while a list builds is never built either, so no definition can
// make lists inside lists without end.
TEST_F(IndexLists, CopiesAndListsMadeWhileBuildingAreNotBuilt) {
  Load("\\def\\vskip{\\listoffigures}\\def\\item{\\listoftables}"
       "\\begin{figure}\\caption{A}\\end{figure}\\begin{table}\\caption{B}\\end{table}\\listoffigures");
  LayOut();
  LayOut(200);
  auto lists = All<TFmtIndexlistNode>(node_);
  ASSERT_GE(lists.size(), 2u);
  for (size_t k = 1; k < lists.size(); ++k) {
    EXPECT_TRUE(lists[k]->GetList()->IsEmpty());
    EXPECT_EQ(lists[k]->GetListFlags(), 0);
  }
  FmtNodePtr copy(List()->Duplicate());
  auto* duplicate = static_cast<TFmtIndexlistNode*>(copy.get());
  EXPECT_EQ(duplicate->GetListFlags(), 0);
  EXPECT_EQ(LaTeXOf(duplicate->GetList()), LaTeXOf(List()->GetList()));
}

// A float a DOM edit took out after the document listed it is passed over.
TEST_F(IndexLists, FloatsRemovedBeforeTheFirstLayoutAreNotListed) {
  Load("\\begin{figure}\\caption{Gone}\\end{figure}\\begin{figure}\\caption{Kept}\\end{figure}\\listoffigures");
  auto figures = All<TFmtFigureNode>(node_->GetBody());
  ASSERT_EQ(figures.size(), 2u);
  TFmtNode* parent = figures[0]->GetParent();
  QVDomNode* p = parent->GetInterface();
  p->table->removeChild(p, figures[0]->GetInterface());
  LayOut();
  TFmtIndexlistNode* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Entries(list), "figure 1:Kept");
  EXPECT_EQ(node_->FindLabel("figure 1"), figures[1]->GetCaptionParagraph());
}

// A reload lists the floats of the new content only.
TEST_F(IndexLists, ReloadingBuildsTheListOfTheNewContent) {
  const std::string text = "\\begin{figure}\\caption{A}\\end{figure}\\begin{figure}\\caption{B}\\end{figure}\\listoffigures";
  Load(text);
  LayOut();
  Load(text);
  LayOut();
  EXPECT_EQ(Entries(List()), "figure 1:A\nfigure 2:B");
  Load("\\begin{figure}\\caption{C}\\end{figure}\\listoffigures");
  LayOut();
  EXPECT_EQ(Entries(List()), "figure 1:C");
  EXPECT_EQ(node_->FindLabel("figure 2"), nullptr);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// A piece as a test shows it: "<text>" for a link (its display's plain
// text, "+" when it is drawn always), else the node's own plain text or,
// for a marker, its name.
std::string Piece(TFmtNode* node) {
  CString text;
  node->GetText(text);
  if (auto* link = dynamic_cast<TFmtSimpleLabelLinkNode*>(node))
    return "<" + text.str() + (link->IsAlwaysDraw() ? "+" : "") + ":" + link->GetLabelName().str() + ">";
  if (const char* name = node->GetCommandName()) return std::string("\\") + name;
  return text.IsEmpty() ? "." : text.str();
}

TEST(SplitLinkContent, OneLinkPerItemOfAPlainList) {
  auto label = [] { return new TFmtSequenceNode(InternSymbol("target")); };
  // A single word is no list: the link stays as it is.
  auto* single = new TFmtSimpleLabelLinkNode(ParseTeXString("word", nullptr), label());
  EXPECT_EQ(SplitLinkContent(single), single);
  TFmtNode::DeleteNode(single);
  // Two words framed by group markers: five pieces.
  auto* words = MakeCompound(ParseTeXString("two words", nullptr));
  words->InsertFirstItem(new TFmtControlSequenceNode(InternSymbol("_BEGINGROUP")));
  words->InsertLastItem(new TFmtControlSequenceNode(InternSymbol("_ENDGROUP")));
  FmtNodePtr split(SplitLinkContent(new TFmtSimpleLabelLinkNode(words, label())));
  auto* pieces = dynamic_cast<TFmtCompoundNode*>(split.get());
  ASSERT_NE(pieces, nullptr);
  std::string shown;
  for (TFmtNode* p = pieces->GetFirstItem(); p; p = pieces->NextChild(p)) shown += Piece(p) + " ";
  EXPECT_EQ(shown, "\\_BEGINGROUP <two+:target>   <words+:target> \\_ENDGROUP ");
  // A colour command shows once, unlinked, and again inside every later
  // linked piece.
  FmtNodePtr coloured(SplitLinkContent(
      new TFmtSimpleLabelLinkNode(ParseTeXString("\\color{red}a b", nullptr), label())));
  pieces = dynamic_cast<TFmtCompoundNode*>(coloured.get());
  ASSERT_NE(pieces, nullptr);
  int links = 0;
  for (TFmtNode* p = pieces->GetFirstItem(); p; p = pieces->NextChild(p)) {
    auto* link = dynamic_cast<TFmtSimpleLabelLinkNode*>(p);
    if (!link) continue;
    ++links;
    auto* display = dynamic_cast<TFmtCompoundNode*>(link->GetDisplay());
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetItemCount(), 2);
    EXPECT_STREQ(display->GetFirstItem()->GetCommandName(), "color");
  }
  EXPECT_EQ(links, 2);
}

}  // namespace
}  // namespace qvtest
