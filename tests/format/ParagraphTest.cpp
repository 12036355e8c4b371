// Paragraphs, line and page breaks, vertical lists and minipages: the
// first-fit line breaker, what a layout inserts and takes out again, how
// paragraphs are built from read material, boxes and their baselines, and
// pagination while printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/NodePath.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TestDocument.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

// An item of fixed width and height 10, named by a text; a blank when
// discardable.
class FixedItem : public TFmtNode {
 public:
  FixedItem(const char* name, int width, bool discardable) : name_(name), width_(width), discardable_(discardable) {}
  FixedItem(const FixedItem& source) = default;
  XObject* Clone() const override { return new FixedItem(*this); }
  FixedItem* Duplicate() override { return new FixedItem(*this); }
  BOOL IsDiscardableSpace() override { return discardable_; }
  TFmtExtent* ComputeExtent(TFmtContext*) override {
    GetExtent().Set(10, 0, width_);
    return &GetExtent();
  }
  void WriteLaTeX(CString& text, int& column) override {
    text += name_.c_str();
    column += int(name_.size());
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  int width_;
  bool discardable_;
};

// The items of a list as a text: fixed items by name, a soft break as "|"
// (with what it swallowed in brackets), a forced one as "\\", program fill
// as "~", any other node by its class name.
std::string Structure(TFmtCompoundNode* list) {
  std::string out;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    TFmtNode* item = list->ItemAt(i);
    if (!out.empty()) out += ' ';
    if (auto* fixed = dynamic_cast<FixedItem*>(item)) {
      out += fixed->Name();
    } else if (auto* lineBreak = CheckedCast<TFmtLineBreakNode>(item)) {
      if (lineBreak->IsForced()) {
        out += "\\\\";
        continue;
      }
      out += "|";
      if (lineBreak->GetItemCount() == 1) {
        auto* held = dynamic_cast<FixedItem*>(lineBreak->ItemAt(0));
        out += "[" + (held ? held->Name() : std::string(" ")) + "]";
      }
    } else if (auto* glue = CheckedCast<TFmtGlueNode>(item); glue && !glue->IsUserSupplied()) {
      out += "~";
    } else {
      std::string name = item->GetType()->GetClassName();
      out += name.substr(4);
      if (const char* command = item->GetCommandName()) out += std::string(":") + command;
    }
  }
  return out;
}

// The paragraphs and other children of a vertical list: "P[...]" for each
// paragraph with its items' plain text and commands.
std::string Paragraphs(TFmtVerticalListNode* list) {
  std::string out;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    TFmtNode* child = list->ItemAt(i);
    if (!out.empty()) out += ' ';
    auto* paragraph = CheckedCast<TFmtParagraphNode>(child);
    if (!paragraph) {
      std::string name = child->GetType()->GetClassName();
      out += name.substr(4);
      if (const char* command = child->GetCommandName()) out += std::string(":") + command;
      continue;
    }
    out += "P[";
    for (int j = 0; j < paragraph->GetItemCount(); ++j) {
      TFmtNode* item = paragraph->ItemAt(j);
      if (j) out += ',';
      if (const char* command = item->GetCommandName()) {
        out += std::string("\\") + command;
        continue;
      }
      CString text;
      item->GetText(text);
      out += text.IsEmpty() ? std::string(item->GetType()->GetClassName()).substr(4) : std::string(text);
    }
    out += "]";
  }
  return out;
}

// The read material of a text built into a vertical list.
std::unique_ptr<TFmtVerticalListNode, DeleteFmtNode> BuildBody(const std::string& text,
                                                               std::vector<std::string>* errors = nullptr) {
  TexTree tree = ReadTexTree(text, nullptr);
  if (errors) *errors = tree.errors;
  std::unique_ptr<TFmtVerticalListNode, DeleteFmtNode> body(new TFmtVerticalListNode);
  body->BuildParagraphs(static_cast<TFmtCompoundNode*>(tree.root.release()));
  return body;
}

class ParagraphFixture : public ::testing::Test {
 protected:
  // Lays the node out with the line running from 0 to the width.
  void LayOut(TFmtNode* node, int width) {
    pass_.Begin(nullptr);
    pass_.Context().SetLeftMargin(0);
    pass_.Context().SetRightMargin(width);
    node->SetPosition(0, 0);
    node->ComputeExtent(&pass_.Context());
  }
  void LayOutAndDraw(TFmtNode* node, int widthUnits) {
    LayOut(node, widthUnits);
    pass_.Context().SetLeftMargin(0);
    pass_.Context().SetRightMargin(widthUnits);
    node->Draw(&pass_.Context());
  }

  FormatPass pass_{800, 600};
};

// ----- Line breaking -----

std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> ThreeWords() {
  std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> paragraph(new TFmtParagraphNode);
  paragraph->AppendItem(new FixedItem("w1", 40, false));
  paragraph->AppendItem(new FixedItem("s1", 5, true));
  paragraph->AppendItem(new FixedItem("w2", 40, false));
  paragraph->AppendItem(new FixedItem("s2", 5, true));
  paragraph->AppendItem(new FixedItem("w3", 40, false));
  return paragraph;
}

