// Document, label, alternating and notify links: how their commands read
// (split over the words of the display only when read from a document
// file), their status texts and tooltips, their write-back, their DOM
// slots, and what activating them does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomNode.h"
#include "core/XObject.h"
#include "core/XType.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "interactive/TFmtAltLinkNode.h"
#include "interactive/TFmtNotifyLinkNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/RecordingLinkView.h"

namespace qvtest {
namespace {

class Links : public DocumentTest {
 protected:
  // The node the document's createElement makes (the document keeps it).
  TFmtNode* CreateElement(const char* name) {
    QVDomNode* made = dom_->createElement(name);
    return made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr;
  }
};

std::string Status(TFmtNode* node) {
  CString text;
  node->GetStatusText(text);
  return std::string(text);
}

std::string Tooltip(TFmtNode* node) {
  CString text;
  node->GetTooltip(text);
  return std::string(text);
}

TEST_F(Links, ALinkIsSplitOverItsWordsOnlyWhenReadFromADocumentFile) {
  const struct Row {
    const char* text;
    bool fromFile;
    std::vector<std::string> linked;  // the plain text of each link, in order
    const char* latex;                // a part of the write-back
  } rows[] = {
      {"\\docLink{a.html}{two words}", true, {"two", "words"},
       "{\\docLink{a.html}{two} \\docLink{a.html}{words}}"},
      {"\\docLink{a.html}{two words}", false, {"two words"}, "\\docLink{a.html}{two words}"},
      {"\\labelLink{sec}{see there}", true, {"see", "there"}, "\\labelLink{sec}{see} \\labelLink{sec}{there}"},
      {"\\labelLink{sec}{see there}", false, {"see there"}, "\\labelLink{sec}{see there}"},
      // A colour at the start shows once unlinked and again in each piece.
      {"\\docLink{a.html}{\\color{red}two words}", true, {"two", "words"},
       "{\\color{red}\\docLink{a.html}{\\color{red}two} \\docLink{a.html}{\\color{"},
      // An alternating link is never split.
      {"\\altLink{A}{B C}", true, {"B C"}, "\\altLink{A}{B C}"},
      {"\\docLink{a.html}{word}", true, {"word"}, "\\docLink{a.html}{word}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + (row.fromFile ? " (file)" : " (string)"));
    Load(row.text, row.fromFile);
    std::vector<std::string> linked;
    for (TFmtLinkNode* link : All<TFmtLinkNode>(node_)) {
      CString text;
      link->GetText(text);
      linked.push_back(std::string(text));
      if (row.fromFile && row.linked.size() > 1) EXPECT_TRUE(link->GetFlags() & TFmtNode::kFlagAlwaysDraw);
    }
    EXPECT_EQ(linked, row.linked);
    EXPECT_NE(LaTeX().find(row.latex), std::string::npos) << LaTeX();
    EXPECT_TRUE(errors_.empty());
  }
}

// Splitting a link over its words is no macro expansion: it spends nothing
// of the load's expansion budget, so a macro defined before a link of
// 200,000 words still shows after it, and every word is its own link.
TEST_F(Links, SplittingALongLinkSpendsNoExpansion) {
  const int words = 200000;
  std::string display;
  display.reserve(size_t(words) * 2);
  for (int k = 0; k < words; ++k) display += "w ";
  Load("\\def\\m{shown}\\docLink{u.html}{" + display + "} \\m", true);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(All<TFmtDocumentLinkNode>(node_).size(), size_t(words));
  const std::string text = Text();
  EXPECT_NE(text.find("shown"), std::string::npos) << text.substr(text.size() - 40);
}

// A long target copied for every word of a long display grows as their
// product (3,000 words of each ask nine million copied nodes): the copies
// stop at a bound of the splitting's own, linear in the link, and the rest
// of the display stays in one last link, so every word is still shown and
// linked; nothing is reported and reading goes on.
TEST_F(Links, ALongLinkStopsSplittingAtItsOwnBound) {
  const int words = 3000;
  std::string target, display;
  for (int k = 0; k < words; ++k) target += "u ", display += "w ";
  Load("\\def\\m{shown}\\docLink{" + target + "}{" + display + "} \\m", true);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  const auto links = All<TFmtLinkNode>(node_);
  EXPECT_GT(links.size(), 100u);
  EXPECT_LT(links.size(), size_t(words) / 2);
  std::string linked;
  size_t copied = 0;
  for (TFmtLinkNode* link : links) {
    CString text;
    link->GetText(text);
    linked += std::string(text) + " ";
    copied += size_t(link->CountSubtreeNodes());
  }
  // Within the bound: no more than the factor times what was read.
  EXPECT_LT(copied, size_t(kSplitCopyFactor) * 5 * words);
  EXPECT_EQ(std::count(linked.begin(), linked.end(), 'w'), words);
  CString text;
  links.back()->GetText(text);
  const std::string last(text);
  EXPECT_GT(std::count(last.begin(), last.end(), 'w'), words / 2);
  EXPECT_NE(Text().find("shown"), std::string::npos);
}

// The text without the blanks and line ends at its end (the line end
// after the last command reads back as a blank).
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

TEST_F(Links, WhatTheyWriteReadsBackTheSame) {
  for (const char* text : {"\\docLink[TOC]{toc.html}[s2]{c}", "\\docLink{a.html}{two words}",
                           "\\altLink{A}{B C}", "\\labelLink{x}{y z}", "\\altLink{$x$}{\\docLink{b.tex}{in}}"}) {
    SCOPED_TRACE(text);
    Load(text);
    const std::string once = Trimmed(LaTeX());
    Load(once);
    EXPECT_EQ(Trimmed(LaTeX()), once);
  }
}

TEST_F(Links, StatusTextsAndTooltips) {
  const struct Row {
    const char* text;
    const char* status;
    const char* tooltip;
  } rows[] = {
      {"\\docLink{MAILTO:x@y}{m}", "MAILTO:x@y", "Send email"},
      {"\\docLink[Help]{mailto:x@y}{m}", "[Help] mailto:x@y", "Click for help"},
      {"\\docLink[TOC]{toc.html}[s2]{c}", "[TOC] toc.html#s2", "Click to view the table of contents"},
      {"\\docLink[Glossary]{g.html}{c}", "[Glossary] g.html", "Click to see this term in the glossary"},
      {"\\docLink[Index]{i.html}{c}", "[Index] i.html", "Click to view the index"},
      {"\\docLink[Other]{o.html}{c}", "[Other] o.html", "Click to jump to another document"},
      {"\\docLink{a.html}{x}", "a.html", "Click to jump to another document"},
      {"\\docLink[]{a.html}[]{x}", "a.html", "Click to jump to another document"},
      {"\\labelLink{sec}{x}", "#sec", "Click to ensure that this is visible"},
      {"\\altLink{A}{B}", "Alternating display link between two expressions", "Click to change to alternate display"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    auto links = All<TFmtLinkNode>(node_);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(Status(links[0]), row.status);
    EXPECT_EQ(Tooltip(links[0]), row.tooltip);
  }
  // Empty brackets are not given: nothing of them is written back.
  Load("\\docLink[]{a.html}[]{x}");
  EXPECT_NE(LaTeX().find("\\docLink{a.html}{x}"), std::string::npos) << LaTeX();
}

TEST_F(Links, AnEmptyLabelIsReportedAndReplaced) {
  Load("\\labelLink{}{x}");
  EXPECT_EQ(errors_, std::vector<std::string>{"error 1: \\labelLink is missing the label name."});
  // The name put in its place is written so that it reads back as itself.
  EXPECT_NE(LaTeX().find("\\labelLink{\\_illegal\\_labelLink}{x}"), std::string::npos) << LaTeX();
  auto links = All<TFmtSimpleLabelLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  RecordingLinkView view;
  EXPECT_EQ(links[0]->Activate(node_, node_, &view, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
}

TEST_F(Links, LinksMadeByElementNameAreEmptyReplaceOnlySlots) {
  for (const char* element : {"link", "alt-link", "notify-link", "document-link", "simple-label-link"}) {
    SCOPED_TRACE(element);
    auto* link = dynamic_cast<TFmtLinkNode*>(CreateElement(element));
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->GetAttributeValue("mod-type"), "replace-only");
    // A DOM removal of the display leaves an empty one.
    TFmtNode* display = link->GetDisplay();
    EXPECT_EQ(link->RemoveChildImpl(display), display);
    TFmtNode::DeleteNode(display);
    ASSERT_NE(link->GetDisplay(), nullptr);
    EXPECT_TRUE(link->GetDisplay()->IsEmpty());
  }
  auto* link = dynamic_cast<TFmtLinkNode*>(CreateElement("link"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(Status(link), "link");
  EXPECT_EQ(Tooltip(link), "link");
}

TEST_F(Links, AnAlternatingLinkSwapsItsSidesOnEachActivation) {
  Load("\\altLink{A}{B}");
  Show();
  EXPECT_EQ(Text(), "B");
  auto links = All<TFmtAltLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  TFmtAltLinkNode* link = links[0];
  RecordingLinkView view;
  view.root = node_;
  EXPECT_EQ(link->Activate(node_, node_, &view, nullptr, 0), TFmtLinkNode::kActivationChanged);
  EXPECT_EQ(view.currentNode, link);
  CString shown;
  link->GetText(shown);
  EXPECT_EQ(std::string(shown), "A");
  // The extent is the new display's at once, before a layout.
  EXPECT_EQ(link->GetExtent().width, link->GetDisplay()->GetExtent().width);
  EXPECT_NE(LaTeX().find("\\altLink{B}{A}"), std::string::npos) << LaTeX();
  EXPECT_EQ(link->Activate(node_, node_, &view, nullptr, 0), TFmtLinkNode::kActivationChanged);
  EXPECT_NE(LaTeX().find("\\altLink{A}{B}"), std::string::npos) << LaTeX();
}

TEST_F(Links, BlockMaterialOnOneSideMakesBothSidesBlocks) {
  Load("\\altLink{$$x$$}{B}");
  auto links = All<TFmtAltLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_TRUE(links[0]->IsBlockLevel());
  EXPECT_NE(dynamic_cast<TFmtVerticalListNode*>(links[0]->GetDisplay()), nullptr);
  EXPECT_NE(dynamic_cast<TFmtVerticalListNode*>(links[0]->GetAlternative()), nullptr);
  Load("\\altLink{A}{B}");
  links = All<TFmtAltLinkNode>(node_);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_FALSE(links[0]->IsBlockLevel());
}

// A receiver that takes the notification or not.
class Receiver : public TFmtSequenceNode {
 public:
  explicit Receiver(bool takes) : TFmtSequenceNode(InternSymbol("r")), takes_(takes) {}
  BOOL Notify() override {
    ++calls;
    return takes_;
  }
  int calls = 0;

 private:
  bool takes_;
};

TEST_F(Links, ANotifyLinkHandsItsActivationToItsPayload) {
  TFmtNodePtr<TFmtNotifyLinkNode> link(new TFmtNotifyLinkNode);
  link->SetDisplay(new TFmtSequenceNode(InternSymbol("shown")));
  RecordingLinkView view;
  EXPECT_EQ(link->Activate(nullptr, nullptr, &view, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  Receiver takes(true), refuses(false);
  link->SetPayload(&takes);
  EXPECT_EQ(link->Activate(nullptr, nullptr, &view, nullptr, 0), TFmtLinkNode::kActivationHandled);
  // A copy refers to the same payload.
  TFmtNodePtr<TFmtNotifyLinkNode> copy(link->Duplicate());
  EXPECT_EQ(copy->GetPayload(), &takes);
  EXPECT_EQ(copy->Activate(nullptr, nullptr, &view, nullptr, 0), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(takes.calls, 2);
  link->SetPayload(&refuses);
  EXPECT_EQ(link->Activate(nullptr, nullptr, &view, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  // Texts: the display's without a description, else the description.
  EXPECT_EQ(Status(link.get()), "shown");
  EXPECT_EQ(Tooltip(link.get()), "shown");
  link->SetAttributeValue("description", "Tell it");
  EXPECT_STREQ(link->GetAttributeValue("description"), "Tell it");
  EXPECT_EQ(Status(link.get()), "Tell it");
  EXPECT_EQ(Tooltip(link.get()), "Tell it");
  EXPECT_EQ(Status(copy.get()), "shown");
  CString latex;
  int column = 0;
  link->WriteLaTeX(latex, column);
  EXPECT_TRUE(latex.IsEmpty());
}

}  // namespace
}  // namespace qvtest
