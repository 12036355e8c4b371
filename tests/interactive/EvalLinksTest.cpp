// Evaluation links read from TeX: their texts, their LaTeX (which must
// read back as the same link even when the command's braces do not pair),
// copies, and activation without an add-in host. Activation through real
// add-ins is tested with the plug-in (tests/plugin/AddInHostTest.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "format/FmtColors.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "tests/interactive/InteractiveTestSupport.h"

namespace qvtest {
namespace {

class EvalLinks : public DocumentTest {
 protected:
  TFmtEvalLinkNode* Link(size_t i = 0) {
    std::vector<TFmtEvalLinkNode*> links = All<TFmtEvalLinkNode>(node_);
    return i < links.size() ? links[i] : nullptr;
  }
};

std::string Status(TFmtLinkNode* link) {
  CString text;
  link->GetStatusText(text);
  return text.str();
}

std::string Tooltip(TFmtLinkNode* link) {
  CString text;
  link->GetTooltip(text);
  return text.str();
}

TEST_F(EvalLinks, TextsFollowTheEnabledState) {
  Load("\\evalLink{sum}{application/maple}{1+1}{the sum}");
  TFmtEvalLinkNode* link = Link();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetName().str(), "sum");
  EXPECT_EQ(link->GetMimeType().str(), "application/maple");
  EXPECT_EQ(link->GetCommand().str(), "1+1");
  CString description;
  EXPECT_EQ(link->GetDescription(description).str(), "Evaluation link for sum");
  EXPECT_EQ(Status(link), "This is sum link. Click to evaluate it.");
  EXPECT_EQ(Tooltip(link), "sum -- click to evaluate");
  EXPECT_EQ(link->GetLinkColorIndex(), kAutoLiveLink);
  link->Disable();
  EXPECT_EQ(Status(link), "This is sum link. It is currently not active.");
  EXPECT_EQ(Tooltip(link), "sum -- it is not currently enabled");
  EXPECT_EQ(link->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  link->Enable();
  EXPECT_EQ(Tooltip(link), "sum -- click to evaluate");

  TFmtNodePtr<TFmtEvalLinkNode> copy(link->Duplicate());
  EXPECT_EQ(copy->GetName().str(), "sum");
  EXPECT_EQ(copy->GetCommand().str(), "1+1");
  EXPECT_EQ(copy->GetInstance(), nullptr);

  TFmtEvalLinkNode unnamed(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Tooltip(&unnamed), "an unknown evaluation -- click to evaluate");
}

// Without an add-in that serves the type, or without a host at all,
// nothing is evaluated: not handled.
TEST_F(EvalLinks, WithoutAnAddInActivationIsNotHandled) {
  Load("\\evalLink{x}{application/x-nobody-serves-this}{1+1}{go}");
  EXPECT_EQ(Link()->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  // The type is the target's text: an empty one, or a target that is no
  // word (a DOM edit may put a list there), names no engine.
  Load("\\evalLink{x}{}{1+1}{go}");
  EXPECT_EQ(Link()->GetMimeType().str(), "");
  EXPECT_EQ(Link()->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  TFmtEvalLinkNode listed("x", new TFmtCompoundNode, "1+1", nullptr);
  EXPECT_EQ(listed.GetMimeType().str(), "");
  EXPECT_EQ(listed.Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  Load("\\evalLink{x}{application/x-nobody-serves-this}{1+1}{go}");
  IEvalLinkHost* host = GetEvalLinkHost();
  SetEvalLinkHost(nullptr);
  EXPECT_EQ(Link()->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationNotHandled);
  SetEvalLinkHost(host);
}

// An add-in host that records what the links ask of it.
class RecordingEvalHost : public IEvalLinkHost {
 public:
  class Instance : public IEvalLinkInstance {
   public:
    explicit Instance(RecordingEvalHost& host) : host_(host) {}
    bool Prepare(const char* mimeType, IFmtDocument*) override {
      host_.prepared.push_back(mimeType);
      return true;
    }
    void Evaluate(const char* mimeType, const char* command) override {
      host_.evaluated.push_back(std::string(mimeType) + " " + command);
    }
    uint16_t UrlArrived(const char*) override { return 1; }
    IFmtDocument* GetCallerDocument() const override { return nullptr; }

   private:
    RecordingEvalHost& host_;
  };
  std::unique_ptr<IEvalLinkInstance> NewInstance(TFmtEvalLinkNode*) override {
    return std::make_unique<Instance>(*this);
  }
  std::vector<std::string> prepared;
  std::vector<std::string> evaluated;
};

// A target replaced through the DOM (which puts the new node into a list)
// names the engine by its plain text, as a label link's target names its
// label.
TEST_F(EvalLinks, AReplacedTargetNamesTheEngineByItsText) {
  RecordingEvalHost host;
  IEvalLinkHost* before = GetEvalLinkHost();
  SetEvalLinkHost(&host);
  Load("\\evalLink{sum}{application/maple}{1+1}{go}");
  node_->SetBaseUrl("file:///evallinks/doc.tex");  // a local document drives its engines
  TFmtEvalLinkNode* link = Link();
  ASSERT_NE(link, nullptr);
  TFmtNodePtr<> word(new TFmtSequenceNode(" application/x-other "));
  link->replaceChild(word->GetInterface(), link->GetTarget()->GetInterface());
  word.release();
  EXPECT_EQ(dynamic_cast<TFmtSequenceNode*>(link->GetTarget()), nullptr);
  EXPECT_EQ(link->GetMimeType().str(), "application/x-other");
  EXPECT_EQ(link->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationHandled);
  // A list of several pieces reads as their text together.
  auto* pieces = new TFmtCompoundNode;
  pieces->AppendItem(new TFmtSequenceNode("application/"));
  pieces->AppendItem(new TFmtSequenceNode("x-third"));
  link->replaceChild(pieces->GetInterface(), link->GetTarget()->GetInterface());
  EXPECT_EQ(link->Activate(node_, node_, nullptr, nullptr, 0), TFmtLinkNode::kActivationHandled);
  EXPECT_EQ(host.prepared, (std::vector<std::string>{"application/x-other", "application/x-third"}));
  EXPECT_EQ(host.evaluated, (std::vector<std::string>{"application/x-other 1+1", "application/x-third 1+1"}));
  SetEvalLinkHost(before);
}

// The LaTeX reads back as the same link: a command whose braces pair is
// written as it stands; a brace without its partner (what a worksheet's
// "\{" becomes) and "%" are written as control symbols, so the rest of a
// copied document is not swallowed into the link.
TEST_F(EvalLinks, WrittenBackSoThatTheRestOfTheDocumentStays) {
  const struct {
    const char* name;
    const char* command;
    const char* latex;
  } rows[] = {
      {"sum", "1+1", "\\evalLink{sum}{application/maple}{1+1}{go}"},
      {"set", "s := {1, {2}}", "\\evalLink{set}{application/maple}{s := {1, {2}}}{go}"},
      {"open", "s := {1, 2", "\\evalLink{open}{application/maple}{s := \\{1, 2}{go}"},
      {"close", "1, 2}; }", "\\evalLink{close}{application/maple}{1, 2\\}; \\}}{go}"},
      {"mixed", "}{", "\\evalLink{mixed}{application/maple}{\\}\\{}{go}"},
      {"a}b", "x % y", "\\evalLink{a\\}b}{application/maple}{x \\% y}{go}"},
      {"esc", "\\{ {a}", "\\evalLink{esc}{application/maple}{\\{ {a}}{go}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    auto* link = new TFmtEvalLinkNode(row.name, new TFmtSequenceNode("application/maple"), row.command,
                                      new TFmtSequenceNode("go"));
    CString text;
    int column = 0;
    link->WriteLaTeX(text, column);
    TFmtNode::DeleteNode(link);
    EXPECT_EQ(text.str(), row.latex);
    EXPECT_EQ(column, text.GetLength());
    // Read back followed by more text: one link, and the text after it.
    Load(std::string(row.latex) + " after");
    ASSERT_NE(Link(), nullptr);
    EXPECT_EQ(Link(1), nullptr);
    EXPECT_NE(Text().find("after"), std::string::npos) << Text();
  }
  // The write-back of a whole document keeps the link's form.
  Load("\\evalLink{sum}{application/maple}{int(x, x)}{click here}");
  EXPECT_NE(LaTeX().find("\\evalLink{sum}{application/maple}{int(x, x)}{click here}"), std::string::npos) << LaTeX();
}

}  // namespace
}  // namespace qvtest