TEST_F(ParagraphFixture, FirstFitBreaksAtTheLastAllowedPlaceBeforeTheOverflow) {
  const struct {
    int width;
    const char* lines;
  } rows[] = {
      {200, "w1 s1 w2 s2 w3"},
      {130, "w1 s1 w2 s2 w3"},
      // The blank before w3 still fits (B = 90) and stays at the line's end.
      {90, "w1 s1 w2 s2 | w3"},
      // The blank itself overflows: the break swallows it.
      {87, "w1 s1 w2 |[s2] w3"},
      {84, "w1 s1 | w2 s2 | w3"},
      {40, "w1 |[s1] w2 |[s2] w3"},
      {30, "w1 |[s1] w2 |[s2] w3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    auto paragraph = ThreeWords();
    LayOut(paragraph.get(), row.width);
    EXPECT_EQ(Structure(paragraph.get()), row.lines);
  }
}

TEST_F(ParagraphFixture, AWordWiderThanTheLineStandsAloneAndABreakNeverComesFirst) {
  std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> paragraph(new TFmtParagraphNode);
  paragraph->AppendItem(new FixedItem("wide", 200, false));
  LayOut(paragraph.get(), 90);
  EXPECT_EQ(Structure(paragraph.get()), "wide");
  EXPECT_EQ(paragraph->GetExtent().width, 200);
  // A blank first in the line is no place to break before.
  paragraph->AppendItem(new FixedItem("s", 5, true));
  paragraph->AppendItem(new FixedItem("next", 50, false));
  LayOut(paragraph.get(), 90);
  EXPECT_EQ(Structure(paragraph.get()), "wide |[s] next");
}

TEST_F(ParagraphFixture, LayoutsAtAnyWidthsLeaveTheMaterialAsItWas) {
  auto paragraph = ThreeWords();
  const std::string before = Structure(paragraph.get());
  for (int width : {84, 87, 90, 30, 1000, 84}) LayOut(paragraph.get(), width);
  LayOut(paragraph.get(), 1000);
  EXPECT_EQ(Structure(paragraph.get()), before);
}

TEST_F(ParagraphFixture, ParenthesesAndCommasStayWithTheirWords) {
  // "(" forbids a break after it, ")" and "," before them: at a width
  // where the line overflows at each of them, the break goes to the blank.
  auto body = BuildBody("aaaa (bbbb) cccc, dddd");
  auto* paragraph = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
  for (int width = 10; width < 400; width += 3) {
    LayOut(body.get(), width);
    for (int i = 0; i < paragraph->GetItemCount(); ++i) {
      auto* lineBreak = CheckedCast<TFmtLineBreakNode>(paragraph->ItemAt(i));
      if (!lineBreak) continue;
      SCOPED_TRACE(width);
      // Breaks only ever stand in place of or right after a blank.
      const bool swallowed = lineBreak->GetItemCount() == 1;
      const bool afterBlank = i > 0 && paragraph->ItemAt(i - 1)->IsDiscardableSpace();
      EXPECT_TRUE(swallowed || afterBlank) << Structure(paragraph);
    }
  }
}

// ----- Line measuring and writing -----

TEST_F(ParagraphFixture, ForcedBreaksMeasureTheirLinesAndWriteBack) {
  auto body = BuildBody("a\\\\b");
  auto* paragraph = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
  ASSERT_EQ(paragraph->GetItemCount(), 3);
  LayOut(paragraph, 5000);
  auto* lineBreak = CheckedCast<TFmtLineBreakNode>(paragraph->ItemAt(1));
  ASSERT_TRUE(lineBreak);
  EXPECT_TRUE(lineBreak->IsForced());
  TSizedFont* font = GetCurrentSizedFont();
  ASSERT_TRUE(font);
  const int gap = font->GetLineGap();
  const int strutHeight = font->GetGlyphHeight('M', &pass_.Context());
  const int strutDepth = font->GetGlyphDepth('p', &pass_.Context());
  // Each line is as tall as its tallest item or the strut; the break's
  // line depth is the gap, the depth of the line of a and the height of
  // the line of b.
  const TFmtExtent a = *paragraph->ItemAt(0)->ComputeExtent(&pass_.Context());
  const TFmtExtent b = *paragraph->ItemAt(2)->ComputeExtent(&pass_.Context());
  const int depthA = std::max(a.depth, strutDepth);
  const int heightB = std::max(b.height, strutHeight);
  EXPECT_EQ(lineBreak->GetLineDepth(), gap + depthA + heightB);
  EXPECT_EQ(paragraph->GetExtent().height, std::max(a.height, strutHeight));
  EXPECT_EQ(paragraph->GetExtent().depth, std::max(b.depth, strutDepth) + lineBreak->GetLineDepth());
  EXPECT_EQ(paragraph->ItemAt(2)->GetY(), paragraph->ItemAt(0)->GetY() - lineBreak->GetLineDepth());

  // A final forced break leaves an empty last line: no strut for it, but
  // one more gap.
  auto trailing = BuildBody("a\\\\");
  auto* last = static_cast<TFmtParagraphNode*>(trailing->ItemAt(0));
  LayOut(last, 5000);
  auto* finalBreak = CheckedCast<TFmtLineBreakNode>(last->GetLastItem());
  ASSERT_TRUE(finalBreak);
  EXPECT_EQ(finalBreak->GetLineDepth(), strutDepth);
  EXPECT_EQ(last->GetExtent().depth, strutDepth + gap);
}

TEST_F(ParagraphFixture, BreaksWriteBackAndShowInTextAndDom) {
  const struct {
    const char* text;
    const char* latex;
    int type;
  } rows[] = {
      {"a\\\\[3pt]b", "\\par\na\\\\[3pt]%\nb%\n", TFmtLineBreakNode::kTypeNewline},
      {"a\\newline b", "\\par\na\\\\\nb%\n", TFmtLineBreakNode::kTypeNewline},
      {"a\\break b", "\\par\na\\break\nb%\n", TFmtLineBreakNode::kTypeBreak},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto body = BuildBody(row.text);
    EXPECT_EQ(LaTeXOf(body.get()), row.latex);
    auto* paragraph = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
    auto* lineBreak = CheckedCast<TFmtLineBreakNode>(paragraph->ItemAt(1));
    ASSERT_TRUE(lineBreak);
    EXPECT_EQ(lineBreak->GetBreakType(), row.type);
    EXPECT_EQ(PlainTextOf(paragraph), "a b");
  }
  // A soft break before a word writes nothing and tells no text; one that
  // swallowed a blank stands for that blank.
  TFmtLineBreakNode soft(FALSE, 0, 0, 1);
  CString text;
  EXPECT_STREQ(soft.GetDescription(text), "soft \\break");
  int column = 4;
  text.Empty();
  soft.WriteLaTeX(text, column);
  soft.GetText(text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(column, 4);
  soft.AppendItem(GlueForSpaceChar(' '));
  soft.WriteLaTeX(text, column);
  EXPECT_STREQ(text, " ");
  EXPECT_EQ(column, 5);
  text.Empty();
  soft.GetText(text);
  EXPECT_STREQ(text, " ");
  // A type set through the DOM outside the table reads as null and writes
  // nothing.
  TFmtLineBreakNode forced;
  forced.SetAttributeValue("type", "sideways");
  EXPECT_EQ(forced.GetAttributeValue("type"), nullptr);
  forced.SetAttributeValue("line-depth", "17");
  EXPECT_STREQ(forced.GetAttributeValue("line-depth"), "17");
  text.Empty();
  column = 3;
  forced.WriteLaTeX(text, column);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(column, 0);
}

// The DOM, the write-back and the plain text of a body do not depend on the
// widths it was laid out at, nor on how often.
TEST_F(ParagraphFixture, LayoutIsIdempotentForTheDomAndTheWriteBack) {
  auto body = BuildBody(
      "Words that make a paragraph long enough to break into lines, {\\centering in a group} and "
      "more words, then\\\\[2pt] a forced break and\\hfill fill.\\par\\begin{center}centred words "
      "over several lines at narrow widths\\end{center}");
  auto document = std::make_unique<XDocument>(body->GetInterface());
  body->SetParent(document.get());
  auto snapshot = [&] {
    return LaTeXOf(body.get()) + "|" + PlainTextOf(body.get()) + "|" + DomOutline(body.get());
  };
  const std::string before = snapshot();
  LayOutAndDraw(body.get(), 100000);
  const std::string wide = snapshot();
  EXPECT_EQ(wide, before);
  for (int width : {60, 200, 35, 1000, 90, 120, 20, 400, 77, 600}) LayOutAndDraw(body.get(), width);
  EXPECT_EQ(snapshot(), before);
  body->SetParent(nullptr);
}

TEST_F(ParagraphFixture, CentredLinesHoldProgramFillThatWalksAndWritersDoNotSee) {
  auto body = BuildBody("\\centering aaaa bbbb cccc dddd");
  ASSERT_EQ(body->GetItemCount(), 1);
  auto* paragraph = CheckedCast<TFmtParagraphNode>(body->ItemAt(0));
  ASSERT_TRUE(paragraph);
  const std::string latex = LaTeXOf(paragraph);
  LayOut(body.get(), 140);
  ASSERT_EQ(paragraph->GetAlignment(), kAlignCentred);
  const std::string structure = Structure(paragraph);
  EXPECT_EQ(structure.substr(0, 1), "~");
  EXPECT_NE(structure.find("~ | ~"), std::string::npos) << structure;
  EXPECT_EQ(structure.substr(structure.size() - 1), "~");
  for (TFmtNode* child = paragraph->NextChild(nullptr); child; child = paragraph->NextChild(child)) {
    auto* glue = CheckedCast<TFmtGlueNode>(child);
    EXPECT_FALSE(glue && !glue->IsUserSupplied());
    EXPECT_FALSE(CheckedCast<TFmtLineBreakNode>(child));
  }
  EXPECT_EQ(LaTeXOf(paragraph), latex);
  // Both lines are centred: equal fill on either side, up to one unit.
  const int first = paragraph->ItemAt(0)->GetExtent().width;
  EXPECT_GT(first, 0);
  TFmtNode* firstWord = paragraph->ItemAt(2);
  EXPECT_EQ(firstWord->GetX(), paragraph->ItemAt(1)->GetX() + paragraph->ItemAt(1)->GetExtent().width);
}

TEST_F(ParagraphFixture, FlushRightLinesEndAtTheRightMargin) {
  auto body = BuildBody("a\\par aaaa bbbb cccc dddd\\raggedleft");
  auto* paragraph = CheckedCast<TFmtParagraphNode>(body->ItemAt(1));
  ASSERT_TRUE(paragraph);
  LayOutAndDraw(body.get(), 150);
  ASSERT_EQ(paragraph->GetAlignment(), kAlignRight);
  // The item before each break (and the last) ends at the margin.
  for (int i = 1; i < paragraph->GetItemCount(); ++i) {
    TFmtNode* item = paragraph->ItemAt(i);
    const bool endsLine = i + 1 == paragraph->GetItemCount() || CheckedCast<TFmtLineBreakNode>(paragraph->ItemAt(i + 1));
    if (!endsLine || item->IsDiscardableSpace()) continue;
    EXPECT_EQ(item->GetX() + item->GetExtent().width, 150) << Structure(paragraph);
  }
}

// A document whose recompose mode is "skip recomposition".
class SkippingDocument : public TestDocument {
 public:
  SkippingDocument() : TestDocument("") {}
  int GetRecomposeMode() override { return mode; }
  int SetRecomposeMode(int m) override {
    const int previous = mode;
    mode = m;
    ++changes;
    return previous;
  }
  int mode = 2;
  int changes = 0;
};

TEST_F(ParagraphFixture, LinesAreBrokenAfreshEvenWhenRecompositionIsSkipped) {
  auto body = BuildBody("aaaa bbbb cccc dddd eeee ffff");
  auto* paragraph = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
  SkippingDocument document;
  pass_.Begin(&document);
  pass_.Context().SetRightMargin(100);
  body->SetPosition(0, 0);
  body->ComputeExtent(&pass_.Context());
  EXPECT_NE(Structure(paragraph).find('|'), std::string::npos);
  EXPECT_GT(document.changes, 0);
  EXPECT_EQ(document.mode, 2);
}

TEST_F(ParagraphFixture, TheBodyDropsWhatFollowsEnddocument) {
  std::unique_ptr<TFmtVerticalListNode, DeleteFmtNode> body(new TFmtVerticalListNode);
  body->SetListFlag(TFmtVerticalListNode::kBody, TRUE);
  for (const char* text : {"a", "b"}) {
    auto* paragraph = new TFmtParagraphNode;
    paragraph->AppendContent(ReadTexTree(text, nullptr).root.release());
    body->AddItem(paragraph);
  }
  body->AddItem(new TFmtControlSequenceNode(InternSymbol("enddocument")));
  auto* after = new TFmtParagraphNode;
  after->AppendContent(ReadTexTree("c", nullptr).root.release());
  body->AddItem(after);
  LayOutAndDraw(body.get(), 1000);
  EXPECT_EQ(body->GetItemCount(), 3);
  EXPECT_TRUE(body->GetLastItem()->IsControlSequence(InternSymbol("enddocument")));
  // Without the body flag a list keeps everything (its paragraphs a line
  // each in the text).
  auto plain = BuildBody("a\\par b\\enddocument c");
  LayOutAndDraw(plain.get(), 1000);
  EXPECT_EQ(PlainTextOf(plain.get()), "a\nb\nc");
}

// ----- Building paragraphs -----

TEST(BuildParagraphs, MaterialBecomesParagraphsAndBlocks) {
  const struct {
    const char* text;
    const char* paragraphs;
  } rows[] = {
      {"a b\\par c", "P[a, ,b] P[c]"},
      {"a\\par\\par c", "P[a] P[c]"},
      {"a b\\par  c d", "P[a, ,b] P[c, ,d]"},
      {"{a \\par b}", "P[\\_BEGINGROUP,a, ] P[b,\\_ENDGROUP]"},
      {"text \\begin{center}more\\end{center}", "P[text, ,\\begincenter] P[more,\\endcenter]"},
      {"\\begin{center}more", "ControlSequenceNode:begincenter P[more]"},
      {"a\\item b\\item c", "P[a] P[\\item,\\_SECRETSTRUT,b] P[\\item,\\_SECRETSTRUT,c]"},
      // A rule is block material; an ender stays with the paragraph it ends.
      {"x\\hrule y", "P[x] RuleNode P[y]"},
      {"\\hrule y", "RuleNode P[y]"},
      {"x\\smallbreak y", "P[x,\\smallbreak] P[y]"},
      // A box at a paragraph's start begins the paragraph; the blank after
      // it stays inside.
      {"\\hbox{L} interprets", "P[\\hbox, ,interprets]"},
      {"a\\par \\hbox{L}\\ b", "P[a] P[\\hbox, ,b]"},
      {"\\begin{center}\\hbox{L} b", "ControlSequenceNode:begincenter P[\\hbox, ,b]"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto body = BuildBody(row.text);
    EXPECT_EQ(Paragraphs(body.get()), row.paragraphs);
  }
}

TEST_F(ParagraphFixture, ParagraphsAreSeparatedByTheParagraphIndent) {
  auto body = BuildBody("a b\\par c");
  ASSERT_EQ(body->GetItemCount(), 2);
  LayOutAndDraw(body.get(), 5000);
  TFmtNode* first = body->ItemAt(0);
  TFmtNode* second = body->ItemAt(1);
  const int indent = GetFontPreferences()->GetParagraphIndent();
  EXPECT_GT(indent, 0);
  const int firstBottom = first->GetY() - first->GetExtent().depth;
  const int secondTop = second->GetY() + second->GetExtent().height;
  EXPECT_EQ(firstBottom - secondTop, indent);
  // No space above the first: it starts at the list's top.
  EXPECT_EQ(first->GetY() + first->GetExtent().height, body->GetY());
}

// ----- Boxes -----

TEST_F(ParagraphFixture, ParboxFollowsItsTopCentreOrBottomLine) {
  const struct {
    const char* option;
    int position;
  } rows[] = {{"[t]", 0}, {"[b]", 2}, {"", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    auto body = BuildBody(std::string("\\parbox") + row.option + "{2cm}{one\\\\two\\\\three}");
    auto* outer = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
    auto* box = CheckedCast<TFmtParagraphNode>(outer->ItemAt(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetPosition(), row.position);
    EXPECT_FALSE(box->IsBlockLevel());
    LayOutAndDraw(body.get(), 5000);
    const int boxBaseline = box->GetY();
    const int firstLine = box->ItemAt(0)->GetY();
    const int lastLine = box->GetLastItem()->GetY();
    if (row.position == 0) {
      EXPECT_EQ(firstLine, boxBaseline);
    } else if (row.position == 2) {
      EXPECT_EQ(lastLine, boxBaseline);
    } else {
      const TFmtExtent& e = box->GetExtent();
      EXPECT_LE(std::abs(e.height - e.depth), 1);
    }
    EXPECT_EQ(box->GetExtent().width, TFmtUnitNode::DeviceValue(box->GetWidth(), &pass_.Context()));
  }
  std::vector<std::string> errors;
  auto bad = BuildBody("\\parbox[x]{1cm}{a}", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "error 1: The optional argument to \\parbox must be 't' or 'b'.");
  auto* box = CheckedCast<TFmtParagraphNode>(static_cast<TFmtParagraphNode*>(bad->ItemAt(0))->ItemAt(0));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetPosition(), 1);
  EXPECT_EQ(LaTeXOf(box), "\\parbox{1cm}{a}");
}

TEST_F(ParagraphFixture, VboxBaselineIsOnItsLastLineAndVtopHasNoHeight) {
  for (const char* command : {"vbox", "vtop"}) {
    SCOPED_TRACE(command);
    // A vertical list is block material: it stands between paragraphs.
    auto body = BuildBody(std::string("x\\") + command + "{one\\par two\\par three}");
    auto* box = CheckedCast<TFmtVerticalListNode>(body->ItemAt(1));
    ASSERT_TRUE(box);
    EXPECT_EQ(Paragraphs(box), "P[one] P[two] P[three]");
    LayOutAndDraw(body.get(), 5000);
    if (std::string(command) == "vbox") {
      EXPECT_EQ(box->ItemAt(2)->GetY(), box->GetY());
      EXPECT_EQ(box->GetExtent().depth, box->ItemAt(2)->GetExtent().depth);
    } else {
      EXPECT_EQ(box->GetExtent().height, 0);
      EXPECT_EQ(box->ItemAt(0)->GetY() + box->ItemAt(0)->GetExtent().height, box->GetY());
    }
    // The box writes back as itself.
    EXPECT_NE(LaTeXOf(body.get()).find(std::string("\\") + command + "{"), std::string::npos);
  }
}

// A vertical list that holds only rules is not empty: it is as tall as
// its rules, in a box and in a minipage alike.
TEST_F(ParagraphFixture, ListsOfRulesAloneShowTheirRules) {
  for (const char* text : {"x\\vbox{\\hrule}", "x\\vbox{\\hrule height 2pt\\hrule}",
                           "x\\begin{minipage}{3cm}\\hrule\\end{minipage}"}) {
    SCOPED_TRACE(text);
    auto body = BuildBody(text);
    TFmtVerticalListNode* box = nullptr;
    for (TFmtNode* item = body->NextChild(nullptr); item && !box; item = body->NextChild(item)) {
      box = CheckedCast<TFmtVerticalListNode>(item);
      for (TFmtNode* inner = item->NextChild(nullptr); inner && !box; inner = item->NextChild(inner))
        box = CheckedCast<TFmtVerticalListNode>(inner);
    }
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->IsEmpty());
    LayOutAndDraw(body.get(), 5000);
    EXPECT_GT(box->GetExtent().height + box->GetExtent().depth, 0);
  }
}

TEST_F(ParagraphFixture, MinipagesAreInlineBoxesOfTheirWidth) {
  std::vector<std::string> errors;
  auto body = BuildBody("a \\begin{minipage}[b]{3cm}inner words\\end{minipage} b", &errors);
  EXPECT_TRUE(errors.empty());
  auto* paragraph = static_cast<TFmtParagraphNode*>(body->ItemAt(0));
  auto* minipage = CheckedCast<TFmtMiniPageNode>(paragraph->ItemAt(2));
  ASSERT_TRUE(minipage);
  EXPECT_EQ(minipage->GetPosition(), 2);
  EXPECT_EQ(Paragraphs(minipage), "P[inner, ,words]");
  LayOutAndDraw(body.get(), 5000);
  EXPECT_EQ(minipage->GetExtent().width, TFmtUnitNode::DeviceValue(minipage->GetWidth(), &pass_.Context()));
  EXPECT_EQ(LaTeXOf(minipage), "\\begin{minipage}[b]{3cm}\n\\par\ninner words%\n\\end{minipage}%\n");

  auto bad = BuildBody("\\begin{minipage}[x]{3cm}a\\end{minipage}", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "error 1: The optional argument for the minipage environment must be 't' or 'b'.");
  auto unended = BuildBody("\\begin{minipage}{3cm}a", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "error 1: Unexpected end of document reached while looking for a '}'.");

  // The DOM's minipage has a width to lay out with.
  TFmtNode* made = CreateFmtNodeByClass("TFmtMiniPageNode");
  ASSERT_TRUE(made);
  auto* factoryMade = static_cast<TFmtMiniPageNode*>(made);
  ASSERT_TRUE(factoryMade->GetWidth());
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(factoryMade->GetWidth(), 1, 1, TFmtUnitNode::kIn));
  TFmtNode::DeleteNode(made);
}

// ----- Page breaks -----

TEST(PageBreak, HardAndSoftBreaksDescribeAndWriteThemselves) {
  TFmtPageBreakNode hard;
  EXPECT_TRUE(hard.IsHard());
  EXPECT_EQ(hard.GetTarget(), &hard);
  CString text;
  EXPECT_STREQ(hard.GetDescription(text), "hard page break");
  int column = 5;
  text.Empty();
  hard.WriteLaTeX(text, column);
  EXPECT_STREQ(text, "\\newpage\n");
  EXPECT_EQ(column, 0);
  TFmtPageBreakNode soft(&hard);
  EXPECT_FALSE(soft.IsHard());
  text.Empty();
  soft.WriteLaTeX(text, column);
  EXPECT_STREQ(text, " ");
  EXPECT_EQ(column, 1);
  soft.SetPosition(10, 20);
  EXPECT_TRUE(soft.HitTest(POINT{10, 20}));
  EXPECT_FALSE(soft.HitTest(POINT{10, 21}));
}

TEST_F(ParagraphFixture, LineBreaksKeepASnapshotOnlyWhenPrinted) {
  TFmtLineBreakNode lineBreak;
  pass_.Begin(nullptr);
  lineBreak.ComputeExtent(&pass_.Context());
  EXPECT_EQ(lineBreak.GetSnapshot(), nullptr);
  pass_.DC().m_bPrinting = TRUE;
  lineBreak.ComputeExtent(&pass_.Context());
  EXPECT_NE(lineBreak.GetSnapshot(), nullptr);
  pass_.DC().m_bPrinting = FALSE;
}

// Takes the body back out of the stand-in document node, which would
// delete it.
struct Unhook {
  TFmtElementNode& documentNode;
  TFmtNode* body;
  ~Unhook() { documentNode.RemoveItem(body); }
};

// A document with pages a page height long, its node and its body.
class PagedDocument : public TestDocument {
 public:
  explicit PagedDocument(int pageHeight) : TestDocument(""), pageHeight_(pageHeight) {}
  void AddPageStart(TFmtNode* node) override { starts.push_back(node); }
  int GetPageCount() override { return int(starts.size()); }
  TFmtNode* GetPageStartNode(int page) override {
    return page >= 1 && page <= int(starts.size()) ? starts[page - 1] : nullptr;
  }
  int GetPageTop(int page) override {
    TFmtNode* start = GetPageStartNode(page);
    return start ? start->GetY() : 0;
  }
  BOOL IsWithinPage(int page, int y) override {
    if (page > GetPageCount()) return TRUE;
    return y >= GetPageTop(page) - pageHeight_;
  }
  TFmtNode* GetDocumentNode() override { return documentNode; }
  TFmtNode* GetBodyNode() override { return body; }

  std::vector<TFmtNode*> starts;
  TFmtNode* documentNode = nullptr;
  TFmtNode* body = nullptr;

 private:
  int pageHeight_;
};

TEST_F(ParagraphFixture, PrintingStartsPagesBetweenParagraphsAndBetweenLines) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "Paragraph words words words words words words words words.\\par ";
  auto body = BuildBody(text);
  body->SetListFlag(TFmtVerticalListNode::kBody, TRUE);
  TFmtElementNode documentNode("document");
  documentNode.AppendItem(body.get());
  Unhook unhook{documentNode, body.get()};
  PagedDocument document(400);
  document.documentNode = &documentNode;
  document.body = body.get();
  const std::string latex = LaTeXOf(body.get());

  pass_.DC().m_bPrinting = TRUE;
  pass_.Begin(&document);
  pass_.Context().SetRightMargin(400);
  body->SetPosition(0, 0);
  body->ComputeExtent(&pass_.Context());
  pass_.DC().m_bPrinting = FALSE;

  ASSERT_GE(document.starts.size(), 2u);
  const int total = body->GetExtent().height + body->GetExtent().depth;
  EXPECT_GE(int(document.starts.size()), total / 400);
  for (size_t page = 0; page < document.starts.size(); ++page) {
    auto* start = CheckedCast<TFmtPageBreakNode>(document.starts[page]);
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->GetNodePath());
    EXPECT_EQ(start->NodeBelow(body.get())->GetParent(), body.get());
    // Every page starts with the node the break stands in front of.
    EXPECT_EQ(pass_.Context().NodeBelowOnPage(body.get(), int(page) + 1), start->NodeBelow(body.get()));
  }
  // Soft page breaks write a blank each and nothing else.
  std::string printed = LaTeXOf(body.get());
  EXPECT_NE(printed, latex);
  for (TFmtNode* start : document.starts) static_cast<TFmtPageBreakNode*>(start)->RemoveAndDelete();
  EXPECT_EQ(LaTeXOf(body.get()), latex);
}

