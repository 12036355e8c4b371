// Figure and table environments: reading to the float's own \end, caption
// lines numbered through the document's counters, the document's lists of
// captioned floats and the LaTeX written back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/XDocument.h"
#include "format/IFmtFootnote.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtFigureNode.h"

namespace qvtest {
namespace {

class Figures : public ::testing::Test {
 protected:
  Figures() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  ~Figures() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  void Load(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  }
  std::vector<TFmtFigureNode*> Floats() {
    std::vector<TFmtFigureNode*> found;
    std::vector<std::pair<TFmtNode*, TFmtNode*>> stack{{node_->GetBody(), nullptr}};
    while (!stack.empty()) {
      TFmtNode* next = stack.back().first->NextChild(stack.back().second);
      if (!next) {
        stack.pop_back();
        continue;
      }
      stack.back().second = next;
      if (auto* figure = dynamic_cast<TFmtFigureNode*>(next)) found.push_back(figure);
      stack.emplace_back(next, nullptr);
    }
    return found;
  }
  static std::string Text(TFmtNode* node) {
    CString text;
    node->GetText(text);
    return text.str();
  }
  static std::string LaTeX(TFmtNode* node) {
    CString text;
    int column = 0;
    node->WriteLaTeX(text, column);
    return text.str();
  }

  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
};

TEST_F(Figures, ACaptionNumbersListsAndLabelsTheFigure) {
  Load("\\begin{figure}[h] x \\caption{A plot} \\end{figure}");
  // (SetContent resets the counters after the reading: the number the
  // caption shows is what the figure counter stepped to.)
  auto floats = Floats();
  ASSERT_EQ(floats.size(), 1u);
  TFmtFigureNode* figure = floats[0];
  EXPECT_TRUE(figure->IsFigure());
  EXPECT_FALSE(figure->IsStarred());
  ASSERT_EQ(node_->GetFigures().size(), 1u);
  EXPECT_EQ(node_->GetFigures()[0].node, figure);
  EXPECT_EQ(node_->GetFigures()[0].caption, 0);
  EXPECT_TRUE(node_->GetTables().empty());
  // The list entry's texts were taken when the caption was added.
  ASSERT_EQ(figure->GetCaptions().size(), 1u);
  EXPECT_EQ(figure->GetCaptions()[0].prefix.str(), "Figure 1:");
  EXPECT_EQ(figure->GetCaptions()[0].text.str(), "A plot");
  // The caption paragraph: \noindent \centering, then the small group with
  // the bold prefix group and the group of the caption text.
  const std::string caption = LaTeX(figure->GetCaptionParagraph());
  EXPECT_NE(caption.find("\\small"), std::string::npos) << caption;
  EXPECT_NE(caption.find("\\bf"), std::string::npos) << caption;
  const std::string shown = Text(figure->GetCaptionParagraph());
  EXPECT_NE(shown.find("Figure 1:"), std::string::npos) << shown;
  EXPECT_LT(shown.find("Figure 1:"), shown.find("A plot")) << shown;
  EXPECT_STREQ(figure->GetAttributeValue("figure-type"), "figure");
  // Written back: the environment on lines of its own, the \caption in the
  // body, no caption line.
  const std::string latex = LaTeX(figure);
  EXPECT_EQ(latex.rfind("\\begin{figure}[h]\n", 0), 0u) << latex;
  EXPECT_NE(latex.find("\\caption{A plot}"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("Figure 1"), std::string::npos) << latex;
  // The line end after the float is hidden: it would read as a blank.
  EXPECT_GE(latex.size(), std::string("\\end{figure}%\n").size());
  EXPECT_EQ(latex.substr(latex.size() - 14), "\\end{figure}%\n") << latex;
  const size_t endLine = latex.rfind("\\end{figure}");
  EXPECT_EQ(latex[endLine - 1], '\n') << latex;
}

// Notes and floats found by one walk of the body after the reading: each
// list keeps reading order, and a note inside a float is a note.
TEST_F(Figures, NotesAndFloatsBetweenEachOtherAreListedInReadingOrder) {
  Load("a\\footnote{one} \\begin{figure} \\caption{F1} \\end{figure} b\\footnote{two}\n\n"
       "\\begin{table} \\caption{T1} \\end{table} \\begin{figure} c\\footnote{three} \\caption{F2} "
       "\\end{figure}");
  auto floats = Floats();
  ASSERT_EQ(floats.size(), 3u);
  ASSERT_EQ(node_->GetFigures().size(), 2u);
  EXPECT_EQ(node_->GetFigures()[0].node, floats[0]);
  EXPECT_EQ(node_->GetFigures()[1].node, floats[2]);
  ASSERT_EQ(node_->GetTables().size(), 1u);
  EXPECT_EQ(node_->GetTables()[0].node, floats[1]);
  const auto& notes = node_->GetFootnotes();
  ASSERT_EQ(notes.size(), 3u);
  const char* const texts[] = {"one", "two", "three"};
  for (size_t i = 0; i < notes.size(); ++i) {
    auto* note = dynamic_cast<IFmtFootnote*>(notes[i]);
    ASSERT_NE(note, nullptr) << i;
    EXPECT_EQ(Text(note->GetFootnoteText()), texts[i]) << i;
  }
}

TEST_F(Figures, TwoCaptionsInATableGiveTwoLinesAndTwoEntries) {
  Load("\\begin{table} \\caption{One} \\caption{Two} \\end{table}");
  auto floats = Floats();
  ASSERT_EQ(floats.size(), 1u);
  ASSERT_EQ(node_->GetTables().size(), 2u);
  EXPECT_EQ(node_->GetTables()[0].node, floats[0]);
  EXPECT_EQ(node_->GetTables()[1].caption, 1);
  EXPECT_EQ(floats[0]->GetCaptions()[1].prefix.str(), "Table 2:");
  EXPECT_EQ(floats[0]->GetCaptions()[1].text.str(), "Two");
  const std::string caption = LaTeX(floats[0]->GetCaptionParagraph());
  EXPECT_NE(caption.find("\\\\\n"), std::string::npos) << caption;
  EXPECT_TRUE(node_->GetFigures().empty());
}

TEST_F(Figures, EachFloatEndsAtItsOwnEnd) {
  struct Case {
    const char* text;
    const char* type;
    int figures;
    int tables;
  } cases[] = {
      {"\\begin{table*} a \\end{table} b \\caption{T} \\end{table*} after", "table-star", 0, 1},
      {"\\begin{figure*} a \\begin{table} \\caption{In} \\end{table} \\caption{Out} \\end{figure*}", "figure-star",
       1, 1},
      {"\\begin{table} a \\end{figure} \\end{table}", "table", 0, 0},
  };
  for (const Case& c : cases) {
    Load(c.text);
    auto floats = Floats();
    ASSERT_GE(floats.size(), 1u) << c.text;
    EXPECT_STREQ(floats[0]->GetAttributeValue("figure-type"), c.type) << c.text;
    floats[0]->SetAttributeValue("figure-type", "figure");
    EXPECT_STREQ(floats[0]->GetAttributeValue("figure-type"), c.type) << c.text;
    EXPECT_EQ(int(node_->GetFigures().size()), c.figures) << c.text;
    EXPECT_EQ(int(node_->GetTables().size()), c.tables) << c.text;
  }
  // The text after \end{table*} stands outside the float.
  Load("\\begin{table*} a \\end{table} b \\end{table*} after");
  EXPECT_EQ(Text(Floats()[0]).find("after"), std::string::npos);
  EXPECT_NE(Text(node_->GetBody()).find("after"), std::string::npos);
}

TEST_F(Figures, ACaptionOutsideFloatsIsOnlyTheCommand) {
  TexTree tree = ReadTexTree("Text \\caption{Loose} more.", node_, false);
  EXPECT_EQ(node_->GetCounterValue("figure"), 0);
  node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  EXPECT_TRUE(node_->GetFigures().empty());
  EXPECT_TRUE(Floats().empty());
  EXPECT_NE(LaTeX(node_->GetBody()).find("\\caption{Loose}"), std::string::npos);
}

// A float is open only in its own reading: a text read on the way with a
// source of its own (here the number of the caption line, \thefigure) does
// not see it, so a \caption in that text adds no caption to the float and
// cannot start the caption line again from inside itself.
TEST_F(Figures, ACaptionInTheFiguresNumberAddsNothingToTheFloat) {
  Load("\\def\\thefigure{\\caption{x}}\\begin{figure}\\caption{a}\\end{figure}");
  ASSERT_EQ(Floats().size(), 1u);
  ASSERT_EQ(Floats()[0]->GetCaptions().size(), 1u);
  EXPECT_EQ(Floats()[0]->GetCaptions()[0].text.str(), "a");
  EXPECT_EQ(node_->GetFigures().size(), 1u);
}

// The lists hold the floats of the content that stands: a reload replaces
// them, a float in material a primitive dropped leaves none.
TEST_F(Figures, ReloadingListsExactlyTheDocumentsOwnFloats) {
  const std::string text =
      "\\begin{figure}\\caption{A}\\end{figure}\\begin{figure}\\caption{B}\\end{figure}"
      "\\begin{table}\\caption{C}\\end{table}";
  Load(text);
  Load(text);
  Load(text);
  auto floats = Floats();
  ASSERT_EQ(floats.size(), 3u);
  ASSERT_EQ(node_->GetFigures().size(), 2u);
  EXPECT_EQ(node_->GetFigures()[0].node, floats[0]);
  EXPECT_EQ(node_->GetFigures()[1].node, floats[1]);
  EXPECT_EQ(floats[1]->GetCaptions()[0].prefix.str(), "Figure 2:");
  ASSERT_EQ(node_->GetTables().size(), 1u);
  EXPECT_EQ(node_->GetTables()[0].node, floats[2]);

  // A figure listed while it was read but gone from the tree is not listed.
  TexTree tree = ReadTexTree("\\begin{figure}\\caption{Dropped}\\end{figure} text", node_, false);
  ASSERT_FALSE(node_->GetFigures().empty());
  auto* list = static_cast<TFmtCompoundNode*>(tree.root.get());
  TFmtNode::DeleteNode(list->DetachFirstItem());
  node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  EXPECT_TRUE(node_->GetFigures().empty());
  EXPECT_TRUE(Floats().empty());
}

TEST_F(Figures, ACopyKeepsItsCaptionsAndKind) {
  Load("\\begin{table*}[t] x \\caption{Kept} \\end{table*}");
  auto floats = Floats();
  ASSERT_EQ(floats.size(), 1u);
  std::unique_ptr<TFmtFigureNode, void (*)(TFmtNode*)> copy(floats[0]->Duplicate(), &TFmtNode::DeleteNode);
  EXPECT_TRUE(copy->IsStarred());
  EXPECT_FALSE(copy->IsFigure());
  ASSERT_EQ(copy->GetCaptions().size(), 1u);
  EXPECT_EQ(copy->GetCaptions()[0].text.str(), "Kept");
  EXPECT_EQ(LaTeX(copy.get()), LaTeX(floats[0]));
}

}  // namespace
}  // namespace qvtest
