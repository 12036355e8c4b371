// Activating the links of the formatter: the base answers by its enabled
// bit, a label link sets its label's node as the scroll target, a document
// link asks the host to open another document or scrolls within its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SymbolTable.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "tests/support/RecordingLinkView.h"

namespace qvtest {
namespace {

using Link = std::unique_ptr<TFmtLinkNode, void (*)(TFmtLinkNode*)>;
// The deleter of Link: it passes the node to DeleteNode, so an early return from a failed ASSERT
// still frees the link.
void Delete(TFmtLinkNode* node) { TFmtNode::DeleteNode(node); }

TFmtNode* Name(const char* text) { return new TFmtSequenceNode(InternSymbol(text)); }

// The recording view plays every part here: it supplies the root node and the document and is
// itself the host, so whatever a link asks for can be read back from its fields.
int Activate(TFmtLinkNode* link, RecordingLinkView& view) {
  return link->Activate(view.GetRootNode(), view.GetFmtDocument(), &view, nullptr, 0);
}

TEST(LinkActivation, TheBaseAnswersByItsEnabledBit) {
  RecordingLinkView view;
  Link link(new TFmtLinkNode, Delete);
  // A new link is enabled without any call; the same link is then disabled, so only the bit
  // differs between the two answers.
  EXPECT_EQ(Activate(link.get(), view), TFmtLinkNode::kActivationHandled);
  link->SetEnabled(FALSE);
  EXPECT_EQ(Activate(link.get(), view), TFmtLinkNode::kActivationNotHandled);
  EXPECT_TRUE(view.navigations.empty());
  EXPECT_EQ(view.scrollTarget, nullptr);
}

TEST(LinkActivation, ALabelLinkScrollsToItsLabelOrIsNotHandled) {
  // Declared before the loop because the views' label tables keep only its address.
  TFmtSequenceNode place(InternSymbol("there"));
  const struct Row {
    const char* label;
    int result;
  } rows[] = {{"sec", TFmtLinkNode::kActivationScrolled},
              {"unknown", TFmtLinkNode::kActivationNotHandled},
              {"", TFmtLinkNode::kActivationNotHandled}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A new view for each row, so a scroll target set by the row before cannot satisfy this one.
    RecordingLinkView view;
    view.labels["sec"] = &place;
    Link link(new TFmtSimpleLabelLinkNode(nullptr, Name(row.label)), Delete);
    EXPECT_EQ(Activate(link.get(), view), row.result);
    // A row that is not handled must also leave the target null: "unknown" is looked up in a table
    // that holds only "sec".
    EXPECT_EQ(view.scrollTarget, row.result == TFmtLinkNode::kActivationScrolled ? &place : nullptr);
    if (view.scrollTarget) EXPECT_TRUE(view.alignToTop);
  }
}

// A DOM edit that replaces the target puts a list in its place: the label
// is then the list's plain text, and an empty one names no label.
TEST(LinkActivation, ALabelLinkWhoseTargetADomEditReplacedUsesItsText) {
  TFmtSequenceNode place(InternSymbol("there"));
  const struct Row {
    const char* text;
    int result;
  } rows[] = {{"sec", TFmtLinkNode::kActivationScrolled}, {"", TFmtLinkNode::kActivationNotHandled}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    RecordingLinkView view;
    view.labels["sec"] = &place;
    // "old" is not among the view's labels, so a scroll to the place can only come from the
    // replacement's text.
    Link link(new TFmtSimpleLabelLinkNode(nullptr, Name("old")), Delete);
    TFmtNode* old = link->GetTarget();
    XDomNode* returned = link->ReplaceChildImpl(Name(row.text), old);
    EXPECT_EQ(returned, old);
    // The replaced node comes back to the caller, who must delete it; the link's own deletion no
    // longer reaches it.
    TFmtNode::DeleteNode(old);
    ASSERT_NE(dynamic_cast<TFmtCompoundNode*>(link->GetTarget()), nullptr);
    EXPECT_EQ(std::string(static_cast<TFmtSimpleLabelLinkNode*>(link.get())->GetLabelName()), row.text);
    EXPECT_EQ(Activate(link.get(), view), row.result);
    EXPECT_EQ(view.scrollTarget, row.result == TFmtLinkNode::kActivationScrolled ? &place : nullptr);
  }
}

TEST(LinkActivation, ADocumentLinkOpensAnotherDocumentOrScrollsInItsOwn) {
  TFmtSequenceNode place(InternSymbol("there"));
  const struct Row {
    const char* url;
    const char* frame;
    const char* label;
    // What the host is set to answer. With false, the request for b.tex is still recorded, but the
    // link reports that it was not handled.
    bool follows;
    int result;
    const char* navigation;  // target|label|frame, or empty when none
  } rows[] = {
      {"b.tex", nullptr, nullptr, true, TFmtLinkNode::kActivationHandled, "b.tex|(none)|(none)"},
      {"http://x/y.html", "Help", "s2", true, TFmtLinkNode::kActivationHandled, "http://x/y.html|s2|Help"},
      // The host cannot follow it.
      {"b.tex", nullptr, nullptr, false, TFmtLinkNode::kActivationNotHandled, "b.tex|(none)|(none)"},
      {"", nullptr, "sec", true, TFmtLinkNode::kActivationNotHandled, ""},
      {"  ", nullptr, nullptr, true, TFmtLinkNode::kActivationNotHandled, ""},
      // The document itself.
      {"a.tex", nullptr, "sec", true, TFmtLinkNode::kActivationScrolled, ""},
      {"file:///d/a.tex", nullptr, "nowhere", true, TFmtLinkNode::kActivationNotHandled, ""},
      {"a.tex", nullptr, nullptr, true, TFmtLinkNode::kActivationHandled, ""},
  };
  for (const Row& row : rows) {
    // The label may be null, and a std::string must not be built from a null pointer.
    SCOPED_TRACE(std::string(row.url) + " #" + (row.label ? row.label : ""));
    RecordingLinkView view;
    view.labels["sec"] = &place;
    view.follows = row.follows;
    // Kept under its own type for the two setters below, since Link knows only the base class.
    auto* made = new TFmtDocumentLinkNode(nullptr, Name(row.url));
    made->SetFrameName(row.frame);
    made->SetLabel(row.label);
    Link link(made, Delete);
    EXPECT_EQ(Activate(link.get(), view), row.result);
    std::string navigation;
    for (const auto& n : view.navigations) navigation += n.target + "|" + n.label + "|" + n.frame;
    EXPECT_EQ(navigation, row.navigation);
    EXPECT_EQ(view.scrollTarget, row.result == TFmtLinkNode::kActivationScrolled ? &place : nullptr);
  }
}

}  // namespace
}  // namespace qvtest