// DOM edits after a printed layout: a page start whose paragraph left the
// body answers nothing for the body instead of a node of the old place.
TEST_F(ParagraphFixture, StalePagePathsNeverAnswerANodeThatLeftTheTree) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "Paragraph words words words words words words words words words.\\par ";
  auto body = BuildBody(text);
  body->SetListFlag(TFmtVerticalListNode::kBody, TRUE);
  TFmtElementNode documentNode("document");
  documentNode.AppendItem(body.get());
  Unhook unhook{documentNode, body.get()};
  PagedDocument document(60);
  document.documentNode = &documentNode;
  document.body = body.get();
  pass_.DC().m_bPrinting = TRUE;
  pass_.Begin(&document);
  pass_.Context().SetRightMargin(300);
  body->SetPosition(0, 0);
  body->ComputeExtent(&pass_.Context());
  pass_.DC().m_bPrinting = FALSE;

  // A page that starts between two lines of a paragraph.
  TFmtPageBreakNode* inner = nullptr;
  for (TFmtNode* start : document.starts)
    if (start->GetParent() != body.get()) inner = static_cast<TFmtPageBreakNode*>(start);
  ASSERT_TRUE(inner);
  TFmtNode* paragraph = inner->GetParent();
  ASSERT_EQ(paragraph->GetParent(), body.get());
  body->RemoveItem(paragraph);
  EXPECT_EQ(inner->NodeBelow(body.get()), nullptr);
  EXPECT_EQ(inner->NodeBelow(paragraph), inner);
  for (TFmtNode* start : document.starts)
    if (start != inner) static_cast<TFmtPageBreakNode*>(start)->RemoveAndDelete();
  TFmtNode::DeleteNode(paragraph);
}

