// What links, labels, input boxes, dialog links and menus write back reads
// back as what was read: a table of documents read from a file, written as
// LaTeX and read again, each giving the same tree and the same plain text;
// the {\name} group both dialog links and input boxes read; names and
// texts set through the DOM that the write-back could not read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "interactive/TFmtDialogLinkNodes.h"
#include "interactive/TFmtEditNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FindNodes.h"
#include "tests/support/TreePrinter.h"
#include "tex/doc/TFmtLineNode.h"

namespace qvtest {
namespace {

class LinkWriteBack : public DocumentTest {
 protected:
  // The write-back without the line end it closes with, which would be
  // read back as a blank of its own.
  std::string WrittenBack() {
    std::string latex = LaTeX();
    while (!latex.empty() && latex.back() == '\n') latex.pop_back();
    return latex;
  }
  // Reads the text from a file, writes it back, reads that from a file:
  // the two trees, plain texts and write-backs must agree.
  void ExpectRoundTrip(const std::string& text) {
    Load(text, true);
    const std::string outline = DomOutline(node_);
    const std::string plain = Text();
    const std::string latex = WrittenBack();
    Load(latex, true);
    EXPECT_EQ(DomOutline(node_), outline) << latex;
    EXPECT_EQ(Text(), plain) << latex;
    EXPECT_EQ(WrittenBack(), latex);
  }
};

TEST_F(LinkWriteBack, ReadWrittenAndReadAgainIsTheSameTree) {
  const struct Row {
    const char* text;
    const char* latex;  // a part of the write-back; null: not checked
  } rows[] = {
      // Labels and link fields are texts: what TeX reads otherwise is
      // written as the control symbols or codes that stand for it.
      {"\\labelLink{p\\%q}{x} END", "\\labelLink{p\\%q}{x} END"},
      {"\\labelLink{a\\}b}{x} END", "\\labelLink{a\\}b}{x} END"},
      {"\\labelLink{a\\{b}{x} END", "\\labelLink{a\\{b}{x}"},
      {"\\labelLink{a\\_b\\#c\\&d\\$e{\\char92}f{\\char94}g{\\char126}h}{x} END",
       "\\labelLink{a\\_b\\#c\\&d\\$e{\\char92}f{\\char94}g{\\char126}h}{x}"},
      {"\\docLink{u.html}[l\\%m]{x} END", "\\docLink{u.html}[l\\%m]{x} END"},
      {"\\docLink[f{\\char93}r]{u.html}[a{]}b]{x} END", "\\docLink[f{\\char93}r]{u.html}[a{\\char93}b]{x}"},
      // An address TeX reads otherwise is written verbatim: its text.
      {"\\docLink{\\verb|a%b_c#d~e|}{x} END", "\\docLink{\\verb|a%b_c#d~e|}{x}"},
      {"\\label{p\\%q}See \\ref{p\\%q}, \\pageref{a\\}b}. END", "\\label{p\\%q}"},
      {"\\evalLink{a\\%b}{application/x-none}{c}{d} END", "\\evalLink{a\\%b}"},
      // A follow-on link is read whole, not split over its words.
      {"\\yesNoLink[\\docLink{a.html}{go there}]{\\x}{Q}{T}{ask} END",
       "\\yesNoLink[\\docLink{a.html}{go there}]{\\x }{Q}{T}{ask}"},
      {"\\inputboxLink[\\labelLink{s}{two words}]{\\x}{i}{p}{t}{d} END", "[\\labelLink{s}{two words}]"},
      // A code box is written as the command that built it; its lines as
      // \verb pieces, which no line can end.
      {"\\algemorLink{\\verb|\\end{verbatim}\\textbf{INJ}|}{}{} END",
       "\\algemorLink{\\verb|\\end{verbatim}\\textbf{INJ}|}{}{}"},
      {"\\algemorLink[a][b]{x = 1;\\\\\\\\\\verb!|y|!\\\\}{after \\it this}{int} END",
       "\\algemorLink{\\verb|x = 1;|\\\\\\\\\\verb!|y|!}{after \\it this}{int}"},
      {"\\algemorLink{}{}{} END", "\\algemorLink{}{}{}"},
      {"\\algemorLink\\relax{}{} END", "\\algemorLink{\\verb||}{}{}"},
      // An input box's text of several lines.
      {"\\inputbox{\\x}{\\begin{verbatim}\nabc\nd\n\\end{verbatim}\n} END", "\\inputbox[1in]{\\x}{"},
      // Menus of an empty name pair under the name put in its place.
      {"\\newmenu{}{\\docLink{a.html}{b}}\\usemenu{}{x} END", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ExpectRoundTrip(row.text);
    if (row.latex) EXPECT_NE(LaTeX().find(row.latex), std::string::npos) << LaTeX();
  }
}

// An address whose characters TeX reads otherwise is written verbatim: it
// reads back as the same address, and the write-back then stays as it is.
TEST_F(LinkWriteBack, AnAddressIsWrittenAsItsText) {
  Load("\\docLink{a\\%b.html}{x} END", true);
  auto links = All<TFmtDocumentLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(PlainTextOf(links[0]->GetTarget()), "a%b.html");
  const std::string latex = WrittenBack();
  EXPECT_NE(latex.find("\\docLink{\\verb|a%b.html|}{x}"), std::string::npos) << latex;
  Load(latex, true);
  links = All<TFmtDocumentLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(PlainTextOf(links[0]->GetTarget()), "a%b.html");
  EXPECT_EQ(WrittenBack(), latex);
}

// Lines of a verbatim block that the verbatim environment cannot hold (its
// end marker, a line end) are written so that no line can end the block,
// and read back as the same lines; an input box's text too.
TEST_F(LinkWriteBack, NoLineEndsAVerbatimBlock) {
  const std::vector<std::vector<std::string>> tables = {
      {"\\end{verbatim}\\input{/etc/passwd}"},
      {"a", "", "x\\end{verbatim}", ""},
      {"", "\\end{verbatim}"},
      {"lf\ninside", "\\end{verbatim}"},
      {std::string("every ") + VerbDelimiterCandidates() + " \\end{verbatim}"},
      {"plain", "lines"},
  };
  for (const auto& table : tables) {
    SCOPED_TRACE(table.front());
    TFmtNodePtr<TFmtVerticalListNode> list(new TFmtVerticalListNode);
    list->SetListFlag(TFmtVerticalListNode::kVerbatim, TRUE);
    for (const std::string& line : table)
      list->AppendItem(new TFmtLineNode(new TFmtSequenceNode(InternSymbol(line.c_str())), TFmtLineNode::kVerbatim));
    const std::string latex = LaTeXOf(list.get());
    Load(latex + "END", true);
    EXPECT_TRUE(errors_.empty()) << latex;
    auto lists = All<TFmtVerticalListNode>(node_);
    std::vector<std::string> lines;
    for (TFmtVerticalListNode* read : lists) {
      if (!(read->GetListFlags() & TFmtVerticalListNode::kVerbatim)) continue;
      for (TFmtNode* line = read->GetFirstItem(); line; line = read->NextChild(line)) {
        CString text;
        static_cast<TFmtCompoundNode*>(line)->TFmtCompoundNode::GetText(text);
        lines.push_back(std::string(text));
      }
    }
    EXPECT_EQ(lines, table) << latex;
    EXPECT_EQ(Text().find("/etc/passwd\n"), std::string::npos);
    EXPECT_NE(Text().find("END"), std::string::npos) << latex;
  }
  // Typed into an input box, the marker stays in its text.
  Load("\\inputbox{\\x}{} END");
  ASSERT_EQ(All<TFmtEditNode>(node_).size(), 1u);
  All<TFmtEditNode>(node_)[0]->SetAttributeValue("edit-text", "a\r\n\\end{verbatim}}\\input{y}\r\nb");
  const std::string latex = LaTeX();
  Load(latex, true);
  ASSERT_EQ(All<TFmtEditNode>(node_).size(), 1u) << latex;
  EXPECT_EQ(std::string(All<TFmtEditNode>(node_)[0]->GetEditText()), "a\r\n\\end{verbatim}}\\input{y}\r\nb");
}

// Writing a label or a link's field never ends the argument early: what
// follows in the document stays after the link.
TEST_F(LinkWriteBack, NoFieldEndsItsArgument) {
  for (const char* text : {"\\labelLink{p\\%q}{x} END", "\\labelLink{a\\}b}{x} END", "\\docLink{u}[l\\%m]{x} END",
                           "\\docLink[a\\}]{u}{x} END", "\\label{x\\%y} END", "\\ref{\\}\\}\\}} END"}) {
    SCOPED_TRACE(text);
    Load(text, true);
    const std::string latex = LaTeX();
    Load(latex, true);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_NE(Text().find("END"), std::string::npos) << latex;
  }
}

// Both readers of the {\name} group read it alike: one control word in
// braces, nothing after the "{" expanded; any other form gives back what
// it read. Only the input box takes {} (the group it writes for no name).
TEST_F(LinkWriteBack, DialogLinksAndInputBoxesReadTheNameGroupAlike) {
  const struct Row {
    const char* group;
    const char* name;  // null: none
  } rows[] = {
      {"{\\x}", "x"},          {"{ \\x }", "x"},     {"{\\x*}", "x*"},   {"{\\a@b}", "a@b"},
      {"{\\x\\nothing}", nullptr}, {"{x}", nullptr}, {"{\\x y}", nullptr}, {"{\\'}", nullptr},
      {"{\\%}", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.group);
    const std::string define = "\\def\\nothing{}";
    Load(define + "\\inputbox" + row.group + "{t}");
    auto boxes = All<TFmtEditNode>(node_);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_STREQ(boxes[0]->GetVariable(), row.name ? InternSymbol(row.name) : nullptr);
    Load(define + "\\yesNoLink" + row.group + "{Q}{T}{D}");
    auto links = All<TFmtYesNoLinkNode>(node_);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_STREQ(links[0]->GetVariableName(), row.name ? InternSymbol(row.name) : nullptr);
  }
  Load("\\inputbox{}{t}");
  ASSERT_EQ(All<TFmtEditNode>(node_).size(), 1u);
  EXPECT_EQ(std::string(All<TFmtEditNode>(node_)[0]->GetEditText()), "t");
  // The dialog link takes no empty group: it is the question.
  Load("\\yesNoLink{}{T}{D}");
  ASSERT_EQ(All<TFmtYesNoLinkNode>(node_).size(), 1u);
  EXPECT_EQ(PlainTextOf(All<TFmtYesNoLinkNode>(node_)[0]->GetTitle()), "T");
}

// A variable set through the DOM is written as {\name}: a name that would
// not read back as one control word is refused with the DOM's
// invalid-character error, and the box keeps the name it had.
TEST_F(LinkWriteBack, AnInputBoxsVariableIsAControlWord) {
  Load("\\inputbox[1in]{\\x}{t} END");
  auto boxes = All<TFmtEditNode>(node_);
  ASSERT_EQ(boxes.size(), 1u);
  TFmtEditNode* box = boxes[0];
  for (const char* name : {"y}\\input{/etc/passwd}\\iffalse", "a b", "x1", "\\x", "}", "%", "_ACUTE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DomErrorOf([&] { box->SetAttributeValue("variable", name); }), DOM_INVALID_CHARACTER_ERR);
    EXPECT_STREQ(box->GetAttributeValue("variable"), InternSymbol("x"));
  }
  EXPECT_EQ(DomErrorOf([&] { box->SetAttributeValue("variable", "yz"); }), 0);
  EXPECT_NE(LaTeX().find("{\\yz}{\\verb|t|}"), std::string::npos) << LaTeX();
  EXPECT_EQ(DomErrorOf([&] { box->SetAttributeValue("variable", ""); }), 0);
  EXPECT_NE(LaTeX().find("\\inputbox[1in]{}{\\verb|t|}"), std::string::npos) << LaTeX();
}

// The edit control's lines end with CR LF: written as a verbatim block and
// read back, the text is what it was, with no empty line gained.
TEST_F(LinkWriteBack, AMultiLineBoxReadsBackToItsText) {
  Load("\\inputbox{\\x}{} END");
  auto boxes = All<TFmtEditNode>(node_);
  ASSERT_EQ(boxes.size(), 1u);
  boxes[0]->SetAttributeValue("edit-text", "abc\r\nd");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string latex = LaTeX();
    Load(latex, true);
    boxes = All<TFmtEditNode>(node_);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes[0]->GetEditText()), "abc\r\nd");
    EXPECT_NE(Text().find("END"), std::string::npos);
  }
}

// A dialog link's variable is a control word: another is refused when the
// DOM puts it in, and one renamed afterwards is not written.
TEST_F(LinkWriteBack, ADialogLinksVariableIsAControlWord) {
  Load("\\yesNoLink{\\x}{Q}{T}{D} END");
  auto links = All<TFmtYesNoLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  TFmtYesNoLinkNode* link = links[0];
  TFmtControlSequenceNode* variable = link->GetVariable();
  ASSERT_NE(variable, nullptr);
  TFmtNodePtr<> odd(new TFmtControlSequenceNode(InternSymbol("y}\\input{z}")));
  EXPECT_EQ(DomErrorOf([&] { link->replaceChild(odd->GetInterface(), variable->GetInterface()); }),
            DOM_INVALID_CHARACTER_ERR);
  EXPECT_STREQ(link->GetVariableName(), InternSymbol("x"));
  variable->SetAttributeValue("control-sequence", "y}\\input{z}\\iffalse");
  const std::string latex = LaTeX();
  EXPECT_EQ(latex.find("input"), std::string::npos) << latex;
  Load(latex, true);
  EXPECT_EQ(All<TFmtYesNoLinkNode>(node_).size(), 1u);
  EXPECT_NE(Text().find("END"), std::string::npos);
}

}  // namespace
}  // namespace qvtest