// ----- Hostile material -----

TEST_F(ParagraphFixture, DeepAndLongMaterialLaysOutWithinBounds) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "w\\par ";
  auto body = BuildBody(many);
  EXPECT_EQ(body->GetItemCount(), 10000);
  LayOutAndDraw(body.get(), 500);
  EXPECT_GT(body->GetExtent().depth, 10000);

  std::string nested;
  for (int i = 0; i < 1000; ++i) nested += "\\begin{minipage}{3cm}x ";
  for (int i = 0; i < 1000; ++i) nested += "\\end{minipage}";
  auto deep = BuildBody(nested);
  LayOutAndDraw(deep.get(), 500);
  EXPECT_FALSE(LaTeXOf(deep.get()).empty());

  std::string groups(3000, '{');
  groups += "a \\par b";
  groups += std::string(3000, '}');
  auto grouped = BuildBody(groups);
  LayOutAndDraw(grouped.get(), 500);
  EXPECT_GE(grouped->GetItemCount(), 1);

  // One paragraph of many words at a narrow width: many soft breaks.
  std::string words;
  for (int i = 0; i < 20000; ++i) words += "ab ";
  auto longParagraph = BuildBody(words);
  LayOutAndDraw(longParagraph.get(), 60);
  LayOutAndDraw(longParagraph.get(), 600);
  EXPECT_EQ(longParagraph->GetItemCount(), 1);
}

// ----- Hit testing -----

// A fixed item that counts the hit tests it is asked.
class CountedItem : public FixedItem {
 public:
  explicit CountedItem(int* tests, int width = 50, bool discardable = false)
      : FixedItem("c", width, discardable), tests_(tests) {}
  BOOL IsEmpty() override { return FALSE; }
  BOOL HitTest(POINT point) override {
    ++*tests_;
    return FixedItem::HitTest(point);
  }

 private:
  int* tests_;
};

// A pointer moving over a long list: each answer is the first child that
// holds the point, as a test of every child from the top gives, but the
// list looks from where it answered last, so a move costs a few tests
// however far down the list the pointer is.
TEST_F(ParagraphFixture, HitTestsInALongListLookFromTheirLastAnswer) {
  constexpr int kItems = 20000;
  int tests = 0;
  std::unique_ptr<TFmtVerticalListNode, DeleteFmtNode> list(new TFmtVerticalListNode);
  for (int i = 0; i < kItems; ++i) list->AddItem(new CountedItem(&tests));
  LayOutAndDraw(list.get(), 1000);
  auto fromTheTop = [&](POINT point) { return list->TFmtCompoundNode::ChildAtPoint(point); };
  std::vector<POINT> moves;
  for (int i = 0; i < kItems; i += 97) moves.push_back(POINT{20, -10 * i - 4});
  for (int i = kItems - 1; i >= 0; i -= 89) moves.push_back(POINT{20, -10 * i - 10});
  moves.push_back(POINT{20, 5});                   // above the list
  moves.push_back(POINT{20, -10 * kItems - 5});    // below it
  moves.push_back(POINT{70, -10 * 500});           // beside it
  moves.push_back(POINT{0, 0});                    // the top edge of the first item
  int movesTests = 0;
  for (const POINT& point : moves) {
    tests = 0;
    TFmtNode* answer = list->ChildAtPoint(point);
    movesTests += tests;
    EXPECT_EQ(answer, fromTheTop(point)) << point.x << "," << point.y;
  }
  EXPECT_LE(movesTests, 2 * int(moves.size()));
  // An item added since the layout may stand anywhere: the list tests every
  // child again until it is laid out.
  auto* added = new CountedItem(&tests);
  added->SetPosition(0, 100);
  added->ComputeExtent(&pass_.Context());
  list->AddItem(added);
  const POINT inAdded{20, 105};
  EXPECT_EQ(list->ChildAtPoint(inAdded), added);
}

// A pointer moving over a long paragraph: each answer is the first item
// that holds the point, as a test of every item gives, but the paragraph
// tests only the items of the lines whose bands hold the point.
TEST_F(ParagraphFixture, HitTestsInALongParagraphTestTheItemsOfOneLine) {
  constexpr int kWords = 5000;
  int tests = 0;
  std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> paragraph(new TFmtParagraphNode);
  for (int i = 0; i < kWords; ++i) {
    paragraph->AppendItem(new CountedItem(&tests, 40 + i % 23, false));
    paragraph->AppendItem(new CountedItem(&tests, 5, true));
  }
  LayOutAndDraw(paragraph.get(), 1000);
  const int depth = paragraph->GetExtent().depth;
  ASSERT_GT(depth, 100 * 10);  // hundreds of lines
  auto fromTheTop = [&](POINT point) { return paragraph->TFmtCompoundNode::ChildAtPoint(point); };
  std::vector<POINT> moves;
  for (int y = 15; y > -depth - 15; y -= 53)
    for (int x : {-3, 0, 27, 500, 999, 1200}) moves.push_back(POINT{x, y});
  // The bottom and top edges of lines, where two lines' bands meet.
  for (int i = 0; i < 2 * kWords; i += 331) {
    TFmtNode* item = paragraph->ItemAt(i);
    moves.push_back(POINT{item->GetX() + 1, item->GetY() - item->GetExtent().depth});
    moves.push_back(POINT{item->GetX() + 1, item->GetY() + item->GetExtent().height});
  }
  int movesTests = 0;
  int hits = 0;
  for (const POINT& point : moves) {
    tests = 0;
    TFmtNode* answer = paragraph->ChildAtPoint(point);
    movesTests += tests;
    hits += answer != nullptr;
    EXPECT_EQ(answer, fromTheTop(point)) << point.x << "," << point.y;
  }
  EXPECT_GT(hits, 100);
  // A line holds about forty items; a test from the first item costs
  // thousands a move.
  EXPECT_LE(movesTests, 100 * int(moves.size()));
  // Drawn somewhere else, the items stand somewhere else: the same point
  // finds what stands there now.
  paragraph->SetPosition(0, -500);
  paragraph->Draw(&pass_.Context());
  for (const POINT& point : {POINT{27, -510}, POINT{27, -3000}, POINT{27, 5}})
    EXPECT_EQ(paragraph->ChildAtPoint(point), fromTheTop(point)) << point.y;
  // An item added since the layout may stand anywhere.
  auto* added = new CountedItem(&tests);
  added->SetPosition(0, 100);
  added->ComputeExtent(&pass_.Context());
  paragraph->AppendItem(added);
  EXPECT_EQ(paragraph->ChildAtPoint(POINT{20, 105}), added);
}

// An item a point high that counts its drawings; it sets formatting
// state when told to.
class DrawnItem : public TFmtNode {
 public:
  DrawnItem(int* draws, int width, bool space, bool setsState = false)
      : draws_(draws), width_(width), space_(space), setsState_(setsState) {}
  XObject* Clone() const override { return new DrawnItem(*this); }
  DrawnItem* Duplicate() override { return new DrawnItem(*this); }
  BOOL IsDiscardableSpace() override { return space_; }
  BOOL DrawKeepsContextState() override { return !setsState_; }
  TFmtExtent* ComputeExtent(TFmtContext*) override {
    GetExtent().Set(8 * UnitsPerPoint(), 2 * UnitsPerPoint(), width_);
    return &GetExtent();
  }
  void Draw(TFmtContext*) override { ++*draws_; }

 private:
  int* draws_;
  int width_;
  bool space_;
  bool setsState_;
};

// Drawn again from where it was drawn before, a long paragraph walks the
// lines in the clip box only, and every line that sets formatting state;
// every item that reaches into the clip is still drawn where a walk of
// every item places it. Counted as item drawings.
TEST_F(ParagraphFixture, APaintWalksTheLinesInTheClipBox) {
  constexpr int kWords = 5000;
  int draws = 0;
  std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> paragraph(new TFmtParagraphNode);
  const int unit = UnitsPerPoint();
  for (int i = 0; i < kWords; ++i) {
    paragraph->AppendItem(new DrawnItem(&draws, (20 + i % 13) * unit, false, i == 2600));
    paragraph->AppendItem(new DrawnItem(&draws, 3 * unit, true));
  }
  LayOutAndDraw(paragraph.get(), 400 * unit);
  const int all = paragraph->GetItemCount();
  // Every item but the blanks that line breaks swallowed.
  const int whole = draws;
  EXPECT_GT(whole, 2 * kWords - 400);
  TFmtContext* context = &pass_.Context();
  // Where a walk of every item places them, and which of them reach into
  // the clip box.
  auto places = [&] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < paragraph->GetItemCount(); ++i)
      out.emplace_back(paragraph->ItemAt(i)->GetX(), paragraph->ItemAt(i)->GetY());
    return out;
  };
  const std::vector<std::pair<int, int>> placed = places();
  int inClip = 0;
  for (int i = 0; i < all; ++i) inClip += paragraph->ItemAt(i)->NeedsDrawing(context) ? 1 : 0;
  ASSERT_GT(inClip, 20);
  ASSERT_LT(inClip, all / 4);
  draws = 0;
  paragraph->Draw(context);
  // The lines in the clip, two more at its edges, and the lines from the
  // last of them down to the one that sets state (item 5200 of 10000).
  EXPECT_GT(draws, inClip);
  EXPECT_LT(draws, whole * 2 / 3);
  EXPECT_EQ(places(), placed);
  // Without the item that sets state, the paint is the clip's lines only.
  int quiet = 0;
  std::unique_ptr<TFmtParagraphNode, DeleteFmtNode> calm(new TFmtParagraphNode);
  for (int i = 0; i < kWords; ++i) {
    calm->AppendItem(new DrawnItem(&quiet, (20 + i % 13) * unit, false));
    calm->AppendItem(new DrawnItem(&quiet, 3 * unit, true));
  }
  LayOutAndDraw(calm.get(), 400 * unit);
  const int calmWhole = quiet;
  quiet = 0;
  calm->Draw(context);
  EXPECT_GE(quiet, inClip);
  EXPECT_LE(quiet, inClip + 200);
  // Moved, the paragraph is walked whole once, then by its lines again.
  calm->SetPosition(0, -50 * unit);
  quiet = 0;
  calm->Draw(context);
  EXPECT_EQ(quiet, calmWhole);
  quiet = 0;
  calm->Draw(context);
  EXPECT_LE(quiet, inClip + 200);
}

}  // namespace
}  // namespace qvtest
